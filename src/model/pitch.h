// Sounding pitch of a note from its stave position, and the names that go
// with pitch.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// MIDI pitch (with a quarter-tone fraction) of stave position p under the
// clef, key signature and accidental kind (0: the key decides; otherwise the
// accidental code + 16), moved by two semitone offsets; clamped to 0..127.
float pitchtomidinote(int8_t p, uint8_t clef, int8_t ks, uint8_t kind, int8_t off1, int8_t off2);

// 'A'..'G' of position p under the clef; '?' under clef code 4.
char noteletter(uint8_t clef, int p);

// Alteration in semitones of an accidental kind; kind 0 and unknown kinds 0.
float accidentalalteration(uint8_t kind);
// -1, 0 or 1: what key signature ks does to a letter 'A'..'G'.
int keyalteration(int8_t ks, char letter);

// "Flat", "Natural" ... of an accidental code; "???" when unknown.
std::string accidentalname(int8_t code);
// Name of General MIDI drum key n.
std::string drumsoundname(int n);

bool nearlyequal(double a, double b);

// Equal-temperament ratios of 0..11 semitones, filled by initsemitoneratios.
extern double semitoneratios[12];
void initsemitoneratios();

} // namespace sv
