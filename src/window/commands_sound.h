// The score window's MIDI keyboard entry: the input handler that collects
// the keys held and echoes them, the timer that writes them as a chord at
// the edit cursor, the Keyboard mode command, the play-in tool bar and the
// note-entry defaults of the S&et menu.
#pragma once

#include <cstdint>

namespace sv {

class TMDIChild;

// One message of the MIDI input (the device index is not used).
void midiinputevent(TMDIChild &w, int device, uint8_t status, uint8_t key, uint8_t velocity);
// The commit timer: the held keys become a chord at the cursor.
void timeredrawTimer(TMDIChild &w);
// Keyboard mode on or off (Music mode when keyboard input is off).
void acMidiInExecute(TMDIChild &w);
// The octave button of `keyboardoctave` goes down (none for -3 and 3).
void showkeyboardoctave(TMDIChild &w);
void tbhymnstemClick(TMDIChild &w);
// The cursor stave's brace group is exactly two staves, the stave's
// brackdown clear; the stave's brace set and brackdown clear.
bool ishymnpair(uint16_t s);
bool isbraceupper(uint16_t s);
// The play-in tool bar's buttons, the S&et menu, and the handlers.
void installsoundcommands(TMDIChild &w);

} // namespace sv
