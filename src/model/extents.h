// How far a stave and its objects reach above and below the stave, and the
// tidy-up every edit ends with.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

struct Tstaverecord;
struct Tscorefont;
struct Tscore;
struct Tsession;

// Places clefs, notes and accidentals at their stave positions and
// recomputes miny and maxy from every object's glyph, text or shape, its
// texts measured in the score's fonts.
void computestaveextents(const Tscore &score, Tstaverecord &stave);

// After an edit of the open score: compaction with the barlines of a
// non-first stave dropped, the extents, and the lower voice's instrument
// defaulting to the upper's.
void updatestave(Tscore &score, const Tsession &session, uint16_t s);

// Height in page pixels of a text in a score font (the font table entry;
// an unassigned entry measures in the score font).
int32_t scoretextheight(const Tscore &score, uint8_t font, const std::string &text);
int32_t scoretextwidth(const Tscore &score, uint8_t font, const std::string &text);
// The same as drawing measures a coded text (the glyph codes of sharp,
// natural and flat as "d", the hard space as "i", "^" as "M").
int32_t scoremusictextwidth(const Tscore &score, uint8_t font, const std::string &text);

// Widens the stave's extents to the curve whose first anchor is k, as the
// curve drawer measures it, and keeps the reach in that anchor (cminy,
// cmaxy, relative to the stave's y).
void widencurveextents(Tstaverecord &stave, uint8_t k);
// The same for a reach from `lowest` to `highest` (page y) a drawing of
// that curve measured.
void recordcurvereach(Tscore &score, uint16_t s, int k, int32_t lowest, int32_t highest);

} // namespace sv
