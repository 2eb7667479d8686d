// Curves drawn column by column along a cubic spline.
#include "render/curvedraw.h"

#include "layout/drawprep.h"
#include "model/score.h"

#include "operations/curves.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "services/rounding.h"
#include "model/session.h"

#include <algorithm>
#include <cmath>

namespace sv {

namespace {

// The flat-curve region of the curve being drawn; empty when not flat.
struct Tflatregion {
    // There is one region for the whole file. drawcurvescreen and drawcurve set it before their
    // first stroke, and everything that maps an x relies on that.
    bool on = false;
    int32_t left = 0, width = 1;
    int32_t map(int32_t x) const
    {
        // Outside the region, or with no width to divide by, x stays as it is.
        if (!on || x < left || x > left + width || width <= 0) return x;
        const double f = double(x - left) / width - 0.5;
        // The square root pushes columns away from the middle while the ends and the middle stay
        // put, as 0.7071068 times the root of 0.5 is 0.5. With left 0 and width 100, 25 lands on
        // 15, 49 on 43 and 50 on 50.
        const double s = f < 0 ? -std::sqrt(-f) : std::sqrt(f);
        return left + roundaway(width * (0.5 + 0.7071068 * s));
    }
} flatcurveregion;

bool leftout(int32_t x, int32_t first, int32_t last)
{
    // Dots and gaps are each an eleventh of the width, held between 2 and 5 columns, and the first
    // stretch is a gap. At width 44 the step is 4: columns 0 to 3 are left out and 4 to 7 drawn.
    const int step = std::clamp((last - first) / 11, 2, 5);
    return ((x - first) / step) % 2 == 0;
}

int taper(int t, int32_t x, int32_t first, int32_t last)
{
    // The span is at least 1 so that a curve without width does not divide by zero. The thickness
    // is worked out from the distance to the middle and does not fall below 1.
    const int32_t mid = (first + last) / 2, span = std::max(1, last - first);
    return std::max(1, roundaway(t - 2.0 * t * pow15(double(x - mid) / span)));
}

bool vertical(int angle) { return angle == 90 || angle == -90; }

// A one-pixel stroke on the page image with the flat remapping applied.
void flatline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, bool xorflag)
{
    drawthickline(flatcurveregion.map(x1), y1, flatcurveregion.map(x2), y2, 1, Tink{colour, xorflag});
}

// The columns a curve's stroke at x covers: from where x - 1 lands to where
// x lands, so that a flat curve's stretched middle keeps no holes.
template <class Stroke> void flatcolumns(int32_t x, Stroke stroke)
{
    // On a flat curve of width 100, x = 50 fills columns 43 to 50, since 49 lands on 43. Each call
    // repeats the column where the one before it ended.
    for (int32_t cx = flatcurveregion.map(x - 1); cx <= flatcurveregion.map(x); ++cx) stroke(cx);
}

// A bitmap stroke: pixels at 3x, plus the render offset.
void bitmapline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width)
{
    // Expects coordinates already multiplied by 3 but without the render offset, which is added
    // here.
    Canvas *c = rendercanvas();
    if (!c) return;
    drawline(*c, x1 + renderoffset.x, y1 + renderoffset.y, x2 + renderoffset.x, y2 + renderoffset.y, width, 0, 0,
             linesolid, Tink{0, false}, false);
}

} // namespace

void drawcurvescreen(const Tcurvepointi *in, int count, int t, int endangle, int startangle, bool flat, bool editorial,
                     bool dotted, Tink ink)
{
    Tcurvepointi p[maxcurvepoints];
    count = std::min(count, maxcurvepoints);
    // The caller's points are const, so the pruning works on a copy, which holds at most
    // maxcurvepoints.
    std::copy(in, in + count, p);
    const int n = prunecurvepoints(p, count);
    if (n < 2) return;
    const int32_t first = p[0].x, last = p[n - 1].x;
    flatcurveregion = {flat, first, last - first};
    // Two points with vertical angles at both ends carry no usable direction, so they are joined
    // by a straight band of t one-pixel lines.
    if (n == 2 && vertical(startangle) && vertical(endangle)) {
        if (!dotted) {
            for (int k = 0; k < t; ++k) drawthickline(p[0].x, p[0].y + k, p[1].x, p[1].y + k, 1, ink);
        } else {
            for (int32_t x = first; x <= last; ++x) {
                // This test also guards the division below: if both points share an x, the one
                // column there is the first, which is a gap.
                if (leftout(x, first, last)) continue;
                const int32_t y = p[0].y + roundaway(double(x - first) * (p[1].y - p[0].y) / (last - first));
                drawthickline(x, y, x, y + t, 1, ink);
            }
        }
        return;
    }
    // A vertical angle has no finite slope to give the spline, so the flag in front of each angle
    // is off for such an end.
    const Tcurvespline spline(p, n, !vertical(startangle), startangle, !vertical(endangle), endangle);
    int32_t prev = roundaway(spline.at(first));
    for (int32_t x = first; x <= last; ++x) {
        const int32_t y = roundaway(spline.at(x));
        // The upper edge is drawn as joined segments, so steep stretches stay connected where
        // single columns would leave steps.
        if (!dotted && x > first) flatline(x - 1, prev, x, y, ink.colour, ink.xorflag);
        // With xor just the edge is drawn: neighbouring calls of flatcolumns share a column, and a
        // column drawn twice with xor would vanish again.
        if (t > 0 && !ink.xorflag && !(dotted && leftout(x, first, last))) {
            const int32_t th = taper(t, x, first, last);
            flatcolumns(x, [&](int32_t cx) { drawthickline(cx, y, cx, y + th, 1, ink); });
        }
        prev = y;
    }
    if (editorial) {
        // The editorial mark is an upright stroke through the middle of the curve, reaching 5
        // units past it on both sides.
        const int32_t xm = (first + last) / 2, ym = roundaway(spline.at(xm));
        flatline(xm, ym - 5, xm, ym + t + 5, ink.colour, ink.xorflag);
    }
}

void drawcurve(const Tcurvepointi *in, int count, int t, bool dotted, bool editorial, bool flat, int startangle,
               int endangle)
{
    Tcurvepointi p[maxcurvepoints];
    count = std::min(count, maxcurvepoints);
    // From here on all coordinates are bitmap pixels, three to a page unit. The thickness t has to
    // arrive multiplied by 3 already.
    for (int i = 0; i < count; ++i) p[i] = {3 * in[i].x, 3 * in[i].y};
    const int n = prunecurvepoints(p, count);
    if (n < 2) return;
    if (t > 3) --t;
    const int32_t first = p[0].x, last = p[n - 1].x;
    flatcurveregion = {flat, first + renderoffset.x, last - first};
    // The region includes the render offset, but bitmapline adds that offset itself. So x is moved
    // into the region's coordinates, mapped, and moved back.
    auto fx = [](int32_t x) { return flatcurveregion.map(x + renderoffset.x) - renderoffset.x; };
    // Gaps are decided in page units, so the dots keep the same rhythm as on screen and do not
    // come out three times as fine.
    auto gap = [&](int32_t x) { return dotted && leftout(x / 3, first / 3, last / 3); };
    if (n == 2 && (vertical(startangle) || vertical(endangle))) {
        if (!dotted) {
            for (int k = 0; k < t; ++k) bitmapline(p[0].x, p[0].y + k, p[1].x, p[1].y + k, 1);
        } else {
            for (int32_t x = first; x <= last; ++x) {
                if (gap(x)) continue;
                const int32_t y = p[0].y + roundaway(double(x - first) * (p[1].y - p[0].y) / (last - first));
                bitmapline(x, y, x, y + t, 1);
            }
        }
        return;
    }
    const bool clamp = !vertical(startangle) && !vertical(endangle);
    const Tcurvespline spline(p, n, clamp, startangle, clamp, endangle);
    int lastt = 1;
    for (int32_t x = first; x <= last; ++x) {
        if (gap(x)) continue;
        const int32_t y = roundaway(spline.at(x));
        lastt = taper(t, x, first, last);
        flatcolumns(x + renderoffset.x, [&](int32_t cx) {
            bitmapline(cx - renderoffset.x, y, cx - renderoffset.x, y + lastt + 1, 1);
        });
    }
    if (!dotted) {
        // The second pass joins neighbouring columns along the upper edge, which closes the steps
        // on steep stretches. A dotted curve must skip it, as it would bridge the gaps.
        int32_t prev = roundaway(spline.at(first));
        for (int32_t x = first + 1; x <= last; ++x) {
            const int32_t y = roundaway(spline.at(x));
            bitmapline(fx(x - 1), prev, fx(x), y + 1, lastt);
            prev = y;
        }
    }
    if (editorial) {
        // The same mark as on screen at three times the size: 15 pixels past the curve, 3 wide.
        const int32_t xm = (first + last) / 2, ym = roundaway(spline.at(xm));
        bitmapline(fx(xm), ym - 15, fx(xm), ym + t + 15, 3);
    }
}

namespace {

void drawcurvechain(const Tsession &session, const Tstaverecord &r, int first, uint32_t colour, bool xorflag,
                    bool marks)
{
    // A chain is drawn from its curve object. Any other number, including one out of range, draws
    // nothing.
    if (first < 1 || first >= objectslots || r.objects[first].typ != okcurve) return;
    const Tobjectrecord &a = r.objects[first];
    // The curve itself does not show selection or focus, so these colours fall back to ink.
    if (colour == selectingcolour || colour == editcolour) colour = inkcolour;
    if (!rendertobitmap && session.editmode != empreview && (a.curve.cflags & 1) && colour == 0)
        colour = universalcolour;
    const uint32_t markcolour = colour == papercolour ? papercolour : curvemarkcolour;
    const bool small = r.size != 0;
    // Curves on a small stave are thinner by five eighths: a cdep of 8 becomes 5.
    int t = small ? muldiv(a.curve.cdep, 5, 8) : a.curve.cdep;
    const bool dotted = a.curve.catt & 1, editorial = a.curve.catt & 2, flat = a.curve.catt & 4;
    const int startangle = a.curve.cgrad;
    Tcurvepointi p[maxcurvepoints];
    int endangle = 90;
    const bool showmarks = !rendertobitmap && marks;
    // The anchor marks are drawn while the points are being collected, so they lie under the
    // curve. The same call may replace endangle, which must therefore be read after it.
    const int n = curvechainpoints(r, first, p, endangle, [&](const Tobjectrecord &o) {
        if (showmarks) drawanchormark(o.x, o.y, Tink{markcolour, xorflag});
    });
    if (rendertobitmap) {
        // Mind the order of the angles: drawcurve takes the start first, drawcurvescreen the end
        // first. Both are plain ints, so a swap would compile.
        drawcurve(p, n, 3 * t, dotted, editorial, flat, startangle, endangle);
        return;
    }
    drawcurvescreen(p, n, t, endangle, startangle, flat, editorial, dotted, Tink{colour, xorflag});
}

} // namespace

void drawcurveobject(const Tscore &score, const Tsession &session, uint16_t s, int first, Tink ink, bool marks)
{
    if (!isstave(score, s)) return;
    drawcurvechain(session, *score.staves[s], first, ink.colour, ink.xorflag, marks);
}

void drawcurveatanchor(const Tscore &score, const Tsession &session, uint16_t s, int anchor, Tink ink, bool marks)
{
    if (!isstave(score, s)) return;
    drawcurveobject(score, session, s, chainend(score, s, anchor), ink, marks);
}

void installcurvedrawers()
{
    setcurvedrawer([](const Tscore &score, const Tsession &session, uint16_t s, int first, bool erase) {
        // The curve is drawn from the laid-out score and not from the one passed in, so laid has
        // to live until the drawing is done.
        const Tpagelayout laid = layoutcurve(score, s, first);
        drawcurveobject(laid.score(), session, s, first, Tink{erase ? papercolour : inkcolour, false}, false);
    });
}

} // namespace sv
