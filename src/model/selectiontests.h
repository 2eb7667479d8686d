// The tests on the selection that enable the note tools (beams, beam
// tremolos, tuplets), the beam operations on the selected notes, and the
// tie clean-up around moving bars between systems.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

bool tremolopairselected(const Tscore &score, const Tsession &session);
bool samestavebeampair(const Tscore &score, const Tsession &session);
bool crossstavebeampair(const Tscore &score, const Tsession &session);
bool crossstavebeamlinked(const Tscore &score, uint16_t a, int i, uint16_t b, int j);
bool selectedbeamablechord(const Tscore &score, const Tsession &session);
bool beamedbackto(const Tscore &score, uint16_t a, int i, uint16_t b, int j);
bool twonotebeam(const Tscore &score, uint16_t a, int i, uint16_t b, int j);
bool twonotebeamend(const Tscore &score, uint16_t s, int k);
bool stemsnotmixed(const Tscore &score, uint16_t s, const Tobjectset &set);
bool equaldurationpair(const Tscore &score, const Tsession &session, int n);
// Two notes of one stave, the second as long as the first is with its
// tuplet ratio.
bool dupletselection(const Tscore &score, const Tsession &session);
// Two notes or rests of one stave: the ends of a tuplet of any count.
bool tupletendsselected(const Tscore &score, const Tsession &session);
bool unselectedvoicenotebetween(const Tscore &score, const Tsession &session, uint16_t s, int32_t x1, int32_t x2,
                                uint8_t size, uint8_t stem);
// Sorts the selection.
bool tupletpossible(const Tscore &score, Tsession &session, int n);
bool isbeamcandidate(const Tscore &score, uint16_t s, int k);

// The one tuplet button the score window shows for the selection: the
// first enabled of duplet (2), quintuplet (5) and triplet (3), else the
// triplet disabled. Sorts the selection.
int tupletbutton(const Tscore &score, Tsession &session, bool &enabled);

// Duration units for tuplet sums by duration code (dots not counted).
int32_t tupletunits(uint8_t d);

void beamselection(Tscore &score, Tsession &session);
void unbeamselection(Tscore &score, const Tsession &session);
void cleanselectiontielinks(Tscore &score, const Tsession &session);
int resolvependingties(Tscore &score, const Tsession &session, uint16_t a, uint16_t b);
void tiepartnerbefore(Tscore &score, uint16_t s, int k);
void tiepartnerafter(Tscore &score, uint16_t s, int k);

} // namespace sv
