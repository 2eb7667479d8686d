/*
 * Draws slanted lines, their arrow heads and hairpins as vector strokes on the printer, over the
 * page bitmap already placed there. Every point goes through pagetoprinterpoint, which repeats the
 * steps the bitmap takes: three pixels a unit, the header shift, the stretch to printer pixels and
 * the page's origin. The strokes fit the rest of the page as long as these steps agree with
 * renderprintbitmap and with where the print run puts the bitmap.
 */
#include "print/obliquestrokes.h"

#include "model/score.h"
#include "platform/printer.h"
#include "print/pagerender.h"
#include "render/draw.h"
#include "services/pagedata.h"
#include "services/rounding.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <numbers>

namespace sv {

namespace {

// x and y are the bitmap's origin in printer pixels, and sx and sy are printer pixels per bitmap
// pixel. The offsets are in bitmap pixels, so they are added before scaling.
struct Placement {
    double x = 0, y = 0, sx = 1, sy = 1;
    int offsetx = 0, offsety = 0;
};

// The placement of the page bitmap by the print run, and the page map of
// the bitmap (three pixels a unit, the header margin down).
Placement placement(const Tscore &score, int32_t page)
{
    int32_t xdpi = 0, ydpi = 0;
    pagedata.resolution(xdpi, ydpi);
    const Tpagesetup &ps = score.pagesetup;
    const double w = ps.width - ps.leftm - ps.rightm - ps.gutm;
    const double h = ps.height - ps.topm - ps.botm;
    // On facing pages an even page has its gutter at the right, so its left edge is moved in by
    // the left margin alone.
    const bool leftpage = ps.facing && page % 2 == 0;
    Placement p;
    p.x = roundeven((leftpage ? ps.leftm : ps.leftm + ps.gutm) * xdpi) - pagedata.pagemeasure(3, 2);
    p.y = roundeven(ps.topm * ydpi) - pagedata.pagemeasure(2, 2);
    const QSize size = printbitmapsize(score);
    // Stretch from bitmap to printer: 7.5 inches at 600 dpi are 4500 pixels, and over a bitmap
    // 1125 wide that makes 4. An empty bitmap gives 1 instead of a division by zero.
    p.sx = size.width() > 0 ? double(roundeven(w * xdpi)) / size.width() : 1;
    p.sy = size.height() > 0 ? double(roundeven(h * ydpi)) / size.height() : 1;
    // The same shift that renderprintbitmap sets as renderoffset; change both together.
    p.offsety = int(roundeven(printbitmapscale(score) * ps.headm));
    return p;
}

// Thin strokes are raised to one printer pixel, and the flat cap keeps a thick one from reaching
// past its end points.
void stroke(QPainter &painter, QPointF a, QPointF b, double width)
{
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, width));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(a, b);
}

// A stave without a page number counts as being on page 1.
bool onthepage(const Tscore &score, uint16_t s, int32_t page)
{
    return score.staves[s] && (score.staves[s]->pagen ? score.staves[s]->pagen : 1) == page;
}

} // namespace

bool pagewhiteouts(const Tscore &score, int32_t page)
{
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!onthepage(score, uint16_t(s), page)) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].typ == okdrawobject && r.objects[i].draw.dwhite) return true;
    }
    return false;
}

QPointF pagetoprinterpoint(const Tscore &score, int32_t page, double x, double y)
{
    const Placement p = placement(score, page);
    // With sx at 4, page x 100 is bitmap pixel 300 and lands 1200 printer pixels right of the
    // origin.
    return {p.x + (3 * x + p.offsetx) * p.sx, p.y + (3 * y + p.offsety) * p.sy};
}

double printerscale(const Tscore &score)
{
    // Any page would do, as the scale does not depend on the page number.
    return 3 * placement(score, 1).sx;
}

void printobliquelines(const Tscore &score, int32_t page)
{
    QPainter *painter = platform::printjobpainter();
    if (!painter || pagehaswhiteouts) return;
    const double scale = printerscale(score);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!onthepage(score, uint16_t(s), page)) continue;
        const Tstaverecord &r = *score.staves[s];
        auto point = [&](double x, double y) {
            // Object heights are relative to their stave, so stavescaley turns them into page
            // heights first; the fraction of y is dropped on the way.
            return pagetoprinterpoint(score, page, x, stavescaley(score, int32_t(y), uint16_t(s)));
        };
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if ((o.gaset & gainvisible)) continue;
            // Level and upright lines, and those with another ltyp, are passed over together with
            // their arrow heads.
            if (o.typ == okline && o.line.relx != 0 && o.line.rely != 0 && o.line.ltyp == 0) {
                stroke(*painter, point(o.x, o.y), point(o.x + o.line.relx, o.y + o.line.rely),
                       roundeven(scale * o.line.ldep));
                if (o.line.arrowtype > 0) printarrowheads(score, uint16_t(s), o, page, scale);
            } else if (o.typ == okhairpin) {
                // The object's point is the tip, and the strokes open evenly around its height: a
                // high of 6 puts the ends 12 units apart before scaling.
                const QPointF a = point(o.x, o.y);
                const double width = roundeven(scale * o.hairpin.deep);
                stroke(*painter, a, point(o.x + o.hairpin.hwid, o.y + o.hairpin.high), width);
                stroke(*painter, a, point(o.x + o.hairpin.hwid, o.y - o.hairpin.high), width);
            }
        }
    }
    painter->restore();
}

// Leaves the painter's pen changed; printobliquelines restores it after its loop.
void printarrowheads(const Tscore &score, uint16_t s, const Tobjectrecord &line, int32_t page, double scale)
{
    QPainter *painter = platform::printjobpainter();
    if (!painter) return;
    const Tlinedata &l = line.line;
    if (!(l.wend & 0x06) || l.arrowtype < 1 || l.arrowtype > 4) return;
    const QPointF a = pagetoprinterpoint(score, page, line.x, stavescaley(score, line.y, s));
    const QPointF b = pagetoprinterpoint(score, page, line.x + l.relx, stavescaley(score, line.y + l.rely, s));
    const int h = arrowangles[l.arrowtype];
    // Directions are in hundredths of a degree with y growing downwards, so equal relx and rely
    // give 4500.
    const int g = int(roundeven(std::atan2(double(l.rely), double(l.relx)) * 18000 / std::numbers::pi));
    const double length = roundeven(scale * l.leg), width = roundeven(scale * l.ldep);
    auto strokes = [&](QPointF from, int direction) {
        for (int angle : {direction + h, direction - h}) {
            const double r = angle / 18000.0 * std::numbers::pi;
            stroke(*painter, from, from + QPointF(length * std::cos(r), length * std::sin(r)), width);
        }
    };
    if (l.wend & 0x02) strokes(a, g);
    // At the far end the head has to point back along the line, hence the half turn: 4500 becomes
    // 22500, with one stroke h to each side of it.
    if (l.wend & 0x04) strokes(b, g + 18000);
}


} // namespace sv
