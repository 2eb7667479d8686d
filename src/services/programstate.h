// Program-wide state that lower layers read and a higher one sets: the edit
// mode of the score window, the debug letters, the drawing colours, the text
// tool's default font and the path of the opened document. Held here, below
// the model, so no unit includes a window or the renderer to reach it.
#pragma once

#include "services/scorefont.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// ---- Edit mode: the score window sets it, drawing and saving read it.

// The editing session holds it (model/session.h).
inline constexpr uint8_t emnothing = 0;
inline constexpr uint8_t emmusic = 1;
inline constexpr uint8_t emblocksoon = 2;
inline constexpr uint8_t emdefblock = 3;
inline constexpr uint8_t emselecting = 4;
inline constexpr uint8_t emmovingobject = 5;
inline constexpr uint8_t emedit = 6;
inline constexpr uint8_t emtext = 7;
inline constexpr uint8_t emsymbol = 8;
inline constexpr uint8_t emline = 9;
inline constexpr uint8_t emcurve = 10;
inline constexpr uint8_t emhairpin = 11;
inline constexpr uint8_t emdrawing = 12;
inline constexpr uint8_t emmovestave = 13;
inline constexpr uint8_t emjustify = 14;
inline constexpr uint8_t emblockmove = 15;
inline constexpr uint8_t emblockcopy = 16;
inline constexpr uint8_t emcompressing = 17;
inline constexpr uint8_t emdragging = 18;
inline constexpr uint8_t empreview = 19;
inline constexpr uint8_t emhead = 20;
inline constexpr uint8_t emfoot = 21;
inline constexpr uint8_t emwaiting = 22;
inline constexpr uint8_t emsaving = 23;
inline constexpr uint8_t emtemplate = 24;
inline constexpr uint8_t emkeyboard = 25;

// ---- Debug letters: one switch per character "!" to "~".

// Element n stands for the character of code 32 + n; read it through
// debugoption.
extern std::bitset<95> debugoptions;
// Whether the letter's switch is on; characters outside "!" to "~" never are.
bool debugoption(char letter);
// Turns a letter's switch on or off; other characters are ignored.
void setdebugoption(char letter, bool on);

// ---- Drawing colours of the settings section Colours (0x00BBGGRR).

extern uint32_t inkcolour, papercolour, selectingcolour, editcolour, putativecolour, modnotecolour,
    invisiblecolour, erasecolour, anchorcolour, markedcolour, universalcolour, replicatecolour,
    transposecolour, immobilecolour, warningcolour, cursorcolour, stringscolour, blockcolour, linecolour;

// ---- The edit cursor (Options): shape 0 I-beam, 1 box, 2 corner strokes;
// pen thickness.
extern uint8_t cursortype;       // 0
extern int32_t cursorthickness;  // 1

// ---- Drawing target: true while the page is drawn into the print bitmap
// (three times the scale, in black) instead of the screen image; printing
// sets it, drawing and the colour queries read it.

extern bool rendertobitmap;
// Setting Options/Thinstavelines: printed stave lines one row thinner.
extern bool thinstavelines;
// Setting Options/DIB: pages are rendered into the colour print bitmap.
extern bool usedib;
// The Options dialog closed with a change that needs the page drawn again.
extern bool optionsredraw;
// 255: objects with the invisible attribute are not drawn on screen; 0: they are.
extern uint8_t hideinvisible;

// ---- Documents and texts

extern Tscorefont defaultfont;         // the text tool's default text font
extern std::string openeddocumentpath; // the path the frame's open dialog holds
extern std::string filedirectory;      // the folder scores were last saved in
// Command lines an import leaves for the score window to run after loading.
extern std::vector<std::string> macrolist;
// Folders offered by the file dialogs: a fixed folder for each kind (scores,
// MIDI files, pictures, scans; empty when unset) and the last-used folders
// of the other three kinds.
extern std::array<std::string, 4> fixeddirectories;
extern std::string mididirectory, picdirectory, scandirectory;
extern bool keepbackups;               // Options/Backups: keep "Backup of ..." copies
extern bool usetemplates;              // Options/Templates: offered on File | New

// ---- Favourite fonts: 16 entries (1..16 at indexes 0..15), each a title of
// at most 32 characters and a font; a free entry is titled "FONT n". The
// frame loads and saves them.

struct Tfavouritefont {
    std::string title;
    Tscorefont font;
};
extern std::array<Tfavouritefont, 16> favouritefonts;

// ---- Line defaults of the settings section Legform

extern int32_t leglength;               // legs of new bracket lines, 15

// ---- Playback settings the performance builder reads

extern uint8_t soundoption;      // instrument of tracks without one, 1
extern bool mutechord;           // chord symbols are not sounded, false
extern int32_t chordinstrument;  // instrument of chord symbols, 1
extern uint8_t playarpeggio;     // duration code 5..8 of the chord arpeggio step, 8 (none)
extern int32_t feedbackpatch;    // note feedback and chord volume 0..100, 60
// ---- Note entry settings (Options), read and written by the frame's
// settings unit: audible feedback on when not 0, its percussion velocity
// base, the clef letters follow on a percussion stave, dots cycling to
// three, the clef key cycling through six clefs.
extern uint8_t feedbacklevel;    // 1
extern int32_t percfeedback;     // 60
extern uint8_t perclike;         // 0 treble
extern bool threedot;            // false
extern bool cclefoption;         // true
// MIDI keyboard entry (Options): the echo of keys as they are played, the
// room kept after each chord, the octave shift of the keys (-3..3).
extern bool keyboardfeedback;    // Options/KbdFB
extern int32_t keyboardspacing;  // 40
extern int32_t keyboardoctave;   // 0
// The twelve percussion sounds chosen last, most recent first, 0 unused
// (Sound/Recentperc).
extern std::array<uint8_t, 12> recentpercussion;

// ---- Neatening (Options/Neatenfactor and the section Neatenform): the note
// spacing fraction (0 by duration .. 1 equal), and the extent 0..3, right
// justify and time align first that the neaten command chose last.
extern double neatenfactor;      // 0.5
extern int32_t neatenextent;     // 0
extern bool neatenjustify;       // false
extern bool neatenaligntime;     // true

// The time signature a newly inserted system opens with (packed; 0 none).
extern uint32_t defaulttimesig;

// Back to the start-up values: colours as the frame sets them when the
// Colours section is empty, no debug letter, edit mode 0, Arial 12, legs 15,
// every favourite font free.
void resetprogramstate();

} // namespace sv
