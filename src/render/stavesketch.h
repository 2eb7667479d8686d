// A stave's objects drawn one at a time through the object dispatcher, for
// the score window.
#pragma once

#include <cstdint>

namespace sv {

// Chord stems of the stave's notes that no edit has laid out yet.
void preparestavesketch(uint16_t s);

} // namespace sv
