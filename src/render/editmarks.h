// The marks of editing drawn over the page image: the edit cursor's
// shapes, the insertion ghost, and the tether line of the line and curve
// tools. All are drawn in xor, so drawing the same mark again removes it.
#pragma once

#include "model/common.h"
#include "platform/canvas.h"

#include <QPoint>

#include <cstdint>

namespace sv {

// Cursor settings: shape 0 I-beam, 1 box, 2 corner strokes; pen thickness.
extern uint8_t cursortype;
extern int32_t cursorthickness;
// Where the cursor was last drawn.
extern int32_t cursordrawnx, cursory;
void reseteditmarks();

// The cursor shape around x on stave s, in xor on the page image.
void draweditcursor(uint16_t s, int32_t x, int shape, int thickness, uint32_t colour);
// The cursor shape around (x, y) on a dialog's canvas, not xor.
void drawcursorpreview(Canvas &canvas, int x, int y, int shape, int penwidth, uint32_t colour);
// A rubber line from stave s to a page point, in xor of the Strings colour.
void drawtetherline(uint16_t s, int32_t x, int32_t y, int width);
void drawtether(uint16_t s, QPoint p);
// The object about to be inserted, at its own place on the cursor stave s;
// clefs, accidentals and symbols (other kinds draw nothing yet).
void drawinsertionghost(const Tobjectrecord &t, uint16_t s, uint32_t colour, bool xorflag);

} // namespace sv
