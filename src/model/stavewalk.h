// Plain walks over a stave record: the keep test of a slot in compaction,
// accidental-to-note links, curve heads and text chains. They draw nothing
// and read no window, so the model, documents and drawing share them.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

namespace sv {

struct Tobjectrecord;
struct Tstaverecord;
struct Tscore;

// The keep test of compaction. A note that goes unhooks the tie and beam
// partners on the same stave that still point at it.
bool objectsurvives(Tobjectrecord &o, Tstaverecord &r);
inline bool isliveobject(Tobjectrecord &object, Tstaverecord &stave) { return objectsurvives(object, stave); }

// The note that accidental i sounds on: the next note at its position
// before a barline, another accidental there or a change from the clef in
// force; 0 when none.
int accidentalnote(const Tstaverecord &st, int i, uint8_t clef);
// Gives every note the accidental object that stands before it at its
// position in the bar; returns how many notes got one.
int linkaccidentals(Tscore &score, uint16_t s);

// The first anchor of the curve through anchor k (k itself when it has no
// previous anchor). Ends on looped chains.
uint8_t curvehead(const Tscore &score, uint16_t s, uint8_t k);

// The whole text of a text object of a stave record from its head, internal
// codes kept, each slot read once, at most 255 characters; the continuation
// slots met go into pieces when given.
std::string textchain(const Tstaverecord &r, int head, std::bitset<256> *pieces = nullptr);

} // namespace sv
