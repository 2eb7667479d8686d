// "Tidy tools": the chosen clean-up passes over a range of staves in a
// fixed order, one undo step, one report.
#pragma once

#include <cstdint>

namespace sv {

class TMDIChild;
struct Tscore;

// Range code 0 the cursor stave, 1 its system, 2 the page shown, 3 the
// whole score; other codes leave first and last as they are.
void tidyrangestaves(TMDIChild &w, uint8_t code, uint16_t &first, uint16_t &last);
// Whether first..last hold a note or a multi-bar rest (on the first stave
// only right of x 0).
bool rangehasnotes(const Tscore &score, uint16_t first, uint16_t last);
void acTidyToolsExecute(TMDIChild &w);

} // namespace sv
