// Questions and bookkeeping over stave and object records that drawing, the
// score window and the other stave operations ask all the time: the colour an
// object is drawn in, what counts as a note, grouping flags of stave ranges,
// what the selection allows, what survives compaction, layout weights,
// reflow numbers and objects straying into a neighbouring stave.
// s = stave number, i = object index; stave ranges are inclusive.
#pragma once

#include "model/common.h"
#include "model/session.h"
#include "model/stavewalk.h"
#include "services/library1.h"
#include "services/programstate.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// Names of the `gaset` bits 0..7 as the user sees them.
extern const std::array<const char *, 8> attributenames;

// ---- Edit mode

// The edit mode is Preview.
bool ispreviewmode(const Tsession &session);

// ---- Colours

// The colour object i of stave s is drawn in, for a caller that would draw
// it in `colour`.
uint32_t objectdrawcolour(const Tscore &score, const Tsession &session, uint16_t s, int i, uint32_t colour);

// ---- Object predicates

// A note or rest, or the multi-bar rest symbol.
bool isnotelike(const Tobjectrecord &o);
// A note that is not a rest.
bool isnote(const Tobjectrecord &o);

// ---- Stave and range queries

// Scanning from the last object: true at a key signature, false at a
// note-like object; false for an empty stave.
bool keysigafterlastnote(const Tscore &score, uint16_t s);
// The system's first stave has a barline with x in x1..x2 (either order).
bool barlinebetween(const Tscore &score, uint16_t s, int32_t x1, int32_t x2);
// Some stave of the range begins a system and holds no barline.
bool systemstartwithoutbarline(const Tscore &score, uint16_t first, uint16_t last);
bool anystavebraced(const Tscore &score, uint16_t first, uint16_t last);
bool anybarlinethrough(const Tscore &score, uint16_t first, uint16_t last);
// Some simple or full text of the score has text type 0.
bool anyuntypedtext(const Tscore &score);
// First stave of the range with an immobile simple or full text; -1 none.
int32_t firststavewithimmobiletext(const Tscore &score, uint16_t first, uint16_t last);
bool anyquartertones(const Tscore &score, uint16_t first, uint16_t last);
// Direction 1: nearest note before i, 2: nearest after i, at the stave
// position of i; 0 when none or for another direction.
int samepitchnote(const Tstaverecord &r, int i, int direction);

// ---- Names

// Stave s1 has a name and stave s2 has the same.
bool samestavename(const Tscore &score, uint16_t s1, uint16_t s2);
// Index of the first entry that is the same name; -1 when none.
int findnameinlist(const std::vector<std::string> &list, std::string_view name);

// ---- The selection

// Exactly two notes (not rests) of one stave at different x.
bool canslurselection(const Tscore &score, const Tsession &session);
// Exactly two anchors of one stave whose curves have no anchor in common.
bool canmergecurves(const Tscore &score, const Tsession &session);
// Note k is one of exactly two notes of equal value, undotted, beamed
// together on its stave: the pair a swing ratio can take.
bool isbeamedduplet(const Tscore &score, uint16_t s, int k);
// False when selection entry k is a curve anchor and another entry names
// an anchor of the same curve; true otherwise.
bool isonlyselectedanchor(const Tscore &score, const Tsession &session, int k);

int32_t samevalue(int32_t n);

// ---- Attribute bytes (the small-set helpers are in services/library1.h)

// Global, Immobile and Transposable between `gaset` and a text flag byte;
// the other bits of the target stay.
uint8_t attributestotextflags(uint8_t gaset, uint8_t textflags);
uint8_t textflagstoattributes(uint8_t textflags, uint8_t gaset);

// ---- Layout bookkeeping

// Writes every object's `weight` (texts weigh one per piece, continuation
// pieces nothing); returns the sum.
int32_t setobjectweights(Tstaverecord &r);
// Number the lines (hairpins) of the range 1, 2, 3 ... for reflow; returns
// how many were numbered.
int32_t numberlines(Tscore &score, uint16_t first, uint16_t last);
int32_t numberhairpins(Tscore &score, uint16_t first, uint16_t last);
// Symbols and texts lying on or beyond the nearest line of the neighbouring
// stave on the same page; 0 unless bit 0 of flags is set.
int32_t countstrayobjects(const Tscore &score, uint16_t first, uint16_t last, uint32_t flags);

} // namespace sv
