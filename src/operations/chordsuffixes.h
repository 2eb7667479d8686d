// Chord symbols as sound: the root, the intervals above it and the bass of
// a chord-symbol text ("C", "Bbmaj7", "F#m", "C/E").
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sv {

// True when the text is a chord symbol of the table; root and bass are MIDI
// pitches (0 unset), intervals semitones above the root ending at a 0.
bool chordsuffixtable(const std::string &text, uint8_t &root, uint8_t &bass, std::array<int8_t, 8> &intervals);
// The highest pitch below the root whose name is the bass name; 0 when none.
uint8_t bassbelowroot(uint8_t root, const std::string &bassname);

} // namespace sv
