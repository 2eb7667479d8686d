// What the drawing layer can draw of the staves of one page, for the
// command-line drivers and the benchmarks: stave lines, notes with their
// chord layout, stems, beams, dots, articulations and ledger lines, rests,
// accidentals, clef, barline and symbol glyphs and full texts.
#pragma once

#include "model/chordlayout.h"
#include "model/common.h"
#include "model/objects.h"
#include "model/staves.h"
#include "operations/tabstaves.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "services/rounding.h"

#include <QSize>

#include <algorithm>

namespace svtool {

inline int pageofstave(uint16_t s) { return sv::staves[s]->pagen ? sv::staves[s]->pagen : 1; }

inline int lastpage()
{
    int n = 0;
    for (int s = 1; s <= sv::stavecount; ++s) n = std::max(n, pageofstave(uint16_t(s)));
    return n;
}

// The printable area of a page at the score's scale.
inline QSize pageimagesize()
{
    const sv::Tpagesetup &p = sv::pagesetup;
    const double w = std::max(1.0, p.width - p.leftm - p.rightm), h = std::max(1.0, p.height - p.topm - p.botm);
    return QSize(int(sv::roundeven(w * sv::pixelsperinch)), int(sv::roundeven(h * sv::pixelsperinch)));
}

inline void sketchstave(uint16_t s)
{
    using namespace sv;
    Tstaverecord &r = *staves[s];
    const uint32_t ink = rendertobitmap ? 0 : inkcolour;
    if (rendertobitmap) tabextent(s); // the line offsets a screen pass would have recorded
    drawstavelines(r, ink);
    const int n = lastobject(r);
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote && !o.note.rest && !o.note.validated) computechordstems(s, o.x, true);
    }
    const bool small = r.size != 0;
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &o = r.objects[i];
        switch (o.typ) {
        case oknote: {
            if (o.note.rest) {
                drawrest(s, i, ink, false);
                break;
            }
            const Tnotedata &d = o.note;
            drawnotehead(s, i, ink, false);
            drawnotebody(s, d, r.sy, d.headx, d.stemstarty, d.dotx, d.doty, ink, false, r.invisible);
            if (d.b_lf != 0 || d.b_rt != 0) {
                if (d.b_rt == 0) drawbeams(s, i, ink, false, true);
            } else if (d.d >= 2 && stemdirection(d) <= 1) {
                drawthickline(d.stemstartx, d.stemstarty, d.stemendx, d.stemendy, -1, ink, false);
            }
            break;
        }
        case okaccidental:
            drawaccidentalobject(o.x, stavescaley(r.sy - 4 * o.acc.ap, s), stavespacing(s), o.acc, ink, false);
            break;
        case okclef: drawglyph(clefsymbolnumber(o.clef), o.x, o.y, ink, false, small, 1.0f); break;
        case okbarline: drawthickline(o.x, r.sy + r.linetop, o.x, r.sy + r.linebottom, -1, ink, false); break;
        case oksymbol: drawglyph(o.sy, o.x, o.y, ink, false, small, 1.0f); break;
        case okfulltext: {
            if (o.ftext.fatt & tacontinuation) break;
            int width = 0;
            drawfulltext(s, i, o.ftext, o.x, o.y, ink, false, small, width);
            break;
        }
        default: break;
        }
    }
}

inline void sketchpage(int page)
{
    for (int s = 1; s <= sv::stavecount; ++s)
        if (sv::staves[s] && pageofstave(uint16_t(s)) == page) sketchstave(uint16_t(s));
}

} // namespace svtool
