// The Page, Bar and Tools commands over the window's score: stave size and
// page width changes, the page layout, page coverage, multi-bar rest counts
// and first- and second-time bars.
#include "windowfixture.h"
#include "menushown.h"

#include "layout/undorestore.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/commands_bar.h"
#include "window/commands_page.h"
#include "window/commands_system.h"
#include "window/commands_tools.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

#include <cstdio>
#include <optional>

namespace {

using namespace sv;

// Tests share one open undo journal and a set of replaceable choosers. A test builds its staves,
// calls extents and then open, installs a chooser in place of a dialog, runs a command, and reads
// the result from the score, the scripted hooks and the journal.
class Pagebarcommands : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        // The depth is set before undoopen, so the journal opens with room for the single steps
        // the tests take back.
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        // The choosers live outside the fixture, and some tests install lambdas that hold
        // references to their own local counters. Left in place, they would be called after those
        // locals are gone.
        pagelayouteditor = nullptr;
        layoutchangechooser = nullptr;
        cutoffchooser = nullptr;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    QAction *item(const char *name) { return window->action(QString::fromLatin1(name)); }
    // The new object is returned by reference, so a caller can set further fields on it. Type 3 is
    // the repeat end used in the time bar test, and 0 is a plain barline.
    static Tobjectrecord &barline(Tstaverecord &r, int x, uint8_t type)
    {
        Tobjectrecord &o = svtest::add(r, okbarline, x, r.sy);
        o.barline.btyp = type;
        return o;
    }
};

// What counts is the change in page width in units, not the change in scale. The width is inches
// times 32 divided by the scale, so 0.2505 gives about 958 against 960 and is no change, while
// 0.2510 gives about 956 and is one.
TEST_F(Pagebarcommands, AStaveSizeChangeOfTwoUnitsOrLessIsNoChange)
{
    stave(100);
    extents();
    open();
    // Printable width 7.5 inches: 960 units at 0.25.
    ASSERT_EQ(usablepagewidth(score.pagesetup, 0.25), 960);
    int asked = 0;
    // Returning 0 abandons the change, so the scale stays at 0.25 and every case starts from the
    // same score.
    layoutchangechooser = [&asked](int32_t, int32_t, int32_t) {
        ++asked;
        return 0;
    };
    struct Case {
        double newscale;
        bool same;
    };
    for (const Case c : {Case{0.2505, true}, Case{0.2495, true}, Case{0.2510, false}, Case{0.3, false}}) {
        hooks.messages.clear();
        asked = 0;
        applystavesize(*window, true, 0.25, c.newscale, 0.5);
        // The list is checked for being empty first, because the cases with a real change may
        // leave no message to index.
        const bool said = !hooks.messages.empty() &&
                          hooks.messages[0].text == "The new stave size is the same as the old! - no change made.";
        EXPECT_EQ(said, c.same) << c.newscale;
        if (said) {
            EXPECT_EQ(hooks.messages[0].heading, "Stave size change");
        }
        // The chooser must stay silent when the size counts as unchanged, and be asked exactly
        // once otherwise.
        EXPECT_EQ(asked, c.same ? 0 : 1) << c.newscale;
        EXPECT_DOUBLE_EQ(score.stavescale, 0.25) << "abandoned or no change";
        EXPECT_FALSE(window->modified());
    }
    // The user takes the new widths: the stave scale changes, the stave
    // ends with it, and one Undo takes both back.
    const int16_t end = score.staves[1]->maxx;
    // Action 2 moves the stave ends by the change in page width.
    layoutchangechooser = [](int32_t, int32_t, int32_t) { return 2; };
    applystavesize(*window, true, 0.25, 0.3, 0.5);
    EXPECT_DOUBLE_EQ(score.stavescale, 0.3);
    // At 0.3 the page is about 800 units wide, 160 fewer than before, so a stave that ended at 500
    // now ends at about 340.
    EXPECT_EQ(score.staves[1]->maxx, end + usablepagewidth(score.pagesetup, 0.3) - 960);
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_DOUBLE_EQ(score.stavescale, 0.25);
    EXPECT_EQ(score.staves[1]->maxx, end);
    // An empty journal after one undo shows that the scale and the stave ends were stored together
    // as a single step.
    EXPECT_FALSE(canundo(doc.journal));
}

// The new and old widths are passed in directly, so the limit can be tested to the unit. A stave
// needs 5 units between its end and the page edge: 500 fits in 505 but not in 504.
TEST_F(Pagebarcommands, ANarrowerPageAsksOnlyWhenAStaveNoLongerFits)
{
    stave(100); // ends at 500; its clef is the rightmost object
    extents();
    open();
    // This copy serves as the set-up to return to, and later as the reference for the comparison
    // of the whole record.
    const Tpagesetup old = score.pagesetup;
    int cutasked = 0, changeasked = 0;
    // The two choosers count separately, because a narrower page must lead to the cut-off question
    // and a wider one to the layout question, not both.
    cutoffchooser = [&cutasked] {
        ++cutasked;
        return 1;
    };
    layoutchangechooser = [&changeasked](int32_t, int32_t, int32_t) {
        ++changeasked;
        return 0;
    };
    // 505 still leaves 5 units beyond the stave's end: nothing asked.
    applylayoutwidth(*window, 505, 960, old, true);
    EXPECT_TRUE(hooks.messages.empty());
    EXPECT_EQ(cutasked + changeasked, 0);
    EXPECT_EQ(score.staves[1]->maxx, 500);
    // 504 does not: the staves are cut near the new edge.
    applylayoutwidth(*window, 504, 960, old, true);
    EXPECT_EQ(cutasked, 1);
    EXPECT_EQ(changeasked, 0);
    // The cut leaves the same 5 units free: 504 - 5 = 499.
    EXPECT_EQ(score.staves[1]->maxx, 499);
    // A wider page asks how to change the layout; abandoning puts the whole
    // old set-up back.
    score.pagesetup.leftm = 0.25;
    // A left margin of 0.25 instead of 0.5 adds a quarter inch, which is 32 units at scale 0.25,
    // hence 992 against 960.
    applylayoutwidth(*window, 992, 960, old, true);
    EXPECT_EQ(changeasked, 1);
    // The whole record is compared, so any other field that came back different would show up as
    // well as the margin.
    EXPECT_EQ(std::memcmp(&score.pagesetup, &old, sizeof old), 0);
}

// Setting the header margin to 0 removes the header texts, and that removal has to share an undo
// step with the margin change itself.
TEST_F(Pagebarcommands, PageLayoutWithoutHeaderMarginDropsHeadersAsOneStep)
{
    stave(100);
    extents();
    // Header and footer texts are kept on stave 0, apart from the music staves, which start at 1.
    svtest::add(*score.staves[0], okheadertext, 100, 10);
    svtest::add(*score.staves[0], okfootertext, 100, 10);
    score.pagesetup.headm = 0.5;
    score.pagesetup.footm = 0.5;
    open();
    // Abandoned in the dialog: nothing changes.
    TMDIChild::dialogrunner = [](QDialog &) { return int(QDialog::Rejected); };
    item("PageLayoutitem")->trigger();
    // The runner is taken away again once the rejected dialog has been tested; from here on
    // pagelayouteditor answers instead.
    TMDIChild::dialogrunner = nullptr;
    EXPECT_EQ(score.staves[0]->nobj, 2);
    EXPECT_FALSE(canundo(doc.journal));

    // The editor changes the set-up it is handed and returns true for a confirmed dialog, false
    // for a cancelled one.
    pagelayouteditor = [](Tpagesetup &p) {
        p.headm = 0;
        return true;
    };
    item("PageLayoutitem")->trigger();
    // Objects are numbered from 1. With the header gone from place 1, the footer moves down from
    // place 2 to fill it.
    ASSERT_EQ(score.staves[0]->nobj, 1);
    EXPECT_EQ(score.staves[0]->objects[1].typ, okfootertext);
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[0]->nobj, 2);
    EXPECT_DOUBLE_EQ(score.pagesetup.headm, 0.5);

    // Cancelled, or confirmed unchanged: no step is left behind.
    pagelayouteditor = [](Tpagesetup &) { return false; };
    // The stave size item reaches the same editor as the page layout item, so a cancel is tried
    // through one and an unchanged OK through the other.
    item("Stavesizeitem")->trigger();
    pagelayouteditor = [](Tpagesetup &) { return true; };
    item("PageLayoutitem")->trigger();
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Pagebarcommands, PageCoverageCountsTheInkOfThePageShown)
{
    stave(100);
    extents();
    open();
    QAction *coverage = item("miPagecoverage");
    ASSERT_TRUE(window->menu(QStringLiteral("MItoolsOther"))->actions().contains(coverage));

    // A blank page gives a known result of 0.0% before any ink is set.
    window->pageimage.image().fill(Qt::white);
    coverage->trigger();
    // The command gives two messages: the heading is checked on the first and the percentage on
    // the second.
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].heading, "Page coverage");
    EXPECT_EQ(hooks.messages[1].text, "Black usage 0.0% of page including margins.");

    // 40 x 60 ink pixels on a page image of the printable area.
    QImage &page = window->pageimage.image();
    page.fill(Qt::white);
    for (int y = 100; y < 160; ++y)
        for (int x = 50; x < 90; ++x) page.setPixel(x, y, colourtoqrgb(inkcolour));
    // The image covers only the area inside the margins, 7.5 by 10 inches, while the percentage is
    // of the full 8.5 by 11 sheet. The share of ink pixels is therefore scaled by 75 / 93.5.
    const double printable = (8.5 - 1.0) * (11 - 1.0);
    const double expected = 2400.0 * printable / (double(page.width()) * page.height()) / (8.5 * 11) * 100;
    char text[100];
    std::snprintf(text, sizeof text, "Black usage %0.1f%% of page including margins.", expected);
    hooks.messages.clear();
    coverage->trigger();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[1].text, text);
    // The message is rounded to one decimal, so the function is also called directly to compare
    // the unrounded value.
    EXPECT_NEAR(inkcoverage(window->pageimage, inkcolour, score.pagesetup), expected, 1e-9);
    // A figure of 0.05 or less could print as 0.0, and the message would then look the same as for
    // the blank page.
    EXPECT_GT(expected, 0.05);
}

// A refused entry returns 0, which no accepted count can be. Cancelling is not an error: it
// returns the count passed in, here 7, without a message.
TEST_F(Pagebarcommands, AMultiBarRestCountOutsideOneTo32767IsRefused)
{
    struct Case {
        // An empty optional stands for the cancelled input box, which differs from an empty string
        // confirmed with OK.
        std::optional<std::string> typed;
        int32_t result;
    };
    const Case cases[] = {{"0", 0},     {"-1", 0},    {"32768", 0}, {"12x", 0},
                          {"", 0},      {"32767", 32767}, {"4", 4}, {std::nullopt, 7}};
    for (const Case &c : cases) {
        hooks.messages.clear();
        // One scripted answer is supplied per call, so a case cannot use up the answer meant for
        // the next.
        hooks.inputanswers = {c.typed};
        EXPECT_EQ(askbarcount(7), c.result) << c.typed.value_or("(cancel)");
        ASSERT_EQ(hooks.inputs.back().caption, "Multi-bar rest");
        EXPECT_EQ(hooks.inputs.back().prompt, "Number of bars");
        const bool refused = c.result == 0;
        ASSERT_EQ(hooks.messages.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(hooks.messages[0].heading, "Input error");
            EXPECT_EQ(hooks.messages[0].text, "Bad number format.");
        }
    }
}

// The command works on the focused object. A valid count is stored as one undo step, and a refused
// one leaves both the count and the journal alone.
TEST_F(Pagebarcommands, ChangingAMultiBarRestCountIsOneStep)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &rest = svtest::add(r, oksymbol, 150, r.sy);
    rest.sy = 137;
    // The number of bars is held in spare.
    rest.spare = 3;
    extents();
    open();
    session.focusstave = 1;
    // The clef made by stave is object 1, so the rest added after it is object 2.
    session.focusobject = 2;
    hooks.inputanswers = {std::string("12")};
    item("miMultibarrestvalue")->trigger();
    EXPECT_EQ(score.staves[1]->objects[2].spare, 12);
    EXPECT_TRUE(window->modified());
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[2].spare, 3);
    hooks.inputanswers = {std::string("32768")};
    item("miMultibarrestvalue")->trigger();
    EXPECT_EQ(score.staves[1]->objects[2].spare, 3);
    EXPECT_FALSE(canundo(doc.journal));
}

// A first-time bar stops 5 units short of the repeat end at 250, while a second-time bar runs
// right up to the next barline, even when that barline is the repeat end.
TEST_F(Pagebarcommands, TimeBarsEndBeforeTheRepeatOrOnTheNextBarline)
{
    Tstaverecord &r = stave(100);
    barline(r, 150, 0);
    barline(r, 250, 3); // repeat end
    barline(r, 350, 0);
    extents();
    open();
    struct Case {
        const char *command;
        int pressx;
        int from, to;
        const char *number;
    };
    for (const Case c : {Case{"miMake1sttimebar", 200, 150, 245, "1"}, Case{"miMake2ndtimebar", 270, 250, 350, "2"},
                         Case{"miMake2ndtimebar", 160, 150, 250, "2"}}) {
        const int before = score.staves[1]->nobj;
        // The command takes its place from the last mouse press: a press at 200 lies between the
        // barlines at 150 and 250, so the bar starts from 150.
        window->mousedownpoint = QPoint(c.pressx, 100);
        session.currentstave = 1;
        item(c.command)->trigger();
        // Each command adds two objects, the line and then its number. With a clef and three
        // barlines already there, they become objects 5 and 6.
        ASSERT_EQ(score.staves[1]->nobj, before + 2) << c.command << " at " << c.pressx;
        const Tobjectrecord &line = score.staves[1]->objects[before + 1];
        ASSERT_EQ(line.typ, okline);
        // The line begins 2 units to the right of the barline it starts from, so the first case
        // has x at 152.
        EXPECT_EQ(line.x - 2, c.from);
        // The end is stored relative to the start: 152 plus 93 gives 245 in the first case.
        EXPECT_EQ(line.x + line.line.relx, c.to) << c.command << " at " << c.pressx;
        EXPECT_EQ(score.staves[1]->objects[before + 2].ftext.fstr.str(), c.number);
        undolaststep(doc, session);
        EXPECT_EQ(score.staves[1]->nobj, before) << "one step";
    }
}

} // namespace

namespace {

using namespace sv;

// Adds a score with two systems to the page and bar fixture, so that systems can be deleted and
// inserted with a neighbour on either side.
class Systemcommands : public Pagebarcommands {
protected:
    // Two systems of two staves on page 1.
    void twosystems()
    {
        // The staves made with true are those that begin a system, here staves 1 and 3.
        stave(100, 1, true);
        stave(150);
        stave(300, 1, true);
        stave(350);
        extents();
        open();
        userlevel = 1;
    }
};

TEST_F(Systemcommands, DeletingASystemAsksAndTheOnlySystemStays)
{
    twosystems();
    // Stave 3 belongs to the second system, so that is the one the command will delete.
    window->setcurrentstave(3, true);
    ASSERT_TRUE(svtest::shownenabled(item("acDelsystem")));
    // Cancelling the question must leave all four staves and record nothing.
    hooks.answers = {mrcancel};
    item("acDelsystem")->trigger();
    EXPECT_EQ(score.stavecount, 4);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "I am about to delete this complete system!\nPlease confirm.");
    EXPECT_FALSE(canundo(doc.journal));

    hooks.answers = {mrok};
    item("acDelsystem")->trigger();
    EXPECT_EQ(score.stavecount, 2);
    EXPECT_TRUE(window->modified());

    // The item is disabled now; the command itself still refuses.
    EXPECT_FALSE(svtest::shownenabled(item("acDelsystem")));
    hooks.messages.clear();
    // Triggering a disabled QAction does nothing, so the command is called directly to reach its
    // own refusal.
    acDelsystemExecute(*window);
    EXPECT_EQ(score.stavecount, 2);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "System deletion");
    EXPECT_EQ(hooks.messages[0].text, "Cannot delete the only system. All scores must have at least one system.");

    undolaststep(doc, session);
    // One undo brings both staves back, which also shows that the refused command recorded no step
    // of its own.
    EXPECT_EQ(score.stavecount, 4) << "one step";
}

// The cursor moves to the first stave of the new system: below stave 1 that is stave 3, below
// stave 3 it is stave 5. The notice on stave width and position is expected only where the new
// system lands between the two existing ones.
TEST_F(Systemcommands, NewSystemsGoBelowOrAboveTheCursorSystem)
{
    twosystems();
    struct Case {
        const char *command;
        uint16_t cursor;
        uint16_t newcursor;
        bool message;
    };
    for (const Case c : {Case{"acnewsystembelow", 1, 3, true}, Case{"acnewsystembelow", 3, 5, false},
                         Case{"acNewsystemabove", 3, 3, true}, Case{"acNewsystemabove", 1, 1, false}}) {
        hooks.messages.clear();
        // The suppressed messages are set up afresh, so that a notice shown in one case cannot
        // affect whether it appears in the next.
        createsuppressedmessages();
        session.currentstave = c.cursor;
        item(c.command)->trigger();
        EXPECT_EQ(score.stavecount, 6) << c.command << " from " << c.cursor;
        EXPECT_EQ(session.currentstave, c.newcursor) << c.command << " from " << c.cursor;
        bool said = false;
        // The whole list is searched by the opening words, so the notice is found wherever it
        // stands among other messages.
        for (const auto &m : hooks.messages) said = said || m.text.starts_with("The stave width and position");
        EXPECT_EQ(said, c.message) << c.command << " from " << c.cursor;
        undolaststep(doc, session);
        // This stops the test if it fails, because the stave numbers in the following cases hold
        // only for a score of four staves.
        ASSERT_EQ(score.stavecount, 4) << "one step";
    }
}

} // namespace
