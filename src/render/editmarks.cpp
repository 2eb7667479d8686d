#include "render/editmarks.h"

#include "model/objects.h"
#include "model/staves.h"
#include "operations/tabstaves.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "services/programstate.h"

#include <algorithm>
#include <cstdlib>

namespace sv {

uint8_t cursortype = 0;
int32_t cursorthickness = 1;
int32_t cursordrawnx = 0, cursory = 0;

void reseteditmarks()
{
    cursortype = 0;
    cursorthickness = 1;
    cursordrawnx = cursory = 0;
}

void draweditcursor(uint16_t s, int32_t x, int shape, int thickness, uint32_t colour)
{
    if (s < 1 || s > stavecount || !staves[s]) return;
    tabextent(s);
    const Tstaverecord &r = *staves[s];
    const int m = stavespacing(s) + 1;
    const int top = r.linetop - m, bottom = r.linebottom + m;
    const int sy = r.sy, t = sy + top, b = sy + bottom;
    auto stroke = [&](int x1, int y1, int x2, int y2) { drawthickline(x1, y1, x2, y2, thickness, colour, true); };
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
        stroke(x - 14, b, x - 7, sy + bottom / 2);
        stroke(x + 7, sy + top / 2, x + 14, t);
        stroke(x - 14, t, x - 7, sy + top / 2);
        stroke(x + 7, sy + bottom / 2, x + 14, b);
        break;
    default: break;
    }
}

void drawcursorpreview(Canvas &canvas, int x, int y, int shape, int penwidth, uint32_t colour)
{
    const int t = y - 25, b = y + 25;
    auto stroke = [&](int x1, int y1, int x2, int y2) {
        drawline(canvas, x1, y1, x2, y2, penwidth, 0, 0, linesolid, colour, false, false);
    };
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
        stroke(x - 14, b, x - 7, y + 12);
        stroke(x + 7, y - 12, x + 14, t);
        stroke(x - 14, t, x - 7, y - 12);
        stroke(x + 7, y + 12, x + 14, b);
        break;
    default: break;
    }
}

void drawtetherline(uint16_t s, int32_t x, int32_t y, int width)
{
    Canvas *c = pageimagecanvas();
    if (s == 0 || s > stavecount || !staves[s] || !c) return;
    if (x < 0 || y < 0 || x >= c->width() || y >= c->height()) return;
    const Tstaverecord &r = *staves[s];
    const int xs = std::clamp<int>(x - std::abs(r.sy - y), r.minx, std::max<int>(r.minx, r.maxx));
    const Pen keep = c->pen;
    c->pen = Pen{(stringscolour ^ 0xFFFFFFu) & 0xFFFFFFu, width, PenStyle::Solid, PenMode::Xor};
    c->MoveTo(xs, r.sy);
    c->LineTo(x, y);
    c->pen.color = keep.color;
    c->pen.style = keep.style;
    c->pen.mode = keep.mode;
}

void drawtether(uint16_t s, QPoint p)
{
    drawtetherline(s, p.x(), p.y(), 1);
}

void drawinsertionghost(const Tobjectrecord &t, uint16_t s, uint32_t colour, bool xorflag)
{
    if (s < 1 || s > stavecount || !staves[s]) return;
    switch (t.typ) {
    case okclef: drawglyph(clefsymbolnumber(t.clef), t.x, t.y, colour, xorflag, false, 1.0f); break;
    case okaccidental:
        drawaccidentalobject(t.x, t.y, stavespacing(s), t.acc, colour, xorflag);
        break;
    case oksymbol:
        for (int i = 0; i <= t.symbol.rep; ++i)
            drawglyph(t.sy, t.x + i * t.symbol.repx, t.y + i * t.symbol.repy, colour, xorflag, false, 1.0f);
        break;
    default: break;
    }
}

} // namespace sv
