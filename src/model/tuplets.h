// Tuplet marks: a digit symbol (169 + the number shown) over or under the
// notes of a tuplet, with a bracket line when the notes are not one beamed
// group. Placing a mark where one stands replaces it.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

inline constexpr uint8_t tupletdigitbase = 169;

// Mark over the selected notes of the first selected stave, replacing the
// mark that stands over them.
void placetupletbracket(Tscore &score, const Tsession &session, uint8_t n);
// The digit over the set's notes, with a bracket when they are not one
// beam group; nothing for a group whose beam leaves the stave.
void tupletmarkforgroup(Tstaverecord &r, const Tobjectset &set, uint8_t n);
// Appends symbol base + n with its glyph centred on (x, y).
void addtupletdigit(Tstaverecord &r, int32_t x, int32_t y, uint8_t base, uint8_t n);
// Marks every beamed group whose notes are a real tuplet.
void beamedtupletmarks(Tstaverecord &r);
void beamedtupletmarksrange(Tscore &score, uint16_t first, uint16_t last);

} // namespace sv
