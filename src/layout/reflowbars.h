// The bar-side tools of reflowing: every bar of a system described by its
// limits, ink and object slots; duplicate opening key signatures merged;
// where music may start after a stave's opening; and the ink-preserving
// squeeze of staves to a new right end.
#pragma once

#include "model/common.h"

#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

struct Tbarinfo {
    uint8_t barlinetype = 0;
    int32_t barstart = 0;
    int32_t barend = 0;
    int32_t freewidth = 0;
    int32_t inkwidth = 0;
    uint16_t sourcestave = 0;
    uint8_t firstobject = 0;
    uint8_t barlineobject = 0;
    int32_t notecount = 0;
    uint8_t restsonly = 0;
    uint16_t targetstave = 0;
    // Wider than a byte: a long bar of short notes weighs more than 127.
    int32_t weight = 0;
};

// Describes the bars of s's system in bars[1..n] (bars[0] unused) and
// returns n. A bar weighs the object slots its objects take (texts with
// their chains) but for those with the stave-start mark.
int32_t collectbars(Tscore &score, const Tsession &session, uint16_t s, Tbarinfoarray &bars, bool withtexts);

// Removes a doubled opening key signature and every key signature that
// repeats the one before it with no note between them; returns how many
// repeats were removed.
int32_t mergeopeningkeysignatures(Tscore &score, uint16_t s);
int32_t mergeopeningkeysignatures(Tstaverecord &r);

// Where music may start after the stave's opening clef, key and time.
int32_t openingend(const Tstaverecord &r, int32_t gap);
int32_t systemopeningend(const Tscore &score, uint16_t first, uint16_t last, int32_t gap);

// Appends an opening clef, key signature (key -7..7, else none) and time
// signature (packed; none when its second byte is 0) to a stave record being
// built, spaced at level 0..2, and returns the x after them. Objects of the
// source stave marked replicatable are copied along when it is a stave.
int32_t addclefkeytime(const Tscore &score, Tstaverecord &r, const Tclefdata &clef, int32_t key, uint32_t time, uint8_t level,
                       uint16_t source);

// Moves the objects of staves first..last so that what reached oldright
// ends at newright; glyphs keep their widths, only white space changes.
void squeezestaves(Tscore &score, uint16_t first, uint16_t last, int32_t oldright, int32_t newright);

// Lists the title and composer texts of stave s not yet immobile (they
// stay in the selection) and lets the user mark them immobile before a
// reflow moves the music; returns how many were marked.
int32_t askimmobiletexts(Tscore &score, Tsession &session, uint16_t s);

} // namespace sv
