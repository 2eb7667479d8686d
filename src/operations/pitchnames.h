// Names of pitches, the stave step of a pitch in a clef, and the strings
// and frets of TAB staves.
#pragma once

#include "model/common.h"

#include <array>
#include <string>

namespace sv {

// Names of the pitch classes C .. B, sharps except for B flat.
extern const std::array<const char *, 12> pitchclassnames;
// Stave step of middle C by clef code 0..7.
extern const std::array<int8_t, 8> clefbasestep;

// Music-font characters of texts.
inline constexpr char sharpchar = 27;
inline constexpr char flatchar = 29;

// The name of the pitch class, "#" and "b" written as the music-font sharp
// and flat characters.
std::string pitchname(int pitch);
// Stave step of a pitch in a clef (middle C is -6 in the treble clef) and
// the accidental it is spelled with: 1 sharp, -1 flat, 0 none.
void pitchtostaffstep(int pitch, uint8_t clef, int &step, int &accidental);

// Number of strings of a tuning: the pitches before the first 0.
int stringcount(const uint8_t (&tuning)[12]);
// Fret of a pitch on string k (1 the bottom string) above the capo; -1 when
// the stave is not a TAB stave.
int fretnumber(const Tscore &score, uint16_t s, int k, int pitch);
// Pitch of a fret on string k with the capo; 0 when the stave is not a TAB
// stave or has no string k.
uint8_t tabstringpitch(const Tscore &score, uint16_t s, int k, int fret);
// On a TAB stave of two or more lines: the y of the string line nearest to
// y, its string number in `string` (1 the bottom line). Otherwise y, with
// `string` untouched.
int32_t nearesttabstring(const Tscore &score, uint16_t s, int32_t y, int &string);

bool istabstave(const Tstaverecord &r);

} // namespace sv
