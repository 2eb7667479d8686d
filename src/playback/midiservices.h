// Small MIDI services of the score window and the instrument dialogs:
// switching the output device, re-creating it to silence it, the number of
// input devices, and saving the score as a Standard MIDI File.
#pragma once

#include "services/programstate.h" // mididirectory: the folder MIDI files were last saved in

#include "model/common.h"

#include <cstdint>
#include <string>

namespace sv {

struct Tdocument;

// Opens the program's output on the device, reopening it only when it is
// open on another one.
void selectmidioutput(int device);
// A new, closed output in place of the old one (whose notes stop).
void recreatemidioutput();
int midiinputcount();
// Sounds the group's members together as a four-step arpeggio (0, 4, 7 and
// 12 semitones above the base note), then silences them; nothing for a
// group without a name.
void hearoverlaygroup(const Tstavegroup &group, int velocity, int basenote, double seconds);

// The name the save dialog proposes: the score's name without folder and
// extension, "NoName" for a score never saved.
std::string proposedmidiname(const Tdocument &doc);
// Writes the whole score as a Standard MIDI File and remembers its folder;
// the file's size, 0 when nothing was written.
int64_t writescoremidifile(Tscore &score, const std::string &filename);

} // namespace sv
