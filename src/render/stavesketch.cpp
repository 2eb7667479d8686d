#include "render/stavesketch.h"

#include "model/chordlayout.h"
#include "model/common.h"
#include "model/objects.h"
#include "model/staves.h"
#include "render/draw.h"
#include "render/notedraw.h"

namespace sv {

void preparestavesketch(uint16_t s)
{
    Tstaverecord &r = *staves[s];
    const int n = lastobject(r);
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote && !o.note.rest && !o.note.validated) computechordstems(s, o.x, true);
    }
}

void sketchobject(uint16_t s, int i, uint32_t ink)
{
    Tstaverecord &r = *staves[s];
    const bool small = r.size != 0;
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

} // namespace sv
