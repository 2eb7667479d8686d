// The focus object moved by key: a line or hairpin by the part the pointer
// found, any other object whole; up and down a note by an octave.
#pragma once

#include <cstdint>

namespace sv {

class TMDIChild;

void movefocusobject(TMDIChild &w, int32_t dx, int32_t dy);
void movefocusvertically(TMDIChild &w, bool up);
// Whether moving the focus note that way would put it at the x of the note
// it is beamed with on that side.
bool beamedneighbourat(TMDIChild &w, int direction);

} // namespace sv
