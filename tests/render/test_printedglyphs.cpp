// Notes and marks on the page bitmap (three pixels a unit, 24 a stave
// space) read as a musician reads them: heads, stems, dots and the marks
// that are not letters or digits.
#include "layout/drawprep.h"
#include "model/chordlayout.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "renderfixture.h"

#include <vector>

using namespace sv;
using sv::test::RenderTest;

namespace {

class PrintedGlyphs : public RenderTest {
protected:
    static constexpr int k = 3;   // bitmap pixels a page unit
    Tstaverecord &st() { return *score.staves[1]; }
    Tobjectrecord &addnote(int x, int p, uint8_t d, uint8_t stem, uint8_t dots = 0)
    {
        Tobjectrecord &o = st().objects[++st().nobj];
        initobjectkind(o, oknote);
        o.x = int16_t(x);
        o.y = st().sy - 4 * p;
        o.note.p = int8_t(p);
        o.note.d = d;
        o.note.s = stem;
        o.note.dots = dots;
        o.note.naccid = int8_t(naccidnone);
        return o;
    }
    // One note alone on the bitmap, no stave lines; the note as drawn.
    Tnotedata printnote(int p, uint8_t d, uint8_t stem, uint8_t dots = 0)
    {
        st().nobj = 0;
        addnote(150, p, d, stem, dots);
        fill(print, 0xFFFFFF);
        startrendering();
        const Tpagelayout laid = layoutobject(score, session, 1, 1);
        drawobject(laid.score(), session, 1, 1, Tink{0, false}, false, false);
        rendertobitmap = false;
        return laid.score().staves[1]->objects[1].note;
    }
    bool ink(int x, int y) { return x >= 0 && y >= 0 && x < print.width() && y < print.height() && print.canvas().pixel(x, y) != 0xFFFFFF; }
    // The runs of ink along row y between x1 and x2, as (start, length).
    std::vector<std::pair<int, int>> runs(int y, int x1 = 0, int x2 = 899)
    {
        std::vector<std::pair<int, int>> out;
        for (int x = x1; x <= x2; ++x) {
            if (!ink(x, y)) continue;
            if (!out.empty() && out.back().first + out.back().second == x) ++out.back().second;
            else out.emplace_back(x, 1);
        }
        return out;
    }
    int inkrows(int y1, int y2, int x1 = 0, int x2 = 899)
    {
        int n = 0;
        for (int y = y1; y <= y2; ++y) n += !runs(y, x1, x2).empty();
        return n;
    }
};

TEST_F(PrintedGlyphs, ALoneQuaverHasOneHeadAndOneStem)
{
    for (const int p : {-4, -2, 1}) {
        SCOPED_TRACE("step " + std::to_string(p));
        const Tnotedata drawn = printnote(p, 4, 0);
        const int y = k * (100 - 4 * p);
        // The head: across every row of its middle one wide run (the stem
        // beside it is a thin one).
        for (int row = y - 4; row <= y + 4; ++row) {
            int wide = 0;
            for (const auto &r : runs(row)) wide += r.second >= 8;
            EXPECT_EQ(wide, 1) << "row " << row;
        }
        // Below the head nothing: no second head further down the stem.
        EXPECT_EQ(inkrows(y + 16, y + 60), 0);
        // Above the head a single thin stem near the stem's place (the
        // flag's tail sweeps out further right).
        const int stemx = k * drawn.stemstartx;
        for (int row = y - 45; row <= y - 15; ++row) {
            const auto r = runs(row, stemx - 15, stemx + 3);
            ASSERT_EQ(r.size(), 1u) << "row " << row;
            EXPECT_LE(r[0].second, 4) << "row " << row;
        }
    }
}

TEST_F(PrintedGlyphs, AMinimsHeadIsAsWideAsACrotchets)
{
    auto headwidth = [&](uint8_t d) {
        printnote(-1, d, 2);
        return inkbox(print).width();
    };
    const int crotchet = headwidth(3), minim = headwidth(2), semibreve = headwidth(1);
    EXPECT_NEAR(minim, crotchet, 2);
    EXPECT_GT(semibreve, minim + 3) << "a semibreve's head is the wider one";
    // A minim's head is open: its middle is paper.
    printnote(-1, 2, 2);
    const QRect box = inkbox(print);
    EXPECT_FALSE(ink(box.center().x(), box.center().y()));
}

TEST_F(PrintedGlyphs, ADotStandsInASpace)
{
    struct Case {
        int p;
        int space;   // the step of the space the dot belongs in
    } cases[] = {{0, 1}, {-2, -1}, {2, 3}, {1, 1}, {-1, -1}, {3, 3}};
    for (const Case c : cases)
        for (const uint8_t stem : {uint8_t(0), uint8_t(1)}) {
            SCOPED_TRACE("step " + std::to_string(c.p) + (stem ? " stem down" : " stem up"));
            printnote(c.p, 3, stem, 0);
            const QImage plain = print.image().copy();
            printnote(c.p, 3, stem, 1);
            int top = 1 << 30, bottom = -1, left = 1 << 30;
            for (int y = 0; y < print.height(); ++y)
                for (int x = 0; x < print.width(); ++x)
                    if (ink(x, y) && plain.pixel(x, y) != print.image().pixel(x, y)) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                        left = std::min(left, x);
                    }
            ASSERT_GE(bottom, 0) << "a dot is drawn";
            const int middle = (top + bottom) / 2, spacemiddle = k * (100 - 4 * c.space);
            EXPECT_NEAR(middle, spacemiddle, 4) << "dot rows " << top << ".." << bottom;
            // Clear of both lines around the space (12 pixels either side of its middle).
            EXPECT_GT(top, spacemiddle - 12);
            EXPECT_LT(bottom, spacemiddle + 12);
            EXPECT_GT(left, k * 150 + 12) << "right of the head";
        }
}

TEST_F(PrintedGlyphs, BowingsBreathMarksAndOrnamentsAreTheirOwnShapes)
{
    // Each mark alone, measured on its ink: none is a boxed digit (a frame
    // two spaces square), and each has the feature that names it.
    struct Case {
        int symbol;
        const char *name;
    } cases[] = {{124, "small diagonal line"}, {125, "tick"},    {126, "up bow"},  {127, "down bow"},
                 {128, "caesura"},             {129, "upper mordent"}, {130, "lower mordent"},
                 {131, "breath comma"},        {132, "breath mark"},   {133, "harmonic"},
                 {215, "organ heel"},          {221, "marcato below"}};
    std::vector<QImage> seen;
    for (const Case c : cases) {
        SCOPED_TRACE(c.name);
        fill(print, 0xFFFFFF);
        startrendering();
        drawglyph(c.symbol, 150, 100, Tink{0, false}, false, 1.0f);
        rendertobitmap = false;
        const QRect box = inkbox(print);
        ASSERT_FALSE(box.isEmpty());
        // A frame inks the whole of its top row and its left column.
        const auto toprow = runs(box.top(), box.left(), box.right());
        const bool framed = toprow.size() == 1 && toprow[0].second == box.width() && box.width() > 30 &&
                            inkrows(box.top(), box.bottom(), box.left(), box.left()) == box.height();
        EXPECT_FALSE(framed);
        const int cy = box.center().y(), cx = box.center().x();
        switch (c.symbol) {
        case 124:   // rises left to right: bottom-left and top-right inked, the other corners paper
            EXPECT_TRUE(ink(box.left() + 1, box.bottom() - 1) || ink(box.left() + 2, box.bottom() - 2));
            EXPECT_FALSE(ink(box.left() + 1, box.top() + 1));
            EXPECT_FALSE(ink(box.right() - 1, box.bottom() - 1));
            break;
        case 126:   // V: two arms at the top, one point below
            EXPECT_GT(box.height(), box.width());
            EXPECT_EQ(runs(box.top() + 2, box.left(), box.right()).size(), 2u);
            EXPECT_EQ(runs(box.bottom() - 1, box.left(), box.right()).size(), 1u);
            break;
        case 127:   // an open box upside down: a bar across the top, two legs below
            EXPECT_EQ(runs(box.top() + 1, box.left(), box.right()).size(), 1u);
            EXPECT_EQ(runs(box.bottom() - 1, box.left(), box.right()).size(), 2u);
            break;
        case 128:   // two strokes
            EXPECT_EQ(runs(cy, box.left(), box.right()).size(), 2u);
            break;
        case 129:   // a zigzag, much wider than high, no stroke through it
        case 130:   // the same with a vertical stroke through the middle
            EXPECT_GE(box.width(), (c.symbol == 129 ? 2 : 1) * box.height());
            EXPECT_EQ(inkrows(box.top(), box.bottom(), cx - 1, cx + 1) == box.height(), c.symbol == 130);
            break;
        case 133:   // a small ring: paper in its middle
        case 215:
            EXPECT_FALSE(ink(cx, cy));
            break;
        default:
            break;
        }
        for (const QImage &other : seen) EXPECT_NE(print.image(), other) << "no two marks alike";
        seen.push_back(print.image().copy());
    }
}

} // namespace
