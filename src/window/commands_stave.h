// The Stave menu's Delete empty staves: the staves after the first system
// that hold no music go, after the user confirms how many.
#pragma once

#include <cstdint>

namespace sv {

class TMDIChild;

// The staves from stave from on that Delete empty staves would remove: whole
// brace groups that are empty, and empty staves outside brace groups, never
// the only stave of a system.
int32_t deletableemptystaves(uint16_t from);

void acDelEmptyStavesExecute(TMDIChild &w);

} // namespace sv
