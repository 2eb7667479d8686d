// The press-and-hold gesture: a left press that stays still on the page for
// a second selects a note's beam group (with Shift), opens a stave's
// properties, starts a block on empty paper, or ends a drag with the dragged
// object's properties. Two buttons of the main tool bar act while held too.
#pragma once

namespace sv {

class TMDIChild;

// The hold timer's event.
void TimerHoldTimer(TMDIChild &w);

// The attachment and note-position buttons act while held down: a press
// draws their lines over the page shown and the release draws them again,
// which takes them away. With Shift, Ctrl and Alt all held a press on the
// attachment button compacts the cursor stave; Shift at its release shows
// the note positions instead.
void installheldbuttons(TMDIChild &w);

} // namespace sv
