// Mouse gestures of the page's tools on a voice-and-piano system: the symbol
// that follows the pointer and where it lands, and the right button in the
// tools that answer it.
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "mousesend.h"
#include "dialogs/symbolform.h"
#include "model/extents.h"
#include "model/pointerstate.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/debugletters.h"
#include "services/textcodec.h"
#include "layout/objectreport.h"
#include "window/commands_place.h"
#include "window/playwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <functional>
#include <utility>
#include <vector>
#include <set>
#include <string>

namespace {

using namespace sv;

// Drives an open score window with made-up mouse and key events and checks what they do to the
// score, the session and the drawn page. The score has three staves at y 120, 260 and 340, each
// with notes at x 200 and 320, and the coordinates in the tests are chosen around these. move()
// and click() go through send(), which passes on the buttons held since the last event. Page
// checks copy the image, run a gesture and compare pixels with another copy or with a fresh
// drawall().
class Toolgestures : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    // The buttons down at the moment, kept between sendmouse() calls; after a gesture that ends in
    // mid drag it is not empty.
    Qt::MouseButtons held;
    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        resetselection(session);
        resetpointerstate(session);
        resettoolstate(session);
        userlevel = 1;
        createsuppressedmessages();
        // Voice, then the piano's two staves joined.
        for (int y : {120, 260, 340}) {
            Tstaverecord &r = svtest::plainstave(score, y);
            r.maxx = 600;
            svtest::note(r, 200, 0, 3);
            svtest::note(r, 320, 2, 3);
        }
        score.staves[1]->join = score.staves[2]->join = true;
        for (uint16_t s = 1; s <= score.stavecount; ++s) updatestave(score, session, s);
        svtest::openkeywindow(owneddocument, ownedsession, w);
        w->action(QStringLiteral("acToggleEdit"))->setChecked(true);
        w->shownpage = 1;
        w->setcurrentstave(1, true);
    }
    void TearDown() override
    {
        // The window goes first, since it works on the document and session that are reset below.
        w.reset();
        TMDIChild::dialogrunner = nullptr;
        // This flag and the runner live outside the fixture, so a value left here would reach the
        // next test.
        symbolsmany = false;
        suppressedmessages.reset();
        resetundo(doc);
        resetdrawstate();
        resetscore(doc, session);
    }
    void send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers mods)
    {
        svtest::sendmouse(*w, held, type, x, y, button, mods);
    }
    void move(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseMove, x, y, Qt::NoButton, m);
    }
    void click(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, x, y, b, m);
        send(QEvent::MouseButtonRelease, x, y, b, m);
    }
    // The palette gives back the symbol wanted, one placing.
    bool startsymbol(uint8_t wanted)
    {
        // The runner stays installed after this method returns, so it holds wanted by value.
        TMDIChild::dialogrunner = [wanted](QDialog &dialog) {
            auto &p = dynamic_cast<TSymbolForm &>(dialog);
            p.setmorethanone(false);
            p.show();
            const Timageinfo &c = p.cells[wanted];
            // The point is 3 pixels in from the cell's top left corner, so it falls inside the
            // cell and not on its edge.
            p.choose(QPoint(c.left + 3, c.top + 3), false);
            return p.result();
        };
        return startsymbolplacement(*w);
    }
    // Pixels that differ between two pages within r of a point.
    static int changedaround(const QImage &a, const QImage &b, QPoint p, int r)
    {
        // Counts over a square of 2r + 1 pixels a side, 25 by 25 for r 12. Points outside either
        // page are passed over, so a square wholly off the page gives 0.
        int n = 0;
        for (int y = p.y() - r; y <= p.y() + r; ++y)
            for (int x = p.x() - r; x <= p.x() + r; ++x)
                if (a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++n;
        return n;
    }
};

// Where a click leaves the chosen symbol: at the pointer, or on the stave
// it is nearest to when Shift is held or the symbol always stands on it.
TEST_F(Toolgestures, SymbolLandsOnTheNearestStaveWithShiftOrWhenItStandsOnOne)
{
    // With staves at 120, 260 and 340, a click at y 250 is 10 from stave 2, one at 330 is 10 from
    // stave 3, and one at 352 is 12 from stave 3.
    const struct Case {
        const char *name;
        uint8_t symbol;
        QPoint at;
        Qt::KeyboardModifiers mods;
        uint16_t stave;
        int y; // -1: the stave's own y
    } cases[] = {
        {"a dynamic stays where it is clicked", 139, {400, 150}, Qt::NoModifier, 1, 150},
        {"with Shift it goes on the voice's stave", 139, {440, 150}, Qt::ShiftModifier, 1, -1},
        {"with Shift by the piano's lower stave", 139, {400, 352}, Qt::ShiftModifier, 3, -1},
        {"a dotted barline stands on its stave", 224, {420, 250}, Qt::NoModifier, 2, -1},
        {"a half barline too", 225, {430, 330}, Qt::NoModifier, 3, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor goes back to stave 1, so a symbol that lands on stave 2 or 3 got there by the
        // pointer.
        w->setcurrentstave(1, true);
        ASSERT_TRUE(startsymbol(c.symbol));
        // Symbols of earlier cases stay in the score, so the count is taken anew for each case.
        const int before = score.staves[c.stave]->nobj;
        // The pointer first stands 10 above the click, so a symbol placed at this earlier height
        // would fail the check on y.
        move(c.at.x(), c.at.y() - 10, c.mods);
        click(c.at.x(), c.at.y(), Qt::LeftButton, c.mods);
        const Tstaverecord &r = *score.staves[c.stave];
        ASSERT_EQ(r.nobj, before + 1);
        // Objects count from 1 and a new one goes last, so nobj is its index.
        const Tobjectrecord &o = r.objects[r.nobj];
        EXPECT_EQ(o.typ, oksymbol);
        EXPECT_EQ(o.sy, c.symbol);
        EXPECT_EQ(o.x, c.at.x());
        EXPECT_EQ(o.y, c.y < 0 ? r.sy : c.y);
        // startsymbol() asks for a single placing, so the tool ends by itself after the click.
        EXPECT_EQ(session.editmode, emmusic);
    }
}

// The chosen symbol is shown where the pointer is, and only there; when the
// tool ends the page is the score's own again.
TEST_F(Toolgestures, TheChosenSymbolFollowsThePointerAndLeavesNoTrace)
{
    w->drawall(1);
    // copy() takes pixels of its own, so drawing on the page later cannot alter the picture
    // compared against.
    const QImage clean = w->pageimage.image().copy();
    ASSERT_TRUE(startsymbol(142));
    // The points are far enough apart that the squares of 12 around them do not overlap, and each
    // check sees one place only.
    const QPoint first(400, 90), second(520, 200);
    move(first.x(), first.y());
    const QImage atfirst = w->pageimage.image().copy();
    EXPECT_GT(changedaround(clean, atfirst, first, 12), 20) << "the symbol is shown at the pointer";
    move(second.x(), second.y());
    const QImage atsecond = w->pageimage.image().copy();
    EXPECT_EQ(changedaround(clean, atsecond, first, 12), 0) << "and taken away from where it was";
    EXPECT_GT(changedaround(clean, atsecond, second, 12), 20);
    // Across a note, whose highlight comes and goes under the pointer.
    move(200, 120);
    move(second.x(), second.y());
    // Here the whole page is compared, so a remnant of the highlight at the note would be found as
    // well as one near the pointer.
    EXPECT_EQ(w->pageimage.image(), atsecond);
    click(second.x(), second.y(), Qt::RightButton);
    EXPECT_EQ(session.editmode, emmusic);
    // The picture is taken before drawall() paints the page afresh, since that would cover up any
    // remnant.
    const QImage ended = w->pageimage.image().copy();
    w->drawall(1);
    EXPECT_EQ(changedaround(ended, w->pageimage.image(), second, 40), 0) << "nothing of the pointer is left";
}

// The right button in Selecting offers the selection's commands, merging
// only two bar rests with nothing but rests between them; in the Edit mode
// it opens the properties of the object.
TEST_F(Toolgestures, RightButtonInSelectingAndEditModes)
{
    Tstaverecord &voice = *score.staves[1];
    // The notes stand at x 200 and 320: rests at 360 and 450 have nothing between them, while
    // rests at 150 and 450 enclose both notes.
    const struct Case {
        const char *name;
        int from, to;
        bool merge;
    } cases[] = {
        {"rests with nothing between", 360, 450, true},
        {"rests either side of the notes", 150, 450, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Setting nobj back to this count at the end of the case drops the two rests, so the next
        // case begins with the notes alone.
        const int keep = voice.nobj;
        for (int x : {c.from, c.to}) {
            Tobjectrecord &rest = svtest::add(voice, oksymbol, x, voice.sy);
            rest.sy = 137;
            rest.spare = 2;
        }
        w->drawall(1);
        w->setmode(emselecting);
        ASSERT_EQ(session.editmode, emselecting);
        // The rests were appended, so they are the last two objects in both cases; only their x
        // tells whether notes lie between them.
        changeselection(score, session, 1, voice.nobj - 1, 1, 0);
        changeselection(score, session, 1, voice.nobj, 1, 0);
        // The click lands 60 above the stave, away from the rests, so the menu has to go by the
        // selection and not by an object under the pointer.
        click(470, 60, Qt::RightButton);
        QMenu *m = w->menu(QStringLiteral("pumpropdel"));
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->isVisible());
        std::set<std::string> offered;
        // Actions that are hidden still belong to the menu's list, so the visible ones are picked
        // out before names are compared.
        for (QAction *a : m->actions())
            if (a->isVisible() && !a->isSeparator()) offered.insert(a->objectName().toStdString());
        for (const char *name : {"acDeleteBlk", "acAlignV", "acAlignH", "tbAbort2"}) EXPECT_EQ(offered.count(name), 1u) << name;
        EXPECT_EQ(offered.count("miPropdelMerge"), c.merge ? 1u : 0u);
        EXPECT_EQ(session.editmode, emselecting) << "the menu acts on the selection kept";
        m->hide();
        w->setmode(emmusic);
        voice.nobj = uint8_t(keep);
    }

    int properties = 0;
    QObject::connect(w->action(QStringLiteral("acProperties")), &QAction::triggered, [&] { ++properties; });
    // Any dialog the command opens is answered at once with a rejection, so the test does not wait
    // for a user.
    TMDIChild::dialogrunner = [](QDialog &) { return int(QDialog::Rejected); };
    w->setmode(emedit);
    ASSERT_EQ(session.editmode, emedit);
    // The second note has pitch 2, and at 4 pixels a step it stands at 120 - 8 = 112.
    click(320, 112, Qt::RightButton);
    EXPECT_EQ(properties, 1);
}

// Between gestures the line, hairpin and shape tools keep one line from the
// cursor stave to the pointer, and leave the page as the score draws it.
TEST_F(Toolgestures, TheToolsTetherFollowsThePointerAndGoesWithTheTool)
{
    const struct Case {
        const char *name;
        uint8_t mode;
        Qt::MouseButton leave;
    } cases[] = {
        {"line", emline, Qt::RightButton},
        {"hairpin", emhairpin, Qt::RightButton},
        {"shape", emdrawing, Qt::RightButton},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->setmode(emmusic);
        w->setcurrentstave(1, true);
        // The pointer is placed before the mode changes, because the tool already draws a tether
        // on entry.
        move(380, 150);
        w->setmode(c.mode);
        ASSERT_EQ(session.editmode, c.mode);
        const QPoint entered(session.tools.lastmousex, session.tools.lastmousey);
        // The page under the tether drawn on entry.
        drawtetherline(score, 1, entered.x(), entered.y(), 1);
        const QImage base = w->pageimage.image().copy();
        // Drawing the same tether a second time takes it away again. The call before removed the
        // tool's tether for the copy, and this one puts it back, so that page and tool agree when
        // the pointer moves on.
        drawtetherline(score, 1, entered.x(), entered.y(), 1);
        move(450, 180);
        move(520, 200);
        EXPECT_EQ(QPoint(session.tools.lastmousex, session.tools.lastmousey), QPoint(520, 200));
        // Taking away one tether at the pointer has to give back the base page; one left behind at
        // the entry point or at (450, 180) would still show.
        drawtetherline(score, 1, 520, 200, 1);
        EXPECT_EQ(w->pageimage.image(), base) << "one tether, at the pointer";
        // The tether is put back, so the tool finds it on the page when it ends.
        drawtetherline(score, 1, 520, 200, 1);
        click(520, 200, c.leave);
        EXPECT_EQ(session.editmode, emmusic);
        const QImage ended = w->pageimage.image().copy();
        w->drawall(1);
        EXPECT_EQ(ended, w->pageimage.image()) << "nothing of the tool is left";
    }
}

// With the rulers shown, both mark where the pointer is, and only there.
TEST_F(Toolgestures, RulersMarkThePointer)
{
    w->resize(900, 700);
    w->showrulers(true, true);
    // Both rulers are copied unmarked, before the pointer first moves.
    const QImage top = w->rulertop.image().copy(), left = w->rulerleft.image().copy();
    // Counts the pixels that differ in a single column, which is where the top ruler's mark for
    // that x must be; row() does the same for the left ruler and y.
    auto column = [](const QImage &a, const QImage &b, int x) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    auto row = [](const QImage &a, const QImage &b, int y) {
        int n = 0;
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    move(300, 200);
    // The rulers share the pointer's coordinates: (300, 200) marks column 300 on the top ruler and
    // row 200 on the left one.
    EXPECT_GT(column(top, w->rulertop.image(), 300), 20);
    EXPECT_GT(row(left, w->rulerleft.image(), 200), 20);
    move(351, 222);
    EXPECT_EQ(column(top, w->rulertop.image(), 300), 0) << "the last mark taken away";
    EXPECT_EQ(row(left, w->rulerleft.image(), 200), 0);
    EXPECT_GT(column(top, w->rulertop.image(), 351), 20);
    EXPECT_GT(row(left, w->rulerleft.image(), 222), 20);
    // Without rulers the pointer marks nothing.
    w->showrulers(false, false);
    // Copied after the rulers are hidden, so whatever hiding them does to the image is not taken
    // for a mark.
    const QImage hidden = w->rulertop.image().copy();
    move(400, 240);
    EXPECT_EQ(w->rulertop.image(), hidden);
}

// The insertion point gives way to the highlight of an object under the
// pointer, on each stave of the system, and comes back on empty paper.
TEST_F(Toolgestures, HoveringAnObjectHidesTheInsertionPoint)
{
    w->setcurrentstave(2, true);
    w->showeditcursor(true, false);
    ASSERT_TRUE(w->cursorshown);
    // Stave 2 holds the insertion point, so the loop covers the cursor's own stave and both
    // others.
    for (uint16_t s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        const Tobjectrecord &n = score.staves[s]->objects[1];
        move(n.x, n.y);
        EXPECT_EQ(session.focusstave, s);
        EXPECT_FALSE(w->cursorshown);
        // x 560 lies past the last note at 320, and the point is 30 below the stave, so no object
        // is under the pointer and focusstave becomes -1.
        move(560, score.staves[s]->sy + 30);
        EXPECT_EQ(session.focusstave, -1);
        EXPECT_TRUE(w->cursorshown);
    }
}

// Esc leaves every tool that has nothing of its own to finish, and the page
// is the score's own again; it also stops the playback.
TEST_F(Toolgestures, EscapeLeavesTheToolsAndStopsPlayback)
{
    // A whole key stroke is sent straight to the window, so the result does not depend on which
    // widget has the focus.
    auto esc = [this] {
        for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent k(t, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            QApplication::sendEvent(w.get(), &k);
        }
    };
    // Each gesture brings its tool to the state in which Esc is to find it; for keyboard entry the
    // mode alone is enough.
    const struct Case {
        const char *name;
        uint8_t mode;
        std::function<void()> gesture;
    } cases[] = {
        {"block tool before its rectangle", emblocksoon, [this] { move(420, 200); }},
        {"selecting", emselecting, [this] { changeselection(score, session, 1, 1, 1, 0); }},
        {"line tool", emline, [this] { move(420, 200); }},
        {"hairpin tool with its point fixed", emhairpin,
         [this] {
             move(420, 160);
             click(420, 160);
             // The click before fixed the point. This press and the move after it begin a drag
             // that is not released, so Esc arrives with the button down.
             send(QEvent::MouseButtonPress, 430, 160, Qt::LeftButton, Qt::NoModifier);
             send(QEvent::MouseMove, 480, 170, Qt::NoButton, Qt::NoModifier);
         }},
        {"keyboard entry", emkeyboard, [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->setmode(emmusic);
        w->setcurrentstave(1, true);
        w->drawall(1);
        w->setmode(c.mode);
        ASSERT_EQ(session.editmode, c.mode);
        c.gesture();
        esc();
        EXPECT_EQ(session.editmode, emmusic);
        const QImage after = w->pageimage.image().copy();
        w->drawall(1);
        EXPECT_EQ(after, w->pageimage.image()) << "nothing of the tool is left on the page";
        // The hairpin case leaves the left button down; releasing it here lets the next case begin
        // with held empty.
        if (held) send(QEvent::MouseButtonRelease, 480, 170, Qt::LeftButton, Qt::NoModifier);
    }

    TPlayForm &player = w->playwindowform();
    // The flags are set by hand and nothing is played: the check is that Esc clears both.
    player.playing = true;
    w->followingplayback = true;
    esc();
    EXPECT_FALSE(player.playing);
    EXPECT_FALSE(w->followingplayback);
}

// Leaving a tool with Esc gives the insertion point back where it was, on
// the piano's lower stave: the line tool with or without a line drawn, the
// curve and hairpin tools.
TEST_F(Toolgestures, LeavingAToolShowsTheInsertionPointAgain)
{
    auto esc = [this] {
        for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent k(t, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            QApplication::sendEvent(w.get(), &k);
        }
    };
    const struct Case {
        const char *name;
        uint8_t mode;
        std::function<void()> gesture;
    } cases[] = {
        {"line tool, nothing drawn", emline, [this] { move(420, 300); }},
        {"line tool, a line drawn", emline,
         [this] {
             // This is a complete drag from x 420 to 500, so the button is up again before Esc is
             // sent.
             move(420, 300);
             send(QEvent::MouseButtonPress, 420, 300, Qt::LeftButton, Qt::NoModifier);
             send(QEvent::MouseMove, 470, 300, Qt::LeftButton, Qt::NoModifier);
             send(QEvent::MouseMove, 500, 300, Qt::LeftButton, Qt::NoModifier);
             send(QEvent::MouseButtonRelease, 500, 300, Qt::LeftButton, Qt::NoModifier);
         }},
        {"curve tool", emcurve, [this] { move(420, 300); }},
        {"hairpin tool", emhairpin, [this] { move(420, 300); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->setmode(emmusic);
        // Stave 3 and x 450 are where the cursor must turn up again, and the pixel count below
        // searches around this point.
        w->movecursorto(3, 450);
        w->drawall(1);
        w->showeditcursor(true, false);
        ASSERT_TRUE(w->cursorshown);
        w->setmode(c.mode);
        ASSERT_EQ(session.editmode, c.mode);
        c.gesture();
        esc();
        EXPECT_EQ(session.editmode, emmusic);
        EXPECT_EQ(session.currentstave, 3);
        EXPECT_TRUE(w->cursorshown);
        // Copied with the cursor visible. Hiding it next leaves the page without it, so the
        // difference between the two is the cursor's own pixels.
        const QImage after = w->pageimage.image().copy();
        w->showeditcursor(false, false);
        // The search covers x 430 to 470 and y 310 to 370, around (450, 340). The flag cursorshown
        // alone would not tell whether anything was drawn.
        int marks = 0;
        for (int y = 340 - 30; y <= 340 + 30; ++y)
            for (int x = 430; x <= 470; ++x) marks += after.pixel(x, y) != w->pageimage.image().pixel(x, y);
        EXPECT_GT(marks, 40) << "the cursor is drawn at the insertion point";
    }
}

// In the symbol tool the keys choose another symbol where the pointer
// stands, and count the repetitions of a repeatable one.
TEST_F(Toolgestures, SymbolToolKeysChooseAndRepeat)
{
    // The text is passed beside the key code because a made-up key event has none unless it is
    // given.
    auto key = [this](int k, const QString &text) {
        for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(t, k, Qt::NoModifier, text);
            QApplication::sendEvent(w.get(), &e);
        }
    };
    // P stops at 138 and F at 143, the two ends of the dynamics. In the Backspace case rep goes to
    // 1 with Space, back to 0 with the first Backspace, and must stay at 0 with the second.
    const struct Case {
        const char *name;
        uint8_t from;
        std::vector<std::pair<int, QString>> keys;
        uint8_t symbol;
        int rep;
    } cases[] = {
        {"Right: the next symbol", 139, {{Qt::Key_Right, {}}}, 140, 0},
        {"Left: the previous one", 139, {{Qt::Key_Left, {}}}, 138, 0},
        {"F: one dynamic louder", 139, {{Qt::Key_F, QStringLiteral("f")}}, 140, 0},
        {"F: none after fortissimo", 143, {{Qt::Key_F, QStringLiteral("f")}}, 143, 0},
        {"P: one dynamic softer", 141, {{Qt::Key_P, QStringLiteral("p")}}, 140, 0},
        {"P: none before pianissimo", 138, {{Qt::Key_P, QStringLiteral("p")}}, 138, 0},
        {"a digit picks a fingering", 245, {{Qt::Key_3, QStringLiteral("3")}}, 247, 0},
        {"a digit does nothing to a dynamic", 139, {{Qt::Key_3, QStringLiteral("3")}}, 139, 0},
        {"Space repeats a dot", 37, {{Qt::Key_Space, QStringLiteral(" ")}, {Qt::Key_Space, QStringLiteral(" ")}}, 37, 2},
        {"Backspace takes one back", 37,
         {{Qt::Key_Space, QStringLiteral(" ")}, {Qt::Key_Backspace, QStringLiteral("\b")},
          {Qt::Key_Backspace, QStringLiteral("\b")}},
         37, 0},
        {"a dynamic does not repeat", 139, {{Qt::Key_Space, QStringLiteral(" ")}}, 139, 0},
    };
    const QPoint at(400, 90);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->drawall(1);
        const QImage clean = w->pageimage.image().copy();
        ASSERT_TRUE(startsymbol(c.from));
        move(at.x(), at.y());
        const QImage before = w->pageimage.image().copy();
        for (const auto &[k, text] : c.keys) key(k, text);
        // Nothing is placed yet, so the symbol in hand is read from the session's template.
        const Tobjectrecord &t = session.inserttemplate;
        EXPECT_EQ(t.sy, c.symbol);
        EXPECT_EQ(int(t.symbol.rep), c.rep);
        EXPECT_EQ(session.editmode, emsymbol);
        // The pointer has not moved since the copy was made, so the key itself has to redraw the
        // symbol.
        if (c.symbol != c.from) {
            EXPECT_NE(w->pageimage.image(), before) << "the new symbol is shown";
        }
        click(at.x(), at.y(), Qt::RightButton);
        ASSERT_EQ(session.editmode, emmusic);
        // clean dates from before the tool was started, so this also shows that the right button
        // placed nothing here.
        EXPECT_EQ(changedaround(clean, w->pageimage.image(), at, 40), 0) << "nothing of the pointer is left";
    }
}

// Ctrl pressed with the pointer still shows what a Ctrl drag from there
// would move: a stave, a barline, the view.
TEST_F(Toolgestures, CtrlDownShowsWhatADragWouldMove)
{
    Tstaverecord &piano = *score.staves[2];
    // The barline stands on stave 2 at (420, 260), the spot of the third case.
    svtest::add(piano, okbarline, 420, piano.sy);
    w->drawall(1);
    // (560, 200) lies between staves 1 and 2, 80 below the one and 60 above the other; (560, 340)
    // is on stave 3 itself, past its notes.
    const struct Case {
        const char *name;
        QPoint at;
        int cursor;
    } cases[] = {
        {"empty paper: the view", {560, 200}, 16},
        {"a stave: the stave", {560, 340}, 19},
        {"a barline: the barline", {420, 260}, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        move(c.at.x(), c.at.y());
        // Without this check a cursor left from the case before could pass for the answer to the
        // key.
        ASSERT_NE(w->imagecursor, c.cursor);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(w.get(), &down);
        EXPECT_EQ(w->imagecursor, c.cursor);
        // Ctrl is let go so that the next case starts from another cursor, as the ASSERT_NE above
        // needs.
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &up);
    }
}

// The symbol tool tells how its symbol is placed, and places it at the
// score's default symbol size.
TEST_F(Toolgestures, SymbolToolHintAndDefaultSize)
{
    // The default is not 0, so a symbol that takes it can be told from one that keeps no size.
    score.scoreoptions.defss = 3;
    // The trill extension keeps no size of its own.
    const struct Case {
        uint8_t symbol;
        // hint is the first of two consecutive string numbers: 562 means that strings 562 and 563
        // are joined in the tool tip.
        int hint, size;
    } cases[] = {{139, 562, 3}, {180, 558, 0}, {36, 556, 3}, {70, 556, 3}, {147, 556, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.symbol));
        ASSERT_TRUE(startsymbol(c.symbol));
        EXPECT_EQ(w->ScrollBox1->toolTip().toStdString(), loadstr(c.hint) + loadstr(c.hint + 1));
        const int before = score.staves[1]->nobj;
        // (380, 100) is 20 above stave 1 and far from the others, so the new object is looked for
        // on stave 1.
        click(380, 100);
        ASSERT_EQ(score.staves[1]->nobj, before + 1);
        EXPECT_EQ(score.staves[1]->objects[score.staves[1]->nobj].omag, c.size);
        // Cutting nobj back drops the placed symbol, so each case clicks the same spot on the same
        // stave; drawall() then clears it from the page.
        score.staves[1]->nobj = uint8_t(before);
        w->drawall(1);
    }
}

// With the debug letter "$" the page's hint over an object is that object's
// report, above the beginner's level only.
TEST_F(Toolgestures, DebugHintReportsTheObjectUnderThePointer)
{
    const Tobjectrecord &n = score.staves[3]->objects[2];
    // The first case meets all three conditions, and each of the others fails just one: level 1,
    // the letter off, the pointer on empty paper.
    const struct Case {
        int level;
        bool debug;
        QPoint at;
        bool reported;
    } cases[] = {
        {2, true, QPoint(n.x, n.y), true},
        {1, true, QPoint(n.x, n.y), false},
        {2, false, QPoint(n.x, n.y), false},
        {2, true, QPoint(560, 200), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.debug ? " $" : "") + " at " + std::to_string(c.at.x()));
        userlevel = c.level;
        setdebugoption('$', c.debug);
        move(c.at.x(), c.at.y());
        bool canshow = false;
        TMDIChild::Thintinfo info;
        // The handler is called directly, so the test need not wait for a tool tip to come up.
        w->showhinthandler(w->ScrollBox1, canshow, info);
        const std::string report = describeobject(score, 3, 2);
        // An empty report would equal an empty hint, and the comparison below would prove nothing.
        ASSERT_FALSE(report.empty());
        // Comparing with the flag checks both ways: the report has to appear in the first case and
        // to be absent in the others.
        EXPECT_EQ(info.text == toqstring(report), c.reported);
        EXPECT_EQ(info.colour == 0xF1C7B8u, c.reported);
    }
    // The debug letter is set outside the fixture's own state, so it is turned off here for the
    // tests that follow.
    setdebugoption('$', false);
}

// A page narrower than the window stays centred as the window grows.
TEST_F(Toolgestures, ResizingKeepsANarrowPageCentred)
{
    w->show();
    w->resize(700, 600);
    // The new size reaches the layout only when its events are delivered; the widths read below
    // would otherwise be the old ones.
    QApplication::processEvents();
    ASSERT_TRUE(w->setuppageimage());
    const int imagewidth = w->MainImage->width();
    // At 700 the page is wider than its box, so the x kept in wide is that of a page that is not
    // centred.
    ASSERT_GT(imagewidth, w->ScrollBox1->width());
    const int wide = w->MainImage->x();
    for (const int width : {1500, 1900}) {
        SCOPED_TRACE(width);
        w->resize(width, 600);
        QApplication::processEvents();
        const int box = w->ScrollBox1->width();
        ASSERT_GT(box, width - 200) << "the box follows the window";
        // A page of 1000 in a box of 1480 starts at (1480 - 1000) / 2 = 240; in a box of 1010 half
        // the gap is 5, and the margin of 10 holds instead. While the box is no wider than the
        // page, x stays what it was at 700.
        EXPECT_EQ(w->MainImage->x(), box > imagewidth ? std::max(10, (box - imagewidth) / 2) : wide);
    }
}

} // namespace
