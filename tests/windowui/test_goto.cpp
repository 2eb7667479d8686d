// Going to a bar, bringing systems into view, smooth scrolling, the wheel,
// the page moves and the stave-name search.
#include "windowfixture.h"

#include "layout/barqueries.h"
#include "layout/bartarget.h"
#include "layout/barnumbers.h"
#include "model/staves.h"
#include "services/terminology.h"
#include "window/commands_checks.h"

#include <QApplication>
#include <QWheelEvent>

#include <functional>
#include <vector>


namespace {

using svtest::add;
using svtest::note;

// Moves the cursor stave and the view through a small score by bar, page, system, wheel and stave
// name, and checks where they end up. Most tests call build() and then open() the window; the last
// one lays out its own systems. Commands that would ask something take their answer from
// hooks.inputanswers or a replaced name chooser, which must be set before the command runs.
// Results are read from the session's cursor stave and x, the shown page, the image position and
// the recorded messages.
class Goto : public svtest::WindowTest {
protected:
    // Two one-stave systems on page 1 and one on page 2. The first holds a
    // four-bar rest and ends with a barline after its last note.
    void build()
    {
        // Staves are numbered from 1 in the order they are added, so this is stave 1, the next
        // stave 2, and the one on page 2 stave 3. The tests rely on these numbers.
        sv::Tstaverecord &a = stave(100);
        note(a, 60, 0, 3);
        add(a, sv::okbarline, 100, a.sy);
        note(a, 120, 1, 3);
        add(a, sv::okbarline, 160, a.sy);
        sv::Tobjectrecord &rest = add(a, sv::oksymbol, 200, a.sy);
        rest.sy = 137;
        // The rest's length in bars. The barline at 160 opens bar 3, so the rest covers bars 3 to
        // 6 and the note at 260 is in bar 7.
        rest.spare = 4;
        add(a, sv::okbarline, 240, a.sy);
        note(a, 260, 2, 3);
        // Opens bar 8 with nothing behind it on this stave, so bar 8 is found at the start of
        // stave 2.
        add(a, sv::okbarline, 300, a.sy);
        sv::Tstaverecord &b = stave(300);
        note(b, 80, 0, 3);
        add(b, sv::okbarline, 140, b.sy);
        // No barline follows, so bar 9 runs on into the system on page 2, and the barline at 150
        // there opens bar 10.
        note(b, 170, 0, 3);
        sv::Tstaverecord &c = stave(100, 2);
        note(c, 90, 0, 3);
        add(c, sv::okbarline, 150, c.sy);
        extents();
        score.scorepagecount = 2;
    }
};

TEST_F(Goto, BarsLandOnNotesRestsAndNextSystems)
{
    build();
    sv::TMDIChild &w = open();
    w.shownpage = 1;
    w.drawall(1);
    struct Case {
        int bar, stave, x, page;
    } cases[] = {
        {1, 1, 60, 1},   // the score's first bar: its music start
        {2, 1, 120, 1},  // the first note after the barline
        {4, 1, 200, 1},  // inside the four-bar rest
        {6, 1, 200, 1},
        {8, 2, 80, 1},   // a closing barline: the next system's music start
        {10, 3, 150, 2}, // the last system's closing barline stays put
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(w.gotobar(uint16_t(c.bar))) << c.bar;
        EXPECT_EQ(session.currentstave, c.stave) << c.bar;
        EXPECT_EQ(session.cursorx, c.x) << c.bar;
        EXPECT_EQ(w.shownpage, c.page) << c.bar;
        EXPECT_TRUE(w.cursorshown) << c.bar;
    }
    EXPECT_TRUE(hooks.messages.empty());
    // The score ends at bar 10, so 99 is refused with false and a message, while the successful
    // moves above gave none.
    EXPECT_FALSE(w.gotobar(99));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Go to bar");
    EXPECT_EQ(hooks.messages[0].text, "Bar number 99 not found");
    sv::language = 1;
    w.gotobar(12);
    EXPECT_EQ(hooks.messages.back().heading, "Go to measure");
    EXPECT_EQ(hooks.messages.back().text, "Measure number 12 not found");
    // The language is a global that outlives this test, so it is set back for the tests that
    // follow.
    sv::language = 0;
}

TEST_F(Goto, PagesTopAndEnd)
{
    build();
    sv::TMDIChild &w = open();
    w.shownpage = 1;
    w.acNextpageExecute();
    EXPECT_EQ(w.shownpage, 2);
    // QAction ignores trigger() while it is explicitly disabled. Without this line, staying on
    // page 2 could merely mean that the command never ran.
    w.action(QStringLiteral("acNextpage"))->setEnabled(true);
    w.action(QStringLiteral("acNextpage"))->trigger();
    EXPECT_EQ(w.shownpage, 2) << "no page after the last";
    w.action(QStringLiteral("acTop"))->setEnabled(true);
    w.action(QStringLiteral("acTop"))->trigger();
    EXPECT_EQ(w.shownpage, 1);
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_EQ(session.cursorx, sv::typingstartx(score, 1)) << "where Home puts it, clear of the opening signatures";
    EXPECT_GT(session.cursorx, 40);
    w.action(QStringLiteral("acPageBottom"))->trigger();
    EXPECT_EQ(session.currentstave, 2);
    w.acPageTopExecute();
    EXPECT_EQ(session.currentstave, 1);
    w.acEndExecute();
    EXPECT_EQ(w.shownpage, 2);
    EXPECT_EQ(session.currentstave, 3);
    w.acPrevPageExecute();
    // The second call starts on page 1 already and must stay there.
    w.acPrevPageExecute();
    EXPECT_EQ(w.shownpage, 1);

    session.editmode = sv::emmusic;
    w.acPreviewExecute();
    EXPECT_EQ(session.editmode, sv::empreview);
    w.acPreviewExecute();
    EXPECT_EQ(session.editmode, sv::emmusic);
    session.editmode = sv::emtext;
    w.acPreviewExecute();
    EXPECT_EQ(session.editmode, sv::emtext) << "only Music and Preview swap";
}

// A note still pending when a command moves the cursor stave is stored on
// the stave it was typed on, as Enter would, before the cursor leaves.
TEST_F(Goto, MovingTheCursorStaveStoresAPendingNoteFirst)
{
    build();
    sv::TMDIChild &w = open();
    w.shownpage = 1;
    w.drawall(1);
    struct Case {
        const char *command;
        int from, to;
        std::function<void()> run;
    } cases[] = {
        {"page top", 2, 1, [&] { w.acPageTopExecute(); }},
        {"page bottom", 1, 2, [&] { w.acPageBottomExecute(); }},
        {"go to bar", 2, 1, [&] { w.gotobar(1); }},
        {"show problem bar", 2, 1, [&] { sv::showproblembar(w, 1, 2); }},
        {"go to system", 2, 1, [&] {
             // Queued inside the case, so the answer is there just when this command asks for it.
             hooks.inputanswers = {std::string("1")};
             w.Systemnumber1Click();
         }},
        {"no move", 1, 1, [&] { w.movecursorstave(0); }},
    };
    for (const Case &c : cases) {
        w.setcurrentstave(uint16_t(c.from), true);
        session.cursorx = 230;
        // Counted anew each round, before the note is typed, because notes stored in earlier
        // rounds stay in the score. The cases use staves 1 and 2 alone, so the other stave is
        // simply the one that isn't from.
        const int before = score.staves[c.from]->nobj, other = score.staves[c.from == 1 ? 2 : 1]->nobj;
        w.enternote('E', true);
        ASSERT_TRUE(session.inserting) << c.command;
        c.run();
        EXPECT_EQ(session.currentstave, c.to) << c.command;
        if (c.to == c.from) {
            EXPECT_TRUE(session.inserting) << c.command << ": nothing happens for no move";
            // Ends the entry that the command rightly left pending.
            w.escapekey();
            continue;
        }
        EXPECT_FALSE(session.inserting) << c.command;
        EXPECT_EQ(score.staves[c.from]->nobj, before + 1) << c.command;
        // Catches a note stored on the stave the cursor moved to.
        EXPECT_EQ(score.staves[c.from == 1 ? 2 : 1]->nobj, other) << c.command;
    }
}

// A key whose press a menu shortcut took (Alt+PageDown turns the page) does
// nothing more when it comes up, also when Alt is let go first; a page key
// pressed and let go in the window still moves the cursor stave.
TEST_F(Goto, AKeyWhosePressAShortcutTookDoesNothingWhenItComesUp)
{
    build();
    // Gives page 2 a second stave, stave 4, so that a page key has somewhere to go from stave 3.
    note(stave(300, 2), 90, 0, 3);
    extents();
    sv::TMDIChild &w = open();
    w.gotopage(1, true);
    ASSERT_EQ(session.editmode, sv::emmusic);
    auto key = [&](QEvent::Type type, int k) {
        QKeyEvent e(type, k, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
    };
    w.action(QStringLiteral("acNextpage"))->setEnabled(true);
    // Triggering the action plays the part of the shortcut: the page turns while the window sees
    // no key press, just the releases sent next.
    w.action(QStringLiteral("acNextpage"))->trigger();
    key(QEvent::KeyRelease, Qt::Key_Alt);
    key(QEvent::KeyRelease, Qt::Key_PageDown);
    EXPECT_EQ(w.shownpage, 2);
    // Had the lone release counted as a page key, the cursor would already be on stave 4.
    EXPECT_EQ(session.currentstave, 3) << "the page's first stave";
    key(QEvent::KeyPress, Qt::Key_PageDown);
    key(QEvent::KeyRelease, Qt::Key_PageDown);
    EXPECT_EQ(session.currentstave, 4);
}

// Turning the page makes its first stave the cursor stave: a pending note is
// stored on the stave it was typed on first; where no page is turned it stays
// pending.
TEST_F(Goto, TurningThePageStoresAPendingNoteFirst)
{
    build();
    sv::TMDIChild &w = open();
    struct Case {
        const char *command;
        int page, from, to;
        std::function<void()> run;
    } cases[] = {
        {"next page", 1, 2, 3, [&] { w.acNextpageExecute(); }},
        {"previous page", 2, 3, 1, [&] { w.acPrevPageExecute(); }},
        {"go to page", 1, 2, 3, [&] {
             hooks.inputanswers = {std::string("2")};
             w.Pagenumber1Click();
         }},
        {"next system off the page", 1, 2, 3, [&] { w.movetosystem(1); }},
        {"previous system off the page", 2, 3, 2, [&] { w.movetosystem(-1); }},
        {"next page on the last page", 2, 3, 3, [&] { w.acNextpageExecute(); }},
        {"next system on the last page", 2, 3, 3, [&] { w.movetosystem(1); }},
    };
    for (const Case &c : cases) {
        w.gotopage(uint16_t(c.page), true);
        // Must follow gotopage, which itself makes the page's first stave the cursor stave.
        w.setcurrentstave(uint16_t(c.from), true);
        session.cursorx = 120;
        // One slot more than there are staves, since staves count from 1 and slot 0 stays unused.
        std::vector<int> counts(size_t(score.stavecount) + 1);
        for (int s = 1; s <= score.stavecount; ++s) counts[size_t(s)] = score.staves[s]->nobj;
        w.enternote('E', true);
        ASSERT_TRUE(session.inserting) << c.command;
        c.run();
        EXPECT_EQ(session.currentstave, c.to) << c.command;
        if (c.to == c.from) {
            EXPECT_TRUE(session.inserting) << c.command << ": no page turned";
            w.escapekey();
            continue;
        }
        EXPECT_FALSE(session.inserting) << c.command;
        EXPECT_EQ(score.staves[c.from]->nobj, counts[size_t(c.from)] + 1) << c.command;
        // The one added note belongs to the stave it was typed on; every other stave must keep its
        // count.
        for (int s = 1; s <= score.stavecount; ++s)
            if (s != c.from) EXPECT_EQ(score.staves[s]->nobj, counts[size_t(s)]) << c.command << ", stave " << s;
    }
}

TEST_F(Goto, SmoothScrollDropsTheRemainderAndSystemsComeIntoView)
{
    build();
    sv::TMDIChild &w = open();
    w.noscroll = false;
    const QPoint start = w.MainImage->pos();
    // Steps of 10 fit twice into 25, so the image moves by 20 and the last 5 are dropped; likewise
    // 37 gives 30 below.
    w.smoothscroll(-25, 0, 10);
    EXPECT_EQ(w.smoothscrolled, QPoint(-20, 0));
    EXPECT_EQ(w.MainImage->pos(), start + QPoint(-20, 0));
    w.smoothscroll(0, -37, 10);
    EXPECT_EQ(w.MainImage->pos(), start + QPoint(-20, -30));
    // Stave 2's system scrolled out above the box comes back.
    bool atlimit = false;
    w.imagescroll(0, -420, atlimit);
    ASSERT_FALSE(w.isrowvisible(score.staves[2]->miny - 20));
    // Taken before the system is brought back, as that scroll changes the distance. It must exceed
    // 10, or there would be no whole step to see.
    const int distance = w.systemscrolldistance(2);
    EXPECT_GT(distance, 10);
    w.makeStaveNumberOnScreen(2);
    // Whole steps of 10: less than one step is left over.
    EXPECT_EQ(w.smoothscrolled, QPoint(0, distance / 10 * 10));
    EXPECT_LT(w.systemscrolldistance(2), 10);
    EXPECT_TRUE(w.isrowvisible(score.staves[2]->miny));
    EXPECT_TRUE(w.isrowvisible(score.staves[2]->maxy + 20));
}

TEST_F(Goto, TheWheelScrollsDownOrAcrossByHalf)
{
    build();
    sv::TMDIChild &w = open();
    w.noscroll = false;
    // Sends one wheel event straight to the window and returns how far the image moved, so a call
    // doesn't depend on where earlier ones left it.
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
        const QPoint before = w.MainImage->pos();
        QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), buttons, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
        return w.MainImage->pos() - before;
    };
    EXPECT_EQ(wheel(-120, Qt::NoModifier, Qt::NoButton), QPoint(0, -120));
    // Shift turns the scroll sideways and halves it, rounding towards zero: -135 gives -67, and
    // with Ctrl 41 gives 20. A held right button does the same.
    EXPECT_EQ(wheel(-135, Qt::ShiftModifier, Qt::NoButton), QPoint(-67, 0));
    EXPECT_EQ(wheel(41, Qt::ControlModifier, Qt::NoButton), QPoint(20, 0));
    EXPECT_EQ(wheel(-30, Qt::NoModifier, Qt::RightButton), QPoint(-15, 0));
    // The left button alone is not a modifier.
    EXPECT_EQ(wheel(-30, Qt::NoModifier, Qt::LeftButton), QPoint(0, -30));
    // In Preview the same wheel turn leaves the image where it is.
    session.editmode = sv::empreview;
    EXPECT_EQ(wheel(-120, Qt::NoModifier, Qt::NoButton), QPoint(0, 0));
}

TEST_F(Goto, NextStaveNamed)
{
    build();
    sv::TMDIChild &w = open();
    // With one distinct name there is nothing to choose, so the command reports that and stops.
    for (int s = 1; s <= 3; ++s) score.staves[s]->sname = "Flute";
    w.miGotoStaveNamedClick();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Go to system named");
    EXPECT_EQ(hooks.messages[0].text, "There is only stave name found: \"Flute\".\r\rGo To aborted.");
    score.staves[2]->sname = "Oboe";
    score.staves[3]->sname = "Oboe";
    std::vector<std::string> offered;
    sv::stavenamechooser = [&](const std::vector<std::string> &names, int, std::string &chosen) {
        offered = names;
        chosen = "Oboe";
        return true;
    };
    session.currentstave = 2;
    w.miGotoStaveNamedClick();
    // Three staves but two distinct names: each name is offered once.
    EXPECT_EQ(offered.size(), 2u);
    // Stave 2 is an Oboe itself, so the search has to begin behind the cursor stave to reach stave
    // 3 and turn to page 2.
    EXPECT_EQ(session.currentstave, 3) << "the first after the cursor stave";
    EXPECT_EQ(w.shownpage, 2);
    // Returning false means the choice was cancelled. The successful search added no message, so
    // the abort is the second one.
    sv::stavenamechooser = [](const std::vector<std::string> &, int, std::string &) { return false; };
    w.miGotoStaveNamedClick();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].text, "Aborted.");
}

// Voice and piano: the piano's two staves share a name, and the second
// system adds an unnamed stave and a flute.
TEST_F(Goto, NextStaveNamedBoldsTheFirstSystemsNamesAndFindsAnUnnamedStave)
{
    // The true links a stave with the next one: staves 1 to 3 form the first system and staves 4
    // to 6 the second.
    stave(100, 1, true).sname = "Voice";
    stave(200, 1, true).sname = "Piano";
    stave(300).sname = "Piano";
    stave(100, 2, true).sname = "Voice";
    stave(200, 2, true);
    stave(300, 2).sname = "Flute";
    extents();
    score.scorepagecount = 2;
    sv::TMDIChild &w = open();
    const auto kept = sv::stavenamechooser;
    std::vector<std::string> offered;
    // Starts at a value that no count of names can have, so a chooser that was never called shows
    // up.
    int bold = -1;
    sv::stavenamechooser = [&](const std::vector<std::string> &names, int onfirst, std::string &chosen) {
        offered = names;
        bold = onfirst;
        // The third entry is the label shown for a stave without a name; the search must turn it
        // back into an empty name to find stave 5.
        chosen = names[2];
        return true;
    };
    session.currentstave = 1;
    w.miGotoStaveNamedClick();
    // The replacement refers to this test's local variables, so it is removed as soon as the
    // command returns.
    sv::stavenamechooser = kept;
    // Names come in order of first appearance with repeats dropped, so those of the first system
    // lead the list and their number is enough to mark them.
    EXPECT_EQ(offered, (std::vector<std::string>{"Voice", "Piano", "(Unnamed)", "Flute"}));
    EXPECT_EQ(bold, 2) << "the first system holds two names, not three";
    EXPECT_EQ(session.currentstave, 5) << "the unnamed stave";
}

} // namespace
