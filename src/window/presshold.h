// The press-and-hold gesture: a left press that stays still on the page for
// a second selects a note's beam group (with Shift), opens a stave's
// properties, starts a block on empty paper, or ends a drag with the dragged
// object's properties.
#pragma once

namespace sv {

class TMDIChild;

// The hold timer's event.
void TimerHoldTimer(TMDIChild &w);

} // namespace sv
