/*
 * Gives the rectangles on the page by which objects and staves can be hit. objecthitboxes picks a
 * body box by the object's kind, from glyph tables, stave spacing or measured text, and for some
 * texts a second box for a separate handle. A box left at zero means there is nothing to hit. It
 * does not call widenhitbox, so a caller that needs a minimum size has to apply that afterwards.
 */
#include "layout/hitboxes.h"

#include "model/chordlayout.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "layout/objectextents.h"
#include "operations/glyphgeometry.h"
#include "operations/textattributes.h"

#include <algorithm>

namespace sv {

namespace {

Tpagerect glyphbox(uint8_t sy, int32_t dx, int32_t dy)
{
    const Tglyphbox &g = symbolboxes[sy];
    return {g.left + dx, g.top + dy, g.right + dx, g.bottom + dy};
}

Tpagerect textbox(const Tscore &score, uint16_t s, int k, const Tobjectrecord &o)
{
    return {o.x, o.y, o.x + textwidth(score, s, k), o.y + textheight(score, s, k)};
}

} // namespace

void restbox(const Tnotedata &n, int32_t x, int32_t y, Tpagerect &out)
{
    // This is half the height: a rest with d up to 2 reaches one linespacing[0] above and below y,
    // the others two. The stave's own size plays no part.
    const int32_t l = n.d <= 2 ? linespacing[0] : 2 * linespacing[0];
    out = {x - 5, y - l, x + 5, y + l};
}

bool pointonstaveband(const Tscore &score, int32_t s, Tpagepoint p)
{
    if (s <= 0 || s > score.stavecount || !score.staves[s]) return false;
    const Tstaverecord &r = *score.staves[s];
    // A stave of one line has no height between its lines, so it gets a band of 3 on either side
    // of sy.
    const Tpagerect band = r.lines == 1 ? Tpagerect{r.minx, r.sy - 3, r.maxx, r.sy + 3}
                                        : Tpagerect{r.minx, r.sy + r.linetop, r.maxx, r.sy + r.linebottom};
    return pointinbox(band, p);
}

void objecthitboxes(const Tscore &score, uint16_t s, int k, uint8_t mode, Tpagerect &body, Tpagerect &second)
{
    // Cleared first, so that a bad index, or a kind or mode without a box, leaves both empty.
    body = second = Tpagerect{};
    if (s > score.stavecount || !score.staves[s] || k < 1 || k > lastobject(*score.staves[s])) return;
    Tstaverecord &r = *score.staves[s];
    Tobjectrecord &o = r.objects[k];
    const int32_t x = o.x, y = o.y;
    const int32_t d2 = doublestavespacing(score, s);
    switch (o.typ) {
    case okclef:
    case oksymbol:
        body = glyphbox(o.sy, x + symboloffsets[o.sy].x - symbolorigins[o.sy].x, y + symboloffsets[o.sy].y - 31);
        break;
    case okkeysig: {
        // The left edge comes from a glyph, but the width from the whole signature, so the box
        // grows with its signs.
        const int32_t left = x - 20 + symbolboxes[46].left + symboloffsets[46].x;
        body = {left, y - d2, left + keywidth(packedkeysignature(o)), r.sy + d2};
        break;
    }
    case oktimesig: {
        const int32_t w = symbolwidth(16);
        body = {x - w / 2, y - d2, x + w / 2, y + d2};
        break;
    }
    case okcommontime: {
        const int c = r.size != 0 ? 199 : 17;
        const int32_t left = x - 20 + symbolboxes[c].left;
        body = {left, y - d2, left + symbolwidth(c), y + d2};
        break;
    }
    case okbarline:
        body = {x - 3, y - d2, x + 3, y + d2};
        break;
    case oknote:
        // A note's box is centred on the x that noteheadplace returns, which need not be o.x.
        if (o.note.rest) restbox(o.note, x, y, body);
        else body = boxaround(noteheadplace(score, s, k).x, y);
        break;
    case okaccidental:
        // The glyph is worked out again from the accidental and stored in the object, although the
        // score is passed as const; the box then fits the current sign.
        o.sy = accidentalsymbol(o.acc);
        body = glyphbox(o.sy, x - 23 + symboloffsets[o.sy].x, y - 31);
        break;
    case okline:
    case okcurve:
    case okhairpin:
        body = boxaround(x, y);
        break;
    case okarpeggiando:
        // Reaches upwards from y by ntw spacings: with y 200, spacing 8 and ntw 3 it runs from 176
        // to 200.
        body = {x - 5, y - stavespacing(score, s) * o.arpeggio.ntw, x + 5, y};
        break;
    case oktext:
        // A continuation has no box of its own, neither body nor handle.
        if (o.text.tatt & tacontinuation) break;
        body = textbox(score, s, k, o);
        // The handle lies emel to the right of the text's x and is lowered by a metric of its
        // font.
        if (o.text.emel > 0) second = boxaround(x + o.text.emel, y + fontmetric(score, o.text.font, 1));
        break;
    case okheadertext:
    case okfootertext:
        // Header texts can be hit only in mode 20 and footer texts only in mode 21; otherwise the
        // body stays empty.
        if ((o.typ == okheadertext && mode == 20) || (o.typ == okfootertext && mode == 21)) body = textbox(score, s, k, o);
        break;
    case okfulltext:
        if (o.ftext.fatt & tacontinuation) break;
        body = textbox(score, s, k, o);
        if (o.ftext.fmel > 0) second = boxaround(x + o.ftext.fmel, y + fontmetric(score, o.ftext.ffnt, 1));
        break;
    case okdrawobject:
        if (o.draw.dtyp <= 1) body = boxaround(x, y, o.draw.p1x);
        else if (o.draw.dtyp <= 3) body = {x, y, x + o.draw.p1x, y + o.draw.p1y};
        break;
    case oktempo:
        // The width comes from extents stored in the object, not measured here, so they must be up
        // to date before the call.
        if (o.tempo.tetyp <= 1) body = {x + o.extleft, y - 5, x + o.extright, y + 15};
        else if (o.tempo.tetyp == 2) body = {x - 15, y - 10, x + 15, y + 30};
        break;
    case okpatch:
        body = {x - 16, y - 32, x, y};
        break;
    case okother: case oknothing: case okoldtext: case oktie: case okdynamic: case okslur: case okstavename:
    case okarc: case okhairpinend: case okothersym:
        break;
    }
}

void widenhitbox(Tpagerect &b)
{
    // A box thinner than 2 gains 2 on both sides: 10..10 becomes 8..12, while 10..12 stays as it
    // is.
    if (b.right - b.left < 2) {
        b.left -= 2;
        b.right += 2;
    }
    if (b.bottom - b.top < 2) {
        b.top -= 2;
        b.bottom += 2;
    }
    if (b.left > b.right) std::swap(b.left, b.right);
    if (b.top > b.bottom) std::swap(b.top, b.bottom);
}

} // namespace sv
