// The score window's mouse: hit boxes, dragging objects, the block tool
// and its target, and clicks by edit mode, driven by mouse events sent to
// the page image as the window system sends them.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "mousesend.h"
#include "documents/readwrite.h"
#include "layout/drawprep.h"
#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/partcopies.h"
#include "layout/undorestore.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/pointerstate.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/staves.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "operations/textattributes.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "model/session.h"
#include "window/commands_place.h"
#include "dialogs/blockactiondialog.h"
#include "dialogs/symbolform.h"
#include "services/ui/dialogkit.h"
#include "services/programsettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace sv;
using svtest::add;
using svtest::note;

// Builds a small score for each test, opens a real score window on it, sends synthetic mouse and
// key events and checks what they did to the score, the session, the dialogs and the page's
// pixels. A test adds its staves and objects first and then calls open, which tidies, numbers and
// lays out what it finds before drawing page 1. Document, session and several program globals
// outlive a test, so SetUp and TearDown put them back. Undo is checked by comparing saved() from
// before a gesture with the text after it. Block extends the fixture with a ready score and
// rectangle marking.
class Mouse : public svtest::Scoretest {
protected:
    // Messages the program shows end up in hooks.messages, and a reply to a question is queued
    // beforehand in hooks.answers, so no message box waits for a user.
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    // The buttons down at the moment, handed to sendmouse with each event. It starts empty because
    // QFlags default-constructs to no flags. A test that sends a press of its own must set the bit
    // here itself.
    Qt::MouseButtons held;

    // Also called by hand, after TearDown, in tests that loop over layouts and need a fresh score
    // for each case. It does not touch held or hooks, so such a loop must end each round with the
    // buttons released.
    void SetUp() override
    {
        initpresets();
        resetscore(doc, session);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetdrawstate();
        resetscorewindowstate();
        resetselection(session);
        resetpointerstate(session);
        resettoolstate(session);
        resetundo(doc);
        initscoreoptions(score.scoreoptions);
        createstavezero(score);
        setstavescale(score, 0.25);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
        // At this level the explanatory messages appear: an empty rectangle gives one at level 1
        // and none at level 3, as the Block test for it shows.
        userlevel = 1;
        session.previouseditmode = 0;
        doc.journal.levels = 20;
        undoopen(doc.journal);
        createsuppressedmessages();
    }
    void TearDown() override
    {
        // The window goes before the document and session it was built on are reset.
        w.reset();
        // The runner is static and its lambdas capture locals of the test by reference, so one
        // left in place would outlive what it refers to and be called by the next test's dialogs.
        TMDIChild::dialogrunner = nullptr;
        suppressedmessages.reset();
        resetundo(doc);
        resetdrawstate();
        resetscore(doc, session);
    }
    // Appends a five-line stave reaching from x 20 to 600 and returns it for adding objects.
    // Staves and their objects are numbered from 1 in the order the tests use them. With join set,
    // the stave belongs to one system with the stave appended after it. Callers keep the reference
    // while they append more staves.
    Tstaverecord &stave(int sy, int page, bool join = false)
    {
        Tstaverecord &r = *appendstave(score);
        r.sy = sy;
        r.lines = 5;
        r.minx = 20;
        r.maxx = 600;
        r.pagen = uint16_t(page);
        r.join = join;
        return r;
    }
    // Opens the window on page 1 in Music, the page drawn.
    void open(int pages = 1)
    {
        // Tidied as opening a score tidies them.
        for (int s = 1; s <= score.stavecount; ++s) updatestave(score, session, uint16_t(s));
        // The page count comes from the caller and is not worked out from the staves, so a test
        // that puts staves on page 2 or 3 must pass the matching number.
        score.scorepagecount = uint16_t(pages);
        refreshbarnumbers(score, session); // as opening a score numbers them
        writebacklayout(score, session);    // and lays them out
        w = std::make_unique<TMDIChild>(QStringLiteral("a.svq"), owneddocument, ownedsession);
        // The loader's timer would otherwise load over this score as soon
        // as a dialog's event loop runs late enough.
        w->activatetimer->stop();
        // A failed ASSERT returns from open only, not from the test that called it.
        ASSERT_TRUE(w->setuppageimage());
        // The plate takes the size of the page image, which is known only once setuppageimage has
        // run.
        score.scoreoptions.platewidth = w->pageimage.width();
        score.scoreoptions.plateheight = w->pageimage.height();
        // Hit testing finds nothing while this action is unchecked, so without it no object could
        // be hovered, dragged or selected.
        w->action(QStringLiteral("acToggleEdit"))->setChecked(true);
        w->shownpage = 1;
        w->drawall(1);
        session.currentstave = 1;
        session.editmode = 1;
    }
    void send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers mods)
    {
        svtest::sendmouse(*w, held, type, x, y, button, mods);
    }
    void press(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, x, y, b, m);
    }
    void move(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseMove, x, y, Qt::NoButton, m);
    }
    void release(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonRelease, x, y, b, m);
    }
    // Press and release at one point with no move before or between them. A test that depends on
    // the hover, or on an object being laid out by it, calls move first.
    void click(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(x, y, b, m);
        release(x, y, b, m);
    }
    // The palette answers a real click on the symbol's cell.
    static void clickinpalette(uint8_t wanted)
    {
        symbolsmany = false; // one placing, then back to Music
        // The symbol number is captured by value because this function has returned by the time a
        // dialog opens. The cast takes for granted that the next dialog shown is the symbol
        // palette, so set this only just before starting the symbol tool.
        TMDIChild::dialogrunner = [wanted](QDialog &d) {
            auto &form = static_cast<TSymbolForm &>(d);
            // Queued before exec starts its event loop, the timer fires inside that loop, when the
            // palette is already shown and can take events.
            QTimer::singleShot(0, &form, [&form, wanted] {
                const Timageinfo &c = form.cells[wanted];
                const QPointF at((c.left + c.right) / 2.0, (c.top + c.bottom) / 2.0);
                const QPointF global = form.symbolimage->mapToGlobal(at);
                // As Qt reports them, the press lists the left button among those held and the
                // release no longer does.
                for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent e(t, at, global, Qt::LeftButton,
                                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(form.symbolimage, &e);
                }
                // If the click did not close the palette, this does, so that exec returns and the
                // test fails on its checks instead of hanging.
                if (form.isVisible()) form.done(2);
            });
            return d.exec();
        };
    }
    // Shift is taken after the press: Shift at the press selects instead.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from.x(), from.y(), Qt::LeftButton, m & ~Qt::ShiftModifier);
        // A stop halfway splits the drag in two, so a distance counted twice or measured from the
        // last move would show in the result. From 150,130 to 190,135 the stop is at 170,132, as
        // the division drops the half.
        move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2, m);
        move(to.x(), to.y(), m);
        release(to.x(), to.y(), Qt::LeftButton, m);
    }
    // The score as the document writer saves it, from its score section on
    // (the file header tells the date and the machine's state).
    std::string saved()
    {
        const std::string text = writepreparedscoretext(score, "a.svq", Tsavescope::whole(score));
        const size_t at = text.find("SCORE 1 of");
        EXPECT_NE(at, std::string::npos);
        // When the marker is missing the failure is already noted, and the whole text is returned
        // because substr with npos would throw.
        return at == std::string::npos ? text : text.substr(at);
    }
    // Gives the selection as pairs of stave and object number. The selection array counts from 1,
    // and the set drops the order, so tests compare what is selected and not the order in which it
    // was clicked.
    std::set<std::pair<int, int>> selected() const
    {
        std::set<std::pair<int, int>> s;
        for (int i = 1; i <= session.selectioncount; ++i) s.insert({session.selection[i].stave, session.selection[i].object});
        return s;
    }
    // Calls the hit test directly instead of sending a mouse move. What was found is left in
    // session.focusstave, session.focusobject and session.pointer, with -1 in the first two for
    // nothing.
    bool hitat(int x, int y)
    {
        w->movemouseto(x, y);
        return w->findfocusobject();
    }
};

// Probes the outermost pixels inside each box and the nearest ones outside. The boxes reach one
// pixel less to the right and downwards: the crotchet rest at y 100 is hit from 84 to 115, 16
// above and 15 below, and the barline at x 320 from 317 to 322, 3 to the left and 2 to the right.
TEST_F(Mouse, HitBoxesByKind)
{
    Tstaverecord &r = stave(100, 1);
    note(r, 200, 0, 3).note.rest = true; // 1 crotchet rest
    note(r, 260, 0, 2).note.rest = true; // 2 minim rest
    add(r, okbarline, 320, 100);          // 3
    // A line is kept as its start and the offset to its end. Start 400 with relx 80 puts the end
    // at 480, so the cases expect part 0 at 400, part 1 at 440 in the middle and part 2 at 480.
    Tobjectrecord &line = add(r, okline, 400, 40); // 4
    line.line.relx = 80;
    line.line.rely = 0;
    open();
    struct Tcase {
        int x, y;
        int object; // -1 nothing
        int part;
    } cases[] = {
        {200, 84, 1, 0},  {200, 115, 1, 0}, {200, 83, -1, 5}, {200, 116, -1, 5}, // 32 high
        {260, 92, 2, 0},  {260, 107, 2, 0}, {260, 91, -1, 5}, {260, 108, -1, 5}, // 16 high
        {317, 100, 3, 0}, {322, 100, 3, 0}, {316, 100, -1, 5}, {323, 100, -1, 5}, // 6 wide
        {400, 40, 4, 0},  {440, 40, 4, 1},  {480, 40, 4, 2},
    };
    // Part 5 goes with a miss here, but the pedal line test gets the same number on a hit, so
    // hitpart means something only together with the returned bool.
    for (const Tcase &c : cases) {
        const bool found = hitat(c.x, c.y);
        EXPECT_EQ(found, c.object > 0) << c.x << "," << c.y;
        EXPECT_EQ(session.focusobject, c.object) << c.x << "," << c.y;
        EXPECT_EQ(int(session.pointer.hitpart), c.part) << c.x << "," << c.y;
        if (found) {
            EXPECT_TRUE(w->session().focusopen) << "a hit in Music opens the object";
        }
    }
    // Locked editing or a pending insertion finds nothing; Selecting does
    // not open what it finds.
    w->action(QStringLiteral("acToggleEdit"))->setChecked(false);
    EXPECT_FALSE(hitat(200, 100));
    EXPECT_EQ(session.focusstave, -1);
    w->action(QStringLiteral("acToggleEdit"))->setChecked(true);
    session.inserting = true;
    EXPECT_FALSE(hitat(200, 100));
    session.inserting = false;
    session.editmode = emselecting;
    EXPECT_TRUE(hitat(200, 100));
    EXPECT_FALSE(w->session().focusopen);
}

// Both lines end at 200,150: the first runs 100 to the right from 100,150 and the second 50 down
// from 200,100. With two ends under the pointer the hit must go to the object of stave 2.
TEST_F(Mouse, LineEndsOnALaterStaveWinOverAnEarlierOne)
{
    Tstaverecord &a = stave(100, 1);
    Tobjectrecord &l1 = add(a, okline, 100, 150);
    l1.line.relx = 100;
    Tstaverecord &b = stave(220, 1);
    Tobjectrecord &l2 = add(b, okline, 200, 100);
    l2.line.relx = 0;
    l2.line.rely = 50;
    open();
    EXPECT_TRUE(hitat(200, 150));
    EXPECT_EQ(session.focusstave, 2);
    EXPECT_EQ(session.pointer.hitpart, 2);
}

TEST_F(Mouse, DraggingANoteMovesItAndItsAccidentalSideways)
{
    Tstaverecord &r = stave(100, 1);
    Tobjectrecord &acc = add(r, okaccidental, 130, 100); // 1
    acc.acc.ap = 0;
    acc.acc.atyp = 1;
    // The link holds the object number of the accidental on the same stave, here 1. It is what
    // makes the accidental follow the note.
    note(r, 150, 0, 3).note.nalink = 1; // 2
    note(r, 250, 2, 3);                 // 3
    open();
    // The drawn head may stand beside the note's x, so the press aims at headx. It is 0 until it
    // has been worked out, and then the note's own x serves.
    const int headx = r.objects[2].note.headx ? r.objects[2].note.headx : 150;
    move(headx, 100); // the hover lays the object out as drawing does
    // Taken after the hover, so whatever the hover's layout writes into the record is in both
    // texts and the undo comparison sees only the drag.
    const std::string before = saved();
    press(headx, 100);
    EXPECT_EQ(session.editmode, emmovingobject);
    move(headx + 10, 120);
    move(headx + 30, 140);
    release(headx + 30, 140);
    EXPECT_EQ(session.editmode, emmusic);
    // The pointer went 30 to the right and 40 down, and only the 30 counts: the note goes from 150
    // to 180 and the accidental from 130 to 160, keeping their distance of 20.
    EXPECT_EQ(r.objects[2].x, 180);
    EXPECT_EQ(r.objects[2].y, 100) << "a note keeps its height";
    EXPECT_EQ(r.objects[2].note.p, 0);
    EXPECT_EQ(r.objects[1].x, 160) << "its accidental goes with it";
    EXPECT_EQ(r.objects[3].x, 250);
    EXPECT_TRUE(w->modified());
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before);
}

// Voice and piano: a click picks a note of the piano without changing the
// score; pressed and moved, the same note is one undo step.
TEST_F(Mouse, AClickOnANotePicksItWithoutAStepAndADragIsOne)
{
    // The joined upper stave has a note in the same column, so a pick that strayed to the other
    // stave of the system would show in focusstave.
    note(stave(100, 1, true), 150, 0, 3);
    Tstaverecord &lower = stave(200, 1);
    note(lower, 150, 0, 3);
    open();
    const int headx = lower.objects[1].note.headx ? lower.objects[1].note.headx : 150;
    move(headx, 200);
    press(headx, 200);
    // The press alone already enters the moving mode, before it is known whether the pointer will
    // move. The release has to leave that mode again without having changed the score or recorded
    // a step.
    ASSERT_EQ(session.editmode, emmovingobject);
    release(headx, 200);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(session.focusstave, 2) << "the note is picked";
    EXPECT_FALSE(w->modified());
    EXPECT_FALSE(canundo(doc.journal));
    EXPECT_FALSE(w->windowTitle().endsWith(QStringLiteral("(modified)")));

    press(headx, 200);
    move(headx + 20, 200);
    release(headx + 20, 200);
    EXPECT_EQ(lower.objects[1].x, 170);
    EXPECT_TRUE(w->modified());
    ASSERT_TRUE(canundo(doc.journal));
    undolaststep(doc, session);
    EXPECT_EQ(lower.objects[1].x, 150);
    EXPECT_FALSE(canundo(doc.journal)) << "the drag was one step";
}

// A busy program takes the press after the pointer has moved on: the note
// still keeps to the pointer, as far from it as when it was pressed.
TEST_F(Mouse, ADragMeasuresFromThePressNotFromWhereThePointerHasGoneSince)
{
    Tstaverecord &r = stave(100, 1);
    note(r, 150, 0, 3);
    open();
    const int headx = r.objects[1].note.headx ? r.objects[1].note.headx : 150;
    move(headx, 100);
    // This press bypasses send, so the button is noted by hand for the moves and the release that
    // follow.
    held |= Qt::LeftButton;
    // The real cursor is put 4 to the right of the place the event names, as if it had travelled
    // on while the event waited.
    QCursor::setPos(w->MainImage->mapToGlobal(QPoint(headx + 4, 100)));
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(headx, 100), w->MainImage->mapToGlobal(QPointF(headx, 100)),
                  Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w->MainImage, &e);
    ASSERT_EQ(session.editmode, emmovingobject);
    move(headx + 4, 100);
    move(headx + 12, 100);
    release(headx + 12, 100);
    // The press at headx and the release at headx + 12 move the note from 150 to 162. Measured
    // from the cursor at headx + 4 it would come to only 158.
    EXPECT_EQ(r.objects[1].x, 162);
}

TEST_F(Mouse, CtrlDraggingACurveAnchorMovesTheWholeCurveUpOrDown)
{
    Tstaverecord &r = stave(100, 1);
    const int xs[3] = {300, 350, 400};
    const int ys[3] = {60, 50, 60};
    for (int i = 0; i < 3; ++i) {
        Tobjectrecord &a = add(r, okcurve, xs[i], ys[i]);
        // The anchors are chained by object number, with 0 for no neighbour: object 1 has 0 and 2,
        // object 2 has 1 and 3, object 3 has 2 and 0. Ctrl has to follow the chain from the middle
        // anchor in both directions.
        a.curve.c_lf = uint8_t(i == 0 ? 0 : i);
        a.curve.c_rt = uint8_t(i == 2 ? 0 : i + 2);
    }
    open();
    move(350, 50);
    const std::string before = saved();
    drag({350, 50}, {390, 30}, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.objects[i + 1].x, xs[i]) << "never sideways";
        // The drag goes 40 to the right and 20 up. Only the 20 is applied, to all three anchors,
        // so the curve keeps its shape.
        EXPECT_EQ(r.objects[i + 1].y, ys[i] - 20);
    }
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before);
}

// A slur clicked from the last note of one system to the first of the next
// is two halves, each on its own system as a tie across the break is: no
// line runs across the space between the systems.
// The clicks keep to the cursor's staves, except one on the next system:
// with two staves a system the click below the lower stave of the cursor's
// system was held on that stave, and the slur ran back along system 1.
TEST_F(Mouse, ASlurAcrossASystemBreakIsDrawnInTwoHalves)
{
    const struct {
        const char *layout;
        std::vector<int> sys; // each stave's sy; a stave of 2 per system is joined to the next
        bool paired;
    } cases[] = {{"a stave a system", {100, 260}, false}, {"two staves a system", {100, 180, 340, 420}, true}};
    for (const auto &c : cases) {
        // Each layout starts from an empty score and a new window. The first round does this once
        // more than needed.
        TearDown();
        SetUp();
        std::vector<Tstaverecord *> staves;
        for (size_t i = 0; i < c.sys.size(); ++i) {
            Tstaverecord &r = stave(c.sys[i], 1, c.paired && i % 2 == 0);
            add(r, okclef, 30, r.sy).clef.clef = cleftreble;
            staves.push_back(&r);
        }
        // The second system begins at the third stave when two staves are joined, and at the
        // second when each stave stands alone.
        Tstaverecord &a = *staves.front(), &b = *staves[c.paired ? 2 : 1];
        note(a, 300, 0, 3);
        note(a, 540, 1, 3);
        note(b, 80, 2, 3);
        note(b, 300, 0, 3);
        open();
        setdraglimits(score, session, 1, 1); // as opening the score sets them
        // The page before the slur is drawn, compared pixel by pixel further down.
        const QImage page = w->pageimage.image().copy();
        w->setmode(emcurve);
        click(540, a.sy - 20);
        click(80, b.sy - 24);
        // The right click ends the curve; the two left clicks before it set its points above the
        // last note of one system and the first note of the next.
        click(300, b.sy + 60, Qt::RightButton);
        EXPECT_NE(session.editmode, emcurve) << c.layout << ": the curve is finished";
        struct Half {
            const Tstaverecord &r;
            int32_t from, to; // the x its anchors must reach
        };
        // Each half must run past its note towards the break. On the first system the anchors have
        // to span at least 540 to 580, where the note is at 540 and the stave ends at 600; on the
        // second at least 60 to 80, where the note is at 80.
        for (const Half h : {Half{a, 540, 580}, Half{b, 60, 80}}) {
            // The extremes start reversed, so a stave without any curve anchor fails both checks
            // below instead of passing unnoticed.
            int32_t left = INT32_MAX, right = INT32_MIN;
            for (int k = 1; k <= h.r.nobj; ++k) {
                const Tobjectrecord &o = h.r.objects[k];
                if (o.typ != okcurve) continue;
                EXPECT_LT(std::abs(o.y - h.r.sy), 60) << c.layout << " stave at " << h.r.sy << ": an anchor in another system, at " << o.y;
                left = std::min<int32_t>(left, o.x);
                right = std::max<int32_t>(right, o.x);
            }
            EXPECT_LE(left, h.from) << c.layout << " stave at " << h.r.sy;
            EXPECT_GE(right, h.to) << c.layout << " stave at " << h.r.sy;
        }
        // Counts changed pixels between the systems. For two staves a system the rows run from 150
        // to 285 and take in the lower stave at 180, which does no harm because only differences
        // from the earlier copy count.
        int ink = 0;
        for (int y = a.sy + 50; y <= b.sy - 55; ++y)
            for (int x = 100; x <= 520; ++x) ink += w->pageimage.image().pixel(x, y) != page.pixel(x, y);
        EXPECT_EQ(ink, 0) << c.layout << ": a line across the space between the systems";
        undolaststep(doc, session);
        // One clef and two notes on each of the two staves make 6 objects, so no anchor may be
        // left on either.
        EXPECT_EQ(a.nobj + b.nobj, 6) << c.layout << ": one Undo takes both halves";
    }
}

// A hairpin drawn as one drag runs from where the button went down, its
// point, to where it came up; clicked point first, it runs the same.
TEST_F(Mouse, AHairpinRunsFromWhereItsDrawingBegins)
{
    const struct {
        const char *gesture;
        bool dragged;
        QPoint from, to;
        int32_t x, hwid;
    } cases[] = {
        {"dragged left to right", true, {200, 140}, {360, 150}, 200, 160},
        {"dragged right to left", true, {360, 140}, {200, 150}, 360, -160},
        {"clicked, then dragged open", false, {200, 140}, {360, 150}, 200, 160},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        Tstaverecord &r = stave(100, 1);
        add(r, okclef, 30, 100).clef.clef = cleftreble;
        note(r, 300, 0, 3);
        open();
        setdraglimits(score, session, 1, 1);
        w->setmode(emhairpin);
        if (c.dragged) {
            press(c.from.x(), c.from.y());
            // Four moves reach the end in quarters, already at its height: from 200 to 360 they
            // stop at 240, 280, 320 and 360. For the drag to the left the difference is negative
            // and the same sum runs downwards.
            for (int i = 1; i <= 4; ++i) move(c.from.x() + (c.to.x() - c.from.x()) * i / 4, c.to.y(), Qt::NoModifier);
            release(c.to.x(), c.to.y());
        } else {
            // The click sets the point of the hairpin, and the second press at the same place
            // begins the drag that opens it.
            click(c.from.x(), c.from.y());
            press(c.from.x(), c.from.y());
            move(c.to.x(), c.to.y());
            release(c.to.x(), c.to.y());
        }
        // Searched for by kind, since the place of the new object in the stave's list is not part
        // of what is tested.
        const Tobjectrecord *pin = nullptr;
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == okhairpin) pin = &r.objects[k];
        ASSERT_NE(pin, nullptr) << c.gesture;
        EXPECT_EQ(pin->x, c.x) << c.gesture;
        // The width keeps its sign: drawn from 360 back to 200 it is -160, and x remains at 360
        // where the button went down. The height is the difference in y, 150 - 140 = 10.
        EXPECT_EQ(pin->hairpin.hwid, c.hwid) << c.gesture;
        EXPECT_EQ(pin->hairpin.high, c.to.y() - c.from.y()) << c.gesture;
        EXPECT_NE(session.editmode, emhairpin) << c.gesture << ": one hairpin ends the tool";
    }
}

TEST_F(Mouse, DraggedBarlineRespacesItsBarsOnlyWithCtrl)
{
    Tstaverecord &r = stave(100, 1);
    add(r, okclef, 30, 100).clef.clef = 0;
    note(r, 100, 0, 3);
    note(r, 200, 0, 3);
    add(r, okbarline, 250, 100); // 4
    note(r, 300, 0, 3);          // 5
    note(r, 400, 0, 3);          // 6
    add(r, okbarline, 450, 100); // 7
    note(r, 500, 0, 3);          // 8
    open();
    move(250, 100);
    const std::string before = saved();
    drag({250, 100}, {270, 100});
    EXPECT_EQ(r.objects[4].x, 270);
    EXPECT_EQ(r.objects[5].x, 300) << "without Ctrl the bars stay";
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before);

    bool barfirst = false;
    // The start of the music is only printed in a failure message; no check depends on it.
    const int start = firstmusicxflag(score, 1, 1, barfirst);
    // The press and the move are plain and Ctrl comes with the release alone, so it is the state
    // of the key at the end that decides whether the bars are respaced.
    press(250, 100);
    move(270, 100);
    release(270, 100, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(r.objects[4].x, 270);
    // Notes keep their share of the bar. Its barlines were at 250 and 450, so 300 lay at 50/200, a
    // quarter; the bar now runs from 270 to 450, and 270 + 180/4 = 315. The note at 400 lay at
    // three quarters and comes to 270 + 135 = 405.
    EXPECT_EQ(r.objects[5].x, 315) << "a quarter of the way through the bar";
    EXPECT_EQ(r.objects[6].x, 405);
    EXPECT_EQ(r.objects[7].x, 450) << "the next barline stays";
    EXPECT_EQ(r.objects[8].x, 500);
    EXPECT_GT(r.objects[3].x, 200) << "the bar before widens too (music starts at " << start << ")";
    EXPECT_LT(r.objects[3].x, 270);
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before) << "the respaced drag is one undo step";
}

TEST_F(Mouse, ClickOnPaperPlacesTheCursorShiftReleaseSelects)
{
    Tstaverecord &a = stave(100, 1);
    note(a, 150, 0, 3);
    stave(220, 1);
    open();
    click(300, 226);
    EXPECT_EQ(session.editmode, emmusic);
    // The click is 6 below the top-level y of the second stave, close enough to make that stave
    // current, and the cursor takes the x of the click.
    EXPECT_EQ(session.cursorx, 300);
    EXPECT_EQ(session.currentstave, 2);
    EXPECT_TRUE(w->cursorshown);

    const int headx = a.objects[1].note.headx ? a.objects[1].note.headx : 150;
    press(headx, 100, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(session.editmode, emmusic) << "Shift+press does nothing yet";
    // Selecting begins with the release, which also picks the object under it: object 1 of stave
    // 1.
    release(headx, 100, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(session.editmode, emselecting);
    EXPECT_EQ(selected(), (std::set<std::pair<int, int>>{{1, 1}}));

    // Locked editing explains itself instead.
    click(300, 226);
    w->setmode(emmusic);
    w->action(QStringLiteral("acToggleEdit"))->setChecked(false);
    press(headx, 100, Qt::LeftButton, Qt::ShiftModifier);
    release(headx, 100, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(session.editmode, emmusic);
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_NE(hooks.messages.back().text.find("Selecting is not allowed"), std::string::npos);
}

// The second click of a double click on the palette lands on the page
// where the palette was: it places nothing; a click of the user's own on the
// page places the chosen symbol there.
TEST_F(Mouse, OnlyAClickOnThePagePlacesTheChosenSymbol)
{
    Tstaverecord &a = stave(100, 1);
    note(a, 150, 0, 3);
    open();
    const int before = a.nobj;
    const uint8_t wanted = 120;
    // The palette gives its choice back; the window takes it.
    TMDIChild::dialogrunner = [&](QDialog &dialog) {
        // Casting to a reference throws if some other dialog is being shown, so the test cannot go
        // on with the wrong one.
        auto &p = dynamic_cast<TSymbolForm &>(dialog);
        p.setmorethanone(false);
        p.show();
        const Timageinfo &c = p.cells[wanted];
        // The choice is made by a direct call, with no event loop, at a point 3 pixels inside the
        // cell; the result it leaves is passed on as the dialog's answer.
        p.choose(QPoint(c.left + 3, c.top + 3), false);
        return p.result();
    };
    ASSERT_TRUE(startsymbolplacement(*w));
    ASSERT_EQ(session.editmode, emsymbol);
    // Qt reports the second press of a double click as a MouseButtonDblClick event, so the page
    // sees no ordinary press before the release.
    send(QEvent::MouseButtonDblClick, 300, 80, Qt::LeftButton, Qt::NoModifier);
    release(300, 80);
    EXPECT_EQ(a.nobj, before) << "a release whose press was on the palette placed a symbol";
    EXPECT_EQ(session.editmode, emsymbol);
    click(260, 90);
    ASSERT_EQ(a.nobj, before + 1);
    EXPECT_EQ(a.objects[a.nobj].typ, oksymbol);
    // In a symbol object sy holds the number of the symbol, not a height.
    EXPECT_EQ(a.objects[a.nobj].sy, wanted);
    EXPECT_EQ(a.objects[a.nobj].x, 260);
}

// The palette is clicked as the user clicks it: press and release on the
// symbol's cell, then a click on the page.
TEST_F(Mouse, ASymbolClickedInThePaletteIsPlacedAndDrawn)
{
    Tstaverecord &a = stave(100, 1);
    note(a, 150, 0, 3);
    open();
    for (const uint8_t wanted : {uint8_t(139), uint8_t(142)}) {
        SCOPED_TRACE(int(wanted));
        const int before = a.nobj;
        clickinpalette(wanted);
        // Copied before the symbol is placed, so that only ink which is new can be counted.
        const QImage page = w->pageimage.image().copy();
        w->acSymbolExecute();
        ASSERT_EQ(session.editmode, emsymbol);
        // The pointer crosses the page to the point first.
        move(420, 300);
        move(300, 95);
        click(300, 95);
        ASSERT_EQ(a.nobj, before + 1);
        const Tobjectrecord &o = a.objects[a.nobj];
        EXPECT_EQ(o.typ, oksymbol);
        EXPECT_EQ(o.sy, wanted);
        EXPECT_EQ(session.editmode, emmusic);
        // New ink about the point where it was placed.
        w->drawall(1);
        // Counts pixels that are dark now and were light before, which leaves out stave lines and
        // other ink already there. The valid checks are needed because the square of 61 by 61
        // around the symbol may reach beyond the image.
        int dark = 0;
        for (int y = o.y - 30; y <= o.y + 30; ++y)
            for (int x = o.x - 30; x <= o.x + 30; ++x)
                if (page.valid(x, y) && w->pageimage.image().valid(x, y) &&
                    qGray(w->pageimage.image().pixel(x, y)) < 128 && qGray(page.pixel(x, y)) >= 128)
                    ++dark;
        EXPECT_GT(dark, 0);
        // The new symbol is the last object, so lowering the count removes it without moving
        // another. The redraw then gives the second symbol a clean page to be compared with.
        a.nobj = uint8_t(before);
        w->drawall(1);
    }
}

// Ctrl+F12 typed on the page starts the tool with the palette, so the click
// on the page places the symbol chosen there and never an empty one.
TEST_F(Mouse, CtrlF12ShowsThePaletteAndItsSymbolIsPlaced)
{
    Tstaverecord &a = stave(100, 1);
    note(a, 150, 0, 3);
    open();
    const int before = a.nobj;
    int shown = 0;
    clickinpalette(139);
    // The runner that clicks in the palette is kept as a copy and wrapped, so the test can count
    // how often a dialog was shown.
    auto inner = TMDIChild::dialogrunner;
    TMDIChild::dialogrunner = [&](QDialog &d) {
        ++shown;
        return inner(d);
    };
    // Both the press and the release of the key are sent, and the palette may still appear only
    // once.
    for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent k(t, Qt::Key_F12, Qt::ControlModifier);
        QApplication::sendEvent(w.get(), &k);
    }
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(session.editmode, emsymbol);
    click(320, 95);
    ASSERT_EQ(a.nobj, before + 1);
    EXPECT_EQ(a.objects[a.nobj].typ, oksymbol);
    EXPECT_EQ(a.objects[a.nobj].sy, 139);
    EXPECT_EQ(session.editmode, emmusic);
}

// A symbol tool without a chosen symbol stores nothing.
TEST_F(Mouse, TheSymbolToolWithoutASymbolStoresNothing)
{
    Tstaverecord &a = stave(100, 1);
    open();
    const int before = a.nobj;
    // Clears the template that a new symbol is made from, so no symbol is chosen when setmode
    // enters the tool without going through the palette.
    initobjectrecord(session.inserttemplate);
    symbolsmany = false;
    w->setmode(emsymbol);
    click(320, 95);
    EXPECT_EQ(a.nobj, before);
    EXPECT_EQ(session.editmode, emmusic);
}

// The generic launcher gives a dialog only its border and colours: the block
// action box still stays on top; the palette comes as it was made.
TEST_F(Mouse, LaunchedBoxesKeepWhatIsTheirOwn)
{
    stave(100, 1);
    open();
    Qt::WindowFlags flags;
    uint32_t colour = 0;
    // The runner stands in for exec: it shows the dialog just long enough to read its flags and
    // background and then turns it down. It is called for both dialogs, and the second overwrites
    // what was read from the first.
    TMDIChild::dialogrunner = [&](QDialog &d) {
        d.show();
        flags = d.windowFlags();
        colour = widgetcolour(&d);
        d.hide();
        return int(QDialog::Rejected);
    };
    Tblockmodeaction box(w.get());
    // Rejected is 0, and showdialog hands it back as 2.
    EXPECT_EQ(w->showdialog(box), 2);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

    EXPECT_FALSE(startsymbolplacement(*w));
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint) << "the palette keeps its maximise button";
    EXPECT_EQ(colour, 0xC0C0C0u) << "the palette stays silver";
    EXPECT_EQ(session.editmode, emmusic);
}

// Tests of the block tool. They either mark a rectangle with the mouse and answer the dialog with
// a number, or set the block fields of the session directly to start in the middle of copying.
class Block : public Mouse {
protected:
    // Stave 1 holds notes at 100 and 150, a barline at 200 and a note at 250; stave 2 a note at
    // 100 and a barline at 200. A rectangle as far as x 160 over both staves therefore takes three
    // notes, and one as far as 210 takes the barlines too.
    void build()
    {
        Tstaverecord &a = stave(100, 1);
        note(a, 100, 0, 3);
        note(a, 150, 2, 3);
        add(a, okbarline, 200, 100);
        note(a, 250, 1, 3);
        Tstaverecord &b = stave(220, 1);
        note(b, 100, -2, 3);
        add(b, okbarline, 200, 220);
        open();
    }
    // Marks a rectangle from a to b and answers the dialog with result.
    std::set<std::pair<int, int>> mark(QPoint a, QPoint b, int result)
    {
        std::set<std::pair<int, int>> found;
        int asked = 0;
        TMDIChild::dialogrunner = [&](QDialog &d) {
            ++asked;
            // Read while the dialog is up, because the action chosen by its answer may delete the
            // objects or clear the selection.
            found = selected();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Block Tool Action"));
            return result;
        };
        // Mode 2 waits for the rectangle to begin, and the press turns it into mode 3, which lasts
        // while it is drawn.
        w->setmode(2);
        move(a.x(), a.y());
        press(a.x(), a.y());
        EXPECT_EQ(session.editmode, 3);
        move((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, Qt::NoModifier);
        move(b.x(), b.y());
        release(b.x(), b.y());
        if (!asked) found = {};
        return found;
    }
};

TEST_F(Block, RectangleDraggedEitherWaySelectsTheSameObjects)
{
    build();
    const auto forward = mark({90, 80}, {210, 240}, 2);
    EXPECT_EQ(session.editmode, emmusic);
    const auto backward = mark({210, 240}, {90, 80}, 2);
    // Three objects on stave 1, at 100, 150 and 200, and two on stave 2, at 100 and 200. The note
    // at 250 lies outside the right edge at 210. The answer 2 leaves the score as it was, so the
    // second marking finds the same objects.
    EXPECT_EQ(forward.size(), 5u);
    EXPECT_EQ(forward, backward);
}

TEST_F(Block, EmptyRectangleExplainsBelowLevelThreeAndReturnsToMusic)
{
    build();
    for (uint8_t level : {1, 3}) {
        userlevel = level;
        hooks.messages.clear();
        const auto found = mark({400, 300}, {500, 400}, 6);
        EXPECT_TRUE(found.empty());
        EXPECT_EQ(session.editmode, emmusic);
        if (level < 3) {
            ASSERT_EQ(hooks.messages.size(), 1u);
            // A result of 0 from rfind with position 0 means the text begins with these words;
            // what follows them is left open.
            EXPECT_EQ(hooks.messages[0].text.rfind("There are no objects enclosed in the box", 0), 0u);
        } else {
            EXPECT_TRUE(hooks.messages.empty());
        }
    }
}

TEST_F(Block, CopyManyStaysUntilARightClick)
{
    build();
    const std::string before = saved();
    session.tools.lastmousex = 300;
    session.tools.lastmousey = 200;
    // The answer 940 starts repeated copying, which is mode 16. Each click then puts down the two
    // notes of stave 1 and the one of stave 2, so the counts grow by 2 and 1.
    mark({90, 80}, {160, 240}, 940);
    ASSERT_EQ(session.editmode, 16);
    const int n1 = score.staves[1]->nobj, n2 = score.staves[2]->nobj;
    move(320, 200);
    click(320, 200);
    EXPECT_EQ(session.editmode, 16) << "still copying";
    EXPECT_EQ(score.staves[1]->nobj, n1 + 2);
    EXPECT_EQ(score.staves[2]->nobj, n2 + 1);
    move(420, 200);
    click(420, 200);
    EXPECT_EQ(session.editmode, 16);
    EXPECT_EQ(score.staves[1]->nobj, n1 + 4);
    // The right click ends the copying and puts nothing down: the count stays at n1 + 4.
    click(420, 200, Qt::RightButton);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(score.staves[1]->nobj, n1 + 4);
    // Two copies were put down, so two undos are needed to reach the first text.
    undolaststep(doc, session);
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before) << "each copy is one undo step";
}

TEST_F(Block, MovedBlockKeepsItsHeightAndUndoesInOneStep)
{
    build();
    const std::string before = saved();
    session.tools.lastmousex = 160;
    session.tools.lastmousey = 240;
    mark({90, 80}, {160, 240}, 7);
    ASSERT_EQ(session.editmode, 15);
    move(400, 150); // no free objects: only sideways
    // The pointer went up to 150, but the corner keeps the 240 it was released at and follows only
    // in x.
    EXPECT_EQ(session.block.dragend.y(), 240);
    EXPECT_EQ(session.block.dragend.x(), 400);
    click(400, 150);
    EXPECT_EQ(session.editmode, emmusic);
    std::set<int> xs;
    for (int i = 1; i <= score.staves[1]->nobj; ++i) xs.insert(score.staves[1]->objects[i].x);
    // The corner went from 160 to 400, a shift of 240, so the notes at 100 and 150 come to 340 and
    // 390. The barline at 200 and the note at 250 were outside the rectangle and stay.
    EXPECT_EQ(xs, (std::set<int>{200, 250, 340, 390}));
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before);
}

// Voice and piano in two systems: the first bar of the first system deleted
// as a block, barlines and all, numbers the second system's bars anew, and
// one Undo gives back the whole score as it was, its bar numbers too.
TEST_F(Block, DeletingABarUndoesWithTheBarNumbersAfterIt)
{
    for (int system = 0; system < 2; ++system) {
        for (int part = 0; part < 2; ++part) {
            // The staves lie at 100 and 200 in the first system and at 360 and 460 in the second;
            // only the upper one of each is joined to the next.
            const int sy = 100 + 260 * system + 100 * part;
            Tstaverecord &r = stave(sy, 1, part == 0);
            note(r, 100, 0, 3);
            add(r, okbarline, 200, sy);
            note(r, 250, 1, 3);
            add(r, okbarline, 300, sy);
        }
    }
    open();
    const std::string before = saved();
    const int second = score.staves[3]->sbarn;
    // Queued before the marking, because the question about bar lines comes up while mark is still
    // running.
    hooks.answers.push_back(mryes);
    // The rectangle takes the note at 100 and the barline at 200 on both staves of the first
    // system, which is a whole bar. The second system at 360 lies below it and changes only in its
    // bar numbers.
    mark({90, 60}, {210, 240}, 999);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Delete bar lines along with everything else?");
    EXPECT_EQ(int(score.staves[3]->sbarn), second - 1);
    ASSERT_TRUE(undolaststep(doc, session));
    EXPECT_EQ(saved(), before);
}

TEST_F(Block, PageDownRefusesAPageWithTooFewStaves)
{
    stave(100, 1);
    stave(220, 1);
    stave(100, 2);
    open(2);
    note(*score.staves[1], 100, 0, 3);
    note(*score.staves[2], 100, 0, 3);
    // The state that marking and choosing to copy would leave is set directly, so the test starts
    // with the target already being moved.
    session.block.firststave = session.block.targetfirststave = 1;
    session.block.laststave = session.block.targetlaststave = 2;
    session.block.dragstart = QPoint(90, 80);
    session.block.dragend = QPoint(160, 240);
    session.editmode = 16;
    w->FormKeyUp(Qt::Key_PageDown, 0);
    EXPECT_EQ(w->lastkeyroutine, "moveblocktarget");
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Target block problem");
    EXPECT_EQ(hooks.messages[0].text, "There is only 1 stave on the next page. This is not enough to take these "
                                      "objects which spread over 2 staves.\n\nBlock move abandoned.");
    // A refused shift must leave both the target and the page shown as they were.
    EXPECT_EQ(session.block.targetfirststave, 1);
    EXPECT_EQ(w->shownpage, 1);

    // A one-stave target at the page's foot goes on to the next page.
    session.block.targetfirststave = session.block.targetlaststave = session.block.laststave = 2;
    session.block.firststave = 2;
    session.block.dragstart = QPoint(90, 200);
    session.block.dragend = QPoint(160, 240);
    w->FormKeyUp(Qt::Key_PageDown, 0);
    EXPECT_EQ(session.block.targetfirststave, 3);
    EXPECT_EQ(w->shownpage, 2);
    // The corner was 20 below stave 2 at 220. On stave 3 at 100 the same distance gives 120.
    EXPECT_EQ(session.block.dragend.y(), 120) << "the outline keeps its place on its stave";
    EXPECT_TRUE(w->blocktargetmoved);
    // The first mouse move after a shift by key only clears the flag. Were it taken as an ordinary
    // move, the pointer at y 300 would pull the outline away from its new stave.
    move(300, 300);
    EXPECT_FALSE(w->blocktargetmoved);
    EXPECT_EQ(session.block.dragend.y(), 120) << "the move right after the shift leaves the target";
}

} // namespace

namespace {

TEST_F(Mouse, SingleDragsByKindAndHitPart)
{
    Tstaverecord &r = stave(200, 1);
    Tobjectrecord &line = add(r, okline, 100, 120); // 1
    line.line.relx = 100;
    line.line.rely = 20;
    Tobjectrecord &pin = add(r, okhairpin, 300, 130); // 2
    pin.hairpin.hwid = 80;
    pin.hairpin.high = 10;
    open();
    // The start of a line moves alone and its end stays: from 100,120 to 110,100 with the end at
    // 200,140 the offsets become 90 and 40. The middle moves the whole line, and Shift keeps
    // heights as they are. A hairpin's arms lie high above and below its point, at 120 and 140
    // here, so pulling either one outwards by 5 makes high 15.
    struct Tcase {
        const char *what;
        QPoint from, to;
        Qt::KeyboardModifiers mods;
        int k;
        int x, y, relx, rely; // line: x y relx rely; hairpin: x y hwid high
    } cases[] = {
        {"line start", {100, 120}, {110, 100}, Qt::NoModifier, 1, 110, 100, 90, 40},
        {"line middle", {150, 130}, {160, 150}, Qt::NoModifier, 1, 110, 140, 100, 20},
        {"line middle with Shift", {150, 130}, {190, 135}, Qt::ShiftModifier, 1, 140, 120, 100, 20},
        {"line end", {200, 140}, {220, 160}, Qt::NoModifier, 1, 100, 120, 120, 40},
        {"line end with Shift", {200, 140}, {220, 160}, Qt::ShiftModifier, 1, 100, 120, 120, 20},
        {"hairpin start", {300, 130}, {310, 125}, Qt::NoModifier, 2, 310, 125, 80, 10},
        {"hairpin lower arm", {380, 140}, {390, 145}, Qt::NoModifier, 2, 300, 130, 90, 15},
        {"hairpin upper arm", {380, 120}, {390, 115}, Qt::NoModifier, 2, 300, 130, 90, 15},
    };
    for (const Tcase &c : cases) {
        // Both objects go back to their first places for each case, since the cases do not undo
        // what they did.
        r.objects[1].x = 100, r.objects[1].y = 120, r.objects[1].line.relx = 100, r.objects[1].line.rely = 20;
        r.objects[2].x = 300, r.objects[2].y = 130, r.objects[2].hairpin.hwid = 80, r.objects[2].hairpin.high = 10;
        move(c.from.x(), c.from.y());
        drag(c.from, c.to, c.mods);
        const Tobjectrecord &o = r.objects[c.k];
        const int a = c.k == 1 ? o.line.relx : o.hairpin.hwid, b = c.k == 1 ? o.line.rely : o.hairpin.high;
        EXPECT_EQ(std::vector<int>({o.x, o.y, a, b}), std::vector<int>({c.x, c.y, c.relx, c.rely}))
            << c.what << ": " << o.x << " " << o.y << " " << a << " " << b;
        EXPECT_EQ(session.editmode, emmusic) << c.what;
    }
}

TEST_F(Mouse, CtrlPressMovesAStaveOrTheView)
{
    stave(100, 1);
    stave(220, 1);
    stave(340, 1);
    open();
    const std::string before = saved();
    press(300, 222, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(session.editmode, 13);
    EXPECT_EQ(session.currentstave, 2);
    move(300, 240, Qt::ControlModifier);
    release(300, 240, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(score.staves[1]->sy, 100);
    // The stave comes to the pointer's height: it goes from 220 to 240, although the mouse
    // travelled only from 222. The stave below follows by the same 20, from 340 to 360, and the
    // one above stays.
    EXPECT_EQ(score.staves[2]->sy, 240) << "the stave and those below it";
    EXPECT_EQ(score.staves[3]->sy, 360);
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before);

    press(300, 600, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(session.editmode, 18) << "off the staves Ctrl drags the view";
    release(300, 600);
    EXPECT_EQ(session.editmode, emmusic);
    // The middle button drags the view even over a stave and without Ctrl.
    press(300, 100, Qt::MiddleButton);
    EXPECT_EQ(session.editmode, 18);
    release(300, 100, Qt::MiddleButton);
    EXPECT_EQ(session.editmode, emmusic);
}

TEST_F(Mouse, HoverHighlightAndPointerShapes)
{
    Tstaverecord &r = stave(200, 1);
    add(r, okbarline, 300, 200);
    note(r, 150, 0, 3);
    open();
    const QImage page = w->pageimage.image().copy();
    // Counts pixels in the Edit colour in a square of 40 by 40 around the barline, so it is 0
    // whenever the barline is drawn in ordinary ink.
    auto editpixels = [&] {
        int n = 0;
        const QImage &img = w->pageimage.image();
        for (int y = 180; y < 220; ++y)
            for (int x = 280; x < 320; ++x) n += w->pageimage.canvas().pixel(x, y) == editcolour;
        (void)img;
        return n;
    };
    move(300, 200);
    // The barline was added first but is object 2 once the window is open, as the note at 150
    // stands to its left.
    EXPECT_EQ(w->hoverobject, 2);
    EXPECT_GT(editpixels(), 0) << "the barline in the Edit colour";
    EXPECT_EQ(w->imagecursor, 18);
    move(300, 200, Qt::ControlModifier);
    EXPECT_EQ(w->imagecursor, 17) << "Ctrl over a barline";
    move(450, 200, Qt::ControlModifier);
    EXPECT_EQ(w->hoverobject, -1);
    EXPECT_EQ(editpixels(), 0) << "back in ink";
    EXPECT_EQ(w->imagecursor, 19) << "Ctrl over a stave";
    move(450, 500, Qt::ControlModifier);
    EXPECT_EQ(w->imagecursor, 16) << "Ctrl off the staves";
    move(450, 500);
    EXPECT_EQ(w->imagecursor, 0);
    // The edit cursor is taken off first, because the copy it is compared with was made without
    // it.
    w->showeditcursor(false, false);
    EXPECT_EQ(w->pageimage.image(), page) << "the hover leaves the page as it was";
}

// The edit cursor gives way to the highlight of a note under the pointer
// and comes back where it was when the pointer leaves the note, on the
// lower stave of a system as on the upper.
TEST_F(Mouse, TheEditCursorComesBackWhenThePointerLeavesANote)
{
    Tstaverecord &upper = stave(120, 1, true);
    Tstaverecord &lower = stave(200, 1);
    note(upper, 150, 0, 3);
    note(lower, 150, 0, 3);
    open();
    const QImage clean = w->pageimage.image().copy();
    // Pixels the cursor changes around x 400 on stave s.
    auto cursorpixels = [&](int s) {
        const int sy = score.staves[s]->sy;
        int n = 0;
        for (int y = sy - 30; y <= sy + 30; ++y)
            for (int x = 380; x <= 420; ++x) n += w->pageimage.image().pixel(x, y) != clean.pixel(x, y);
        return n;
    };
    // The pointer leaves the note for empty paper, or off the page onto
    // the desk around it.
    for (const bool offpage : {false, true})
        for (const int s : {2, 1}) {
            SCOPED_TRACE(testing::Message() << "stave " << s << (offpage ? ", off the page" : ", on paper"));
            w->movecursorto(uint16_t(s), 400);
            w->showeditcursor(true, false);
            const int shown = cursorpixels(s);
            // Makes sure that a cursor was really drawn; with none, the later comparison of two
            // counts would hold at zero.
            ASSERT_GT(shown, 40);
            move(150, score.staves[s]->sy);
            EXPECT_EQ(w->hoverobject, 1);
            EXPECT_NE(w->pageimage.image(), clean) << "the note in the Edit colour";
            if (offpage) {
                // Sent to the scroll box and not to the image, since off the page the image gets
                // no moves and the scroll box has to end the hover.
                QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->ScrollBox1->mapToGlobal(QPointF(2, 2)),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(w->ScrollBox1, &e);
            } else {
                move(500, score.staves[s]->sy - 60);
                EXPECT_EQ(w->hoverobject, -1);
            }
            EXPECT_TRUE(w->cursorshown);
            EXPECT_EQ(cursorpixels(s), shown) << "the cursor drawn again, once";
            EXPECT_EQ(session.focusstave, -1) << "keys go to the insertion point, not the note";
            EXPECT_FALSE(session.focusopen);
            w->showeditcursor(false, false);
            EXPECT_EQ(w->pageimage.image(), clean) << "the note back in ink, no cursor left";
            // Clears what the hover left, so the next stave starts without a highlighted object.
            session.focusstave = session.focusobject = -1;
            w->hoverstave = w->hoverobject = -1;
        }
}

TEST_F(Mouse, SelectingAddsAndRemovesWithShiftClicks)
{
    Tstaverecord &r = stave(200, 1);
    add(r, okbarline, 300, 200);
    add(r, okbarline, 400, 200);
    open();
    // The first Shift-click enters Selecting and picks the barline it hits; later ones add an
    // object or, if it is selected already, take it out.
    click(300, 200, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(session.editmode, emselecting);
    click(400, 200, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::set<std::pair<int, int>>{{1, 1}, {1, 2}}));
    click(300, 200, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::set<std::pair<int, int>>{{1, 2}}));
    click(500, 500, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::set<std::pair<int, int>>{{1, 2}})) << "a click on paper keeps the selection";
    click(400, 200);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(session.selectioncount, 0);
}

// Shift-clicks made the selection: each two-note tool is enabled by it,
// and one tuplet button shows.
TEST_F(Mouse, SelectionToolsFollowTheShiftClickedSelection)
{
    Tstaverecord &a = stave(100, 1, true);
    Tstaverecord &b = stave(220, 1);
    for (int x : {100, 140, 180, 220, 260}) note(a, x, 0, 4); // quavers 1-5
    note(a, 300, 0, 3);                                      // 6: a crotchet
    note(b, 105, 0, 4);                                      // 5 from the first quaver
    note(b, 151, 0, 4);                                      // 11 from the second
    open();
    // The picks are stave and object numbers. The five flags are on only for two picked notes, and
    // how many of them depends on distance and on what lies between. The tuplet button goes by the
    // notes' lengths: a quaver and a crotchet make 16 + 32 = 48 units, as much as three quavers,
    // so triplets are offered. Four quavers leave that button visible but disabled.
    const struct {
        std::vector<std::pair<int, int>> picks;
        bool beam, tremolo, tuplet, slur, swing;
        const char *shown; // the tuplet button that shows
        bool shownenabled;
    } cases[] = {
        {{{1, 1}, {1, 2}}, true, true, true, true, true, "tbduplet", true},
        {{{1, 5}, {1, 6}}, false, false, true, true, true, "tbtriplets", true}, // 16 + 32 units
        {{{1, 1}, {1, 3}}, true, true, true, true, false, "tbduplet", true},    // a note between
        {{{1, 1}, {1, 2}, {1, 3}}, false, false, false, false, false, "tbtriplets", true},
        {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, false, false, false, false, false, "tbquintuplet", true},
        {{{1, 1}, {1, 2}, {1, 3}, {1, 4}}, false, false, false, false, false, "tbtriplets", false},
        {{{1, 1}, {2, 1}}, false, false, false, false, false, "tbtriplets", false}, // 5 apart
        {{{1, 2}, {2, 2}}, true, false, false, false, false, "tbtriplets", false},  // 11 apart
    };
    auto button = [&](const char *name) { return w->ToolBar1->findChild<QToolButton *>(QString::fromLatin1(name)); };
    auto enabled = [&](const char *name) { return w->action(QString::fromLatin1(name))->isEnabled(); };
    // A button the window's bars now show for the command (a bar lays out
    // its buttons only once the window is on the screen, so its own list of
    // what it shows is asked).
    auto reachable = [&](const char *name) {
        for (QToolBar *bar : w->findChildren<QToolBar *>()) {
            if (!bar->isVisibleTo(w.get())) continue;
            for (QAction *place : bar->actions()) {
                const auto *b = qobject_cast<const QToolButton *>(bar->widgetForAction(place));
                if (b && place->isVisible() && b->defaultAction() == w->action(QString::fromLatin1(name))) return true;
            }
        }
        return false;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.picks));
        // Leaving for Music clears the last case's selection; without it the Shift-clicks would
        // add to it or remove from it.
        w->setmode(emmusic);
        std::set<std::pair<int, int>> wanted;
        for (auto [s, k] : c.picks) {
            const Tobjectrecord &o = score.staves[s]->objects[k];
            click(o.note.headx ? o.note.headx : o.x, o.y, Qt::LeftButton, Qt::ShiftModifier);
            wanted.insert({s, k});
        }
        ASSERT_EQ(session.editmode, emselecting);
        ASSERT_EQ(selected(), wanted);
        EXPECT_EQ(w->acCrossStaveBeam->isEnabled(), c.beam);
        EXPECT_EQ(w->acbeamtremulo->isEnabled(), c.tremolo);
        EXPECT_EQ(enabled("tbtuplet"), c.tuplet);
        EXPECT_EQ(enabled("tbslur"), c.slur);
        EXPECT_EQ(enabled("tbslurover"), c.slur);
        EXPECT_EQ(enabled("tbswung"), c.swing);
        for (const char *name : {"tbduplet", "tbquintuplet", "tbtriplets"})
            EXPECT_EQ(!button(name)->isHidden(), std::string(name) == c.shown) << name;
        EXPECT_EQ(enabled(c.shown), c.shownenabled);
        // Selecting shows its own bar, not the main one: the tools are
        // within reach there.
        ASSERT_TRUE(w->toolbarblockactions->isVisibleTo(w.get()));
        for (const std::string name : {"tbduplet", "tbquintuplet", "tbtriplets"})
            EXPECT_EQ(reachable(name.c_str()), name == c.shown) << name;
        // Reachable is not the same as enabled: these four must stay on the bar in each case,
        // greyed or not.
        for (const char *name : {"tbtuplet", "tbswung", "acCrossStaveBeam", "acbeamtremulo"})
            EXPECT_TRUE(reachable(name)) << name;
        // The two results must differ, so one of the slur buttons is within reach and the other is
        // not.
        EXPECT_NE(reachable("tbslur"), reachable("tbslurover")) << "one slur button";
    }
}

// Two anchors of different curves can be merged; two of one curve cannot.
TEST_F(Mouse, CurveMergeFollowsTheShiftClickedAnchors)
{
    Tstaverecord &r = stave(100, 1);
    const int xs[4] = {300, 350, 420, 470};
    for (int i = 0; i < 4; ++i) {
        Tobjectrecord &a = add(r, okcurve, xs[i], 60);
        const bool first = i % 2 == 0;
        // The links make two curves of two anchors each: objects 1 and 2 point to each other, and
        // so do 3 and 4, with 0 at the outer ends. The pairs 2,3 and 1,4 therefore join different
        // curves.
        a.curve.c_lf = uint8_t(first ? 0 : i);
        a.curve.c_rt = uint8_t(first ? i + 2 : 0);
    }
    open();
    const struct {
        int first, second;
        bool merge;
    } cases[] = {{2, 3, true}, {1, 4, true}, {1, 2, false}, {3, 4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
        w->setmode(emmusic);
        for (int k : {c.first, c.second}) click(xs[k - 1], 60, Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(selected(), (std::set<std::pair<int, int>>{{1, c.first}, {1, c.second}}));
        EXPECT_EQ(w->action(QStringLiteral("acMerge2curves"))->isEnabled(), c.merge);
    }
}

// Shift is held through a shift-click: the slur button drawn over the notes
// shows until Shift comes up.
TEST_F(Mouse, ShiftHeldShowsTheSlurOverButton)
{
    Tstaverecord &a = stave(100, 1);
    note(a, 100, 0, 3);
    note(a, 160, 0, 3);
    open();
    for (int k : {1, 2}) click(a.objects[k].note.headx ? a.objects[k].note.headx : a.objects[k].x, 100, Qt::LeftButton,
                               Qt::ShiftModifier);
    ASSERT_EQ(session.selectioncount, 2);
    EXPECT_FALSE(w->tbslurover->isHidden());
    EXPECT_TRUE(w->tbslur->isHidden());
    EXPECT_TRUE(w->tbslur->defaultAction()->isEnabled());
    // The clicks carry Shift only as a modifier of the mouse events, so the release of the key has
    // to be reported here on its own for the buttons to change places.
    w->FormKeyUp(Qt::Key_Shift, 0);
    EXPECT_FALSE(w->tbslur->isHidden());
    EXPECT_TRUE(w->tbslurover->isHidden());
    // A plain click on a note leaves the selection: the tools go off as it
    // begins again.
    click(a.objects[1].note.headx ? a.objects[1].note.headx : a.objects[1].x, 100);
    EXPECT_EQ(session.editmode, emmusic);
    session.focusstave = 1;
    session.focusobject = 1;
    w->setmode(emselecting);
    EXPECT_FALSE(w->tbslur->defaultAction()->isEnabled());
}

TEST_F(Block, DeleteAndAlignAreOneUndoStepEach)
{
    build();
    const std::string before = saved();
    mark({90, 80}, {160, 240}, 999);
    EXPECT_EQ(session.editmode, emmusic);
    // The two notes of stave 1 and the one of stave 2 are gone, which leaves a barline and a note
    // above and a barline below. No barline was in the rectangle, so no question has to be
    // answered.
    EXPECT_EQ(score.staves[1]->nobj, 2);
    EXPECT_EQ(score.staves[2]->nobj, 1);
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before);

    // The lower edge at 120 keeps stave 2 out, so only the notes at 100 and 150 are brought to one
    // x.
    mark({90, 80}, {160, 120}, 920);
    EXPECT_EQ(session.editmode, emmusic);
    EXPECT_EQ(score.staves[1]->objects[1].x, score.staves[1]->objects[2].x) << "one column";
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before);
}

} // namespace

namespace {

TEST_F(Mouse, AltArrowsStepTheOpenFocusOverEmptySlots)
{
    Tstaverecord &r = stave(200, 1);
    add(r, okbarline, 200, 200);
    add(r, okbarline, 300, 200);
    add(r, okbarline, 400, 200);
    open();
    r.objects[2].typ = oknothing; // a slot emptied since the stave was tidied
    move(200, 200);
    ASSERT_TRUE(w->session().focusopen);
    ASSERT_EQ(session.focusobject, 1);
    w->stepfocusobject(1, false);
    // From object 1 the step passes the empty slot 2 and lands on 3, and the step back passes it
    // again.
    EXPECT_EQ(session.focusobject, 3);
    EXPECT_EQ(w->pointerposition(), QPoint(400, 200)) << "the pointer goes with it";
    w->stepfocusobject(1, false);
    EXPECT_EQ(session.focusobject, 3) << "nothing beyond the last object";
    w->stepfocusobject(-1, false);
    EXPECT_EQ(session.focusobject, 1);
}

} // namespace

namespace {

TEST_F(Mouse, PedalLinePointsBodyAndSmallStaves)
{
    Tstaverecord &r = stave(200, 1);
    Tobjectrecord &pedal = add(r, okline, 100, 260);
    pedal.line.ltyp = linepedal;
    pedal.line.relx = 200;
    pedal.line.seg = 10;
    pedal.line.count = 2;
    // The points are measured from the start of the line at 100, which puts them at x 160 and 220.
    // The hit at 220,251 therefore reports point 2.
    pedal.line.pedpts[1] = 60;
    pedal.line.pedpts[2] = 120;
    Tstaverecord &small = stave(400, 1);
    small.size = 1;
    Tobjectrecord &over = add(r, okbarline, 300, 400); // a normal stave's object over the small stave
    (void)over;
    open();
    EXPECT_TRUE(hitat(220, 251));
    EXPECT_EQ(session.pointer.hitpart, 5);
    EXPECT_EQ(session.pointer.hitpedalpoint, 2);
    EXPECT_TRUE(hitat(150, 262));
    EXPECT_EQ(session.pointer.hitpart, 5);
    EXPECT_EQ(session.pointer.hitpedalpoint, 0);
    // The offset is the distance from the start of the line, 150 - 100. Point 0 says that the body
    // was hit and not one of the points.
    EXPECT_EQ(session.pointer.hitlineoffset, 50);
    // 108 is 8 past the start at 100, and 292 is 8 short of the end at 300.
    EXPECT_FALSE(hitat(108, 262)) << "within 10 of the start the body is not hit";
    EXPECT_FALSE(hitat(292, 262)) << "nor within 10 of the end";
    EXPECT_FALSE(hitat(300, 400)) << "over a small stave nothing is found";
    EXPECT_EQ(session.focusstave, -1);
}

TEST_F(Mouse, CtrlDraggingANoteMovesItsColumnThroughTheSystem)
{
    // The join makes both staves one system, which is how far the column reaches.
    Tstaverecord &a = stave(100, 1, true);
    note(a, 150, 0, 3);
    note(a, 250, 0, 3);
    Tstaverecord &b = stave(220, 1);
    note(b, 150, -2, 3);
    open();
    const int headx = a.objects[1].note.headx ? a.objects[1].note.headx : 150;
    move(headx, 100);
    const std::string before = saved();
    drag({headx, 100}, {headx + 20, 100}, Qt::ControlModifier);
    EXPECT_EQ(a.objects[1].x, 170);
    EXPECT_EQ(b.objects[1].x, 170) << "the note below in the same column";
    EXPECT_EQ(a.objects[2].x, 250);
    // The column is moved without leaving a selection behind.
    EXPECT_EQ(session.selectioncount, 0);
    undolaststep(doc, session);
    EXPECT_EQ(saved(), before) << "one step for the whole system";
}

TEST_F(Block, TargetKeepsShiftingPastAPageBreakOrGoesBack)
{
    stave(100, 1);
    stave(100, 2);
    stave(220, 2);
    stave(100, 3);
    stave(220, 3);
    open(3);
    session.block.firststave = 2;
    session.block.laststave = 3;
    session.block.targetfirststave = 2;
    session.block.targetlaststave = 3;
    session.editmode = 16;
    w->shownpage = 2;
    session.block.dragstart = QPoint(90, 80);
    session.block.dragend = QPoint(160, 240);
    // Staves 2 and 3 are on page 2, and 4 and 5 on page 3. One step down gives 3 and 4, which lie
    // on two pages, so the shift goes on to 4 and 5 and the page shown follows.
    w->shiftblocktarget(1); // 3..4 would straddle: on to 4..5
    EXPECT_EQ(session.block.targetfirststave, 4);
    EXPECT_EQ(session.block.targetlaststave, 5);
    EXPECT_EQ(w->shownpage, 3);
    EXPECT_TRUE(hooks.messages.empty());
    session.block.targetfirststave = 2;
    session.block.targetlaststave = 3;
    w->shownpage = 2;
    // One step up gives 1 and 2, on pages 1 and 2, and there is no stave before 1 to go on to. The
    // target goes back to 2 and 3 and a message tells why.
    w->shiftblocktarget(-1); // 1..2 straddles and cannot go on
    EXPECT_EQ(session.block.targetfirststave, 2);
    EXPECT_EQ(session.block.targetlaststave, 3);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Cannot split a block over 2 pages while copying.");
}

} // namespace

namespace {

// The outline of a block being copied, taken by the mouse onto the next
// system, takes its target there: the same staves of that system. Within
// its own system the target stays.
TEST_F(Block, TheOutlineTakenOntoAnotherSystemTakesTheTargetThere)
{
    // In the last case the mouse goes to 170, nearer to the stave at 180 than to the one at 100.
    // As both are in one system the target stays on stave 1.
    const struct {
        const char *what;
        uint16_t first, last; // the block's staves and the target's
        int32_t toy;          // where the mouse goes, with the outline's end
        uint16_t wantfirst, wantlast;
    } cases[] = {
        {"both staves to the next system", 1, 2, 430, 3, 4},
        {"the lower stave to the next system's lower", 2, 2, 430, 4, 4},
        {"the upper stave to the next system's upper", 1, 1, 350, 3, 3},
        {"back to the first system", 3, 4, 190, 1, 2},
        {"within its own system", 1, 1, 170, 1, 1},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        for (const int sy : {100, 180, 340, 420}) {
            Tstaverecord &r = stave(sy, 1, sy == 100 || sy == 340);
            note(r, 100, 0, 3);
            add(r, okbarline, 200, sy);
        }
        open();
        session.block.firststave = session.block.targetfirststave = c.first;
        session.block.laststave = session.block.targetlaststave = c.last;
        session.block.start = session.block.dragstart = QPoint(90, score.staves[c.first]->sy - 20);
        session.block.end = session.block.dragend = QPoint(190, score.staves[c.last]->sy + 20);
        session.editmode = emblockcopy;
        session.tools.lastmousex = session.block.dragend.x();
        session.tools.lastmousey = session.block.dragend.y();
        // The limits are set for the staves where the target starts, so the move must get past
        // them to reach the other system.
        setdraglimits(score, session, session.block.targetfirststave, session.block.targetlaststave);
        move(session.block.dragend.x(), c.toy);
        EXPECT_EQ(session.block.targetfirststave, c.wantfirst) << c.what;
        EXPECT_EQ(session.block.targetlaststave, c.wantlast) << c.what;
        if (c.wantfirst != c.first)
            EXPECT_EQ(session.block.dragend.y(), score.staves[c.wantlast]->sy + 20) << c.what << ": the outline is on its staves";
    }
}

TEST_F(Block, ActionDialogButtonsCloseWithTheirResults)
{
    build();
    QStringList captions;
    // The timer waits for an event loop, and the first to run is the dialog's own, so the function
    // finds the dialog open as the active modal widget.
    QTimer::singleShot(0, [&] {
        QWidget *d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Block Tool Action"));
        for (QPushButton *b : d->findChildren<QPushButton *>()) {
            captions << b->text();
            // The loop runs on after the click, so the captions are complete even though the
            // dialog is already closing.
            if (b->text() == QStringLiteral("Mo&ve")) b->click();
        }
    });
    // With no runner set the window runs the dialog itself, which this test is about.
    TMDIChild::dialogrunner = nullptr;
    w->setmode(2);
    press(90, 80);
    move(160, 240);
    release(160, 240);
    EXPECT_EQ(captions.size(), 11) << "ten actions and Explain";
    EXPECT_TRUE(captions.contains(QStringLiteral("Copy &Many")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Properti&es")));
    // The same mode that the answer 7 leads to in the test of a moved block.
    EXPECT_EQ(session.editmode, 15) << "Move places the target";
}

} // namespace

namespace {

TEST_F(Mouse, TextIsFoundByItsBodyAndByItsExtenderEnd)
{
    Tstaverecord &r = stave(200, 1);
    Tobjectrecord &t = add(r, oktext, 100, 260);
    t.text.text = "la";
    t.text.emel = 80;
    open();
    EXPECT_TRUE(hitat(102, 262));
    EXPECT_EQ(session.pointer.hitpart, 0);
    // The extender is drawn lower than the text's own y by this font measure. Its end is at x 100
    // + emel 80 = 180, and 6 further right nothing is found any more.
    const int32_t y = 260 + fontmetric(score, 0, 1);
    EXPECT_TRUE(hitat(180, y));
    EXPECT_EQ(session.pointer.hitpart, 2) << "the extender's end";
    EXPECT_FALSE(hitat(186, y));
}

} // namespace

namespace {

TEST_F(Mouse, TextDragsKeepTheirHeightWithShiftAndMoveTheLineWithCtrl)
{
    Tstaverecord &r = stave(200, 1);
    Tobjectrecord &a = add(r, oktext, 100, 280);
    a.text.text = "la";
    Tobjectrecord &b = add(r, oktext, 300, 281);
    b.text.text = "lo";
    Tobjectrecord &c = add(r, oktext, 400, 320);
    c.text.text = "li";
    open();
    // Grabbed at 102 and let go at 132, the text moves by 30, from 100 to 130. The 20 downwards is
    // dropped because Shift was held during the moves.
    drag({102, 283}, {132, 303}, Qt::ShiftModifier);
    EXPECT_EQ(r.objects[1].x, 130);
    EXPECT_EQ(r.objects[1].y, 280) << "Shift keeps the height";
    drag({132, 283}, {152, 263}, Qt::ControlModifier);
    EXPECT_EQ(r.objects[1].x, 130) << "a line of text moves only up or down";
    EXPECT_EQ(r.objects[1].y, 260);
    // This text began at 281, one below the first, and still counts as the same line. Both end at
    // 260, so the difference of 1 is gone, while the text at 320 belongs to another line and
    // stays.
    EXPECT_EQ(r.objects[2].y, 260) << "the other text of that line goes with it";
    EXPECT_EQ(r.objects[2].x, 300);
    EXPECT_EQ(r.objects[3].y, 320);
}

} // namespace
