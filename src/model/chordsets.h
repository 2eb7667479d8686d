// The chord sets: which objects of one stave stand at one x. A chord is
// the notes (kind 5, rest clear) of a stave that share an x. Each query
// empties the set it fills first and looks at objects 1..nobj only.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <vector>

namespace sv {

struct Tscore;

// Notes (not rests) at exactly x.
void notesatx(const Tscore &score, uint16_t s, int32_t x, Tobjectset &out);
void notesatxrecord(const Tstaverecord &r, int32_t x, Tobjectset &out);
// Every chord of a stave once, in order of x: for each x holding a note, the
// set notesatxrecord gives there, all found in one pass.
struct Tchord {
    int32_t x = 0;
    Tobjectset notes;
};
std::vector<Tchord> stavechords(const Tstaverecord &r);
// Rests at exactly x.
void restsatx(const Tscore &score, uint16_t s, int32_t x, Tobjectset &out);
// Notes whose x is within 10 of x, both ends included.
void notesnearx(const Tstaverecord &r, int32_t x, Tobjectset &out);
// Notes at x whose stem byte equals `stem`: one voice of a chord.
void notesatxstem(const Tscore &score, uint16_t s, int32_t x, uint8_t stem, Tobjectset &out);
void notesatxstemrecord(const Tstaverecord &r, int32_t x, uint8_t stem, Tobjectset &out);
// Notes at x on stave position `step`; empty for a stave outside 1..stavecount.
void notesatxstep(const Tscore &score, uint16_t s, int32_t x, int8_t step, Tobjectset &out);
// Notes at x whose duration code is in the 16-bit set (bit d); codes above
// 15 never match.
void notesatxdurations(const Tscore &score, uint16_t s, int32_t x, uint16_t durations, Tobjectset &out);

} // namespace sv
