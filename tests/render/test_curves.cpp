/*
 * Checks the curve drawing and the spline behind it by reading pixels back from the page bitmap
 * that the fixture installs. The expected shape comes from a second spline solver written here, so
 * a mistake in the program's own mathematics cannot confirm itself. Further tests cover ends held
 * at an angle, the thinning of points, dotted lines, and the reach that is measured without
 * drawing. Tests that draw more than once fill the page white in between, because ink is anything
 * that differs from white.
 */
#include "layout/drawprep.h"
#include "model/curvespline.h"
#include "render/curvedraw.h"
#include "renderfixture.h"

#include <cmath>
#include <vector>

using namespace sv;
using sv::test::RenderTest;

namespace {

// An independent natural cubic spline: the tridiagonal system for the
// second derivatives solved by the Thomas algorithm.
double naturalspline(const std::vector<double> &x, const std::vector<double> &y, double at)
{
    const size_t n = x.size();
    std::vector<double> a(n), b(n), c(n), d(n), m(n, 0.0);
    // The end rows read m = 0, which is the natural condition: no bending at either end. At least
    // two points with rising x are needed.
    b[0] = b[n - 1] = 1;
    for (size_t i = 1; i + 1 < n; ++i) {
        a[i] = x[i] - x[i - 1];
        b[i] = 2 * (x[i + 1] - x[i - 1]);
        c[i] = x[i + 1] - x[i];
        d[i] = 6 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]));
    }
    // The forward sweep removes the entries below the diagonal, so row i must use row i - 1 after
    // its own change.
    for (size_t i = 1; i < n; ++i) {
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        d[i] -= w * d[i - 1];
    }
    // Counts down with an unsigned index: the test comes before the decrement, so row 0 is still
    // handled and the loop then ends.
    for (size_t i = n; i-- > 0;) m[i] = (d[i] - (i + 1 < n ? c[i] * m[i + 1] : 0)) / b[i];
    size_t k = 0;
    while (k + 2 < n && at > x[k + 1]) ++k;
    const double h = x[k + 1] - x[k], t = (at - x[k]) / h;
    return (1 - t) * y[k] + t * y[k + 1] + h * h / 6 * ((std::pow(1 - t, 3) - (1 - t)) * m[k] + (t * t * t - t) * m[k + 1]);
}

class Curves : public RenderTest {};

TEST_F(Curves, ScreenCurveFollowsTheNaturalSplineWithinAPixel)
{
    const Tcurvepointi points[] = {{40, 120}, {90, 80}, {150, 100}, {220, 60}};
    fill(page, 0xFFFFFF);
    drawcurvescreen(points, 4, 1, 90, 90, false, false, false, Tink{inkcolour, false});
    const std::vector<double> xs{40, 90, 150, 220}, ys{120, 80, 100, 60};
    for (int x = 41; x < 220; ++x) {
        // Ink within one pixel of the independent curve in every column,
        // and none far above it (a thickness of 1 hangs below).
        const double want = naturalspline(xs, ys, x);
        const int y0 = int(std::lround(want));
        bool near = false;
        for (int y = y0 - 1; y <= y0 + 1; ++y) near = near || page.canvas().pixel(x, y) != 0xFFFFFF;
        EXPECT_TRUE(near) << "column " << x << " want " << want;
        // A steep curve inks several rows in one column, so the free space above it shrinks by the
        // slope.
        const double slope = std::abs(naturalspline(xs, ys, x + 1) - want);
        for (int y = 0; y < y0 - 2 - int(std::ceil(slope)); ++y)
            ASSERT_EQ(page.canvas().pixel(x, y), 0xFFFFFFu) << "column " << x << " row " << y;
    }
    // The reach the layout records holds every row the drawer inked.
    int32_t lo = 0, hi = 0;
    screencurvereach(points, 4, 1, false, 90, 90, lo, hi);
    // The points run from y 60 to y 120, so the reach must hold at least these.
    EXPECT_LE(lo, 60);
    EXPECT_GE(hi, 120);
    const QRect ink = inkbox(page);
    EXPECT_GE(ink.top(), lo);
    EXPECT_LE(ink.bottom(), hi);
}

TEST_F(Curves, ClampedEndsLeaveAtTheirAngles)
{
    const Tcurvepointi points[] = {{0, 100}, {60, 80}, {120, 100}};
    const Tcurvespline s(points, 3, true, 20, true, -20);
    // Page y grows downward, so a rising start has a negative slope.
    EXPECT_NEAR((s.at(0.01) - s.at(0)) / 0.01, -std::tan(20 * M_PI / 180), 1e-3);
    EXPECT_NEAR((s.at(120) - s.at(119.99)) / 0.01, std::tan(20 * M_PI / 180), 1e-3);
    // With both flags off the angles of 90 are not used, and the curve still passes through its
    // middle point.
    const Tcurvespline natural(points, 3, false, 90, false, 90);
    EXPECT_NEAR(natural.at(60), 80, 1e-9);
}

TEST_F(Curves, PruningAndDegenerateCurves)
{
    Tcurvepointi points[] = {{50, 0}, {10, 1}, {11, 2}, {30, 3}};
    // The points come back sorted by x, and the count that is left is the result.
    EXPECT_EQ(prunecurvepoints(points, 4), 3);
    EXPECT_EQ(points[0].x, 10);
    EXPECT_EQ(points[1].x, 30);  // 11 is within 2 of 10
    EXPECT_EQ(points[2].x, 50);
    const Tcurvepointi one[] = {{20, 20}};
    // One point makes no span, so nothing may be drawn.
    drawcurvescreen(one, 1, 3, 90, 90, false, false, false, Tink{inkcolour, false});
    EXPECT_EQ(inkbox(page), QRect());
}

TEST_F(Curves, DottedCurvesAlternateBySpan)
{
    // The longer line changes every 5 columns and the shorter every 2. With a step of 5, columns
    // 20 to 24 are blank, 25 to 29 inked, and so on. Row 101 is read because the thickness hangs
    // below y 100.
    for (const auto &[width, step] : {std::pair{110, 5}, std::pair{22, 2}}) {
        fill(page, 0xFFFFFF);
        const Tcurvepointi points[] = {{20, 100}, {20 + width, 100}};
        drawcurvescreen(points, 2, 2, 90, 90, false, false, true, Tink{inkcolour, false});
        for (int x = 20; x <= 20 + width; ++x) {
            const bool ink = page.canvas().pixel(x, 101) != 0xFFFFFF;
            EXPECT_EQ(ink, ((x - 20) / step) % 2 == 1) << width << " column " << x;
        }
    }
}

TEST_F(Curves, MeasuringDrawsNothing)
{
    const Tcurvepointi points[] = {{40, 120}, {90, 80}, {150, 100}};
    int32_t lo = 0, hi = 0;
    screencurvereach(points, 3, 4, false, 90, 90, lo, hi);
    EXPECT_EQ(inkbox(page), QRect());
    EXPECT_LT(lo, 85);
    // The lowest point is at y 100 and the thickness of 4 hangs below it, giving 104.
    EXPECT_GE(hi, 104);
}

} // namespace
