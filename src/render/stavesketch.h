// A stave's objects drawn one at a time through the object dispatcher, for
// the score window.
#pragma once

#include <cstdint>

namespace sv {

// Chord stems of the stave's notes that no edit has laid out yet.
void preparestavesketch(uint16_t s);
// Object i of stave s in the colour, on the current target (drawobject).
void sketchobject(uint16_t s, int i, uint32_t colour);

} // namespace sv
