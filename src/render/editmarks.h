// The marks of editing drawn over the page image: the edit cursor's
// shapes, the insertion ghost, and the tether line of the line and curve
// tools. All are drawn in xor, so drawing the same mark again removes it.
#pragma once

#include "model/common.h"
#include "render/ink.h"
#include "platform/canvas.h"

#include <QPoint>

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

// The cursor shape around x on stave s, in xor on the page image.
void draweditcursor(const Tscore &score, uint16_t s, int32_t x, int shape, int thickness, uint32_t colour);
// The cursor shape around (x, y) on a dialog's canvas, not xor.
void drawcursorpreview(Canvas &canvas, int x, int y, int shape, int penwidth, uint32_t colour);
// A rubber line from stave s to a page point, in xor of the Strings colour.
void drawtetherline(const Tscore &score, uint16_t s, int32_t x, int32_t y, int width);
void drawtether(const Tscore &score, uint16_t s, QPoint p);
// The object about to be inserted, at its own place on stave s, through
// the object dispatcher (a barline through its whole system).
void drawinsertionghost(const Tscore &score, const Tsession &session, const Tobjectrecord &t, uint16_t s, Tink ink);
// The insertion template on the cursor stave: the Putative colour when
// shown, the paper colour when hidden; a note with the chord it joins. The
// layout (layoutcurrentobject) holds the pending object in `slot`; with no
// slot it is drawn as a ghost.
void drawcurrentobject(const Tscore &score, const Tsession &session, int slot, bool show, bool xorflag);
void showcurrentobject(const Tscore &score, const Tsession &session, int slot, bool show);
// The focus object (and its chord) in the colour, or erased. Returns the
// white-out byte of a drawn shape.
uint8_t redrawfocusobject(const Tscore &score, const Tsession &session, Tink ink, bool erase);
// The session's editobject, dragged in the Edit mode.
void drawdraggedobject(const Tscore &score, const Tsession &session, Tink ink);
// Selection entry k (1-based); undraw puts it back in its normal colour.
void drawselectedobject(const Tscore &score, const Tsession &session, int k, Tink ink);
void undrawselectedobject(const Tscore &score, const Tsession &session, int k, bool xorflag);
void drawselection(const Tscore &score, const Tsession &session, Tink ink);
void drawcurveanchors(const Tscore &score, uint16_t s);

} // namespace sv
