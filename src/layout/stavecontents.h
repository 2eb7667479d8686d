// Stave contents: objects (or whole curves) moved to the stave above or
// below, an empty key signature made room for at the start of a stave,
// objects squeezed toward the right end, and the helpers that carry
// replicatable objects into a new system and shift a stave sideways.
// (The opening of systems: layout/systemstarts.h.)
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

// Object k of stave s (a curve anchor: its whole curve) to stave s + dir
// (-1 or +1) on the same page; false when refused.
bool moveobjectstostave(Tscore &score, const Tsession &session, uint16_t s, int k, int dir);
bool movecurvetostave(Tscore &score, const Tsession &session, uint16_t s, int anchor, int dir);
int curveanchorcount(const Tscore &score, uint16_t s, int anchor);
bool addkeysignatureatstart(Tscore &score, const Tsession &session, uint16_t s);
// The objects right of x = a pressed into b..maxx.
void squeezeobjects(Tscore &score, uint16_t s, int32_t a, int32_t b);
int32_t replicatedtextright(const Tscore &score, uint16_t s);
int32_t leftmostcontentx(const Tscore &score, uint16_t first, uint16_t last);
// Appends copies of source's replicatable objects not in skip to target;
// the smallest left edge of the copies and target's minx.
int32_t copyreplicatableobjects(Tscore &score, uint16_t source, uint16_t target, const Tobjectset &skip);
void setstaveleft(Tscore &score, uint16_t s, int32_t x);
void shiftstavex(Tscore &score, uint16_t s, int32_t dx);
void clampstaveright(Tscore &score, uint16_t first, uint16_t last, int32_t limit, int32_t &widest);

} // namespace sv
