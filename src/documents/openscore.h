// Opening a score document: the file check that tells the formats apart
// (and refuses another notation program's files), reading either format,
// the repairs and conversions every loaded score gets, the emergency
// options of debug letter "C", and the check for fonts this computer lacks.
#pragma once

#include "model/session.h"
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

namespace sv {

struct Tscore;

// Results of checkscorefile.
enum : int {
    cfrecord = 0,          // record format (or a recognised foreign file, or not checked)
    cfplaintagged = -1,    // tagged text, plain; -(256 + key) for a scrambled one
    cfnotfound = 1,
    cfbadattributes = 2,   // a folder or another file that is not a plain file
    cfzerosize = 3,
    cfinvalid = 6,
    cfreaderror = 7,
};

// Classifies a file; with skip, 0 without looking at it.
int checkscorefile(const std::string &name, bool skip);
// The message of a non-zero classification, naming the file.
std::string checkscorefilemessage(int result, const std::string &name);
// The key letter a classification implies: 0 for a plain file.
int32_t scramblekeyof(int result);

// What the user may have the reader leave out (debug letter "C").
struct Temergencyoptions {
    Tkindset kinds;
    std::bitset<256> staves;   // stave numbers 0..255
};
void askemergencyoptions(Temergencyoptions &options);

// The stave size a template is opened at; the frame keeps it current from
// its settings.
extern double defaultstavesize;

struct Tscoreopening {
    bool ok = false;            // a score was loaded
    bool templateflag = false;  // the file says it is a template
    double ratio = 1.0;         // the saving screen's resolution over this one's
    uint8_t fontcount = 0;      // font entries of the file: the caller may rescale 0..fontcount
    int classification = 0;     // checkscorefile's answer
    int version = 0;            // the file's version number
    bool imported = false;      // an import's hand-over file, converted
    std::vector<std::string> headerlines; // lines 5 to 14 of a tagged file
};

// An import of this run says it wrote the hand-over file at path: opening
// that file deletes it. A file that carries the import flag but was not
// claimed (a copy, another run's file, one the user picked) is kept.
void claimhandoverfile(const std::string &path);

// Reads the document into the score model, replacing the score, and runs
// the shared chain: repairs, conversions, tidying, cursor on stave 1, a
// fresh undo journal, the modified mark cleared. Messages go through the
// message boxes. astemplate: the user opens it as a template.
struct Tdocument;
Tscoreopening readscorefile(Tdocument &doc, Tsession &session, const std::string &name, bool astemplate);
// The same for a document's text held in memory, under the file name
// name; a hand-over text leaves no file to delete.
Tscoreopening readscoretext(Tdocument &doc, Tsession &session, const std::string &name, std::string_view text);

// The steps of opening after the page numbers are mended, for every stave:
// multi-bar rest counts, broken curve chains cleared, compaction and
// extents, a hand-over file's settling, conversion from the file's version,
// orphan text pieces removed and a last compaction. True when a curve chain
// was broken.
bool settleopenedstaves(Tscore &score, const Tsession &session, int version, bool handover);

// Shows the fonts the score names that this computer does not have;
// 1 when it showed them, else 0.
int checkscorefonts(const Tscore &score);

} // namespace sv
