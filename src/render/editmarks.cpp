/*
 * Draws the temporary marks of editing over a page: the edit cursor, the tether to a stave, the
 * object about to be inserted, and the focused, dragged or selected objects. The session supplies
 * the stave, slot and mode, the score supplies the records, and most of the work ends in the
 * shared object, note and curve drawers. Marks go away in one of two ways: an xor stroke is
 * repeated, or the object is painted in paper colour and whatever that damaged is redrawn. Hence
 * the order in the erasing functions, where stave lines and neighbours come after the erased
 * object.
 */
#include "render/editmarks.h"

#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/objects.h"
#include "model/score.h"
#include "model/session.h"
#include "model/staves.h"
#include "operations/tabstaves.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "render/curvedraw.h"
#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "model/notelinks.h"
#include "model/notequeries.h"
#include "model/systems.h"
#include "operations/queries.h"
#include "services/programstate.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace sv {

namespace {

// The three cursor shapes between rows t and b: an I-beam, a box, and a
// zigzag whose inner points stand at rows mt and mb.
template <typename Stroke>
void cursorstrokes(int shape, int x, int t, int b, int mt, int mb, Stroke stroke)
{
    // The order of the strokes matters to callers: drawcursorpreview treats the first one of shape
    // 0 differently. An unknown shape draws nothing.
    switch (shape) {
    case 0:
        stroke(x - 14, t, x + 14, t);
        stroke(x, t, x, b);
        stroke(x - 14, b, x + 14, b);
        break;
    case 1:
        stroke(x - 14, t, x + 14, t);
        stroke(x - 14, b, x + 14, b);
        stroke(x + 14, b, x + 14, t);
        stroke(x - 14, b, x - 14, t);
        break;
    case 2:
        stroke(x - 14, b, x - 7, mb);
        stroke(x + 7, mt, x + 14, t);
        stroke(x - 14, t, x - 7, mt);
        stroke(x + 7, mb, x + 14, b);
        break;
    default: break;
    }
}

} // namespace

// The strokes are xored, so a second call with the same arguments takes the cursor away again.
// That holds only while the stave's geometry is unchanged between the two calls.
void draweditcursor(const Tscore &score, uint16_t s, int32_t x, int shape, int thickness, uint32_t colour)
{
    if (s < 1 || s > score.stavecount || !score.staves[s]) return;
    const Tstaverecord &r = *score.staves[s];
    const int m = stavespacing(score, s) + 1;
    int linetop = 0, linebottom = 0;
    tablineextent(r, linetop, linebottom);
    // Offsets from r.sy, one margin beyond the outer lines. With lines from -16 to 16 and m of 9
    // they are -25 and 25, and the zigzag's inner rows, halved toward zero, lie at -12 and 12.
    const int top = linetop - m, bottom = linebottom + m;
    const int sy = r.sy, t = sy + top, b = sy + bottom;
    auto stroke = [&](int x1, int y1, int x2, int y2) { drawthickline(x1, y1, x2, y2, thickness, Tink{colour, true}); };
    cursorstrokes(shape, x, t, b, sy + top / 2, sy + bottom / 2, stroke);
}

void drawcursorpreview(Canvas &canvas, int x, int y, int shape, int penwidth, uint32_t colour)
{
    const int t = y - 25, b = y + 25;
    // Not-xor, as the cursor shows on the page; the I-beam's first bar is
    // copied.
    bool first = true;
    // The flag is captured by reference and cleared after each stroke, so only the opening bar of
    // shape 0 escapes xor.
    auto stroke = [&](int x1, int y1, int x2, int y2) {
        drawline(canvas, x1, y1, x2, y2, penwidth, 0, 0, linesolid, Tink{colour, !(first && shape == 0)}, false);
        first = false;
    };
    cursorstrokes(shape, x, t, b, y - 12, y + 12, stroke);
}

void drawtetherline(const Tscore &score, uint16_t s, int32_t x, int32_t y, int width)
{
    Canvas *c = pageimagecanvas();
    if (s == 0 || s > score.stavecount || !score.staves[s] || !c) return;
    // A point outside the page image gets no tether at all, not a clipped one.
    if (x < 0 || y < 0 || x >= c->width() || y >= c->height()) return;
    const Tstaverecord &r = *score.staves[s];
    // The line leaves the stave's middle at 45 degrees: as far to the left of x as y is from r.sy.
    // With r.sy 100 and the point at 200, 130 it starts at x 170. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp requires.
    const int xs = std::clamp<int>(x - std::abs(r.sy - y), r.minx, std::max<int>(r.minx, r.maxx));
    const Pen keep = c->pen;
    // Xor with the complement shows the wanted colour on white: 0xFF0000 becomes 0x00FFFF, and
    // white xor that is 0xFF0000 again. Drawing the line twice restores the image.
    c->pen = Pen{(stringscolour ^ 0xFFFFFFu) & 0xFFFFFFu, width, PenStyle::Solid, PenMode::Xor};
    c->MoveTo(xs, r.sy);
    c->LineTo(x, y);
    c->pen.color = keep.color;
    c->pen.style = keep.style;
    c->pen.mode = keep.mode;
}

void drawtether(const Tscore &score, uint16_t s, QPoint p)
{
    drawtetherline(score, s, p.x(), p.y(), 1);
}

namespace {

// Draws a record as the object after the last of stave s, from a scratch
// copy of the score.
uint8_t drawrecordas(const Tscore &score, const Tsession &session, uint16_t s, const Tobjectrecord &t,
                     uint32_t colour, bool xorflag)
{
    // layoutghost reports through slot where it put the record; 0 means it found no place, and
    // nothing is drawn. The layout is kept in a local because drawobject reads its score.
    int slot = 0;
    const Tpagelayout laid = layoutghost(score, session, s, t, slot);
    return slot ? drawobject(laid.score(), session, s, slot, Tink{colour, xorflag}, false, true) : 0;
}

// Takes a signed 32-bit number so that a negative or large session value is tested before it is
// narrowed to uint16_t.
bool validstave(const Tscore &score, int32_t s)
{
    return s >= 1 && s <= score.stavecount && score.staves[s];
}

} // namespace

void drawinsertionghost(const Tscore &score, const Tsession &session, const Tobjectrecord &t, uint16_t s, Tink ink)
{
    if (!validstave(score, s)) return;
    switch (t.typ) {
    case okbarline: {
        // A barline is drawn by the first stave of its system, through all.
        uint16_t first = s, last = s;
        systemextent(score, s, first, last);
        drawbarline(score, first, t.barline, t.x, ink);
        break;
    }
    case okclef: case okkeysig: case oktimesig: case okcommontime: case oknote: case okother: case okaccidental:
    case oknothing: case okoldtext: case oktie: case okline: case okcurve: case oksymbol: case okarpeggiando:
    case okdynamic: case oktext: case okhairpin: case okdrawobject: case okslur: case okheadertext: case okfootertext:
    case okfulltext: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
        // Kinds that drawnalone refuses have no ghost, and the call ends without drawing.
        if (drawnalone(t.typ)) drawrecordas(score, session, s, t, ink.colour, ink.xorflag);
        break;
    }
}

// Shows or hides the object at the cursor. A slot other than 0 names an object already in the
// stave; 0 means it exists only as the insert template and has to be drawn as a ghost.
void drawcurrentobject(const Tscore &score, const Tsession &session, int slot, bool show, bool xorflag)
{
    const uint16_t s = session.currentstave;
    if (!validstave(score, s)) return;
    const uint32_t colour = show ? putativecolour : papercolour;
    const Tobjectrecord &t = session.inserttemplate;
    const int32_t x = session.cursorx;
    // Outside insertion, hiding first clears what stands near the template's position; the object
    // itself is painted out next.
    if (!show && !session.inserting) redrawobjectsnearx(score, session, s, t.x, allkinds, colour);
    // A sounding note goes through redrawchord, since it shares its stem and head placement with
    // the other notes at that x.
    if (t.typ == oknote && !t.note.rest) {
        redrawchord(score, session, s, x, show, show && session.inserting);
    } else if (slot) {
        if (drawnalone(t.typ)) drawobject(score, session, s, slot, Tink{colour, xorflag}, false, true);
    } else {
        drawinsertionghost(score, session, t, s, Tink{colour, xorflag});
    }
    // Painting in paper colour cuts the stave lines, so they are restored once the object is gone.
    if (!show && session.editmode != emsymbol) drawstavelines(score, session, *score.staves[s], inkcolour);
    // Neighbours are drawn after the shown object, so they stay in ink where the two overlap.
    if (show && !session.inserting) redrawobjectsnearx(score, session, s, x, allkinds, inkcolour);
}

void showcurrentobject(const Tscore &score, const Tsession &session, int slot, bool show)
{
    drawcurrentobject(score, session, slot, show, false);
}

namespace {

// What hangs on a focused note: the note it is tied to and the last note of
// its beam, which draws the beam. Erased with it, so that an edit leaves no
// stale tie partner or beam; otherwise put back in ink, the beam itself in
// the Edit colour when that is the focus colour.
void drawfocuspartners(const Tscore &score, const Tsession &session, uint16_t s, int i, uint32_t colour, bool erase)
{
    const uint32_t partner = erase ? papercolour : inkcolour;
    uint16_t ts = 0;
    int tied = 0;
    Tnotedata payload{};
    if (findnextsystemtiepartner(score, s, i, ts, payload, tied))
        drawnote(score, session, ts, tied, Tink{partner, false});
    uint16_t ls = s;
    int last = i;
    // ls and last start as the note itself and stay so if it is the last of its beam or has none.
    // The test below then avoids drawing the focused note a second time, which would replace its
    // focus colour.
    lastbeamnote(score, s, i, ls, last);
    if (last != i || ls != s) drawnote(score, session, ls, last, Tink{partner, false});
    const bool beamed = payloadhasbeamlinks(score.staves[s]->objects[i].note);
    // Comes after the last note, whose own drawing lays the beam in ink; in the reverse order the
    // ink would cover the edit colour.
    if (!erase && colour == editcolour && beamed) drawbeams(score, session, ls, last, Tink{editcolour, false});
}

} // namespace

// Only objects that go through drawobject hand back its result; curves, notes and an invalid focus
// give 0.
uint8_t redrawfocusobject(const Tscore &score, const Tsession &session, Tink ink, bool erase)
{
    if (!validstave(score, session.focusstave)) return 0;
    const uint16_t s = uint16_t(session.focusstave);
    const Tstaverecord &r = *score.staves[s];
    const int i = session.focusobject;
    if (i < 1 || i > r.nobj || i >= objectslots) return 0;
    if (erase) ink.colour = papercolour;
    const Tobjectrecord &o = r.objects[i];
    uint8_t result = 0;
    if (o.typ == okcurve) {
        // A focused curve stays in ink and only its anchor mark takes the focus colour. When
        // erasing, the curve takes the paper colour too.
        const bool plain = erase || ink.colour == papercolour;
        drawcurveatanchor(score, session, s, i, Tink{plain ? ink.colour : inkcolour, ink.xorflag}, true);
        // Ink as the requested colour means the focus is leaving, so the mark is wiped with paper
        // colour while the curve remains.
        drawanchormark(o.x, o.y, Tink{ink.colour == inkcolour ? papercolour : ink.colour, false});
    } else if (o.typ == oknote && !o.note.rest) {
        // The whole chord is redrawn, with slot i alone in the focus colour. When erasing, the 0
        // passed for the slot singles out no note.
        Tobjectset chord;
        notesatx(score, s, o.x, chord);
        if (erase) drawchordset(score, session, s, chord, papercolour, 0, 0);
        else drawchordset(score, session, s, chord, inkcolour, i, ink.colour);
        drawfocuspartners(score, session, s, i, ink.colour, erase);
    } else {
        result = drawobject(score, session, s, i, ink, false, true);
    }
    // Comes last, as any erasing above may have broken the lines.
    colourstavelines(score, session, s, inkcolour);
    return result;
}

void drawdraggedobject(const Tscore &score, const Tsession &session, Tink ink)
{
    const uint16_t s = session.currentstave;
    if (session.editmode != emedit || !validstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    const int editobject = session.editobject;
    if (editobject < 1 || editobject > lastobject(r)) return;
    const Tobjectrecord &o = r.objects[editobject];
    switch (o.typ) {
    case okbarline: {
        // Drawn by the first stave of its system, through all.
        uint16_t first = s, last = s;
        systemextent(score, s, first, last);
        drawbarline(score, first, o.barline, o.x, ink);
        break;
    }
    // The curve is drawn together with its anchor mark, both in the drag ink.
    case okcurve:
        drawanchormark(o.x, o.y, ink);
        drawcurveatanchor(score, session, s, editobject, ink, false);
        break;
    // Dragged, a line or hairpin is a sketch of plain strokes from its point.
    case okline: drawthickline(o.x, o.y, o.x + o.line.relx, o.y + o.line.rely, 1, ink); break;
    case okhairpin:
        drawthickline(o.x, o.y, o.x + o.hairpin.hwid, o.y + o.hairpin.high, 1, ink);
        // The second stroke mirrors the first about the anchor's y: hwid 40 and high 6 open from
        // the point to 6 below and 6 above it.
        drawthickline(o.x, o.y, o.x + o.hairpin.hwid, o.y - o.hairpin.high, 1, ink);
        break;
    case okclef:
    case okkeysig:
    case oktimesig:
    case okcommontime:
    case oknote:
    case okaccidental:
    case okoldtext:
    case oksymbol:
    case okarpeggiando:
    case oktext:
    case okheadertext:
    case okfootertext:
    case okdrawobject: drawobject(score, session, s, editobject, ink, false, true); break;
    case okother: case oknothing: case oktie: case okdynamic: case okslur: case okfulltext: case okstavename:
    case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
        break;
    }
}

// Entries count from 1, and k is checked against both the count and the vector's size. An entry
// whose stave or object is no longer in range is skipped, so an outdated selection draws nothing
// for it.
void drawselectedobject(const Tscore &score, const Tsession &session, int k, Tink ink)
{
    if (k < 1 || k > session.selectioncount || k >= int(session.selection.size())) return;
    const Tselectionentry &e = session.selection[k];
    if (!validstave(score, e.stave) || e.object < 1 || e.object > score.staves[e.stave]->nobj) return;
    const Tobjectrecord &o = score.staves[e.stave]->objects[e.object];
    if (o.typ == okcurve) drawanchormark(o.x, o.y, ink);
    else drawobject(score, session, e.stave, e.object, ink, false, true);
}

// Deselecting is not erasing: the object is drawn once more in the colour it normally has. The
// stave is tested here because that colour is looked up before drawselectedobject makes its own
// checks.
void undrawselectedobject(const Tscore &score, const Tsession &session, int k, bool xorflag)
{
    if (k < 1 || k > session.selectioncount || k >= int(session.selection.size())) return;
    const Tselectionentry &e = session.selection[k];
    if (!validstave(score, e.stave)) return;
    drawselectedobject(score, session, k,
                       Tink{objectdrawcolour(score, session, e.stave, e.object, inkcolour), xorflag});
}

void drawselection(const Tscore &score, const Tsession &session, Tink ink)
{
    for (int k = 1; k <= session.selectioncount; ++k) drawselectedobject(score, session, k, ink);
}

// Marks are drawn without xor, so calling this twice leaves them visible.
void drawcurveanchors(const Tscore &score, uint16_t s)
{
    if (!validstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okcurve) drawanchormark(r.objects[i].x, r.objects[i].y, Tink{anchorcolour, false});
}

} // namespace sv
