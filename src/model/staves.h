// Per-stave queries used everywhere: line spacing, and the clef, key
// signature and accidental in force at a position.
#pragma once

#include "model/common.h"

#include <string_view>

namespace sv {

struct Tscore;

// Distance between adjacent lines of stave s at 100%. Stave 0 and a stave
// that is not in the table use linespacing[0].
int stavespacing(const Tscore &score, uint16_t s);
int halfstavespacing(const Tscore &score, uint16_t s);
int doublestavespacing(const Tscore &score, uint16_t s);

// Clef code of the last clef before x; 4 when there is none.
uint8_t rawclefcodeat(const Tstaverecord &r, int32_t x);
// The same with "none" read as treble.
uint8_t clefcodeat(const Tstaverecord &r, int32_t x);
// Key signature (sharps, negative for flats) of the last key signature at
// or before x; 0 when there is none or s is not a stave.
int8_t ksonstaveat(const Tscore &score, uint16_t s, int32_t x);
// Accidental in force at x for stave position p: 0 none, else the
// accidental code + 16 (reset by barlines).
uint8_t accidentalat(const Tscore &score, uint16_t s, int8_t p, int32_t x);

bool stavehasnotes(const Tscore &score, uint16_t s);
// Some stave whose name, trimmed of blanks, is exactly `name` has notes.
bool namedstavehasnotes(const Tscore &score, std::string_view name);

} // namespace sv
