// Notes seen as columns (standing at one x across the staves of a system)
// and as voices (stem up, stem down, rests beside them); the bar each note
// falls in.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

struct Tcolumnentry {
    uint16_t stave = 0;
    uint8_t object = 0;
    int32_t x = 0;
};

// 0 unless s begins a system; otherwise alignnotecolumns over its system.
int alignsystemcolumns(Tscore &score, const Tsession &session, uint16_t s, int32_t tolerance, bool usemean,
                       bool smallnotes, bool fullbarrests);
// Puts notes of staves first..last that stand within `tolerance` of each
// other (in a chain) at one x; returns how many notes the column step moved.
int alignnotecolumns(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t tolerance,
                     bool usemean, bool smallnotes, bool fullbarrests);
// The two parts of stave r (stems up and down) written a little apart:
// where notes standing within `tolerance` of one another (in a chain) hold
// both stem settings, each at one x, they go to the upper part's x, and
// their accidentals with them. Nothing is compacted. Returns how many moved.
int joinpartcolumns(Tstaverecord &r, int32_t tolerance);
bool columnentrybefore(const Tcolumnentry &a, const Tcolumnentry &b);
// Sorts list[from..to].
void sortcolumnentries(std::vector<Tcolumnentry> &list, int from, int to);
// First plain note of s with lo <= x <= hi, that stem and size and a
// position in `positions` (bit p + 128); 0 when none.
int findalignpartner(const Tscore &score, uint16_t s, int32_t lo, int32_t hi, const Tobjectset &positions,
                     uint8_t stem, uint8_t size);

// Stores in each note of s's system the bar it falls in (the first stave
// counts from base + 1); returns the highest bar number given. 0 when s does
// not begin a system.
int32_t numbernotebars(Tscore &score, uint16_t s, int32_t base);
// Over the bar list of the latest numbernotebars call.
int32_t barindexofx(int32_t x);

// 2 when some column of s holds two voices, 1 when a column was examined,
// 0 when none.
int twopartsonstave(const Tscore &score, uint16_t s, bool anysize);
// First plain note at x; 0 when none.
int firstnoteatx(const Tscore &score, uint16_t s, int32_t x);
// Gives each rest standing beside a note the stem setting away from it.
void setrestvoices(Tscore &score, uint16_t s);

void resetnotecolumns();

} // namespace sv
