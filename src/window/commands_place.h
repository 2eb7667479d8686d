// The graphic tools' objects: lines, hairpins, curves from their anchor
// points, and the symbol tool's start.
#pragma once

#include <QPoint>

#include <cstdint>

namespace sv {

class TMDIChild;
struct Tobjectrecord;

// The cursor stave holds 250 objects: the "Stave full" box, true.
bool stavefull(TMDIChild &w, int pending = 0);
// A line from start to end on the cursor stave; false when the stave is full.
bool addline(TMDIChild &w, QPoint start, QPoint end, int32_t thickness, int32_t dash, int32_t gap, uint8_t style);
// A hairpin with its point at vertex, opening to end; back to Music.
bool addhairpin(TMDIChild &w, QPoint vertex, QPoint end);
// A curve point at (x, y); toggle flips the curve's tilt.
void addcurvepoint(TMDIChild &w, int32_t x, int32_t y, bool toggle);
// Points 1..n ordered by x; equal x keep their order.
void sortcurvepoints(int n);
void drawcurvepreview(TMDIChild &w);
// The points placed become a chain of curve anchors; returns 1.
int finishcurve(TMDIChild &w);
// Point i (1..curvepointcount) of the curve being placed.
QPoint curvepoint(int i);
// The line tool's rubber band from a to b, drawn or removed (not-xor).
void drawrubberband(TMDIChild &w, QPoint a, QPoint b);
// The hairpin tool's two arms from the vertex to b and its mirror.
void drawhairpinarms(TMDIChild &w, QPoint vertex, QPoint b);
// Stores the pending shape as the record; false when the stave is full.
bool completeshapeobject(TMDIChild &w, const Tobjectrecord &shape);
// The shape tool's release and move (mode 12).
void shapetoolrelease(TMDIChild &w, int button, int32_t x, int32_t y);
void shapetoolmove(TMDIChild &w, int32_t x, int32_t y);
// The symbol tool starts from the symbol palette: false when it was
// cancelled (the window is back in Music mode).
bool startsymbolplacement(TMDIChild &w);
// The chosen symbol placed at (x, y) on the cursor stave as one edit; its
// number, 0 when the stave is full.
int placesymbol(TMDIChild &w, int32_t x, int32_t y);
// Back to Music mode, the placed symbols no longer selected.
void endsymbolplacement(TMDIChild &w, bool redraw);
// A button released in the symbol tool: the left places (and ends unless
// "More than one"), the right ends. With shift the symbol goes on the stave.
void symboltoolrelease(TMDIChild &w, int button, int32_t x, int32_t y, bool shift = false);
// The chosen symbol follows the pointer, tethered to the cursor stave;
// hidden before anything else draws on the page.
void symboltoolmove(TMDIChild &w, bool shift, int32_t x, int32_t y);
void hidesymbolpointer(TMDIChild &w);
// The symbol tool's symbol chosen by key, and the repetition count of the
// repeatable ones stepped, where the pointer stands.
void choosesymbol(TMDIChild &w, uint8_t glyph);
void steprepetition(TMDIChild &w, int delta);
// The multi-bar rest and the dotted and half barlines stand on the stave.
bool onstavelinesymbol(uint8_t symbol);

} // namespace sv
