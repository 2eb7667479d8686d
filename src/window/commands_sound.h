// The score window's MIDI keyboard entry: the input handler that collects
// the keys held and echoes them, the timer that writes them as a chord at
// the edit cursor, the Keyboard mode command, the play-in tool bar and the
// note-entry defaults of the S&et menu.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class TMDIChild;
struct Tscore;
struct Tsession;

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
bool ishymnpair(const Tscore &score, uint16_t s);
bool isbraceupper(const Tscore &score, uint16_t s);
// Tempo mark: refused with a warning below the first stave of a system.
void miAddTempoClick(TMDIChild &w);
// The focus tempo mark's beats per minute, asked for (1..255).
void miChangebeatsperminuteClick(TMDIChild &w);
// A patch change at the cursor, its instrument chosen first, left to place.
void acInstrumentchangeExecute(TMDIChild &w);
// Both instruments of the focus patch change become the one chosen.
void miChangePatchClick(TMDIChild &w, bool stemdown);
void mipatchnameClick(TMDIChild &w);
// The percussion sound of the focus note's head and position, for every
// note at that place of the stave.
void miChangepercmapClick(TMDIChild &w);
// Sounds the focus percussion note.
void minoteInfoClick(TMDIChild &w);
// The packed duration ratio (low byte a, high byte b: the note lasts b/a of
// its written value) for the second note of a duplet with that share of
// the pair in percent.
uint16_t swingratiofromshare(int share);
// Labels the focus note with its drum's name.
void miAddastextClick(TMDIChild &w);
// The note menu's caption for that, and whether the note has a drum to name.
std::string drumnamecaption(const Tscore &score, uint16_t s, int k, bool &shown);
// The duplet of notes k1 and k2 of stave s swung with the first note's
// share r percent: both lengths change, their sum stays, chords follow;
// false, nothing changed, when the share leaves the first note no length.
bool swingpair(Tscore &score, uint16_t s, int k1, int k2, int r);
// The Swung Duplets dialog's first ratio from the duplet's first note's
// ratio a:b (b x 50 / a, rounded; 50 when a is 0).
int startingswingratio(uint16_t dm);
// Swung Duplets on the focus note's duplet, over the range the dialog names.
void acswungExecute(TMDIChild &w);
// Two selected objects on one stave, different x, stems not opposed and
// nothing between them: the duplet left to right.
bool swingselection(const Tscore &score, const Tsession &session, uint16_t &s, int &k1, int &k2);
void enableswingbutton(TMDIChild &w);
// Swings the selected duplet by the share asked for.
void tbswungClick(TMDIChild &w);
// The play-in tool bar's buttons, the S&et menu, and the handlers.
void installsoundcommands(TMDIChild &w);

} // namespace sv
