// Partial redraws of whole systems and the edit cursor kept paired with its
// xor drawing.
#include "windowfixture.h"

#include "layout/notegeometry.h"

#include <functional>

namespace {

using svtest::differing;
using svtest::note;

class Redraw : public svtest::WindowTest {
protected:
    // Page 1: a three-stave system at 100/170/240 and a single stave at
    // 400; page 2: one stave.
    void build()
    {
        stave(100, 1, true);
        stave(170, 1, true);
        stave(240, 1, false);
        stave(400, 1, false);
        stave(100, 2, false);
        for (int s = 1; s <= 5; ++s) note(*score.staves[s], 100 + 20 * s, s % 3, 3);
        extents();
        score.scorepagecount = 2;
    }
    // Those staves in a window showing page 1, drawn.
    sv::TMDIChild &openfirstpage()
    {
        build();
        sv::TMDIChild &w = open();
        w.shownpage = 1;
        w.drawall(1);
        return w;
    }
};

// The page draw lays out the lines of the staves it draws (hit tests and
// the octave marks read their offsets), and of no other.
TEST_F(Redraw, ThePageDrawLaysOutTheLinesOfItsStaves)
{
    const struct {
        uint8_t lines;
        int top, bottom; // in line distances
    } cases[] = {{5, -2, 2}, {1, 0, 0}, {4, -1, 2}, {2, 0, 1}};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        build();
        score.staves[2]->lines = c.lines;
        for (int s : {2, 5}) score.staves[s]->linetop = score.staves[s]->linebottom = 99;
        sv::TMDIChild &w = open();
        w.shownpage = 1;
        w.drawall(1);
        const int d = sv::stavelinedistance(*score.staves[2]);
        EXPECT_EQ(score.staves[2]->linetop, c.top * d) << int(c.lines);
        EXPECT_EQ(score.staves[2]->linebottom, c.bottom * d) << int(c.lines);
        EXPECT_EQ(score.staves[5]->linetop, 99) << "page 2 is not drawn";
    }
}

TEST_F(Redraw, ChangedMiddleStaveRedrawsItsSystemLikeAFullPage)
{
    sv::TMDIChild &w = openfirstpage();
    const QImage before = page();
    note(*score.staves[2], 300, 2, 4);
    sv::computestaveextents(score, *score.staves[2]);
    w.redrawstaves(2, 2);
    const QImage partial = page();
    w.drawall(1);
    const QImage full = page();
    EXPECT_GT(differing(before, full), 0) << "the new note shows";
    EXPECT_EQ(differing(partial, full), 0);
    // Nothing below the system's band moved: the next stave's extent on.
    EXPECT_EQ(differing(before, partial, score.staves[4]->miny, before.height() - 1), 0);
}

// A redraw after an edit in the page's first or last system erases up to
// the image's edge there, where the page number stands: the page looks as
// a full redraw draws it, number and all, wherever the number is.
TEST_F(Redraw, APartialRedrawKeepsThePageNumber)
{
    const struct {
        const char *where;
        uint8_t pnpos;      // 1 top centre, 4 foot centre
        uint16_t stave;     // the stave edited
    } cases[] = {
        {"top, first system", 1, 2},
        {"top, last system", 1, 4},
        {"foot, first system", 4, 2},
        {"foot, last system", 4, 4},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        score.scoreoptions.withpn = true;
        score.scoreoptions.pnpg1 = true;
        score.scoreoptions.pnpos = c.pnpos;
        sv::TMDIChild &w = openfirstpage();
        const QImage before = page();
        note(*score.staves[c.stave], 300, 2, 4);
        sv::computestaveextents(score, *score.staves[c.stave]);
        w.redrawstaves(c.stave, c.stave);
        const QImage partial = page();
        w.drawall(1);
        EXPECT_GT(differing(before, page()), 0) << c.where << ": the new note shows";
        EXPECT_EQ(differing(partial, page()), 0) << c.where;
    }
}

// Extents of neighbouring systems overlap when a symbol of the upper system
// stands just above the lower one (dragged there, or placed below a low
// stave): a change there, or in the lower system under that reach, is
// drawn as a full redraw draws it, and the other system keeps its ink.
TEST_F(Redraw, AChangeWhereTwoSystemsReachIntoEachOtherIsDrawnWhole)
{
    const struct {
        const char *what;
        uint16_t stave; // the stave changed and redrawn
        std::function<void()> change;
    } cases[] = {
        {"the dynamic changed", 3, [this] { score.staves[3]->objects[3].sy = 160; }},
        {"the dynamic moved", 3, [this] { score.staves[3]->objects[3].x += 40; }},
        {"a note of the lower system under the dynamic", 4, [this] { note(*score.staves[4], 215, 7, 4); }},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        build();
        // A p of the system's last stave standing on the top line of the
        // lone stave below.
        sv::Tobjectrecord &p = svtest::add(*score.staves[3], sv::oksymbol, 200, 385);
        p.sy = 139;
        extents();
        ASSERT_GT(score.staves[3]->maxy, score.staves[4]->miny) << "the systems' extents overlap";
        sv::TMDIChild &w = open();
        w.shownpage = 1;
        w.drawall(1);
        const QImage before = page();
        c.change();
        sv::computestaveextents(score, *score.staves[c.stave]);
        w.redrawstaves(c.stave, c.stave);
        const QImage partial = page();
        w.drawall(1);
        EXPECT_GT(differing(before, page()), 0) << c.what << ": the change shows";
        EXPECT_EQ(differing(partial, page()), 0) << c.what;
    }
}

TEST_F(Redraw, BandsRunBetweenNeighboursAndStayOnThePage)
{
    sv::TMDIChild &w = openfirstpage();
    sv::Canvas &c = w.pageimage.canvas();
    const int h = c.height();
    auto blacken = [&] {
        c.brush = sv::Brush{0, sv::BrushStyle::Solid};
        c.FillRect(0, 0, c.width(), h);
    };
    auto rowwhite = [&](int y) { return (w.pageimage.image().pixel(700, y) & 0xFFFFFF) == 0xFFFFFF; };
    // The lone last stave of the page: from the stave above's extent to the
    // bottom of the image.
    blacken();
    w.erasestaves(4, 4);
    EXPECT_FALSE(rowwhite(score.staves[3]->maxy));
    EXPECT_TRUE(rowwhite(score.staves[3]->maxy + 1));
    EXPECT_TRUE(rowwhite(h - 1));
    // The first system: from the top down to the next stave's extent.
    blacken();
    w.erasestaves(0, 3); // 0 is taken as 1
    EXPECT_TRUE(rowwhite(0));
    EXPECT_TRUE(rowwhite(score.staves[4]->miny - 2));
    EXPECT_FALSE(rowwhite(score.staves[4]->miny));
    // Out of range: redraw does nothing at all.
    blacken();
    const QImage black = page();
    w.redrawstaves(0, 2);
    w.redrawstaves(2, 9);
    EXPECT_EQ(differing(black, page()), 0);
    // A stave of another page draws nothing on the page shown.
    w.redrawstaves(5, 5);
    EXPECT_EQ(differing(black, page()), 0);
}

TEST_F(Redraw, TheCursorIsDrawnOnceAndComesBackAfterAnErase)
{
    sv::TMDIChild &w = openfirstpage();
    const QImage clean = page();
    session.currentstave = 2;
    session.cursorx = 200;
    w.showeditcursor(true, false);
    const QImage once = page();
    w.showeditcursor(true, false);
    EXPECT_EQ(differing(once, page()), 0) << "a second show draws nothing";
    // One I-beam, 28 pixels wide: the top bar's row.
    int left = -1, right = -1;
    const int top = score.staves[2]->sy + score.staves[2]->linetop - 8 - 1;
    for (int x = 150; x < 250; ++x)
        for (int y = top - 2; y <= top + 2; ++y)
            if (once.pixel(x, y) != clean.pixel(x, y)) {
                if (left < 0) left = x;
                right = x;
            }
    EXPECT_EQ(right - left + 1, 28);
    // The erase of the system took the cursor: the next show draws it again.
    w.redrawstaves(1, 1);
    EXPECT_FALSE(w.cursorshown);
    EXPECT_EQ(differing(clean, page()), 0);
    w.showeditcursor(true, false);
    EXPECT_EQ(differing(once, page()), 0);
    // An erase elsewhere leaves the shown mark alone.
    w.redrawstaves(4, 4);
    EXPECT_TRUE(w.cursorshown);
    const QImage marked = page();
    // Suppressed, a show request hides it.
    w.focussuppressed = true;
    w.showeditcursor(true, false);
    EXPECT_FALSE(w.cursorshown);
    EXPECT_EQ(differing(marked, page()), differing(clean, once));
    w.showeditcursor(true, false);
    EXPECT_FALSE(w.cursorshown);
}

TEST_F(Redraw, MovingTheCursorKeepsOneMark)
{
    sv::TMDIChild &w = openfirstpage();
    session.currentstave = 1;
    session.cursorx = 150;
    w.showeditcursor(true, false);
    w.setcursorx(300);
    EXPECT_EQ(session.cursorx, 300);
    w.showeditcursor(false, false);
    w.drawall(1);
    const QImage clean = page();
    session.cursorx = 300;
    w.showeditcursor(true, false);
    const QImage at300 = page();
    w.showeditcursor(false, false);
    w.drawall(1);
    session.cursorx = 150;
    w.showeditcursor(true, false);
    w.setcursorx(300);
    EXPECT_EQ(differing(at300, page()), 0);
    EXPECT_GT(differing(clean, at300), 0);
}

TEST_F(Redraw, RedrawStaveCleansItsBandAndShowsTheCursor)
{
    sv::TMDIChild &w = openfirstpage();
    const QImage clean = page();
    session.currentstave = 4;
    session.cursorx = 300;
    w.showeditcursor(true, false);
    const QImage marked = page();
    w.showeditcursor(false, false);
    sv::drawthickline(100, score.staves[4]->sy - 5, 400, score.staves[4]->sy + 5, 3, Tink{0, false});
    ASSERT_GT(differing(clean, page()), 0);
    w.Redrawstave1Click();
    EXPECT_TRUE(w.cursorshown);
    // The band from the stave above's lower extent; that extent leaves out
    // the tails of its clef and stems, which the erase clips.
    EXPECT_EQ(differing(marked, page(), score.staves[4]->miny - 20), 0);
    w.pageimage.canvas().setpixel(5, 5, 0);
    w.acRedrawExecute();
    EXPECT_EQ(differing(marked, page()), 0) << "a full redraw, the shown cursor drawn again once";
    EXPECT_TRUE(w.cursorshown);
}

TEST_F(Redraw, AnAreaRedrawAwayFromTheCursorLeavesItDrawn)
{
    sv::TMDIChild &w = openfirstpage();
    session.currentstave = 4;
    session.cursorx = 250;
    w.showeditcursor(true, false);
    const QImage marked = page();
    w.redrawstavearea(2, 0);
    EXPECT_TRUE(w.cursorshown);
    EXPECT_EQ(differing(marked, page(), score.staves[4]->miny - 20), 0) << "the mark is still there";
}


// A band redrawn after a tool shows the cursor again on the cursor stave
// when the band holds it, shown before or not; away from it, a band leaves
// the cursor as it was.
TEST_F(Redraw, ABandRedrawShowsTheCursorOnItsStave)
{
    sv::TMDIChild &w = openfirstpage();
    session.currentstave = 4;
    session.cursorx = 250;
    w.showeditcursor(true, false);
    const QImage marked = page();
    w.showeditcursor(false, false);
    const sv::Tstaverecord &r = *score.staves[4];
    w.redrawband(1, r.miny, r.maxy);
    EXPECT_TRUE(w.cursorshown);
    EXPECT_EQ(differing(marked, page(), r.miny - 20), 0) << "the cursor drawn again, once";
    w.showeditcursor(false, false);
    const sv::Tstaverecord &top = *score.staves[1];
    w.redrawband(1, top.miny, top.maxy);
    EXPECT_FALSE(w.cursorshown) << "the band does not hold the cursor stave";
}

// Pages count on past 255: a page shows its own staves and none of the page
// 256 further on, whichever way the window gets there.
TEST_F(Redraw, APagePast255ShowsItsOwnStavesOnly)
{
    stave(100, 1);
    stave(300, 257);
    note(*score.staves[1], 120, 1, 3);
    note(*score.staves[2], 140, 2, 3);
    extents();
    score.scorepagecount = 257;
    score.scoreoptions.withpn = false; // the numbers of the two scores differ
    sv::TMDIChild &w = open();
    const auto shown = [&](uint16_t p) {
        w.gotopage(p, true);
        return page();
    };
    const QImage first = shown(1), far = shown(257);
    EXPECT_EQ(w.shownpage, 257);
    EXPECT_EQ(session.currentstave, 2);
    ASSERT_GT(differing(first, far), 0);
    shown(1);
    w.gotostave(2, true, false);
    EXPECT_EQ(w.shownpage, 257);
    EXPECT_EQ(differing(far, page()), 0) << "going to the stave draws its page";

    // The same staves, the second on page 2.
    score.staves[2]->pagen = 2;
    score.scorepagecount = 2;
    EXPECT_EQ(differing(first, shown(1)), 0) << "page 1 holds stave 1 alone";
    EXPECT_EQ(differing(far, shown(2)), 0) << "page 257 holds stave 2 alone";
}

} // namespace
