// Chords played in on a MIDI keyboard entered as notes: each pitch spelt on
// a stave position with the accidental the key and the bar need, stems by
// the chosen setting, and in the hymn setting the chord shared between the
// two staves of a joined pair.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

namespace sv {

// Bit n set: MIDI pitch n held.
using Tpitchset = std::bitset<256>;

// Play-in stem settings.
enum : uint8_t {
    psup = 0, psdown = 1, psbyposition = 3, psparts = 5, pshymn = 6
};

// Position (-30..30) and accidental code (127 none) of the pitch at x on
// stave s under the clef and key (sharps positive). False when no position
// spells it.
bool spellmidipitch(int pitch, uint16_t s, int32_t x, uint8_t clef, int8_t key, int &position,
                    int8_t &accidental);
// The n highest pitches of the set (pitch 0 is never taken).
Tpitchset highestpitches(const Tpitchset &set, int n);

namespace playin {
// 1 (stems down) or 0 (up) for the notes at those indices of stave s, by
// how far the outer notes lie from the middle line and how many stand
// above and below it.
uint8_t chordstemdirection(uint16_t s, const std::vector<int> &indices);
} // namespace playin

// Append one object at the end of stave s; false when the stave is full.
bool appendchordnote(uint16_t s, int32_t x, int position, uint8_t stem, uint8_t duration, int pitch);
bool appendchordaccidental(uint16_t s, int32_t x, int position, int8_t code);

void enterchordnotes(uint16_t s, int32_t x, const Tpitchset &set, uint8_t stem, uint8_t duration);
// The number of staves changed: 2 when the chord was shared with s + 1.
int splitchordtostaves(uint16_t s, int32_t x, const Tpitchset &set, uint8_t stem, uint8_t duration);

} // namespace sv
