// The object dispatcher: the one entry point that draws, redraws or erases
// any object of a stave, with the drawers of the small kinds (clefs, key and
// time signatures, symbols, lines, hairpins) and the page passes for
// white-out shapes and objects drawn in front of them.
#pragma once

#include "layout/drawprep.h"
#include "model/common.h"
#include "render/ink.h"
#include "model/score.h"
#include "model/session.h"
#include "platform/canvas.h"

#include <cstdint>

namespace sv {

// Draws object i of stave s; returns the white-out byte of a drawn shape,
// else 0. Drawing in the paper colour erases.
uint8_t drawobject(const Tscore &score, const Tsession &session, uint16_t s, int i, Tink ink, bool redrawneighbours,
                   bool keepcolour);
void drawobjectorchord(const Tscore &score, const Tsession &session, uint16_t s, int i, uint32_t colour,
                       bool keepcolour);
// Objects of the kinds in the set within distance of object i's x in the
// colour, within twice the distance in ink; i itself excluded.
void redrawnearbyobjects(const Tscore &score, const Tsession &session, uint16_t s, int i, int distance, Tkindset kinds,
                         uint32_t colour);
void redrawobjectsnearx(const Tscore &score, const Tsession &session, uint16_t s, int32_t x, Tkindset kinds,
                        uint32_t colour);
void drawwhiteouts(const Tscore &score, const Tsession &session, uint16_t s);
void drawfrontobjects(const Tscore &score, const Tsession &session, uint16_t s);
// Stave lines and every object of stave s, in ink.
void drawstaveobjects(const Tscore &score, const Tsession &session, uint16_t s);
// All staves of a page, then the white-out and front passes.
void drawpageobjects(const Tscore &score, const Tsession &session, int page);


// Stave steps of the key signature's accidentals by clef code (0..7), flats
// then sharps.
extern const int8_t keypositions[8][2][7];

// Barline height of a stave by its number of lines (1..12), in stave spaces.
extern const int8_t linetopspaces[13], linebottomspaces[13];
bool beginssystem(const Tscore &score, uint16_t s);
void fillbarblock(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Tink ink);
void drawbarblock(const Tscore &score, uint16_t s, int32_t x0, int w, Tink ink);
void fillrenderbarline(const Tscore &score, uint16_t s, int32_t x, int w);
void drawbarnumber(const Tscore &score, uint16_t s, int32_t x, const Tbarlinedata &b, Tink ink);
void drawbarline(const Tscore &score, uint16_t s, const Tbarlinedata &b, int32_t x, Tink ink);
// Braces, bracket hooks and the system's left line and connectors.
void drawbrackettop(const Tscore &score, uint16_t s, uint32_t colour);
void drawbracketbottom(const Tscore &score, uint16_t s, uint32_t colour);
void drawsystemleftline(const Tscore &score, uint16_t s, uint32_t colour);
void drawbracescreen(int32_t x, int32_t top, int32_t bottom, bool square, uint32_t colour);
void drawbracebitmap(int32_t x, int32_t top, int32_t bottom, bool square, uint32_t colour);
void drawbraces(const Tscore &score, uint16_t first, uint16_t last, uint32_t colour);
void redrawsystemconnectors(const Tscore &score, uint16_t s);
// All connector marks of the staves first..last.
void drawsystemconnectors(const Tscore &score, uint16_t first, uint16_t last);

// Chords: the notes (and rests) of a set drawn together, one extra note
// last in its own colour.
void drawchordset(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set, uint32_t colour,
                  int extra, uint32_t extracolour);
void drawchordnotes(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set, uint32_t colour);
void drawchordat(const Tscore &score, const Tsession &session, uint16_t s, int32_t x, uint32_t colour);
// Redraws the chord at x (erasing without show); with add the insertion
// template joins it as the last object, drawn in the Putative colour.
void redrawchord(const Tscore &score, const Tsession &session, uint16_t s, int32_t x, bool show, bool add);
// packed: segments in the low byte, top arrow in the second, bottom arrow in
// the third.
void drawarpeggio(int32_t x, int32_t y, Tink ink, bool small, uint32_t packed);
// A tempo mark's extent (extleft, extright) is laid out before it is
// drawn (layout/drawprep.h).
void drawtempomarkon(Canvas &canvas, int32_t x, int32_t y, const Tobjectrecord &o, Tink ink);
void drawtempomark(const Tobjectrecord &o, int32_t x, int32_t y, Tink ink);
// Screen only: patch changes never reach a printed page or the Preview.
void drawpatchmark(const Tsession &session, const Tpatchdata &p, int32_t x, int32_t y, Tink ink, bool small);
void drawclef(const Tscore &score, uint16_t s, const Tobjectrecord &o, Tink ink);
void drawkeysignature(const Tscore &score, uint16_t s, int32_t x, Tink ink, const Tkeysigdata &key);
void drawtimesignature(const Ttimesigdata &t, int32_t x, int32_t y, Tink ink, bool small);
void drawtimenumber(int n, int32_t x, int32_t y, Tink ink, bool small);
void drawpresettime(int code, int32_t x, int32_t y, int d, Tink ink);
void drawmultirestnumber(const Tscore &score, uint16_t s, int i, Tink ink, bool small);
// How far a fermata over a note is drawn from its place to clear a first- or
// second-time bracket above it, its line and its number: down toward its
// note when there is room, else up over the line; 0 when it is clear.
int32_t fermatabracketshift(const Tscore &score, uint16_t s, int i);
// The accidental above (symbol parameter 1) and below (parameter 2) a symbol.
void drawsymbolaccidentals(const Tscore &score, uint16_t s, int i, Tink ink, bool small);
// Selection entries first..last, colour by attributes.
void drawselectionrange(const Tscore &score, const Tsession &session, int first, int last, uint32_t colour);
void drawlineends(int32_t x, int32_t y, const Tlinedata &line, Tink ink, bool small);

} // namespace sv
