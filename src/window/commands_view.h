// The score window's view switches and the settings the window keeps
// itself: rulers, showing invisible objects, the Options commands, the
// bagpipe-music option, and the keys written when the window loses the
// focus and read when it gains it.
#pragma once

namespace sv {

class TMDIChild;

// On: every stave is transposed by 1 and played as bagpipe music; off: the
// playing mark goes, the transposition stays.
void setghbmusic(TMDIChild &w, bool on);
// The frame's Options command on the given page, then the window's share.
void acOptionsExecute(TMDIChild &w, int page = 0);
void miRulerClick(TMDIChild &w);
void acInvisibleExecute(TMDIChild &w);
// Writes Sound/Proximity, Sound/Gracenotes, Startup/Audiofb, Options/MidiIn
// and Screen/Sidetoolbar; hides the insertion cursor.
void FormDeactivate(TMDIChild &w);
// Shows the insertion cursor, the side tool bar as Screen/Sidetoolbar says
// and the tool bars in the colours of the Colours keys.
void FormActivate(TMDIChild &w);
// Handlers, shortcuts, the ruler pop-up menu and the activation watch.
void installviewcommands(TMDIChild &w);

} // namespace sv
