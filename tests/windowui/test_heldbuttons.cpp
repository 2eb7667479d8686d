// The attachment and note-position buttons of the main tool bar: lines over
// the page while the button is held, gone at its release.
#include "dialogfixture.h"

#include "model/staves.h"
#include "model/undo.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <utility>

namespace {

using namespace sv;

class Heldbuttons : public svtest::DialogTest {
protected:
    static void rest(Tstaverecord &r, int x, int p, uint8_t d) { svtest::note(r, x, p, d).note.rest = true; }
    void mouse(QToolButton *b, QEvent::Type type, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPointF at(b->width() / 2.0, b->height() / 2.0);
        QMouseEvent e(type, at, b->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, keys);
        QApplication::sendEvent(b, &e);
    }
    // The page before the attachment button is pressed and while it is held.
    std::pair<QImage, QImage> holdattachments()
    {
        extents();
        TMDIChild &w = open();
        w.setcommandstates(emmusic);
        const QImage before = page();
        mouse(w.tbstrings, QEvent::MouseButtonPress);
        return {before, page()};
    }
    // The one line held shows, one pixel a row: from the middle line, as far
    // left as the point is above it, up to the point.
    static void expectlineto(const QImage &before, const QImage &held, const Tstaverecord &r, int x, int y)
    {
        const int rise = r.sy - y;
        ASSERT_GT(rise, 20);
        EXPECT_NE(held.pixel(x - rise, r.sy), before.pixel(x - rise, r.sy)) << "from the middle line";
        EXPECT_NE(held.pixel(x - rise / 2, r.sy - rise / 2), before.pixel(x - rise / 2, r.sy - rise / 2));
        EXPECT_EQ(svtest::differing(before, held), rise) << "one line, to the point only";
    }
    // Rows y0..y1 of column x that differ between the two pages.
    static int changedincolumn(const QImage &a, const QImage &b, int x, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
};

// A system of two staves and a stave alone: every x where a note or rest
// stands gets a line down its system, but for whole-bar rests.
TEST_F(Heldbuttons, NotePositionsShowWhileTheButtonIsDown)
{
    Tstaverecord &upper = stave(100, 1, true);
    Tstaverecord &lower = stave(200, 1);
    Tstaverecord &alone = stave(400, 1);
    svtest::note(upper, 120, 0, 3);
    svtest::note(lower, 160, 2, 3);
    svtest::note(lower, 120, -1, 3); // the same x as the upper note's: one line
    rest(alone, 250, 0, 1); // a whole-bar rest
    rest(alone, 300, 0, 3);
    extents();
    TMDIChild &w = open();
    w.setcommandstates(emmusic);
    ASSERT_TRUE(w.tbnotepos->isEnabled());
    const QImage before = page();

    mouse(w.tbnotepos, QEvent::MouseButtonPress);
    const QImage held = page();
    const int top1 = upper.sy - doublestavespacing(score, 1), bottom1 = lower.sy + doublestavespacing(score, 2);
    const int top2 = alone.sy - doublestavespacing(score, 3), bottom2 = alone.sy + doublestavespacing(score, 3);
    for (int x : {120, 160}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(changedincolumn(before, held, x, top1, bottom1 - 1), bottom1 - top1) << "down the whole system";
        EXPECT_EQ(changedincolumn(before, held, x, top2 - 5, bottom2 + 5), 0) << "not on the other system";
    }
    EXPECT_EQ(changedincolumn(before, held, 300, top2, bottom2 - 1), bottom2 - top2);
    EXPECT_EQ(changedincolumn(before, held, 300, top1, bottom1), 0);
    EXPECT_EQ(changedincolumn(before, held, 250, 0, held.height() - 1), 0) << "a whole-bar rest has no line";
    EXPECT_EQ(svtest::differing(before, held), (bottom1 - top1) * 2 + (bottom2 - top2)) << "nothing else";
    EXPECT_EQ(held.pixel(120, top1 + 1) & 0xFFFFFF, 0x00FF00u) << "green on the paper";

    mouse(w.tbnotepos, QEvent::MouseButtonRelease);
    EXPECT_EQ(svtest::differing(before, page()), 0) << "the release takes them away";
}

// Objects tied to the stave show their tie from the stave's middle line; a
// rest within two steps of the middle line shows none.
TEST_F(Heldbuttons, AttachmentLinesShowWhileTheButtonIsDown)
{
    Tstaverecord &r = stave(200);
    rest(r, 300, 8, 3);
    rest(r, 150, 2, 3);
    const Tobjectrecord &high = r.objects[2];
    const auto [before, held] = holdattachments();
    TMDIChild &w = *window;
    expectlineto(before, held, r, 300, high.y); // the high rest's line only

    mouse(w.tbstrings, QEvent::MouseButtonRelease);
    EXPECT_EQ(svtest::differing(before, page()), 0);

    // Shift at the release shows the note positions instead.
    mouse(w.tbstrings, QEvent::MouseButtonPress, Qt::ShiftModifier);
    EXPECT_EQ(svtest::differing(before, page()), 0) << "a press with Shift draws nothing";
    mouse(w.tbstrings, QEvent::MouseButtonRelease, Qt::ShiftModifier);
    const QImage positions = page();
    mouse(w.tbnotepos, QEvent::MouseButtonPress);
    EXPECT_EQ(svtest::differing(before, page()), 0) << "the same lines as the note-position button's";
    EXPECT_GT(svtest::differing(before, positions), 0);
}

// A text's line ends where its handle is: at its own x and y, not at the
// middle of its words.
TEST_F(Heldbuttons, AttachmentLinesMeetATextAtItsAnchor)
{
    Tstaverecord &r = stave(200);
    Tobjectrecord &t = svtest::add(r, oktext, 300, 140);
    t.text.text = "Allegro";
    const auto [before, held] = holdattachments();
    expectlineto(before, held, r, 300, 140);
    mouse(window->tbstrings, QEvent::MouseButtonRelease);
    EXPECT_EQ(svtest::differing(before, page()), 0);
}

// With Shift, Ctrl and Alt held a press compacts the cursor stave: what is
// dead goes, the score is marked changed, and no undo step is taken.
TEST_F(Heldbuttons, APressWithShiftCtrlAndAltCompactsTheCursorStave)
{
    Tstaverecord &r = stave(200);
    svtest::note(r, 300, 0, 3);
    svtest::add(r, oknothing, 350, r.sy);
    svtest::note(r, 460, 2, 3);
    extents();
    TMDIChild &w = open();
    w.setcommandstates(emmusic);
    session.currentstave = 1;
    const int objects = score.staves[1]->nobj;
    const int steps = doc.journal.recordcount;
    mouse(w.tbstrings, QEvent::MouseButtonPress, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(score.staves[1]->nobj, objects) << "Alt too";
    mouse(w.tbstrings, QEvent::MouseButtonRelease, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(w.modified());
    mouse(w.tbstrings, QEvent::MouseButtonPress, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(score.staves[1]->nobj, objects - 1) << "the dead object went";
    EXPECT_EQ(score.staves[1]->objects[3].x, 460);
    EXPECT_EQ(doc.journal.recordcount, steps);
    EXPECT_TRUE(w.modified());
    EXPECT_EQ(hooks.beeps, 1);
    mouse(w.tbstrings, QEvent::MouseButtonRelease, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);

    // Out of music mode the buttons do nothing.
    w.setcommandstates(emtext);
    const QImage before = page();
    mouse(w.tbnotepos, QEvent::MouseButtonPress);
    EXPECT_EQ(svtest::differing(before, page()), 0);
}

} // namespace
