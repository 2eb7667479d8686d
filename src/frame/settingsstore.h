// Reading the program-wide settings from the settings store and writing
// them back: the frame reads them once when it first activates (a few when
// it is created) and writes them once when it closes.
#pragma once

#include <string>
#include <vector>

namespace sv {

struct Tdocument;
struct Tscore;

// MIDI input devices the platform offers (none yet on Linux).
int midiinputdevicecount();

// Reads what the frame needs while it is created: Form/Maximised, Width,
// Height, Colour and User/Version.
void readcreationsettings();
// The sections Startup to Requestform, in the order of first activation;
// the undo levels go to the document's journal, the naturals option to its
// score.
void readprogramsettings(Tdocument &doc);
// FavouriteFonts and Barfont (after the fonts are created).
void readfontsettings();
// Sound and Printer/Default (after the history).
void readsoundsettings(Tscore &score);
// One favourite font serves the TAB stave texts: the highest entry still
// named after its number is taken when none is.
void reservetabfont();
// Writes every written key in the store's order; history holds the Files
// entries, most recent first.
void savesettings(const Tdocument &doc, const std::vector<std::string> &history);

} // namespace sv
