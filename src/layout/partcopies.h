// Stave services of the score window and part extraction: the Global
// objects of a stave copied into a part's stave, the vertical limits of the
// cursor and of dragged objects, the program information box, two message
// helpers and the novice hint for the state of a new score.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

extern int32_t dragtoplimit;
extern int32_t dragbottomlimit;
// Set for a score made by the New command; only such scores get hints.
extern bool isnewscore;
// The staves of the score to load were built by the system wizard.
extern bool wizardscore;

// The source is left as it is.
void copyglobalobjects(const Tstaverecord &source, Tstaverecord &destination);
// False when the destination is full.
bool appendobjectcopy(int i, const Tstaverecord &source, Tstaverecord &destination);
bool isfirstcurveanchor(const Tstaverecord &r, int k);
void setdraglimits(const Tscore &score, const Tsession &session, uint16_t a, uint16_t b);

// What the information box reports; the frame fills in its own sizes.
struct Tprograminfo {
    std::string versiontext;
    int version[4] = {0, 0, 0, 0};
    std::string builddate;
    std::string buildtool;
    int screenppi = 0, screenwidth = 0, screenheight = 0;
    int mainwidth = 0, mainheight = 0;
    int clientwidth = 0, clientheight = 0;
    int colourbits = 0;
    int backupinterval = 0;
};
std::string programinfotext(const Tscore &score, const Tprograminfo &info);
void showprograminfo(const Tscore &score, const Tprograminfo &info);
void showinformation(int n);
void showwarningpair(int a, int b);
// 32767 when no hint applies.
int novicehintid(const Tdocument &doc, const Tsession &session);

void resetpartcopies();

} // namespace sv
