// Drawing of stave lines and the parts of notes: stave lines, TAB letters,
// string names and the capo mark, the section and page break markers;
// note heads, rests, dots, ledger lines and accidental objects;
// articulation marks; beam groups with their stems. The geometry of a chord
// comes from the chord layout (model/chordlayout.h), computed beforehand.
#pragma once

#include "layout/notegeometry.h"
#include "model/common.h"
#include "render/ink.h"
#include "services/programstate.h"

#include <QPoint>

#include <cstdint>

namespace sv {

// ---------------------------------------------------------------- stave lines

// stavelinedistance and staveline: layout/notegeometry.h.

// Draws the stave; its line offsets come from layoutstavelines.
void drawstavelines(const Tscore &score, const Tsession &session, const Tstaverecord &r, uint32_t colour);
void redrawstavelines(const Tscore &score, const Tsession &session, uint16_t s);
void colourstavelines(const Tscore &score, const Tsession &session, uint16_t s, uint32_t colour);
void colourstaverange(const Tscore &score, const Tsession &session, uint16_t first, uint16_t last, uint32_t colour);
void drawsectionbreakmarker(const Tscore &score, const Tsession &session, uint16_t s);
void drawpagebreakmarker(const Tscore &score, const Tsession &session, uint16_t s);

// ---------------------------------------------------------------- notes

// Symbol of a note's head, 254 when it has none.
uint8_t noteheadglyph(const Tnotedata &n, bool outernote = true);
// The ink colour becomes the Modnote colour for a note in a tuplet.
uint32_t notedrawcolour(const Tnotedata &n, uint32_t colour);

void drawnotehead(const Tscore &score, uint16_t s, int object, Tink ink);
void drawledgerline(const Tscore &score, uint16_t s, int32_t sy, int32_t x, int halfwidth, int step, Tink ink);
// Dots, articulations and ledger lines of a note at x whose stem base y is y.
void drawnotebody(const Tscore &score, const Tsession &session, uint16_t s, const Tnotedata &n, int32_t sy, int32_t x,
                  int32_t y, int32_t dotx, int32_t doty, Tink ink, bool invisiblestave);
void drawrest(const Tscore &score, uint16_t s, int object, Tink ink);
void drawaccidentalobject(int32_t x, int32_t y, int linedistance, const Taccidentaldata &a, Tink ink);
// The accidental object a note links to, in the object's own colour unless
// keepcolour.
void drawlinkedaccidental(const Tscore &score, const Tsession &session, uint16_t s, int note, uint32_t colour,
                          bool keepcolour);

// ---------------------------------------------------------------- articulations

// Emphasis and staccato marks of a note at x whose stem base y is y, on a
// stave with middle line `mid` and line distance ls.
void drawarticulations(const Tnotedata &n, int32_t x, int32_t y, int32_t mid, int ls, Tink ink);
// The emphasis mark moves outward by the amount.
void nudgeemphasis(const Tnotedata &n, int32_t &ey, int amount, bool attail);

// ---------------------------------------------------------------- beams

// Draws the beam group holding the note, with its stems, as laid out.
void drawbeams(const Tscore &score, const Tsession &session, uint16_t s, int note, Tink ink);

// ---------------------------------------------------------------- stems and the note drawer

// Screen annotation bits: bit 1 stem stubs of stemless notes, bit 3 hairpin
// labels.
extern uint8_t screenmarks;
inline constexpr uint32_t stubcolour = 0xFF00FF;

uint8_t flagglyph(const Tnotedata &n);
void drawstem(const Tsession &session, const Tnotedata &n, Tink ink, bool tobeam, bool small);
void drawflag(const Tscore &score, uint16_t s, const Tnotedata &n, QPoint end, Tink ink);
// Slope toward the beam partner on the right (or left) side, at most -0.4.
double tremoloslope(const Tscore &score, uint16_t s, int object, bool right);
void drawstemtremolo(const Tscore &score, uint16_t s, int object, Tink ink);
void drawbeamedtremolo(const Tscore &score, const Tsession &session, uint16_t s, int object, Tink ink);
// Head, stem, flag, beams (from the group's last note), tremolo strokes,
// dots, articulations, ledger lines and ties of one note.
void drawnote(const Tscore &score, const Tsession &session, uint16_t s, int object, Tink ink);

} // namespace sv
