// Chords played on a MIDI keyboard written as notes: each pitch spelt on
// a stave position with the accidental the key and the bar need, stems by
// the play-in setting, and in the hymn setting a chord divided over the
// two staves of a joined pair.
#pragma once

#include "model/session.h"
#include <bitset>
#include <cstdint>
#include <vector>

namespace sv {

struct Tscore;

using Tpitchset = std::bitset<256>;

struct Tspelling {
    bool found = false;
    int8_t position = 0;
    int8_t accidental = 127; // 127: no sign needed
};

// Stem settings of the play-in tool bar.
inline constexpr uint8_t playinstemup = 0, playinstemdown = 1, playinstemauto = 3, playinstemparts = 5,
                         playinstemhymn = 6;

Tspelling spellmidipitch(const Tscore &score, int pitch, uint16_t s, int32_t x, uint8_t clef, int8_t key);
// The n highest pitches of the set, from 255 down; pitch 0 is never taken.
Tpitchset highestpitches(const Tpitchset &set, int n);
// 1 (stems down) or 0 (up) for the notes at those object indices.
uint8_t chordstemdirection(const Tscore &score, uint16_t s, const std::vector<int> &indices);
// Enters the chord on one normal stave; false when an object would not fit
// (the chord is then left out whole).
bool enterchordnotes(Tscore &score, const Tsession &session, uint16_t s, int32_t x, const Tpitchset &set, uint8_t stem, uint8_t duration);
// Enters the chord on stave s or divides it over s and s + 1; the number of
// staves changed (1 or 2).
int splitchordtostaves(Tscore &score, const Tsession &session, uint16_t s, int32_t x, const Tpitchset &set, uint8_t stem, uint8_t duration);

} // namespace sv
