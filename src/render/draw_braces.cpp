// Braces, brackets and the lines that join the staves of a system at its
// left end.
#include "render/objectdraw.h"

#include "model/score.h"
#include "model/staves.h"
#include "model/systems.h"
#include "render/draw.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>

namespace sv {

namespace {

// Distance from the stave's left edge to the brace when a stave in the run has a bracket. Runs
// without one use 4 less, which is 2.
constexpr int bracegap = 6;

// Null for a number that is no stave, so callers can ask for the stave after the last one and test
// the result.
const Tstaverecord *staverecord(const Tscore &score, uint16_t s) { return isstave(score, s) ? score.staves[s].get() : nullptr; }
// The result indexes linetopspaces and linebottomspaces, so a line count outside 1 to 12 is pulled
// to the nearest end.
int linesof(const Tstaverecord &r) { return std::clamp<int>(r.lines, 1, 12); }

// The brace's half-widths at a row, t from 0 at the ends to 1 in the middle.
void braceoffsets(double t, int factor, int &outer, int &inner)
{
    // Both results are distances to the left of the brace's x. With factor 40, t = 0 gives 0 and
    // 0, t = 0.5 gives 6 and 2, and t = 1 gives 8 and 8: the shape is thin at the tips and at the
    // middle point and swells between them.
    const double a = 2 * t * (t - 0.5) * (t - 1), b = -0.2 * t * (t - 1), c = 0.2 * t;
    outer = roundaway((a + b + c) * factor);
    inner = roundaway((a - b + c) * factor);
}

double bracet(int y, int top, int bottom)
{
    // T rises to 1 at half height and falls back again, so the lower half mirrors the upper: from
    // 0 to 100, rows 25 and 75 both give 0.5. Equal ends give 0 instead of a division by zero.
    double t = bottom == top ? 0 : 2.0 * (y - top) / (bottom - top);
    return t > 1 ? 2 - t : t;
}

} // namespace

void drawbrackettop(const Tscore &score, uint16_t s, uint32_t colour)
{
    const Tstaverecord *r = staverecord(score, s);
    // A bracket has its top at the first stave of its run. If the stave above has brackdown set,
    // the bracket comes from there and no top belongs here.
    if (!r || !r->bracket || (s > 1 && score.staves[s - 1] && score.staves[s - 1]->brackdown)) return;
    int32_t y = r->sy;
    if (r->lines == 1) y += 2 * stavespacing(score, s);
    if (stavespacing(score, s) < linespacing[0]) y += 6;
    drawglyph(42, r->minx, y, Tink{colour, false}, false, 1.0f);
}

void drawbracketbottom(const Tscore &score, uint16_t s, uint32_t colour)
{
    const Tstaverecord *r = staverecord(score, s);
    // The counterpart of the top: brackdown means the bracket goes on to the next stave, so its
    // end is not here.
    if (!r || r->brackdown || !r->bracket) return;
    int32_t y = r->sy;
    if (r->lines == 1) y -= 2 * stavespacing(score, s);
    if (r->stype <= 1 && r->size != 0) y -= 6;
    // This replaces y outright, including the shifts made above, so it has to come after them.
    if (r->stype >= 2 && r->stype <= 4) y = r->sy + stavespacing(score, s) * (linebottomspaces[linesof(*r)] - 1);
    drawglyph(43, r->minx, y, Tink{colour, false}, false, 1.0f);
}

void drawsystemleftline(const Tscore &score, uint16_t s, uint32_t colour)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    const int d = stavespacing(score, s);
    // The join is stored on the upper stave of a pair, so the lower one has to look at its
    // neighbour above.
    const bool above = s > 1 && score.staves[s - 1] && score.staves[s - 1]->join;
    // The line along the stave's own height needs more than one stave line and some tie to a
    // neighbour; a stave standing alone gets none.
    if (r->lines > 1 && (r->bracket || r->brackdown || r->join || above))
        drawthickline(r->minx, r->sy + d * linetopspaces[linesof(*r)], r->minx,
                      r->sy + d * linebottomspaces[linesof(*r)], 1, Tink{colour, false});
    const Tstaverecord *n = staverecord(score, uint16_t(s + 1));
    if (!n) return;
    // The connectors run from the top of this stave to the bottom of the next and so cover both
    // staves as well as the space between. A one-line stave has no height and counts with its sy.
    const int32_t f = r->sy + d * (r->lines == 1 ? 0 : linetopspaces[linesof(*r)]);
    const int32_t g = n->sy + stavespacing(score, uint16_t(s + 1)) * (n->lines == 1 ? 0 : linebottomspaces[linesof(*n)]);
    if (r->join) drawthickline(r->minx, f, r->minx, g, 1, Tink{colour, false});
    if (r->brackdown) drawthickline(r->minx - 3, f, r->minx - 3, g, 4, Tink{colour, false});
}

void drawbracescreen(int32_t x, int32_t top, int32_t bottom, bool square, uint32_t colour)
{
    if (square) {
        ++top;
        bottom -= 3;
        drawthickline(x, top, x - 5, top, 2, Tink{colour, false});
        drawthickline(x - 5, top, x - 5, bottom, 2, Tink{colour, false});
        drawthickline(x, bottom, x - 5, bottom, 2, Tink{colour, false});
        return;
    }
    // One horizontal stroke for each row. The extra 1 on the left keeps a stroke where outer
    // equals inner, as at the tips; with equal end points drawline would draw nothing.
    for (int32_t y = top; y <= bottom; ++y) {
        int outer, inner;
        braceoffsets(bracet(y, top, bottom), 40, outer, inner);
        drawthickline(x - outer - 1, y, x - inner, y, 1, Tink{colour, false});
    }
}

void drawbracebitmap(int32_t x, int32_t top, int32_t bottom, bool square, uint32_t colour)
{
    Canvas *c = rendercanvas();
    if (!c) return;
    // X takes the render offset at once, while top and bottom are just scaled. The vertical offset
    // is added where the lines are drawn, so it must not be added here too.
    x = 3 * x + renderoffset.x;
    top *= 3;
    bottom *= 3;
    if (square) {
        top += 3 + renderoffset.y;
        bottom += -5 + renderoffset.y;
        drawline(*c, x, top, x - 15, top, 4, 0, 0, linesolid, Tink{colour, false}, false);
        drawline(*c, x - 15, top, x - 15, bottom, 4, 0, 0, linesolid, Tink{colour, false}, false);
        drawline(*c, x, bottom, x - 15, bottom, 4, 0, 0, linesolid, Tink{colour, false}, false);
        return;
    }
    for (int32_t y = top; y <= bottom; ++y) {
        int outer, inner;
        // Factor 120 is three times the screen's 40, which keeps the brace's shape at three bitmap
        // pixels to a unit. The rows are bitmap pixels already, so they go to drawline and not
        // through drawthickline, which would scale them again.
        braceoffsets(bracet(y, top, bottom), 120, outer, inner);
        drawline(*c, x - outer - 1, y + renderoffset.y, x - inner, y + renderoffset.y, 1, 0, 0, linesolid,
                 Tink{colour, false}, false);
    }
}

void drawbraces(const Tscore &score, uint16_t first, uint16_t last, uint32_t colour)
{
    bool open = false, square = false;
    int32_t top = 0;
    uint16_t from = 0;
    int gap = bracegap - 4;
    for (uint16_t i = first; i <= last; ++i) {
        const Tstaverecord *r = staverecord(score, i);
        // A number that is no stave is passed over without ending an open run.
        if (!r) continue;
        // A brace never reaches into the next system: a run still open at
        // a system's last stave ends there, that stave included.
        const bool closing = r->brace && open && i > from && islastofsystem(score, i);
        // A run opens at the first stave with the brace flag and closes at the first one without
        // it, which it still includes: flags on staves 1 and 2 but not on 3 give one brace from
        // the top of 1 to the bottom of 3.
        if (r->brace && !closing) {
            // One bracket anywhere in the run moves the whole brace further left, so the gap is
            // kept until the run closes.
            if (r->bracket) gap = bracegap;
            if (!open) {
                top = r->sy + stavespacing(score, i) * linetopspaces[linesof(*r)];
                square = r->sqbrace;
                open = true;
                from = i;
            }
            if (islastofsystem(score, i)) { // a lone brace flag on a system's last stave
                open = false;
                gap = bracegap - 4;
            }
        } else if (open) {
            if (r->bracket) gap = bracegap;
            const int32_t bottom = r->sy + stavespacing(score, i) * linebottomspaces[linesof(*r)];
            const int32_t x = r->minx - gap;
            if (rendertobitmap) drawbracebitmap(x, top, bottom, square, rendertobitmap ? 0 : colour);
            else drawbracescreen(x, top, bottom, square, colour);
            open = false;
            gap = bracegap - 4;
        }
    }
}


void redrawsystemconnectors(const Tscore &score, uint16_t s)
{
    if (!staverecord(score, s)) return;
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    drawbrackettop(score, s, inkcolour);
    // The connector between two staves is drawn with the upper one, so the one reaching s from
    // above needs the call for s - 1.
    if (s > first) drawsystemleftline(score, uint16_t(s - 1), inkcolour);
    drawsystemleftline(score, first, inkcolour);
    // A brace may start above s and end below it, so the braces of the whole system are drawn
    // again.
    drawbraces(score, first, last, inkcolour);
}

void drawsystemconnectors(const Tscore &score, uint16_t first, uint16_t last)
{
    // The bitmap must get colour 0 here, because drawthickline drops lines of other colours when
    // it draws to the bitmap.
    const uint32_t ink = rendertobitmap ? 0 : inkcolour;
    for (uint16_t s = first; s <= last; ++s) {
        drawbrackettop(score, s, ink);
        drawbracketbottom(score, s, ink);
        drawsystemleftline(score, s, ink);
    }
    drawbraces(score, first, last, ink);
}

} // namespace sv
