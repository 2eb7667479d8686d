// Small stave and object services of the score window's commands, layout,
// reflow, stave copying and printing: first- and second-time bars,
// duplicate fermatas, clearing the area before the music start, the global
// flag of curves, page-edge tests of systems and a few range queries.
#pragma once

#include "model/common.h"
#include "services/scorefont.h"

#include <string>

namespace sv {

// The highest point (smallest y) of the notes and rests with x in x1..x2,
// and at most the stave's `sy` - 36.
int32_t highestnotepoint(const Tstaverecord &r, int32_t x1, int32_t x2);

// A first-time (kind 1) or second-time (kind 2) bar over x1..x2: a bracket
// line and its number text in the given font. False, with nothing added,
// when the stave has no room for two more objects.
bool maketimebar(Tscore &score, uint16_t s, int32_t x1, int32_t x2, int32_t fontsize,
                 const std::string &fontname, const std::string &text, int kind);
// Of fermatas standing within 3 units of each other, keeps the one farthest
// from the stave and empties the others; returns how many it emptied. The
// stave is not compacted.
int deleteduplicatefermatas(Tscore &score, uint16_t s);
// The top note of a chord with stem up over a second voice below, and the
// bottom note with stem down under one above, carry their emphasis and
// staccato at the tail; returns how many marks moved.
int tidychordemphases(Tscore &score, uint16_t first, uint16_t last);
// Moves objects lying between the stave's left end and the music start m
// to m + 1, and lines and hairpins that end by m to end there; returns how
// many moved.
int clearmusicstartat(Tscore &score, uint16_t s, int32_t m);
// Every anchor of a curve that has a global anchor becomes global.
void propagatecurveglobal(Tstaverecord &r);

// The stave's system is the last of the score or the next stave lies on
// another page; the system begins the score or follows a page break.
bool systemendspage(const Tscore &score, uint16_t s);
bool systemstartspage(const Tscore &score, uint16_t s);

void setstavesmaxx(Tscore &score, uint16_t first, uint16_t last, int16_t x);
// 0 for an empty range.
int32_t largestmaxx(const Tscore &score, uint16_t first, uint16_t last);
bool anystavehasobjects(const Tscore &score, uint16_t first, uint16_t last);
// False when a stave of the range that begins a system has a barline.
bool nosystembarlines(const Tscore &score, uint16_t first, uint16_t last);
// A stave of the range holds a white-out shape.
bool whiteoutsexist(const Tscore &score, uint16_t first, uint16_t last);
// Clef code of the last clef left of x; 0 (treble) when none.
uint8_t clefbeforex(const Tscore &score, uint16_t s, int32_t x);
// Notes, symbols, hairpins and hairpin ends: what the mouse can give a
// dynamic to.
bool isdynamicsobject(const Tobjectrecord &o);
// Text flag bits as attribute bits: Global stays, Immobile and
// Transposable move to their attribute places.
uint8_t textflagbits(uint8_t flags);
// Called after an object was moved or placed.
void movedobjecthook(Tstaverecord &r);

// Every stave of the score on page 1, each page's staves below the last
// page's at the distances they had; far stored note points are cleared.
void flattenpages(Tscore &score);
// Where stave r goes in that column under the stave above it, which stood
// at aboveold and now stands at abovenew; page is the page being followed
// and moves on when r begins another.
int32_t flattenedy(const Tstaverecord &above, int32_t aboveold, int32_t abovenew, const Tstaverecord &r,
                   uint16_t &page);
// The favourite font whose title holds the description (case ignored);
// false, font unchanged, when none does.
bool favouritefontbyname(const std::string &description, Tscorefont &font);

} // namespace sv
