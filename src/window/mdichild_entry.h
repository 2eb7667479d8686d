// Shared helpers of the keyboard-entry files of the score window: the
// pending object mirrored in the cursor stave's last slot, steps to page y.
#pragma once

#include "model/common.h"

namespace sv {

// The cursor stave's record, or null.
Tstaverecord *cursorrecord();
// The pending slot of the cursor stave (its last object).
int pendingslot();
// Copies inserttemplate over the pending slot.
void mirrorpending();
// A note (not a rest), any note or rest, or an object of the kind pending.
bool pendingplainnote();
bool pendingkind(uint8_t kind);
// Page y of a step on stave s.
int32_t stepy(uint16_t s, int p);
// Glyph of a note from its length, stem and size.
uint8_t noteglyph(const Tnotedata &n);
// The focus object when it exists (index above 0), else null.
Tobjectrecord *focusrecord();

} // namespace sv
