// Stave helpers of part extraction: a stave found by name, a rest-only
// stave for a part that is silent in a system, two-note chords of a stave
// that carries two parts split into an upper and a lower part, one of those
// parts kept, and the test for objects every part must carry.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string_view>

namespace sv {

struct Tscore;

// First stave of first..last whose name, upper-cased and trimmed of blanks,
// equals the name treated the same way; 0 when none.
uint16_t findstavebyname(const Tscore &score, std::string_view name, uint16_t first, uint16_t last);

// s holds two parts, or a stave of the same name in a later system does.
bool partshastwoparts(const Tscore &score, uint16_t s);

// A global simple text, or a global line, curve anchor, symbol, hairpin,
// drawn object, full text or tempo mark.
bool hasglobalobjects(const Tstaverecord &r);

// The signatures, barlines and (on the first stave) global objects of the
// source stave (none when source is 0), the opening clef replaced and key
// signatures transposed by keyshift semitones, with a semibreve rest
// centred in every bar; placed at y on the given page.
void buildpartstave(const Tscore &score, std::string_view name, const Tclefdata &clef, int32_t keyshift,
                    Tstaverecord &out, bool firststave, uint16_t page, uint16_t source, int32_t y);

// Every chord of exactly two notes sharing one stem code gets the split
// mark, the higher note stem up and part 1, the other stem down and part 2.
// Returns the number of chords split.
int splittwopartchords(Tstaverecord &r);

// A copy of stave s holding only part 1 (upper) or 2 (lower) of its split
// chords, with the accidentals of the removed notes removed and rests on
// the middle line.
void keeppart(Tscore &score, uint16_t s, uint8_t part, Tstaverecord &out);

} // namespace sv
