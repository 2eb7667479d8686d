// What the selected notes and rests have in common, for a dialog that shows
// one value where they agree and "No change" where they differ, and the
// beam and tie relations between selected notes that it asks about.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

// Every selected object is a rest; false for an empty selection.
bool allrests(const Tscore &score, const Tsession &session);
// The first selected object is a note with stem up or down, quaver or
// shorter, and every further one is on its stave with that stem code and
// quaver or shorter.
bool canbeamselection(const Tscore &score, const Tsession &session);

// The value all selected notes and rests share, else the field's No change
// code (also with none selected): duration 8, stem 4, dots -1, size 6,
// stem length INT32_MAX, head 15, staccato 5, accent 7.
uint8_t commonduration(const Tscore &score, const Tsession &session);
uint8_t commonstem(const Tscore &score, const Tsession &session);
int32_t commondots(const Tscore &score, const Tsession &session);
uint8_t commonnotesize(const Tscore &score, const Tsession &session);
int32_t commonstemlength(const Tscore &score, const Tsession &session);
uint8_t commonheadshape(const Tscore &score, const Tsession &session);
uint8_t commonstaccato(const Tscore &score, const Tsession &session);
uint8_t commonaccent(const Tscore &score, const Tsession &session);
// The shared tie or slur state to the previous note, else 3.
uint8_t commontie(const Tscore &score, const Tsession &session);
uint8_t commonslur(const Tscore &score, const Tsession &session);
// Shared tri-states: automatic stem shortening on (1 when `xautosh` is
// clear), the head always white (`white`); else 2.
uint8_t commonautoshorten(const Tscore &score, const Tsession &session);
uint8_t commonheadcolour(const Tscore &score, const Tsession &session);

// 1 overhand, 2 underhand when note k's left link leads to a note (not a
// rest) at its own position, or across the system break; else 0.
uint8_t tiestate(const Tscore &score, uint16_t s, int k);
// The same for a linked note at another position.
uint8_t slurstate(const Tscore &score, uint16_t s, int k);

// Both are notes of one stave, quaver or shorter, neither with a beam
// tremolo, and the second is beamed back to the first.
bool isbeamedback(const Tscore &score, uint16_t s1, int k1, uint16_t s2, int k2);
// Note k is one of a beam group of exactly two notes.
bool intwonotebeam(const Tscore &score, uint16_t s, int k);
// The two notes are beamed to each other (on one stave or across adjacent
// staves) and neither has a further beam link on its other side.
bool formtwonotebeam(const Tscore &score, uint16_t s1, int k1, uint16_t s2, int k2);
// Quaver or shorter, not a rest, and its beam link leads to another such
// note on its own or the adjacent stave.
bool beamlinkednote(const Tscore &score, uint16_t s, int k);

} // namespace sv
