/*
 * Checks drawing on a Canvas, mostly that of a Bitmap, against exact pixels. Colours go in and out
 * as TColor with red in the low byte, while the image stores Qt's order. Pen, brush, font and copy
 * mode are fields that stay set until changed, so the tests set them before the calls they
 * concern. Lines leave out their end point, and rectangles and fills their right and bottom edges.
 * The canvas also gathers the box it has written, and the Bitmap tests cover one-bit output and
 * the reuse of memory.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <functional>
#include <vector>

using namespace sv;

namespace {

Bitmap paper(int w, int h, TColor colour)
{
    Bitmap b(w, h);
    b.canvas().brush = Brush{colour, BrushStyle::Solid};
    b.canvas().FillRect(0, 0, w, h);
    return b;
}

int countcolour(Bitmap &b, TColor c)
{
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += b.canvas().pixel(x, y) == c;
    return n;
}

} // namespace

TEST(Canvas, ColoursAreBgrOutsideAndQtPixelsInside)
{
    EXPECT_EQ(colourtoqrgb(0x0000FF), 0xFFFF0000u);
    // The bytes swap ends and a full alpha is added: blue A9, green AD and red D6 become FFD6ADA9.
    // The way back drops the alpha.
    EXPECT_EQ(colourtoqrgb(0xA9ADD6), 0xFFD6ADA9u);
    EXPECT_EQ(qrgbtocolour(0xFF123456u), 0x563412u);
    Bitmap b = paper(4, 4, 0x0000FF);
    EXPECT_EQ(b.canvas().pixel(1, 1), 0x0000FFu);
    EXPECT_EQ(QColor(b.image().pixel(1, 1)), QColor(255, 0, 0));
}

TEST(Canvas, LineLeavesOutItsLastPixel)
{
    Bitmap b = paper(20, 5, clWhite);
    Canvas &c = b.canvas();
    c.MoveTo(2, 2);
    c.LineTo(10, 2);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(c.pixel(x, 2), x >= 2 && x < 10 ? clBlack : clWhite) << x;
    // The pen does move to the end that was not drawn, so a following LineTo inks that pixel once
    // and no joint is drawn twice.
    EXPECT_EQ(c.PenPos(), QPoint(10, 2));
    // A diagonal steps one pixel in each direction.
    Bitmap d = paper(10, 10, clWhite);
    d.canvas().MoveTo(0, 0);
    d.canvas().LineTo(5, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.canvas().pixel(i, i), clBlack);
    EXPECT_EQ(d.canvas().pixel(5, 5), clWhite);
    EXPECT_EQ(countcolour(d, clBlack), 5);
}

TEST(Canvas, RectangleOutlineAndFillFollowTheBox)
{
    Bitmap b = paper(10, 10, clWhite);
    Canvas &c = b.canvas();
    c.pen.color = 0x00FF00;
    c.brush = Brush{0x0000FF, BrushStyle::Solid};
    c.Rectangle(2, 2, 7, 6); // outline x 2..6, y 2..5
    EXPECT_EQ(c.pixel(2, 2), 0x00FF00u);
    EXPECT_EQ(c.pixel(6, 5), 0x00FF00u);
    EXPECT_EQ(c.pixel(7, 5), clWhite);
    EXPECT_EQ(c.pixel(6, 6), clWhite);
    EXPECT_EQ(c.pixel(4, 3), 0x0000FFu);
    EXPECT_EQ(countcolour(b, 0x0000FF), 3 * 2);
    // FillRect leaves out the right and bottom edges and ignores the pen.
    Bitmap f = paper(10, 10, clWhite);
    f.canvas().brush.color = clBlack;
    f.canvas().FillRect(1, 1, 4, 3);
    EXPECT_EQ(countcolour(f, clBlack), 3 * 2);
}

// Where a pixel's own point lies against a convex polygon: 1 strictly
// inside, -1 strictly outside, 0 on an edge.
static int sidesof(const std::vector<QPoint> &poly, int x, int y)
{
    int sign = 0;
    bool onedge = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const QPoint a = poly[i], b = poly[(i + 1) % poly.size()];
        // This product has one sign on one side of the edge and the other sign beyond it. In a
        // convex polygon, whichever way round its points run, the point is inside when no two
        // edges disagree. For the triangle (20,30), (28,30), (24,22) and the point (24,27) the
        // products are -24, -20 and -20, so the answer is 1.
        const long long cross = (long long)(b.x() - a.x()) * (y - a.y()) - (long long)(b.y() - a.y()) * (x - a.x());
        // A point on the line of an edge takes no side. If it lies beyond the edge's ends, other
        // edges still disagree and the answer is -1 rather than 0.
        if (cross == 0) {
            onedge = true;
            continue;
        }
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return -1;
    }
    return onedge ? 0 : 1;
}

TEST(Canvas, PolygonFillsEveryPixelWhosePointIsInside)
{
    // Sloped bands as beams give them (thick and thin, rising and falling,
    // shallow and steep), a sliver and the triangle of a head.
    const std::vector<std::vector<QPoint>> shapes = {
        {{13, 47}, {13, 50}, {36, 46}, {36, 43}},
        {{4, 20}, {4, 23}, {58, 43}, {58, 40}},
        {{5, 30}, {5, 31}, {47, 18}, {47, 17}},
        {{3, 10}, {3, 21}, {30, 49}, {30, 38}},
        {{2, 40}, {2, 45}, {61, 44}, {61, 39}},
        {{20, 30}, {28, 30}, {24, 22}},
    };
    for (const std::vector<QPoint> &shape : shapes) {
        // Pen and brush of one colour, as beams are drawn: no paper inside,
        // and each column of the band is one unbroken run.
        Bitmap b = paper(64, 56, clWhite);
        Canvas &c = b.canvas();
        c.pen = Pen{clBlack, 1, PenStyle::Solid, PenMode::Copy};
        c.brush = Brush{clBlack, BrushStyle::Solid};
        c.Polygon(shape);
        // Points on an edge must be inked here, since the pen draws the outline. first and last
        // then bound the column's ink; a column without ink keeps first at -1 and skips the gap
        // check.
        for (int x = 0; x < 64; ++x) {
            int first = -1, last = -1;
            for (int y = 0; y < 56; ++y) {
                if (sidesof(shape, x, y) >= 0) {
                    EXPECT_EQ(c.pixel(x, y), clBlack) << "(" << x << ", " << y << ") of " << shape[0].x() << "," << shape[0].y();
                }
                if (c.pixel(x, y) == clBlack) {
                    if (first < 0) first = y;
                    last = y;
                }
            }
            for (int y = first; first >= 0 && y <= last; ++y)
                EXPECT_EQ(c.pixel(x, y), clBlack) << "gap at (" << x << ", " << y << ") of " << shape[0].x() << "," << shape[0].y();
        }
        // The brush alone: every point strictly inside, none strictly outside.
        Bitmap f = paper(64, 56, clWhite);
        f.canvas().pen.style = PenStyle::Clear;
        f.canvas().brush = Brush{clBlack, BrushStyle::Solid};
        f.canvas().Polygon(shape);
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 64; ++x) {
                const int side = sidesof(shape, x, y);
                // Points exactly on an edge are left open when the brush draws alone.
                if (side != 0) {
                    EXPECT_EQ(f.canvas().pixel(x, y), side > 0 ? clBlack : clWhite)
                        << "(" << x << ", " << y << ") of " << shape[0].x() << "," << shape[0].y();
                }
            }
    }
    // Two bands sharing an edge, drawn in xor: together they cover their
    // union once, with neither a gap nor a pixel inked twice along the edge.
    const std::vector<QPoint> upper = {{4, 10}, {4, 16}, {50, 30}, {50, 24}};
    const std::vector<QPoint> lower = {{4, 16}, {4, 22}, {50, 36}, {50, 30}};
    Bitmap x = paper(64, 56, clWhite);
    x.canvas().pen.style = PenStyle::Clear;
    x.canvas().pen.mode = PenMode::Xor;
    // White in xor turns white paper black and a second coat turns it white again, so a pixel
    // covered by both bands fails the test just as an uncovered one does.
    x.canvas().brush = Brush{clWhite, BrushStyle::Solid};
    x.canvas().Polygon(upper);
    x.canvas().Polygon(lower);
    for (int y = 17; y < 30; ++y)
        for (int px = 5; px < 50; ++px) {
            // sidesof gives 0 on the shared edge for either band, so those points are found by the
            // edge's own equation. In this range there is one, (27, 23): 46 * 7 equals 14 * 23.
            const bool onshared = (long long)(50 - 4) * (y - 16) - (long long)(30 - 16) * (px - 4) == 0;
            const bool inside = sidesof(upper, px, y) > 0 || sidesof(lower, px, y) > 0 || onshared;
            if (inside) {
                EXPECT_EQ(x.canvas().pixel(px, y), clBlack) << "(" << px << ", " << y << ")";
            }
        }
}

TEST(Canvas, XorAndNotXorDrawingTwiceRestoresThePage)
{
    for (TColor ground : {clWhite, TColor(0x80C0FF), TColor(0x336699)}) {
        Bitmap b = paper(60, 60, ground);
        // Some content under the figures.
        b.canvas().pen.color = 0x123456;
        b.canvas().MoveTo(0, 30);
        b.canvas().LineTo(60, 31);
        const QImage before = b.image().copy();
        for (PenMode mode : {PenMode::NotXor, PenMode::Xor}) {
            Canvas &c = b.canvas();
            c.pen = Pen{0x0000FF, 1, PenStyle::Solid, mode};
            c.brush = Brush{0x00FF00, BrushStyle::Solid};
            // Both modes undo themselves: d ^ i ^ i is d again, and the two complements of NotXor
            // cancel. This needs the second pass to write the same pixels with the same ink as the
            // first; overlaps between the figures do not matter.
            for (int pass = 0; pass < 2; ++pass) {
                c.MoveTo(3, 3);
                c.LineTo(50, 40);
                c.Polyline({{5, 50}, {20, 10}, {40, 50}});
                c.Rectangle(10, 10, 30, 25);
                c.Ellipse(20, 20, 55, 45);
                c.Polygon({{2, 2}, {40, 8}, {12, 40}});
                c.pen.width = 3;
                c.Ellipse(5, 30, 25, 58);
                c.Polyline({{1, 1}, {58, 20}});
                // Without this the second pass would begin with a width of 3, cover other pixels
                // than the first pass and leave traces.
                c.pen.width = 1;
            }
            EXPECT_EQ(b.image(), before) << "mode " << int(mode) << " ground " << ground;
        }
    }
}

TEST(Canvas, LevelAndUprightLinesCoverTheirRunInEveryMode)
{
    // Each line covers the pixels from its start towards its end, the end
    // left out, whatever part lies off the page.
    struct Line {
        QPoint from, to;
    };
    // Among the lines are two drawn backwards, two wholly off the 30 by 10 page, and one whose
    // ends coincide, which must draw nothing.
    const Line lines[] = {{{3, 4}, {25, 4}},   {{25, 6}, {3, 6}},   {{-10, 2}, {12, 2}}, {{20, 9}, {40, 9}},
                          {{5, 0}, {5, 10}},   {{7, 9}, {7, -5}},   {{0, 3}, {0, 4}},    {{8, -3}, {8, -1}},
                          {{4, 10}, {30, 10}}, {{12, 5}, {12, 5}}};
    const PenMode modes[] = {PenMode::Copy, PenMode::Xor, PenMode::NotXor, PenMode::Mask};
    const TColor ground = 0x3366CC, ink = 0x00F0F0;
    for (const Line &l : lines)
        for (PenMode mode : modes) {
            Bitmap b = paper(30, 10, ground);
            Canvas &c = b.canvas();
            c.pen = Pen{ink, 1, PenStyle::Solid, mode};
            c.MoveTo(l.from.x(), l.from.y());
            c.LineTo(l.to.x(), l.to.y());
            Bitmap want = paper(30, 10, ground);
            // The step is -1, 0 or 1 on each axis: from (25,6) to (3,6) it is (-1,0), and the loop
            // inks x 25 down to 4. The loop ends by meeting the end point exactly, so a sloped
            // line other than an exact diagonal would run past it; equal ends stop it at once.
            const QPoint step((l.to.x() > l.from.x()) - (l.to.x() < l.from.x()),
                              (l.to.y() > l.from.y()) - (l.to.y() < l.from.y()));
            for (QPoint p = l.from; p != l.to; p += step) {
                const TColor d = ground;
                TColor r = ink;
                if (mode == PenMode::Xor) r = ink ^ d;
                // The mask takes off the high byte that the complement sets. With ink 0x00F0F0 on
                // 0x3366CC, Xor gives 0x33963C, NotXor 0xCC69C3 and Mask 0x0060C0.
                if (mode == PenMode::NotXor) r = ~(ink ^ d) & 0xFFFFFF;
                if (mode == PenMode::Mask) r = ink & d;
                want.canvas().setpixel(p.x(), p.y(), r);
            }
            EXPECT_EQ(b.image(), want.image())
                << l.from.x() << "," << l.from.y() << " to " << l.to.x() << "," << l.to.y() << " mode " << int(mode);
        }
}

TEST(Canvas, MaskPenKeepsOnlyCommonBits)
{
    Bitmap b = paper(10, 3, 0x00FFFF);
    Canvas &c = b.canvas();
    c.pen = Pen{0x0000FF, 1, PenStyle::Solid, PenMode::Mask};
    c.MoveTo(0, 1);
    c.LineTo(10, 1);
    EXPECT_EQ(c.pixel(5, 1), 0x0000FFu);
    c.pen.color = clWhite;
    c.MoveTo(0, 0);
    c.LineTo(10, 0);
    EXPECT_EQ(c.pixel(5, 0), 0x00FFFFu);
}

TEST(Canvas, DashedPenLeavesGaps)
{
    Bitmap b = paper(60, 3, clWhite);
    Canvas &c = b.canvas();
    c.pen.style = PenStyle::Dash;
    c.MoveTo(0, 1);
    c.LineTo(48, 1);
    // The checks pin both edges of the first gap: ink up to x 17, paper from 18 to 23 and ink
    // again from 24, counted from the start of the line.
    EXPECT_EQ(c.pixel(0, 1), clBlack);
    EXPECT_EQ(c.pixel(17, 1), clBlack);
    EXPECT_EQ(c.pixel(18, 1), clWhite);
    EXPECT_EQ(c.pixel(23, 1), clWhite);
    EXPECT_EQ(c.pixel(24, 1), clBlack);
}

TEST(Canvas, StretchDrawRasterOperations)
{
    // A 2x2 monochrome source: black top-left, white elsewhere.
    QImage src(2, 2, QImage::Format_RGB32);
    src.fill(0xFFFFFFFFu);
    src.setPixel(0, 0, 0xFF000000u);
    const TColor ground = 0x80FF80;

    // The two-pass transparent glyph: black pixels take the colour, white
    // pixels leave the page.
    Bitmap b = paper(8, 8, ground);
    Canvas &c = b.canvas();
    c.font.color = clBlack;
    c.brush.color = clWhite;
    // In the first pass black source pixels take the black font colour and blank the page, while
    // white ones take the white brush colour, which has no effect in an and.
    c.copymode = CopyMode::SrcAnd;
    c.StretchDraw(QRect(2, 2, 4, 4), src, QRect(0, 0, 2, 2), true);
    c.brush.color = clBlack;
    c.font.color = clRed;
    // SrcPaint ors: the red lands on the blanked pixels, and black elsewhere changes nothing. Run
    // before the first pass, the red would mix with the ground colour.
    c.copymode = CopyMode::SrcPaint;
    c.StretchDraw(QRect(2, 2, 4, 4), src, QRect(0, 0, 2, 2), true);
    EXPECT_EQ(c.pixel(2, 2), clRed);
    EXPECT_EQ(c.pixel(3, 3), clRed); // stretched twofold
    EXPECT_EQ(c.pixel(4, 4), ground);
    EXPECT_EQ(c.pixel(0, 0), ground);
    EXPECT_EQ(countcolour(b, clRed), 4);

    // SRCINVERT twice restores; NOTSRCCOPY inverts the source; DSTINVERT the page.
    Bitmap x = paper(4, 4, ground);
    const QImage before = x.image().copy();
    x.canvas().copymode = CopyMode::SrcInvert;
    x.canvas().StretchDraw(QRect(0, 0, 4, 4), src, QRect(0, 0, 2, 2), false);
    EXPECT_EQ(x.canvas().pixel(0, 0), ground);          // black source leaves it
    EXPECT_EQ(x.canvas().pixel(3, 3), ground ^ 0xFFFFFF); // white source inverts
    x.canvas().StretchDraw(QRect(0, 0, 4, 4), src, QRect(0, 0, 2, 2), false);
    EXPECT_EQ(x.image(), before);
    x.canvas().copymode = CopyMode::NotSrcCopy;
    x.canvas().StretchDraw(QRect(0, 0, 2, 2), src, QRect(0, 0, 2, 2), false);
    EXPECT_EQ(x.canvas().pixel(0, 0), clWhite);
    EXPECT_EQ(x.canvas().pixel(1, 1), clBlack);
    x.canvas().copymode = CopyMode::DstInvert;
    // DstInvert takes nothing from the source. The pixel (3, 3) still has the ground colour,
    // because the NotSrcCopy above reached just the top-left 2x2 pixels.
    x.canvas().StretchDraw(QRect(3, 3, 1, 1), src, QRect(0, 0, 2, 2), false);
    EXPECT_EQ(x.canvas().pixel(3, 3), ground ^ 0xFFFFFF);
}

TEST(Canvas, WrittenBoxHoldsEveryChangedPixel)
{
    // A glyph-like source: a black blob with white around it.
    QImage glyph(9, 12, QImage::Format_RGB32);
    glyph.fill(0xFFFFFFFFu);
    for (int y = 3; y < 10; ++y)
        for (int x = 2; x < 7; ++x) glyph.setPixel(x, y, 0xFF000000u);
    struct Case {
        const char *what;
        std::function<void(Canvas &)> draw;
        QRect reach; // where the call may write at most
    };
    // The last row puts the 9x12 glyph at (95, 75), where 5x5 pixels of it are on the page; its
    // blob then inks x 97..99 and y 78..79.
    const std::vector<Case> cases = {
        {"line up and left", [](Canvas &c) { c.MoveTo(70, 40); c.LineTo(12, 5); }, QRect(12, 5, 59, 36)},
        {"dashed steep line", [](Canvas &c) { c.pen.style = PenStyle::Dash; c.MoveTo(30, 2); c.LineTo(33, 70); },
         QRect(30, 2, 4, 69)},
        {"line leaving the page", [](Canvas &c) { c.MoveTo(-40, 10); c.LineTo(150, 60); }, QRect(0, 0, 100, 80)},
        {"thick polyline", [](Canvas &c) { c.pen.width = 7; c.Polyline({{20, 20}, {60, 30}, {40, 60}}); },
         QRect(14, 14, 53, 53)},
        {"thick ellipse", [](Canvas &c) { c.pen.width = 5; c.Ellipse(10, 10, 50, 40); }, QRect(5, 5, 51, 41)},
        {"thin-outlined polygon", [](Canvas &c) { c.pen.color = clRed; c.Polygon({{60, 10}, {90, 50}, {55, 70}}); },
         QRect(53, 8, 40, 65)},
        {"filled box", [](Canvas &c) { c.brush.color = 0x00FF00; c.FillRect(20, 30, 45, 38); }, QRect(20, 30, 25, 8)},
        {"xor rectangle", [](Canvas &c) { c.pen.mode = PenMode::Xor; c.pen.color = clWhite; c.Rectangle(5, 6, 25, 26); },
         QRect(3, 4, 25, 25)},
        {"pixel", [](Canvas &c) { c.setpixel(77, 3, clBlack); }, QRect(77, 3, 1, 1)},
        {"italic text",
         [](Canvas &c) { c.font.style = fsItalic; c.font.size = 14; c.brush.style = BrushStyle::Clear; c.TextOut(10, 20, "fjQ"); },
         QRect(0, 0, 100, 80)},
        {"stretched glyph in two passes",
         [&](Canvas &c) {
             c.copymode = CopyMode::SrcAnd;
             c.StretchDraw(QRect(40, 20, 27, 36), glyph, glyph.rect(), true);
             c.brush.color = clBlack;
             c.font.color = clRed;
             c.copymode = CopyMode::SrcPaint;
             c.StretchDraw(QRect(40, 20, 27, 36), glyph, glyph.rect(), true);
         },
         QRect(40, 20, 27, 36)},
        {"glyph one to one at the edge",
         [&](Canvas &c) { c.StretchDraw(QRect(95, 75, 9, 12), glyph, glyph.rect(), false); }, QRect(95, 75, 5, 5)},
    };
    for (const Case &k : cases) {
        // A new bitmap, not paper(), whose fill could already count as written: the box has to be
        // empty at the start.
        Bitmap b(100, 80);
        Canvas &c = b.canvas();
        EXPECT_TRUE(c.written().isEmpty()) << k.what;
        k.draw(c);
        const QRect written = c.written();
        // The box is held from both sides: it must lie within reach, and below each pixel that is
        // no longer white must lie within it.
        EXPECT_TRUE(k.reach.contains(written)) << k.what;
        int changed = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (c.pixel(x, y) != clWhite) {
                    ++changed;
                    EXPECT_TRUE(written.contains(x, y)) << k.what << " at " << x << "," << y;
                }
        // A case that drew nothing would pass the loop above unnoticed.
        EXPECT_GT(changed, 0) << k.what;
    }
}

// A stave line drawn again where it stands changes no pixel, so nothing of
// it is counted as written; over a break in it, only the break is. A canvas
// that only measures still counts the whole line.
TEST(Canvas, ALevelLineCountsOnlyThePixelsItChanges)
{
    struct Case {
        const char *what;
        std::function<void(Canvas &)> before; // on the page before the line
        QRect written;                        // what the line counts
        TColor after = clWhite;               // the pixel just past its end
    };
    // The written box is one rectangle around the changes, so breaks at x 31 and 36 give a width
    // of 6 although the four pixels between them were black already. In the last row the change is
    // at x 90, the end the line leaves out, so nothing counts.
    const std::vector<Case> cases = {
        {"over itself", [](Canvas &) {}, QRect()},
        {"over a break", [](Canvas &c) { c.setpixel(31, 10, clWhite); c.setpixel(36, 10, clWhite); },
         QRect(31, 10, 6, 1)},
        {"over a note head at its start", [](Canvas &c) { c.setpixel(10, 10, clRed); }, QRect(10, 10, 1, 1)},
        {"over a stem at its end", [](Canvas &c) { c.setpixel(89, 10, clRed); }, QRect(89, 10, 1, 1)},
        {"beside a change it does not reach", [](Canvas &c) { c.setpixel(90, 10, clRed); }, QRect(), clRed},
    };
    for (const Case &k : cases) {
        Bitmap b = paper(100, 20, clWhite);
        Canvas &c = b.canvas();
        c.MoveTo(10, 10);
        c.LineTo(90, 10);
        k.before(c);
        // Clears the box gathered by the first line and by the case's own changes, so that the
        // second line is measured alone.
        c.takewritten();
        c.MoveTo(10, 10);
        c.LineTo(90, 10);
        EXPECT_EQ(c.written(), k.written) << k.what;
        // The line is whole again; the pixel past its end is as it was.
        for (int x = 10; x < 90; ++x) EXPECT_EQ(c.pixel(x, 10), clBlack) << k.what << " at " << x;
        EXPECT_EQ(c.pixel(90, 10), k.after) << k.what;
    }
    QImage page(100, 20, QImage::Format_RGB32);
    // The page is as black as the line, so a drawing canvas would count nothing here. The
    // measuring one counts from 10 to 90, with the end point that drawing leaves out.
    page.fill(0xFF000000u);
    Canvas measure(&page, Canvas::Boxonly{});
    measure.MoveTo(10, 10);
    measure.LineTo(90, 10);
    EXPECT_EQ(measure.written(), QRect(QPoint(10, 10), QPoint(90, 10))) << "a measure counts what the line would cover";
}

TEST(Canvas, FontsStandInWithMetricCompatibleFaces)
{
    EXPECT_EQ(fontfamilyfor("Arial"), "Liberation Sans");
    EXPECT_EQ(fontfamilyfor("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(fontfamilyfor("courier new"), "Liberation Mono");
    EXPECT_EQ(fontfamilyfor("Verdana"), "DejaVu Sans");
    // The fixed-pitch family is one the program installs, whatever other
    // fonts claim "monospace".
    EXPECT_EQ(fixedpitchfamily(), "Liberation Mono");
    EXPECT_TRUE(QFontInfo(QFont(fixedpitchfamily())).fixedPitch());
    EXPECT_EQ(QFontInfo(toqfont(Font{"Arial", 12})).family(), "Liberation Sans");
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
    EXPECT_EQ(toqfont(Font{"Arial", 12}).pixelSize(), 16);

    Bitmap b = paper(200, 40, clWhite);
    Canvas &c = b.canvas();
    c.font = Font{"Arial", 12};
    c.font.color = 0x0000FF;
    c.brush.style = BrushStyle::Clear;
    const QSize size = c.TextExtent("Hello");
    EXPECT_GT(size.width(), 20);
    EXPECT_LT(size.width(), 60);
    EXPECT_GE(size.height(), 16);
    c.TextOut(10, 5, "Hello");
    // Text pixels only in the font colour (no smoothing) and inside the box.
    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const TColor p = c.pixel(x, y);
            EXPECT_TRUE(p == clWhite || p == 0x0000FF) << x << "," << y;
            if (p == 0x0000FF) {
                ++red;
                EXPECT_TRUE(QRect(10, 5, size.width(), size.height()).contains(x, y));
            }
        }
    EXPECT_GT(red, 30);
    // Bold is wider.
    c.font.style = fsBold;
    EXPECT_GT(c.TextWidth("Hello Hello"), size.width() * 2);
}

TEST(Canvas, SymbolFontCharactersBecomeUnicode)
{
    EXPECT_EQ(symbolfontchar('D'), QChar(0x0394));
    EXPECT_EQ(symbolfontchar('p'), QChar(0x03C0));
    EXPECT_EQ(symbolfontchar(QChar(0xDF)), QChar(0x21D3));
    EXPECT_EQ(symbolfontchar(QChar(0xDD)), QChar(0x21D1));
    EXPECT_EQ(symbolfontchar(QChar(0xAF)), QChar(0x2193));
    EXPECT_EQ(symbolfontchar(QChar(0xAD)), QChar(0x2191));
    EXPECT_EQ(symbolfontchar('7'), QChar('7'));

    // "D" in the Symbol font draws the triangle, not the letter.
    Bitmap sym = paper(40, 30, clWhite), tri = paper(40, 30, clWhite);
    sym.canvas().font = Font{"Symbol", 14};
    sym.canvas().brush.style = BrushStyle::Clear;
    sym.canvas().TextOut(2, 2, "D");
    tri.canvas().font = Font{"DejaVu Sans", 14};
    tri.canvas().brush.style = BrushStyle::Clear;
    tri.canvas().TextOut(2, 2, QString(QChar(0x0394)));
    // Both pictures draw the same character in the same face, so they agree pixel for pixel; the
    // count after it makes sure that they are not both blank.
    EXPECT_EQ(sym.image(), tri.image());
    EXPECT_GT(countcolour(sym, clBlack), 10);
}

TEST(Bitmap, OneBitImageOnlyWhenAsked)
{
    Bitmap b(5, 2, true);
    EXPECT_TRUE(b.monochrome());
    // The monochrome flag does not change the storage: drawing still goes to 32-bit pixels, and
    // tomonochrome makes the one-bit image on demand.
    EXPECT_EQ(b.image().format(), QImage::Format_RGB32);
    b.canvas().setpixel(1, 0, 0x0000FF);
    b.canvas().setpixel(2, 1, clBlack);
    const QImage mono = b.tomonochrome();
    EXPECT_EQ(mono.format(), QImage::Format_Mono);
    EXPECT_EQ(mono.pixelIndex(0, 0), 1);
    EXPECT_EQ(mono.pixelIndex(1, 0), 0); // any colour but white prints black
    EXPECT_EQ(mono.pixelIndex(2, 1), 0);
    EXPECT_EQ(QColor(mono.color(0)), QColor(Qt::black));
    Bitmap copy = b;
    copy.canvas().setpixel(0, 0, clBlack);
    EXPECT_EQ(b.canvas().pixel(0, 0), clWhite);
}

// Every width meets the 32-pixel, 8-pixel and last-byte paths; near-white
// colours and a stray alpha must print as they would pixel by pixel.
TEST(Bitmap, MonochromeRowsOfEveryWidthMatchThePixels)
{
    // 0xFFFFFFFE and 0xFFFEFFFF are one step off white and count as ink; 0x00FFFFFF is white with
    // a zero alpha and counts as paper.
    const uint32_t inks[] = {0xFF000000u, 0xFFFFFFFEu, 0xFFFEFFFFu, 0x00FFFFFFu, 0xFF7F7F7Fu, 0xFF0000FFu};
    // A fixed seed and a generator whose unsigned products wrap give the same pixels on each run,
    // so a failure can be repeated.
    uint32_t seed = 12345;
    for (int w = 1; w <= 100; ++w) {
        Bitmap b(w, 3);
        QImage &image = b.image();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Row 0 mostly white with stray ink, row 1 dense, row 2 white but for its last pixel.
                const bool ink = y == 0 ? (seed >> 16) % 37 == 0 : y == 1 ? (seed >> 16) % 2 == 0 : x == w - 1;
                reinterpret_cast<uint32_t *>(image.scanLine(y))[x] = ink ? inks[(seed >> 8) % 6] : 0xFFFFFFFFu;
            }
        // The row takes w bits rounded up to whole bytes plus one guard byte. For w = 9 that is 2
        // + 1, and the guard must still hold 0xAA afterwards.
        std::vector<uint8_t> row(size_t(w + 7) / 8 + 1, 0xAA);
        for (int y = 0; y < 3; ++y) {
            b.monochromerow(y, row.data());
            for (int x = 0; x < w; ++x) {
                const bool white = (reinterpret_cast<const uint32_t *>(image.constScanLine(y))[x] & 0xFFFFFFu) == 0xFFFFFFu;
                // A set bit is white and the leftmost pixel is the highest bit: x 10 is read from
                // byte 1 with the mask 0x20.
                ASSERT_EQ(bool(row[size_t(x / 8)] & (0x80 >> (x % 8))), white) << "width " << w << " x " << x << " y " << y;
            }
            EXPECT_EQ(row.back(), 0xAA) << "width " << w << ": wrote past the row";
        }
    }
}

// A new size the bitmap already has keeps its memory and makes it white
// again; a picture shared with another image is not written through.
TEST(Bitmap, TheSameSizeAgainKeepsTheMemoryAndWhitens)
{
    Bitmap b(40, 30);
    Canvas *before = &b.canvas();
    before->setpixel(3, 4, clBlack);
    // constBits does not detach the image, so the address can be compared after setsize to see
    // whether the memory was kept.
    const uchar *memory = b.image().constBits();
    const unsigned picture = b.picture();
    b.setsize(40, 30);
    EXPECT_EQ(b.image().constBits(), memory);
    // The picture number changes although the memory does not, so a holder of the old number can
    // tell that the contents are new.
    EXPECT_NE(b.picture(), picture);
    EXPECT_EQ(b.canvas().pixel(3, 4), clWhite);

    b.canvas().setpixel(5, 6, clBlack);
    // The QImage now shares its pixels with the bitmap. Whitening them in place would wipe this
    // picture too, so setsize has to leave them and take other memory.
    const QImage shared = b.image();
    b.setsize(40, 30);
    EXPECT_EQ(QColor(shared.pixel(5, 6)), QColor(Qt::black));
    EXPECT_EQ(b.canvas().pixel(5, 6), clWhite);

    b.setsize(41, 30);
    EXPECT_EQ(b.width(), 41);
    EXPECT_EQ(b.canvas().pixel(40, 29), clWhite);
}
