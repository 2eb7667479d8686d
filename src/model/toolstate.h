// The drawing tools' shared state: the mouse points the line, curve,
// hairpin, shape, symbol and block tools work from, the text tool's text
// and position, and the tool defaults of the settings. The score window
// sets it; edits and drawing read it. All but the settings is the editing
// session's (model/session.h); the names stand for its members.
#pragma once

#include "services/scorefont.h"

#include <QPoint>

#include <bitset>
#include <cstdint>
#include <string>

namespace sv {

// The tools' last mouse point (page units).
extern int32_t &lastmousex, &lastmousey;
// A line or hairpin is being stretched from dragorigin to dragpoint.
extern bool &rubberbanding;
extern QPoint &dragorigin, &dragpoint;
// The block tool's cross-hair.
extern QPoint &crosshairpoint;
// Lines placed since the line tool started (object numbers of the cursor stave).
extern std::bitset<256> &newlineset;
// The curve tool: points placed so far, and a dashed curve.
extern int32_t &curvepointcount;
// The symbol chosen in the symbol palette.
extern uint8_t &chosensymbol;
extern bool &curvedashed;

// The text tool: the text typed so far (Windows-1252), its width, where it
// stands, its flag bits (0 global, 1 immobile, 2 transposable, 3 boxed), the
// objects it made on the cursor stave and where its tether line runs.
extern std::string &typedtext;
extern int32_t &typedtextwidth;
extern QPoint &textposition;
extern uint8_t &textflags;
extern std::bitset<256> &textobjectset;
extern QPoint &tetherpoint;

// Settings Options/Linewidth (0..5), Options/Curvedepth and Options/FastCPU.
extern uint8_t linewidth;
extern uint8_t curvedepth;
extern bool fastcpu;

// Fonts of the lyric and chord-name tools.
extern Tscorefont &lyricfont, &chordfont;

// Stave drawing is skipped while this is false (the loader's layout steps).
extern bool &drawingenabled;

void resettoolstate();

} // namespace sv
