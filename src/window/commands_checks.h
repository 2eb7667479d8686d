// The bar-length checks of the Tools, Bar and pop-up menus: over the page
// shown or the whole score, for the bar ending at a barline, and for the bar
// under the last press on the page.
#pragma once

#include <string>

namespace sv {

class TMDIChild;

// The braced-staves choice of the last whole check.
extern bool barcheckbracedparts;

void acBarcheckExecute(TMDIChild &w);
void acchecklastbarExecute(TMDIChild &w);
void acCheckbarlenExecute(TMDIChild &w);
// "No problems found.", or the text of the problem-list entry for the bar
// (6150 a length mismatch, 6151 no time signature).
std::string barproblemtext(int entry);

} // namespace sv
