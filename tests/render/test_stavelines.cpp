/*
 * Checks where a stave's horizontal lines are placed and which pixels they cover, on the screen
 * page and on the print bitmap. Each test edits stave 1 through st(); layoutstavelines stores the
 * outer offsets in the record, the drawing calls paint, and the test reads pixels back. Drawing
 * goes to page until startrendering switches it to print. Ink stays on a bitmap between calls, so
 * a test repaints it white wherever old ink could satisfy or spoil the next check.
 */
#include "layout/notegeometry.h"
#include "operations/tabstaves.h"
#include "render/editmarks.h"
#include "render/notedraw.h"
#include "renderfixture.h"

#include "services/uihooks.h"
#include "model/session.h"

#include <cstring>
#include <memory>
#include <set>
#include <vector>

using namespace sv;
using sv::test::RenderTest;

namespace {

class StaveLines : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        resettabstaves();
        st().minx = 10;
        st().maxx = 200;
    }
    void TearDown() override
    {
        // A global rather than fixture state: left set, it would make later tests in this process
        // print two-row lines.
        thinstavelines = false;
        RenderTest::TearDown();
    }
    Tstaverecord &st() { return *score.staves[1]; }
    // Collects the rows of column x holding anything but pure white, so coloured or grey ink
    // counts as well as black.
    static std::set<int> rows(Bitmap &b, int x)
    {
        std::set<int> r;
        for (int y = 0; y < b.height(); ++y)
            if (b.canvas().pixel(x, y) != 0xFFFFFF) r.insert(y);
        return r;
    }
};

TEST_F(StaveLines, LinesFromTheMiddleOutwardBelowFirst)
{
    struct Case {
        int lines;
        std::set<int> expect;
        int top, bottom;
    };
    // Offsets are relative to the stave's y of 100, and a line is inked one row above its own y.
    // Five lines spaced 8 apart give -16 to 16, so rows 83 to 115; with four, the extra line goes
    // below, giving -8 to 16.
    const Case cases[] = {
        {5, {83, 91, 99, 107, 115}, -16, 16},
        {1, {99}, 0, 0},
        {4, {91, 99, 107, 115}, -8, 16},
        {2, {99, 107}, 0, 8},
    };
    for (const Case &c : cases) {
        fill(page, 0xFFFFFF);
        st().lines = uint8_t(c.lines);
        layoutstavelines(score, 1);
        EXPECT_EQ(st().linetop, c.top) << c.lines;
        EXPECT_EQ(st().linebottom, c.bottom) << c.lines;
        // Drawing reads the stave and leaves it as it was, byte for byte.
        const auto before = std::make_unique<Tstaverecord>(st());
        drawstavelines(score, session, st(), 0);
        EXPECT_EQ(std::memcmp(before.get(), &st(), sizeof(Tstaverecord)), 0) << c.lines;
        EXPECT_EQ(rows(page, 50), c.expect) << c.lines;
        // Row 99 is inked in all four cases. The line includes minx (10) and stops before maxx
        // (200).
        EXPECT_EQ(page.canvas().pixel(10, 99), 0u);
        EXPECT_EQ(page.canvas().pixel(199, 99), 0u);
        EXPECT_EQ(page.canvas().pixel(200, 99), 0xFFFFFFu);
    }
}

TEST_F(StaveLines, NothingWhenEmptyPreviewOrInvisiblePrinted)
{
    // A marker value: it survives if layout returns without writing, first for a stave of no
    // width, then for one of no lines.
    st().linetop = -5;
    st().maxx = st().minx;
    layoutstavelines(score, 1);
    drawstavelines(score, session, st(), 0);
    EXPECT_TRUE(inkbox(page).isEmpty());
    EXPECT_EQ(st().linetop, -5); // left as it was
    st().maxx = 200;
    st().lines = 0;
    layoutstavelines(score, 1);
    EXPECT_EQ(st().linetop, -5);
    st().lines = 5;
    session.editmode = empreview;
    drawstavelines(score, session, st(), 0);
    EXPECT_TRUE(inkbox(page).isEmpty());
    session.editmode = 0;
    // On screen an invisible stave is still shown, in its own colour; the print bitmap must stay
    // blank.
    st().invisible = true;
    drawstavelines(score, session, st(), 0);
    EXPECT_EQ(page.canvas().pixel(50, 99), invisiblecolour);
    startrendering();
    drawstavelines(score, session, st(), 0);
    EXPECT_TRUE(inkbox(print).isEmpty());
}

TEST_F(StaveLines, PrintedLinesAreThreeRowsOrTwoWhenThin)
{
    st().lines = 1;
    startrendering(10);
    drawstavelines(score, session, st(), 0);
    // Print is threefold and shifted down by the argument: 3 * 100 + 10 = 310 is the centre row,
    // and column 150 is screen column 50. The thin setting drops the lowest row.
    EXPECT_EQ(rows(print, 150), (std::set<int>{309, 310, 311}));
    fill(print, 0xFFFFFF);
    thinstavelines = true;
    drawstavelines(score, session, st(), 0);
    EXPECT_EQ(rows(print, 150), (std::set<int>{309, 310}));
}

TEST_F(StaveLines, TabStavesShowLettersNamesAndCapo)
{
    st().stype = 4;
    st().lines = 6;
    st().tabsize = 0;
    const uint8_t tuning[6] = {40, 45, 50, 55, 59, 64};
    std::copy(tuning, tuning + 6, st().tabp);
    layoutstavelines(score, 1);
    EXPECT_EQ(st().linetop, -24);
    // Lines here are 12 apart, so the sixth lies at -24 + 5 * 12 = 36.
    EXPECT_EQ(st().linebottom, 36);
    drawstavelines(score, session, st(), 0);
    // A name in a paper box at the start of every line: some ink in each.
    for (int i = 1; i <= 6; ++i) {
        // The first string's line has y 76, so its name is sought in rows 68 to 79.
        const int y = 100 - 24 + (i - 1) * 12 - 8;
        bool ink = false;
        for (int yy = y; yy < y + 12; ++yy)
            for (int x = 30; x < 40; ++x) ink = ink || page.canvas().pixel(x, yy) == 0;
        EXPECT_TRUE(ink) << "string line " << i;
        // The box wipes the stave line under the name.
        EXPECT_EQ(page.canvas().pixel(28, 100 - 24 + (i - 1) * 12 - 1), 0xFFFFFFu) << i;
    }
    // A capo writes its mark above the top line.
    fill(page, 0xFFFFFF);
    st().stype = 2;
    st().capo = 3;
    drawstavelines(score, session, st(), 0);
    // The top line itself is inked on row 75, so ink above row 74 cannot come from the stave
    // lines.
    EXPECT_LT(inkbox(page).top(), 100 - 24 - 2);
}

TEST_F(StaveLines, PlaceCommandsFollowTheCursorStave)
{
    struct Window : Tuihooks {
        std::vector<bool> enabled;
        bool hasscorewindow() override { return true; }
        void enableplaceitems(bool e) override { enabled.push_back(e); }
    } window;
    installuihooks(&window);
    session.currentstave = 1;
    drawstavelines(score, session, st(), 0);
    st().stype = 2;
    drawstavelines(score, session, st(), 0);
    st().maxx = st().minx; // nothing drawn, commands untouched
    drawstavelines(score, session, st(), 0);
    // The hook pointer refers to a local object, so it is withdrawn before that object goes out of
    // scope.
    installuihooks(nullptr);
    EXPECT_EQ(window.enabled, (std::vector<bool>{true, false}));
}

TEST_F(StaveLines, BreakMarkersOnScreenOnly)
{
    st().maxy = 120;
    st().endsec = true;
    drawsectionbreakmarker(score, session, 1);
    EXPECT_NE(page.canvas().pixel(2, 125), 0xFFFFFFu);
    st().pagebreak = true;
    fill(page, 0xFFFFFF);
    drawpagebreakmarker(score, session, 1);
    EXPECT_NE(page.canvas().pixel(2, 140), 0xFFFFFFu);
    fill(page, 0xFFFFFF);
    startrendering();
    drawsectionbreakmarker(score, session, 1);
    EXPECT_TRUE(inkbox(page).isEmpty());
    EXPECT_TRUE(inkbox(print).isEmpty());
}

// The cursor spans the stave's lines as they are now, whatever offsets the
// stave last recorded, and records none.
TEST_F(StaveLines, CursorReachesTheLinesWhateverOffsetsWereRecorded)
{
    const struct {
        uint8_t lines, stype;
    } cases[] = {{5, 0}, {1, 0}, {6, 4}};
    for (const auto &c : cases) {
        st().lines = c.lines;
        st().stype = c.stype;
        layoutstavelines(score, 1);
        fill(page, 0xFFFFFF);
        draweditcursor(score, 1, 100, 0, 1, cursorcolour);
        // A deep copy, because the page is repainted below.
        const QImage fresh = page.image().copy();
        ASSERT_FALSE(inkbox(page).isEmpty()) << int(c.lines);
        // One line has offsets 0 and 0 anyway; the five-line and six-line cases are the ones that
        // would expose a cursor relying on the record.
        st().linetop = st().linebottom = 0; // stale
        fill(page, 0xFFFFFF);
        draweditcursor(score, 1, 100, 0, 1, cursorcolour);
        EXPECT_EQ(page.image(), fresh) << int(c.lines);
    }
}

} // namespace
