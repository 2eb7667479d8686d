// Line and shape primitives.
#include "render/draw.h"

#include "services/rounding.h"

#include <cmath>
#include <utility>

namespace sv {

const int arrowangles[5] = {0, 1500, 3000, 4500, 6000};

double realsignof(double x)
{
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

namespace {

int rnd(double x)
{
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int>(roundeven(x));
}

void segment(Canvas &c, int x1, int y1, int x2, int y2)
{
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

void dashedline(Canvas &c, int x1, int y1, int x2, int y2, int dash, int gap)
{
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Needs two different end points, since the length is divided by below. drawline turns away
    // lines of no length before it gets here.
    const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    // Dashes are stepped along the longer axis, which keeps the divisor cs well away from zero.
    if (std::fabs(dx) > std::fabs(dy)) {
        const double cs = dx / len, s = dy / dx;
        const int d = rnd(dash / cs), g = rnd(gap / cs);
        // A level line from 0 to 100 with dash and gap 5 gives n = trunc(95 / 10) = 9. The pitch
        // is then stretched to 100 / 9, about 11.1, to spread the dashes over the length.
        const int n = static_cast<int>(std::trunc((dx / cs - d) / (d + g)));
        // Too short for a dash and a gap: the line is drawn solid, which also avoids dividing by n
        // = 0.
        if (n == 0) {
            segment(c, x1, y1, x2, y2);
            return;
        }
        const double sx = dx / n, sy = dy / n;
        for (int i = 0; i < n; ++i)
            segment(c, x1 + rnd(i * sx), y1 + rnd(i * sy), x1 + rnd(i * sx + d), y1 + rnd(i * sy + d * s));
        // The closing dash is drawn backwards from the end point, so the line ends on a dash and
        // not in a gap.
        segment(c, x2, y2, x2 - d, y2 - rnd(d * s));
    } else {
        // The signs stay as computed: an upward line has negative D' and G'.
        const double cs = dy / len, s = dx / dy;
        const int d = rnd(dash / cs), g = rnd(gap / cs);
        // Going up by 100 with dash and gap 5, d and g are -5 and n = trunc(105 / -10) = -10. sy
        // is then +10, and the pieces need negative indices to climb.
        const int n = static_cast<int>(std::trunc((dy / cs - d) / (d + g)));
        if (n == 0) {
            segment(c, x1, y1, x2, y2);
            return;
        }
        const double sx = dx / n, sy = dy / n;
        auto piece = [&](int i) {
            segment(c, x1 + rnd(i * sx), y1 + rnd(i * sy), x1 + rnd(i * sx + d * s), y1 + rnd(i * sy + d));
        };
        if (n > 0) {
            for (int i = 0; i <= n - 1; ++i) piece(i);
        } else {
            // Counts 0, -1, and so on down to n + 1, which is as many pieces as n has in size. A
            // loop counting upwards would draw none of them.
            for (int i = 0; i >= n + 1; --i) piece(i);
        }
        segment(c, x2, y2, x2 - rnd(d * s), y2 - d);
    }
}

void wavyline(Canvas &c, int x1, int y1, int x2, int y2, double wave)
{
    // The number of points for each half wave is scaled with the target, so the curve stays smooth
    // on the larger bitmap.
    const int steps = pagemap().length(6);
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    // The wave length is adjusted so that a whole number of half waves fits: a line of 100 with
    // wave 30 gets 3 of 33.3 each. A line shorter than one wave becomes a single half wave.
    int n = static_cast<int>(std::trunc(len / wave));
    if (n == 0) {
        n = 1;
        wave = len;
    } else {
        wave = len / n;
    }
    // With this amplitude the pen advances by exactly one wave length while t grows by pi.
    const double theta = std::atan2(dy, dx), amp = wave / M_PI;
    c.MoveTo(x1, y1);
    for (int h = 0; h < n; ++h)
        for (int j = 1; j <= steps; ++j) {
            // T runs on from one half wave to the next, so the sine changes sign and the bumps
            // alternate sides. On a level line the first one points up.
            const double t = static_cast<double>(h * steps + j) / steps * M_PI;
            const double u = amp * t, v = -amp * std::sin(t);
            // Turns the point by the line's own angle before it is placed, so the same wave serves
            // lines of every direction.
            c.LineTo(x1 + rnd(std::cos(theta) * u - std::sin(theta) * v),
                     y1 + rnd(std::sin(theta) * u + std::cos(theta) * v));
        }
}

void gappedline(Canvas &c, int x1, int y1, int x2, int y2, int gap)
{
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double dx = x2 - x1, dy = y2 - y1;
    // Lines of no length leave before the divisions by len.
    if (dx == 0 && dy == 0) return;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The gap sits in the middle of the line: with length 100 and gap 20, the pieces cover 0 to
    // 0.4 and 0.6 to 1 of the way.
    const double f1 = (len - gap) / 2 / len, f2 = (len + gap) / 2 / len;
    segment(c, x1, y1, x1 + rnd(dx * f1), y1 + rnd(dy * f1));
    segment(c, x1 + rnd(dx * f2), y1 + rnd(dy * f2), x2, y2);
}

} // namespace

void drawline(Canvas &canvas, int x1, int y1, int x2, int y2, int width, int a, int b, int style, Tink ink, bool split)
{
    // The dashed and wavy helpers divide by the length and rely on this test.
    if (x1 == x2 && y1 == y2) return;
    const Penbrushscope keep(canvas);
    // Split overrides the style asked for when a level or upright line is wider than 2. Built from
    // one-pixel lines side by side, such a line ends square, without the caps of a wide pen.
    if (split && (x1 == x2 || y1 == y2) && width > 2) style = lineblunt;
    canvas.pen =
        Pen{ink.colour, style == lineblunt ? 1 : width, PenStyle::Solid, ink.xorflag ? PenMode::NotXor : PenMode::Copy};
    switch (style) {
    case linesolid: segment(canvas, x1, y1, x2, y2); break;
    // Zero for dash or gap means the default of 5.
    case linedashed: dashedline(canvas, x1, y1, x2, y2, a ? a : 5, b ? b : 5); break;
    case linewavy:
        // A wave length of zero would be a divisor in wavyline, so the line is drawn straight.
        if (a == 0) segment(canvas, x1, y1, x2, y2);
        else wavyline(canvas, x1, y1, x2, y2, a);
        break;
    case linegapped: gappedline(canvas, x1, y1, x2, y2, b ? b : 5); break;
    case lineblunt:
        // Widths 4 and 5 both run from -2 to 2 and give five lines, so an even width comes out one
        // pixel wider.
        for (int k = -width / 2; k <= width / 2; ++k) {
            if (x1 == x2) segment(canvas, x1 + k, y1, x2 + k, y2);
            else segment(canvas, x1, y1 + k, x2, y2 + k);
        }
        break;
    default: break;
    }
}

void drawlineatangle(Canvas &canvas, int x, int y, int length, int angle, int width, Tink ink)
{
    // Angles are in hundredths of a degree: 4500 is a quarter of pi. Y grows downwards, so
    // positive angles turn clockwise.
    const double r = angle * M_PI / 18000;
    drawline(canvas, x, y, rnd(x + length * std::cos(r)), rnd(y + length * std::sin(r)), width, 0, 0, linesolid, ink,
             false);
}

void drawlineatanglereal(double x, double y, double length, int angle, double width, Tink ink)
{
    const double r = angle * M_PI / 18000;
    // The last argument lets the line be drawn at any angle even while obliquelines is off.
    drawrealline(ink, true, x, y, x + length * std::cos(r), y + length * std::sin(r), width, true);
}

void fillbitmaprect(int x1, int y1, int x2, int y2, uint32_t colour)
{
    Canvas *c = rendercanvas();
    if (!c) return;
    const Penbrushscope keep(*c);
    // The corners arrive scaled but without the offset, which is added below. A caller that had
    // used map.x or map.y would shift the rectangle twice.
    const Tpagemap map = bitmapmap();
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    x1 += 1 + map.dx;
    x2 += 1 + map.dx;
    y1 += map.dy;
    y2 += map.dy;
    // An upright line without width is widened so that it leaves a mark: to both sides, or to the
    // right alone with debug letter K.
    if (x1 == x2) {
        ++x2;
        if (!debugoption('K')) --x1;
    }
    if (y1 == y2) {
        ++y2;
        --y1;
    }
    c->brush = Brush{colour, BrushStyle::Solid};
    c->pen = Pen{colour, 1, PenStyle::Solid, PenMode::Mask};
    c->Rectangle(x1, y1, x2, y2);
}

void drawthickline(int x1, int y1, int x2, int y2, int thickness, Tink ink)
{
    const bool straight = x1 == x2 || y1 == y2;
    // Slanting lines are drawn while obliquelines is on; level and upright ones do not depend on
    // it.
    if (!straight && !obliquelines) return;
    Canvas *c = rendercanvas();
    if (!c) return;
    const Tpagemap map = pagemap();
    if (!map.bitmap()) {
        drawline(*c, x1, y1, x2, y2, thickness == -1 ? 0 : thickness, 0, 0, linesolid, ink, false);
        return;
    }
    if (ink.colour != 0) return; // the page bitmap takes black lines only
    const int t = thickness, h = t / 2;
    // fillbitmaprect adds the offset itself: lengths only here.
    if (x1 == x2 && t == -1) {
        if (y2 < y1) std::swap(y1, y2);
        // A hairline is measured in bitmap pixels, one to each side of the scaled x, and not in
        // page units, where the thinnest line would be wider.
        fillbitmaprect(map.length(x1) - 1, map.length(y1), map.length(x1) + 1, map.length(y2), 0);
    } else if (x1 == x2 || y1 == y2) {
        // The ends must be in order before the growing below, which moves the first one back and
        // the second one on.
        if (x1 == x2 && y2 < y1) std::swap(y1, y2);
        if (y1 == y2 && x2 < x1) std::swap(x1, x2);
        // The thickness is split around the line, and both axes grow: t = 3 at x = 10 covers 9 to
        // 12. The line gets longer at its ends too, so lines meeting at a corner fill it.
        y1 -= h;
        y2 += t - h;
        x1 -= h;
        x2 += t - h;
        fillbitmaprect(map.length(x1), map.length(y1), map.length(x2), map.length(y2), 0);
    } else {
        // drawline adds no offset, so a slanting line needs the full mapping and not just the
        // lengths used above.
        drawline(*c, map.x(x1), map.y(y1), map.x(x2), map.y(y2), map.length(t), 0, 0, linesolid, Tink{0, false}, false);
    }
}

void drawstyledline(int x1, int y1, int x2, int y2, int width, int a, int b, int style, Tink ink)
{
    Canvas *c = rendercanvas();
    if (!c) return;
    const Tpagemap map = pagemap();
    x1 = map.x(x1);
    y1 = map.y(y1);
    x2 = map.x(x2);
    y2 = map.y(y2);
    width = map.length(width);
    a = map.length(a);
    b = map.length(b);
    if (map.bitmap()) {
        ink.colour = 0;
        ink.xorflag = false;
    }
    // Just plain slanting lines are held back while obliquelines is off; the other styles are
    // drawn at any angle.
    if (obliquelines || x1 == x2 || y1 == y2 || style != linesolid)
        drawline(*c, x1, y1, x2, y2, width, a, b, style, ink, false);
}

void drawrealline(Tink ink, bool split, double x1, double y1, double x2, double y2, double width, bool obliqueoverride)
{
    Canvas *c = rendercanvas();
    if (!c) return;
    const Tpagemap map = pagemap();
    const int px1 = map.xround(x1), py1 = map.yround(y1);
    const int px2 = map.xround(x2), py2 = map.yround(y2);
    if (!map.bitmap()) {
        drawline(*c, px1, py1, px2, py2, width == -1 ? 0 : roundaway(width), 0, 0, linesolid, ink, split);
        return;
    }
    // Width -1 stands for a hairline, which is 2 pixels on the bitmap. Other widths are scaled and
    // rounded afterwards, so fractions of a unit still count.
    const double w = width == -1 ? 2 : map.scale * width;
    // Judged on the rounded pixels, so a line whose ends differ by less than a pixel may still
    // pass as straight.
    const bool oblique = px1 != px2 && py1 != py2;
    if (oblique && !obliquelines && !obliqueoverride) return;
    drawline(*c, px1, py1, px2, py2, roundaway(w), 0, 0, linesolid, Tink{0, false}, split);
}

void drawrealsegment(int width, Tink ink, double x1, double y1, double x2, double y2, bool obliqueoverride)
{
    drawrealline(ink, false, x1, y1, x2, y2, width, obliqueoverride);
}

void drawthickband(QPoint a, QPoint b, int thickness, Tink ink)
{
    Canvas *c = rendercanvas();
    if (!c) return;
    a.rx() += 1;
    b.rx() += 1;
    const Tpagemap map = pagemap();
    int t = map.length(thickness);
    a = map.point(a);
    b = map.point(b);
    // An odd count lets the loop lie evenly around the line: 12 becomes 11, from -5 to 5. Zero
    // becomes -1, which still gives one line.
    if (t % 2 == 0) --t;
    // The lines are stacked vertically whatever the slope, so the band has upright ends and its
    // thickness is measured up and down.
    for (int k = -(t / 2); k <= t / 2; ++k)
        drawline(*c, a.x(), a.y() + k, b.x(), b.y() + k, 1, 0, 0, linesolid, ink, false);
}

void drawrectangle(int x1, int y1, int x2, int y2, int thickness, Tink ink)
{
    drawthickline(x1, y1, x2, y1, thickness, ink);
    drawthickline(x2, y1, x2, y2, thickness, ink);
    drawthickline(x2, y2, x1, y2, thickness, ink);
    drawthickline(x1, y2, x1, y1, thickness, ink);
}

void drawrectanglerecord(const QRect &r, Tink ink)
{
    // QRect's right and bottom are the last pixels inside: left 10 with width 5 gives a right of
    // 14, and the edge is at 15.
    drawrectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1, 1, ink);
}

void drawrenderrectangle(int x1, int y1, int x2, int y2, int penwidth, Tink ink, bool filled)
{
    Canvas *c = rendercanvas();
    if (!c) return;
    const Penbrushscope keep(*c);
    const Tpagemap map = pagemap();
    if (map.bitmap()) {
        x1 = map.x(x1) - 2;
        x2 = map.x(x2) - 2;
        y1 = map.y(y1);
        y2 = map.y(y2);
        penwidth = map.length(penwidth);
        ink.colour = 0;
    }
    c->pen = Pen{ink.colour, penwidth, PenStyle::Solid, PenMode::Copy};
    if (filled) {
        // The mode set with the pen is replaced in both branches, so xor works for filled
        // rectangles and an outline is drawn with the mask pen either way.
        c->pen.mode = ink.xorflag ? PenMode::NotXor : PenMode::Copy;
        c->brush = Brush{ink.colour, BrushStyle::Solid};
    } else {
        // A paper brush under the mask pen leaves a white page as it was.
        c->pen.mode = PenMode::Mask;
        c->brush = Brush{papercolour, BrushStyle::Solid};
    }
    c->Rectangle(x1, y1, x2, y2);
}

void drawcircle(Canvas &canvas, int x, int y, int radius, int penwidth, Tink ink, bool filled)
{
    const Penbrushscope keep(canvas);
    // Position, radius and pen width are taken in page units and mapped here, so callers must not
    // scale them first, even though they pass the canvas.
    const Tpagemap map = pagemap();
    if (map.bitmap()) {
        if (penwidth == 0) {
            x = map.x(x);
            y = map.y(y) + 1;
        } else {
            x = map.x(x) - 2;
            y = map.y(y);
        }
        radius = map.length(radius);
        penwidth = map.length(penwidth);
        ink.colour = 0;
    }
    canvas.pen = Pen{ink.colour, penwidth, PenStyle::Solid, ink.xorflag ? PenMode::NotXor : PenMode::Copy};
    // The clear brush keeps what is already inside an unfilled circle.
    canvas.brush = Brush{ink.colour, filled ? BrushStyle::Solid : BrushStyle::Clear};
    canvas.Ellipse(x - radius, y - radius, x + radius, y + radius);
}

void drawrendercircle(int x, int y, int radius, int penwidth, Tink ink, bool filled)
{
    if (Canvas *c = rendercanvas()) drawcircle(*c, x, y, radius, penwidth, ink, filled);
}

void drawdisc(int x, int y, int radius, uint32_t colour)
{
    // Draws on the page image whatever the current render target is, so the position is not
    // mapped.
    Canvas *c = pageimagecanvas();
    if (!c) return;
    const Penbrushscope keep(*c);
    c->pen = Pen{colour, 1, PenStyle::Solid, PenMode::Mask};
    c->brush = Brush{colour, BrushStyle::Solid};
    c->Ellipse(x - radius, y - radius, x + radius, y + radius);
}

void drawdiscat(QPoint p, int radius, uint32_t colour)
{
    drawdisc(p.x(), p.y(), radius, colour);
}

void drawtriangle(Canvas &canvas, QPoint p1, QPoint p2, QPoint p3, int penwidth, uint32_t colour, bool filled)
{
    const Penbrushscope keep(canvas);
    // The first corner is repeated at the end because a polyline does not close itself. The
    // polygon below closes by itself and takes three corners.
    std::vector<QPoint> path = {p1, p2, p3, p1};
    const Tpagemap map = pagemap();
    if (map.bitmap()) {
        for (QPoint &p : path) p = map.point(p);
        penwidth = map.length(penwidth);
        colour = 0;
    }
    canvas.pen = Pen{colour, penwidth, PenStyle::Solid, filled ? PenMode::Copy : PenMode::Mask};
    canvas.brush = Brush{filled ? colour : papercolour, BrushStyle::Solid};
    if (filled) canvas.Polygon({path[0], path[1], path[2]});
    else canvas.Polyline(path);
}

void drawrendertriangle(QPoint p1, QPoint p2, QPoint p3, int penwidth, uint32_t colour, bool filled)
{
    if (Canvas *c = rendercanvas()) drawtriangle(*c, p1, p2, p3, penwidth, colour, filled);
}

void drawrenderpolygon(const QPoint points[4], uint32_t colour, bool rendering, bool rectangle)
{
    // With rendering off, the shape goes to the page image in the coordinates given. With it on,
    // the points are mapped to the bitmap and the colour becomes black.
    Canvas *c = rendering ? rendercanvas() : pageimagecanvas();
    if (!c) return;
    const Penbrushscope keep(*c);
    std::vector<QPoint> p(points, points + 4);
    if (rendering) {
        // Across the bitmap without its sideways offset, as these shapes
        // have always been placed.
        const Tpagemap map = bitmapmap();
        for (QPoint &q : p) q = QPoint(map.length(q.x()), map.y(q.y()) + 1);
        colour = 0;
    }
    c->pen = Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
    c->brush = Brush{colour, BrushStyle::Solid};
    // The rectangle is spanned from the second corner, lower left, to the fourth, upper right.
    // Points in another order would give a different box.
    if (rectangle) c->Rectangle(p[1].x(), p[1].y() + 1, p[3].x() + 1, p[3].y());
    else c->Polygon(p);
}

void drawrenderpolygonreal(const QPointF points[4], uint32_t colour, bool rectangle)
{
    Canvas *c = rendercanvas();
    if (!c) return;
    const Penbrushscope keep(*c);
    const Tpagemap map = pagemap();
    std::vector<QPoint> p;
    for (int i = 0; i < 4; ++i) {
        QPointF q = points[i];
        // Without the sideways offset, as drawrenderpolygon.
        if (map.bitmap()) q = QPointF(map.scale * q.x() - 1, map.scale * q.y() + map.dy + 1);
        // Rounding comes after the scaling, so thirds of a page unit survive as whole pixels on
        // the bitmap.
        p.emplace_back(rnd(q.x()), rnd(q.y()));
    }
    if (map.bitmap()) colour = 0;
    c->pen = Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
    c->brush = Brush{colour, BrushStyle::Solid};
    // The rectangle shortcut is for the screen; on the bitmap a level shape goes through Polygon
    // like a sloping one, so the flag has no effect there.
    if (rectangle && !map.bitmap()) c->Rectangle(p[1].x(), p[1].y() + 1, p[3].x() + 1, p[3].y());
    else c->Polygon(p);
}

} // namespace sv
