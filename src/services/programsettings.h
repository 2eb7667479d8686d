// The program-wide settings: the frame reads them from the settings store
// and writes them back (frame/settingsstore.h); windows and dialogs read and
// change them here. Variables that lower layers read live in their own units
// (programstate, terminology, the undo journal ...); the rest live here.
#pragma once

#include "services/programstate.h"
#include "services/scorefont.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// ---- Form
extern bool formmaximised;
extern int32_t formleft, formtop, formwidth, formheight;
extern uint32_t formcolour;
extern bool randomcolour;

// ---- Startup
extern int32_t symbolsize;

// The screen's size, which places tool windows by default; the frame sets it.
extern int32_t screenwidth, screenheight;

// ---- Tool windows
extern int32_t toolbarposition;
extern std::string invisibletools;
extern int32_t symbolformwidth, symbolformheight, symbolformleft, symbolformtop;
extern bool symbolformhints, symbolsmany;
extern int32_t blockformleft, blockformtop;
extern uint8_t transposeextent, transposeclef;
extern int8_t transposedistance;
extern int32_t notealignextent;
extern bool playfull;

// ---- Colours that no lower layer draws with
extern uint32_t defaultformcolour, gridcolour, invisiblecolour2;

extern std::array<int32_t, 2> warningswitches;

// ---- Options
extern bool soundon, showscrollbars, showtips, slowscroll, autobackup, allowhold, hardspace, lockoption;
extern int32_t openfilterindex;
extern int32_t backupinterval;
extern bool midikeyboard;
extern uint8_t keyboardstem, keyboardduration;
extern int32_t despeckle;
extern uint8_t screeninfo, screeninfobits;
extern int32_t scrollspeed;
extern bool abcoption;
extern int16_t pedalwidth, pedalheight;
extern bool hintsoff, fivestyles, showruler, outlineblock, bouncing, flatcurves;
extern int32_t editcursor, toolbaroption, expandspeed, bouncestyle, audiooption, tidyactions,
    styleadvisoractions, startpicture;
extern uint32_t bouncecolour;
extern uint8_t gfxformat, tidyrange, styleadvisorrange, styleadvisoroptions;
extern bool tidyreport;

// ---- Small windows and dialogs
extern int32_t rtfformwidth, rtfformheight;
extern bool previewdetails, previewmargins;
extern int32_t runcount;
extern bool tutorial;
extern int32_t tutorbookmark;
extern int32_t defaultspacing, lcldefault;
extern int32_t hairpinmouth;
extern bool hairpinvertical;
extern int32_t bar12leglength, tupletleglength;
extern int32_t doubleextent, pianoextent, reducetype;

// ---- Sound and printer
extern int32_t midiinputdevice;
extern uint8_t playvolume;
extern int32_t playbackdevice;
extern bool soundstave;
extern std::array<uint32_t, 20> favouriteinstruments;
extern std::array<uint16_t, 12> recentinstruments;
extern int32_t lastpatch;
extern bool usestaveinstrument, continuingplay;
extern std::string defaultprinter;

// ---- Versions: four parts major, minor, release, build.
extern std::array<uint16_t, 4> programversion;
extern int64_t storedversion;
std::string buildversiontext();
// major + minor / 100 with two decimals, then the letter 96 + release.
std::string versionlabel(const std::array<uint16_t, 4> &version);
int64_t packversion(const std::array<uint16_t, 4> &version);

// The debug letters of a Debug/Options text: upper-cased, ignored as a whole
// when longer than 18 characters.
void setdebugletters(const std::string &text);
std::string debuglettertext();

// The settings store's integer text of a colour: "$" and six digits.
std::string colourtext(uint32_t colour);

// The start-up values of everything above.
void resetprogramsettings();

} // namespace sv
