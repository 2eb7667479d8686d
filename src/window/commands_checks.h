// The bar-length checks of the Tools, Bar and pop-up menus: over the page
// shown or the whole score, for the bar ending at a barline, and for the bar
// under the last press on the page.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class TMDIChild;

// The braced-staves choice of the last whole check.
extern bool barcheckbracedparts;
// How problem bars are grouped when marked: 0 each stave alone, 1 a brace
// group together, -1 by the staves' own brace and barline-through flags.
extern int32_t problembargrouping;

void acBarcheckExecute(TMDIChild &w);
void acchecklastbarExecute(TMDIChild &w);
void acCheckbarlenExecute(TMDIChild &w);
// The list window's Show: the cursor at the start of the bar on its stave.
void showproblembar(TMDIChild &w, uint16_t stave, int32_t bar);
// "No problems found.", or the text of the problem-list entry for the bar
// (6150 a length mismatch, 6151 no time signature).
std::string barproblemtext(int entry);

} // namespace sv
