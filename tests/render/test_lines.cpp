#include "renderfixture.h"

#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using namespace sv;
using sv::test::RenderTest;

namespace {

using Lines = RenderTest;

// Rows holding ink in one column.
std::set<int> inkrows(Bitmap &b, int x)
{
    std::set<int> rows;
    for (int y = 0; y < b.height(); ++y)
        if (b.canvas().pixel(x, y) != 0xFFFFFF) rows.insert(y);
    return rows;
}

std::set<int> inkcolumns(Bitmap &b, int y)
{
    std::set<int> cols;
    for (int x = 0; x < b.width(); ++x)
        if (b.canvas().pixel(x, y) != 0xFFFFFF) cols.insert(x);
    return cols;
}

std::set<int> range(int from, int to)
{
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
}

} // namespace

TEST_F(Lines, SplitWideLinesAreOnePixelStrokes)
{
    Canvas &c = page.canvas();
    drawline(c, 10, 50, 100, 50, 4, 0, 0, 0, Tink{0, false}, true);
    EXPECT_EQ(inkrows(page, 50), range(48, 52));
    EXPECT_EQ(inkcolumns(page, 48), range(10, 99)); // square ends
    fill(page, 0xFFFFFF);
    drawline(c, 10, 50, 100, 50, 3, 0, 0, 0, Tink{0, false}, true);
    EXPECT_EQ(inkrows(page, 50), range(49, 51));
    fill(page, 0xFFFFFF);
    drawline(c, 40, 10, 40, 90, 4, 0, 0, 0, Tink{0, false}, true); // vertical: columns
    EXPECT_EQ(inkcolumns(page, 50), range(38, 42));
    // Width 2 ignores the flag and draws with a two-pixel pen.
    fill(page, 0xFFFFFF);
    drawline(c, 10, 50, 100, 50, 2, 0, 0, 0, Tink{0, false}, true);
    EXPECT_EQ(inkrows(page, 50).size(), 2u);
    // An oblique line is never split.
    fill(page, 0xFFFFFF);
    drawline(c, 10, 10, 100, 60, 5, 0, 0, 0, Tink{0, false}, true);
    EXPECT_GE(inkrows(page, 55).size(), 4u);
    // Style 5 by request: an even width gives width + 1 strokes.
    fill(page, 0xFFFFFF);
    drawline(c, 10, 50, 100, 50, 2, 0, 0, 5, Tink{0, false}, false);
    EXPECT_EQ(inkrows(page, 50), range(49, 51));
    // Zero length and unknown styles draw nothing.
    fill(page, 0xFFFFFF);
    drawline(c, 10, 50, 10, 50, 3, 0, 0, 0, Tink{0, false}, false);
    drawline(c, 10, 50, 100, 50, 1, 0, 0, 4, Tink{0, false}, false);
    drawline(c, 10, 50, 100, 50, 1, 0, 0, 6, Tink{0, false}, false);
    EXPECT_TRUE(inkbox(page).isEmpty());
}

TEST_F(Lines, DashedLines)
{
    Canvas &c = page.canvas();
    // Both parameters 0: dash 5, gap 5. n = 9 periods of 100/9, then a last dash back from the end.
    drawline(c, 0, 20, 100, 20, 1, 0, 0, 1, Tink{0, false}, false);
    std::set<int> want;
    for (int i = 0; i < 9; ++i) {
        const int start = static_cast<int>(std::nearbyint(i * 100.0 / 9));
        for (int x = start; x < start + 5; ++x) want.insert(x);
    }
    for (int x = 96; x <= 100; ++x) want.insert(x);
    EXPECT_EQ(inkcolumns(page, 20), want);
    // Too short for one period: solid.
    fill(page, 0xFFFFFF);
    drawline(c, 0, 20, 8, 20, 1, 5, 5, 1, Tink{0, false}, false);
    EXPECT_EQ(inkcolumns(page, 20), range(0, 7));
    // Drawn right to left it is the same line.
    fill(page, 0xFFFFFF);
    drawline(c, 100, 20, 0, 20, 1, 0, 0, 1, Tink{0, false}, false);
    EXPECT_EQ(inkcolumns(page, 20), want);
    // Steep lines dash along y, upward ones too.
    for (int y2 : {120, -80 + 100}) {
        fill(page, 0xFFFFFF);
        drawline(c, 50, 60, 52, y2 + (y2 < 60 ? -20 : 0), 1, 6, 4, 1, Tink{0, false}, false);
        const std::set<int> rows = inkrows(page, 50);
        std::set<int> all = inkrows(page, 51);
        all.insert(rows.begin(), rows.end());
        for (int x : {52, 53}) {
            const std::set<int> more = inkrows(page, x);
            all.insert(more.begin(), more.end());
        }
        EXPECT_GT(all.size(), 20u) << y2;
        EXPECT_LT(all.size(), 52u) << y2; // gaps left
    }
}

// A steep upward line keeps the signs of its dash and gap: from (50, 100)
// up to (52, 40) with dash 6 and gap 4, D' = -6 and G' = -4 give
// n = -trunc((60.03 + 6) / 10) = -6: six dashes every 10 rows up from the
// bottom (rows 100..95, 90..85, .. 50..45), the last dash down from the top
// end (40..45) joining the sixth. Drawn downward the same line has n = 5,
// dashes every 12 rows and its own end dash.
TEST_F(Lines, SteepUpwardDashedLineKeepsItsPeriodCount)
{
    auto runs = [&] {
        std::set<int> rows;
        for (int x = 48; x <= 54; ++x) {
            const std::set<int> r = inkrows(page, x);
            rows.insert(r.begin(), r.end());
        }
        std::vector<std::pair<int, int>> out;
        for (int y : rows) {
            if (!out.empty() && out.back().second == y - 1) out.back().second = y;
            else out.push_back({y, y});
        }
        return out;
    };
    drawline(page.canvas(), 50, 100, 52, 40, 1, 6, 4, linedashed, Tink{0, false}, false);
    const auto up = runs();
    ASSERT_EQ(up.size(), 6u);
    EXPECT_EQ(up.front().first, 40);
    EXPECT_EQ(up.back().second, 100);
    for (size_t i = 1; i < up.size(); ++i) EXPECT_EQ(up[i].second - up[i - 1].second, 10) << i;
    EXPECT_EQ(up.front().second, 50);
    fill(page, 0xFFFFFF);
    drawline(page.canvas(), 50, 40, 52, 100, 1, 6, 4, linedashed, Tink{0, false}, false);
    const std::vector<std::pair<int, int>> down = {{40, 45}, {52, 57}, {64, 69}, {76, 81}, {88, 93}, {95, 100}};
    EXPECT_EQ(runs(), down);
}

// Pen and brush come back as they were from every primitive, on screen and
// while rendering.
TEST_F(Lines, PrimitivesLeaveThePenAndBrushAsTheyFoundThem)
{
    const Pen pen{0x123456, 7, PenStyle::Solid, PenMode::Copy};
    const Brush brush{0x654321, BrushStyle::Clear};
    const std::vector<std::pair<const char *, std::function<void()>>> primitives = {
        {"drawline", [&] { drawline(page.canvas(), 1, 1, 40, 30, 3, 0, 0, linedashed, Tink{0xFF, true}, false); }},
        {"drawthickline", [&] { drawthickline(1, 1, 40, 1, 3, Tink{0, false}); }},
        {"drawstyledline", [&] { drawstyledline(1, 1, 40, 30, 1, 0, 0, linewavy, Tink{0, false}); }},
        {"drawrealline", [&] { drawrealline(Tink{0, false}, false, 1.5, 2.5, 40.5, 2.5, 1, false); }},
        {"drawthickband", [&] { drawthickband({1, 5}, {40, 9}, 3, Tink{0, false}); }},
        {"drawrenderrectangle", [&] { drawrenderrectangle(1, 1, 40, 30, 1, Tink{0, false}, false); }},
        {"drawrendercircle", [&] { drawrendercircle(20, 20, 5, 1, Tink{0, false}, true); }},
        {"drawdisc", [&] { drawdisc(20, 20, 5, 0); }},
        {"drawrendertriangle", [&] { drawrendertriangle({1, 1}, {20, 1}, {10, 15}, 1, 0, true); }},
        {"drawrenderpolygonreal",
         [&] {
             const QPointF quad[4] = {{1, 1}, {20, 1}, {20, 9}, {1, 9}};
             drawrenderpolygonreal(quad, 0, false);
         }},
        {"drawshape",
         [&] {
             Tdrawdata shape{};
             shape.dtyp = shapesquare;
             shape.p1x = 5;
             drawshape(session, shape, {20, 20}, Tink{0, false}, false, false);
         }},
        {"drawghoststave", [&] { drawghoststave(score, 1, 1, 50, 0, 3, 60); }},
    };
    for (const bool rendering : {false, true}) {
        rendertobitmap = rendering;
        for (const auto &[name, draw] : primitives) {
            for (Canvas *c : {&page.canvas(), &print.canvas()}) {
                c->pen = pen;
                c->brush = brush;
            }
            draw();
            for (Canvas *c : {&page.canvas(), &print.canvas()}) {
                EXPECT_EQ(c->pen.color, pen.color) << name << " rendering " << rendering;
                EXPECT_EQ(c->pen.width, pen.width) << name << " rendering " << rendering;
                EXPECT_EQ(c->pen.mode, pen.mode) << name << " rendering " << rendering;
                EXPECT_EQ(c->brush.color, brush.color) << name << " rendering " << rendering;
                EXPECT_EQ(c->brush.style, brush.style) << name << " rendering " << rendering;
            }
        }
    }
}

// Page units map onto the screen image as they are and onto the print
// bitmap at three times plus its offset.
TEST_F(Lines, PageMapOfEachTarget)
{
    startrendering(7);
    renderoffset.x = 5;
    EXPECT_FALSE(screenmap().bitmap());
    EXPECT_EQ(screenmap().point({10, 20}), QPoint(10, 20));
    const Tpagemap map = pagemap();
    EXPECT_TRUE(map.bitmap());
    EXPECT_EQ(map.point({10, 20}), QPoint(35, 67));
    EXPECT_EQ(map.length(4), 12);
    EXPECT_EQ(map.xround(2.5), 13);
    EXPECT_EQ(map.yround(-2.5), -1);
    rendertobitmap = false;
    EXPECT_EQ(pagemap().point({10, 20}), QPoint(10, 20));
}

TEST_F(Lines, GappedLineLeavesItsGapInTheMiddle)
{
    drawline(page.canvas(), 0, 30, 100, 30, 1, 0, 0, 3, Tink{0, false}, false);
    // The gap's edges round half to even: 47.5 -> 48 and 52.5 -> 52.
    std::set<int> want = range(0, 47);
    for (int x = 52; x < 100; ++x) want.insert(x);
    EXPECT_EQ(inkcolumns(page, 30), want);
}

TEST_F(Lines, WavyLineHumps)
{
    drawline(page.canvas(), 10, 100, 110, 100, 1, 30, 0, 2, Tink{0, false}, false);
    const QRect box = inkbox(page);
    // Three humps of 100/3 with amplitude 100/3/pi (10.6), the first above the line.
    EXPECT_NEAR(100 - box.top(), 10.6, 1.0);
    EXPECT_NEAR(box.bottom() - 100, 10.6, 1.0);
    auto sideat = [&](int x) {
        const std::set<int> rows = inkrows(page, x);
        return rows.empty() ? 0 : (*rows.begin() < 100 ? -1 : 1);
    };
    EXPECT_EQ(sideat(10 + 17), -1);
    EXPECT_EQ(sideat(10 + 50), 1);
    EXPECT_EQ(sideat(10 + 83), -1);
    // Wavelength 0 is solid; a line shorter than a wavelength is one hump.
    fill(page, 0xFFFFFF);
    drawline(page.canvas(), 10, 100, 110, 100, 1, 0, 0, 2, Tink{0, false}, false);
    EXPECT_EQ(inkrows(page, 60), std::set<int>{100});
    fill(page, 0xFFFFFF);
    drawline(page.canvas(), 10, 100, 30, 100, 1, 50, 0, 2, Tink{0, false}, false);
    EXPECT_EQ(inkbox(page).bottom(), 100);
    EXPECT_NEAR(100 - inkbox(page).top(), 20 / M_PI, 1.0);
}

TEST_F(Lines, LineAtAngle)
{
    drawlineatangle(page.canvas(), 50, 50, 30, 9000, 1, Tink{0, false});
    EXPECT_EQ(inkbox(page), QRect(50, 50, 1, 30));
    fill(page, 0xFFFFFF);
    drawlineatangle(page.canvas(), 50, 50, 30, 18000, 1, Tink{0, false});
    EXPECT_EQ(inkbox(page), QRect(21, 50, 30, 1));
}

TEST_F(Lines, ThickLinesInThePageBitmap)
{
    startrendering(12);
    // A vertical hairline covers two bitmap columns.
    drawthickline(20, 10, 20, 30, -1, Tink{0, false});
    EXPECT_EQ(inkcolumns(print, 3 * 20 + 12), (std::set<int>{60, 61}));
    EXPECT_EQ(inkbox(print), QRect(QPoint(60, 3 * 10 + 12), QPoint(61, 3 * 30 + 12 - 1)));
    // Thickness 3 widens by one on each side, times three.
    fill(print, 0xFFFFFF);
    drawthickline(10, 40, 60, 40, 3, Tink{0, false});
    EXPECT_EQ(inkbox(print), QRect(QPoint(3 * 9 + 1, 3 * 39 + 12), QPoint(3 * 62, 3 * 42 + 12 - 1)));
    // Only black reaches the page bitmap.
    fill(print, 0xFFFFFF);
    drawthickline(10, 40, 60, 40, 1, Tink{0xFFFFFF, false});
    drawthickline(10, 40, 60, 40, 1, Tink{0x0000FF, false});
    EXPECT_TRUE(inkbox(print).isEmpty());
    // Oblique lines wait for the printer while obliquelines is off.
    obliquelines = false;
    drawthickline(10, 40, 60, 90, 1, Tink{0, false});
    drawstyledline(10, 40, 60, 90, 1, 0, 0, 0, Tink{0, false});
    EXPECT_TRUE(inkbox(print).isEmpty());
    drawstyledline(10, 40, 60, 90, 1, 0, 0, 1, Tink{0x0000FF, false}); // dashed ones are drawn, in black
    EXPECT_FALSE(inkbox(print).isEmpty());
    EXPECT_EQ(count(print, 0) + count(print, 0xFFFFFF), print.width() * print.height());
    obliquelines = true;
    fill(print, 0xFFFFFF);
    drawthickline(10, 40, 60, 90, 1, Tink{0, false});
    EXPECT_GT(count(print, 0), 3 * 150);
}

TEST_F(Lines, HairlinesAndColoursOnScreen)
{
    drawthickline(20, 10, 20, 30, -1, Tink{0x00FF00, false});
    EXPECT_EQ(inkbox(page), QRect(20, 10, 1, 20));
    EXPECT_EQ(page.canvas().pixel(20, 15), 0x00FF00u);
    fill(page, 0xFFFFFF);
    drawrectangle(10, 10, 40, 30, 1, Tink{0x0000FF, false});
    EXPECT_EQ(inkbox(page), QRect(QPoint(10, 10), QPoint(40, 30)));
    EXPECT_EQ(page.canvas().pixel(25, 20), 0xFFFFFFu);
}

TEST_F(Lines, RealLinesRoundHalvesAwayFromZero)
{
    EXPECT_EQ(roundaway(2.5), 3);
    EXPECT_EQ(roundaway(-2.5), -3);
    EXPECT_EQ(roundaway(2.4), 2);
    EXPECT_EQ(realsignof(-0.1), -1.0);
    drawrealline(Tink{0, false}, false, 10.5, 20.5, 40.5, 20.5, 1, false);
    EXPECT_EQ(inkbox(page), QRect(11, 21, 30, 1));
    startrendering(3);
    drawrealline(Tink{0x0000FF, false}, false, 10.5, 20.5, 40.5, 20.5, -1, false);
    const QRect b = inkbox(print);
    EXPECT_NEAR(b.left(), 32, 1); // the two-pixel pen's end is round
    EXPECT_EQ(b.height(), 2); // a hairline is two bitmap pixels
    EXPECT_EQ(count(print, 0x0000FF), 0);
}

TEST_F(Lines, ThickBandHasVerticalThicknessAndVerticalEnds)
{
    drawthickband({10, 50}, {60, 40}, 4, Tink{0, false}); // even: three strokes
    EXPECT_EQ(inkrows(page, 11).size(), 3u);
    EXPECT_EQ(inkrows(page, 11), range(49, 51));
    EXPECT_TRUE(inkrows(page, 10).empty());
}

TEST_F(Lines, CirclesDiscsTrianglesPolygons)
{
    Canvas &c = page.canvas();
    drawcircle(c, 50, 50, 10, 1, Tink{0x0000FF, false}, false);
    EXPECT_EQ(c.pixel(50, 50), 0xFFFFFFu);
    EXPECT_EQ(inkbox(page), QRect(40, 40, 20, 20));
    drawcircle(c, 100, 50, 10, 1, Tink{0x0000FF, false}, true);
    EXPECT_EQ(c.pixel(100, 50), 0x0000FFu);
    drawdisc(150, 50, 5, 0x00FF00);
    EXPECT_EQ(c.pixel(150, 50), 0x00FF00u);
    fill(page, 0xFFFFFF);
    drawtriangle(c, {10, 10}, {50, 10}, {30, 40}, 1, 0x0000FF, true);
    EXPECT_EQ(c.pixel(30, 20), 0x0000FFu);
    fill(page, 0xFFFFFF);
    drawtriangle(c, {10, 10}, {50, 10}, {30, 40}, 1, 0x0000FF, false);
    EXPECT_EQ(c.pixel(30, 20), 0xFFFFFFu);
    EXPECT_EQ(c.pixel(30, 10), 0x0000FFu);
    fill(page, 0xFFFFFF);
    const QPoint quad[4] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}};
    drawrenderpolygon(quad, 0x0000FF, false, true);
    EXPECT_EQ(inkbox(page), QRect(QPoint(40, 11), QPoint(10, 29)).normalized().adjusted(0, 0, 0, 0));
    fill(page, 0xFFFFFF);
    drawrenderpolygon(quad, 0x0000FF, false, false);
    EXPECT_EQ(c.pixel(25, 20), 0x0000FFu);
    // Rendered circles are black, three times the size.
    startrendering();
    drawrendercircle(50, 50, 10, 1, Tink{0x0000FF, false}, true);
    const QRect b = inkbox(print);
    EXPECT_NEAR(b.width(), 60, 2);
    EXPECT_EQ(print.canvas().pixel(148, 150), 0u);
}

TEST_F(Lines, UnfilledRenderRectangleKeepsAWhitePageInside)
{
    fill(page, 0xFFFFFF);
    page.canvas().setpixel(30, 20, 0x00FF00);
    drawrenderrectangle(10, 10, 50, 30, 1, Tink{0x0000FF, false}, false);
    EXPECT_EQ(page.canvas().pixel(30, 20), 0x00FF00u);
    EXPECT_EQ(page.canvas().pixel(10, 10), 0x0000FFu);
    drawrenderrectangle(60, 10, 80, 30, 1, Tink{0x0000FF, false}, true);
    EXPECT_EQ(page.canvas().pixel(70, 20), 0x0000FFu);
}
