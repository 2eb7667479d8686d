// Octave markings (8va, 8vb, 15ma): the sign and a dashed line with a leg,
// placed clear of the notes above or below the stave.
#pragma once

#include "model/common.h"
#include "model/session.h"

#include <cstdint>

namespace sv {

// The vertical span a marking must avoid: the drawn stave widened by every
// object of the kinds (bit k for kind k; only notes count) as drawn.
void noteextent(const Tstaverecord &stave, Tkindset kinds, int32_t &top, int32_t &bottom);

// octaves -1 (8vb), 1 (8va) or 2 (15ma); any other value adds nothing.
// The line is `length` long with a leg at its right end when endleg is set.
void addoctavemarking(Tscore &score, const Tsession &session, uint16_t s, int32_t x, int octaves, int16_t length, bool endleg);

} // namespace sv
