// The Bar menu's commands: merging full-bar rests into one multi-bar rest and
// changing its count, time bars, renumbering, going to a bar and moving bars
// across a system break.
#pragma once

#include <cstdint>

namespace sv {

class TMDIChild;

void acmultbarcompressExecute(TMDIChild &w);

// Asks for the number of bars of a multi-bar rest (Cancel keeps current);
// 0 after refusing a number that is not a whole number from 1 to 32767.
int32_t askbarcount(int32_t current);
void miMultibarrestvalueClick(TMDIChild &w);
// A first- or second-time bar over the bar of the last press on the page.
void miMake1sttimebarClick(TMDIChild &w);
void miMake2ndtimebarClick(TMDIChild &w);
void acRenBarsExecute(TMDIChild &w);
void miBarnumberClick(TMDIChild &w);
// The last bar of the cursor stave's system down to the next system, or the
// first bar up to the previous one; both systems neatened when they hold notes.
void acMoveLastDownExecute(TMDIChild &w);
void acMoveFirstUpExecute(TMDIChild &w);
void acBarmaintainExecute(TMDIChild &w);
void miForcebarnumbertobeClick(TMDIChild &w);
// The barline dialog for the barline of the pop-up menu.
void mibarlinePropertiesClick(TMDIChild &w);

} // namespace sv
