// Stave-walking routines that compaction leans on: the keep test of a
// slot, accidental-to-note links and curve heads.
#pragma once

#include "operations/queries.h"

#include <cstdint>

namespace sv {

struct Tobjectrecord;
struct Tstaverecord;

// Keep test of compaction (a note that goes first lets go of its partners).
inline bool isliveobject(Tobjectrecord &object, Tstaverecord &stave) { return objectsurvives(object, stave); }

// Gives every note the accidental object that stands before it at its
// position in the bar; returns how many notes got one.
int linkaccidentals(uint16_t s);

// The first anchor of the curve through anchor k (k itself when it has no
// previous anchor). Ends on looped chains.
uint8_t curvehead(uint16_t s, uint8_t k);

} // namespace sv
