// The tests on the selection that enable the note tools (beams, beam
// tremolos, tuplets), the beam operations on the selected notes, and the
// tie clean-up around moving bars between systems.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

bool tremolopairselected();
bool samestavebeampair();
bool crossstavebeampair();
bool crossstavebeamlinked(uint16_t a, int i, uint16_t b, int j);
bool selectedbeamablechord();
bool beamedbackto(uint16_t a, int i, uint16_t b, int j);
bool twonotebeam(uint16_t a, int i, uint16_t b, int j);
bool twonotebeamend(uint16_t s, int k);
bool stemsnotmixed(uint16_t s, const Tobjectset &set);
bool equaldurationpair(int n);
// Two notes of one stave, the second as long as the first is with its
// tuplet ratio.
bool dupletselection();
// Two notes or rests of one stave: the ends of a tuplet of any count.
bool tupletendsselected();
bool unselectedvoicenotebetween(uint16_t s, int32_t x1, int32_t x2, uint8_t size, uint8_t stem);
// Sorts the selection.
bool tupletpossible(int n);
bool isbeamcandidate(uint16_t s, int k);

// The one tuplet button the score window shows for the selection: the
// first enabled of duplet (2), quintuplet (5) and triplet (3), else the
// triplet disabled. Sorts the selection.
int tupletbutton(bool &enabled);

// Duration units for tuplet sums by duration code (dots not counted).
int32_t tupletunits(uint8_t d);

void beamselection();
void unbeamselection();
void cleanselectiontielinks();
int resolvependingties(uint16_t a, uint16_t b);
void tiepartnerbefore(uint16_t s, int k);
void tiepartnerafter(uint16_t s, int k);

} // namespace sv
