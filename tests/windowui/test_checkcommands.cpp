// The bar-length checks as the window runs them: the whole score from the
// menu, the bar ending at a barline and the bar under the last press.
#include "windowfixture.h"

#include "layout/bartools.h"
#include "model/barerrors.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "dialogs/badbarform.h"
#include "window/commands_checks.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QRadioButton>

#include <vector>

namespace {

using namespace sv;

class Checkcommands : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        TMDIChild::dialogrunner = nullptr;
        // A failed ASSERT leaves the test body at once, possibly with the language still at 1, so
        // it is put back here and not at the end of the test.
        language = 0;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    QAction *item(const char *name) { return window->action(QString::fromLatin1(name)); }
    // A 4/4 stave of crotchets 20 apart; the barlines' object indices.
    std::vector<int> bars(const std::vector<int> &lengths)
    {
        Tstaverecord &r = stave(100);
        // The time signature stands at x 40 and the notes and barlines follow in steps of 20.
        // Lengths of 4, 3 and 4 give notes at 60 to 120, a barline at 140, notes at 160 to 200, a
        // barline at 220 and notes at 240 to 300.
        Tobjectrecord &t = svtest::add(r, oktimesig, 40, r.sy);
        t.timesig.top = 4;
        t.timesig.bot = 4;
        std::vector<int> barlines;
        int x = 40;
        for (size_t b = 0; b < lengths.size(); ++b) {
            for (int n = 0; n < lengths[b]; ++n) svtest::note(r, x += 20, 0, 3).note.s = 0;
            // The last bar gets no barline, so three lengths return two indices. Objects count
            // from 1, which makes nobj the index of the barline just added.
            if (b + 1 < lengths.size()) {
                svtest::add(r, okbarline, x += 20, r.sy);
                barlines.push_back(r.nobj);
            }
        }
        extents();
        open();
        return barlines;
    }
    void answercheckdialog(bool braced)
    {
        TMDIChild::dialogrunner = [braced](QDialog &d) {
            // The title is expected in the same words for both languages, since the first test
            // also comes here with language 1.
            EXPECT_EQ(d.windowTitle(), "Check bar lengths");
            // The buttons are found by object name, so renaming one in the dialog means changing
            // it here too. The choice is set directly and the result returned without a click on
            // OK.
            d.findChild<QRadioButton *>(QStringLiteral("rbwhole"))->setChecked(true);
            d.findChild<QRadioButton *>(braced ? QStringLiteral("rbbraced") : QStringLiteral("rbseparate"))
                ->setChecked(true);
            return int(QDialog::Accepted);
        };
    }
};

TEST_F(Checkcommands, AWholeScoreWithoutFaultsCongratulatesInTheUsersWords)
{
    bars({4, 4, 4});
    struct Case {
        uint8_t language;
        const char *heading, *text;
    };
    for (const Case c : {Case{0, "Bar check", "Congratulations! No bar length errors found."},
                         Case{1, "Measure check", "Congratulations! No measure length errors found."}}) {
        language = c.language;
        hooks.messages.clear();
        // The second language also takes the other choice for braced parts, so the two passes
        // cover both values of barcheckbracedparts.
        answercheckdialog(c.language == 1);
        item("acBarcheck")->trigger();
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].heading, c.heading);
        EXPECT_EQ(hooks.messages[0].text, c.text);
        EXPECT_EQ(barcheckbracedparts, c.language == 1);
    }
    // Cancelled, the dialog checks nothing.
    hooks.messages.clear();
    TMDIChild::dialogrunner = [](QDialog &) { return int(QDialog::Rejected); };
    item("acBarcheck")->trigger();
    EXPECT_TRUE(hooks.messages.empty());
    EXPECT_TRUE(window->menu(QStringLiteral("Tools1"))->actions().contains(item("acBarcheck")));
}

// With the debug letter "$" the check writes each grid event's time on the
// page shown, in orange lightened by a quarter; without it nothing.
TEST_F(Checkcommands, TheGridTimesShowOnlyWithTheDebugLetter)
{
    // Orange is 255, 165, 0. A quarter of the way to white adds 22 to the green and 64 to the blue
    // and leaves the red at 255. Only pixels of exactly this colour are counted.
    const QRgb orange = qRgb(255, 165 + 22, 64);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        loadfixture("satb-treble-tenor-plain.svq");
        // The page is drawn before the check runs, because the times are written onto the page
        // already shown.
        window->drawall(1);
        setdebugoption('$', on);
        answercheckdialog(true);
        item("acBarcheck")->trigger();
        const QImage shown = page();
        int inked = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) inked += shown.pixel(x, y) == orange;
        EXPECT_EQ(inked > 0, on);
        // The debug letters are global, so this one is switched off before the next pass or test.
        // The form listing bad bars is hidden for the same reason.
        setdebugoption('$', false);
        if (badbarform()->isVisible()) badbarform()->hide();
    }
}

// With the debug letter "H" the page shows the density of each bar that
// the bar count collected, in magenta over the bar's start on its system's
// first stave; without it nothing there.
TEST_F(Checkcommands, BarDensitiesShowOnlyWithTheDebugLetter)
{
    const QRgb magenta = qRgb(255, 0, 255);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        loadfixture("voice-and-piano-key-change-plain.svq");
        // The count collects the densities that the drawing shows, so it has to come before
        // drawall().
        recountbars(score, session, score.stavecount);
        setdebugoption('H', on);
        window->drawall(1);
        // The letter is needed only while the page is drawn. The image taken afterwards keeps the
        // ink.
        setdebugoption('H', false);
        const QImage shown = page();
        int bars = 0;
        for (int32_t i = 1; i <= bardensitycount; ++i) {
            const Tbardensity &d = bardensities[size_t(i)];
            // The image holds page 1 only, so the places of bars on other pages would mean nothing
            // in it.
            if (score.staves[d.stave]->pagen != 1) continue;
            ++bars;
            const int sy = score.staves[d.stave]->sy;
            int inked = 0;
            // The box searched is 12 pixels high and 30 wide, above the stave and just right of
            // the bar's start. With sy 100 and start 60 it covers y 70 to 81 and x 70 to 99.
            for (int y = sy - 30; y < sy - 18; ++y)
                for (int x = d.start + 10; x < d.start + 40; ++x) inked += shown.pixel(x, y) == magenta;
            EXPECT_EQ(inked > 0, on) << "bar " << i;
        }
        // Without this the loop could pass by finding no bars on the page.
        EXPECT_GT(bars, 3);
    }
}

// The bundled example, loaded as the program loads it, has no faulty bar.
TEST_F(Checkcommands, TheExampleScoreHasNoBarLengthErrors)
{
    // The window itself is given only the bare file name; the full path is put in
    // openeddocumentpath before loadscore() runs.
    openeddocumentpath = SV_SOURCE_DIR "/examples/minuet.svq";
    window = std::make_unique<TMDIChild>(QStringLiteral("minuet.svq"), owneddocument, ownedsession);
    window->resize(1000, 800);
    ASSERT_TRUE(window->loadscore());
    hooks.messages.clear();
    answercheckdialog(false);
    item("acBarcheck")->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Congratulations! No bar length errors found.");
}

TEST_F(Checkcommands, AShortMiddleBarIsReportedAtItsBarlineAndUnderThePress)
{
    const std::vector<int> barlines = bars({4, 3, 4});
    const std::string mismatch = "Mismatch in bar length: 4 crotchets expected, 3 crotchets found.";
    struct Case {
        int barline;
        std::string text;
        uint8_t kind;
    };
    // The second barline ends the short bar and the first a full one. Checked from the barline, a
    // mismatch comes as an error and a good bar as information.
    for (const Case &c : {Case{barlines[1], mismatch, mterror}, Case{barlines[0], "No problems found.", mtinformation}}) {
        hooks.messages.clear();
        session.focusstave = 1;
        session.focusobject = c.barline;
        item("acchecklastbar")->trigger();
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].heading, "Bar length check");
        EXPECT_EQ(hooks.messages[0].text, c.text);
        EXPECT_EQ(hooks.messages[0].kind, c.kind);
    }
    // The check reads running barline numbers without leaving them behind.
    EXPECT_EQ(score.staves[1]->objects[barlines[1]].barline.bn, 0);

    const int bar1 = score.staves[1]->objects[barlines[0]].x, bar2 = score.staves[1]->objects[barlines[1]].x;
    struct Press {
        int x;
        std::string text;
    };
    // With barlines at 140 and 220 the presses fall at 180 in the short bar, at 130 in the first
    // bar, and at 20, left of the time signature, which still counts as the first bar.
    for (const Press &p : {Press{(bar1 + bar2) / 2, mismatch}, Press{bar1 - 10, "No problems found."},
                           Press{20, "No problems found."}}) {
        hooks.messages.clear();
        window->mousedownpoint = QPoint(p.x, 100);
        item("miCheckbarlength")->trigger();
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].text, p.text) << p.x;
        // Unlike the check at the barline, this command reports even a mismatch as information.
        EXPECT_EQ(hooks.messages[0].kind, mtinformation);
    }
    EXPECT_TRUE(window->menu(QStringLiteral("pumbarline"))->actions().contains(item("acchecklastbar")));
}

// A voice and piano system whose right hand runs a beat long in bar 2 and a
// beat short in bar 4, the voice and the left hand right: each bar check
// names the right hand's two bars with their own lengths, from the stave's
// menu and from the menu of the marks the whole check leaves.
TEST_F(Checkcommands, APianoRightHandsLongAndShortBarsAreGivenTheirLengths)
{
    loadfixture("voice-and-piano-bar-long-bar-short-plain.svq");
    hooks.messages.clear();
    answercheckdialog(false);
    item("acBarcheck")->trigger();
    std::vector<std::pair<int, int>> entries;
    // Entry 0 is passed over, as the entries proper start at 1.
    for (size_t i = 1; i < midievents.size(); ++i) entries.emplace_back(midievents[i].stave, midievents[i].bar);
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{2, 2}, {2, 4}}));

    // Right-clicking a mark opens the marks' own menu.
    const QImage image = page();
    QPoint mark(-1, -1);
    // The scan goes row by row to the first pixel in the warning colour. The inner break leaves
    // only its row; the test on mark in the outer loop ends the search. A mark still at -1 means
    // none was found.
    for (int y = 0; y < image.height() && mark.x() < 0; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qrgbtocolour(image.pixel(x, y)) == warningcolour) {
                mark = QPoint(x, y);
                break;
            }
    ASSERT_GE(mark.x(), 0);
    QMenu *marks = window->menu(QStringLiteral("pumbadbar"));
    ASSERT_NE(marks, nullptr);
    window->MainImageMouseDown(1, 0, mark.x(), mark.y());
    EXPECT_TRUE(marks->isVisible());
    marks->hide();
    ASSERT_TRUE(marks->actions().contains(item("miBadbarInformation")));
    EXPECT_EQ(item("miBadbarInformation")->text(), "Information");

    // The voice's barlines serve for all three staves, since only their x is used.
    std::vector<int> barlines;
    const Tstaverecord &voice = *score.staves[1];
    for (int k = 1; k <= voice.nobj; ++k)
        if (voice.objects[k].typ == okbarline) barlines.push_back(voice.objects[k].x);
    ASSERT_EQ(barlines.size(), 5u);
    const std::string mismatch = "Mismatch in bar length: 4 crotchets expected, ";
    struct Case {
        int stave, bar;
        std::string text;
    };
    const Case cases[] = {{2, 2, mismatch + "5 crotchets found."},
                          {2, 4, mismatch + "3 crotchets found."},
                          {1, 2, "No problems found."},
                          {3, 4, "No problems found."}};
    for (const Case &c : cases)
        for (const char *command : {"miCheckbarlength", "miBadbarInformation"}) {
            hooks.messages.clear();
            // Bar n lies between entries n - 2 and n - 1 of barlines, so bar 4 is pressed halfway
            // between the third and fourth barline. Bar 1 has no barline before it and cannot be
            // used as a case. The y picks the stave.
            window->mousedownpoint =
                QPoint((barlines[size_t(c.bar) - 2] + barlines[size_t(c.bar) - 1]) / 2, score.staves[c.stave]->sy);
            item(command)->trigger();
            ASSERT_EQ(hooks.messages.size(), 1u) << command;
            EXPECT_EQ(hooks.messages[0].heading, "Bar length check");
            EXPECT_EQ(hooks.messages[0].text, c.text) << command << " stave " << c.stave << " bar " << c.bar;
        }
}

// Notes count by their length whatever their heads: a bar of slash, cross,
// diamond and square heads is a full bar for every one of the checks.
TEST_F(Checkcommands, NotesOfEveryHeadCountTowardsTheirBar)
{
    const std::vector<int> barlines = bars({4, 4, 4});
    Tstaverecord &r = *score.staves[1];
    const uint8_t heads[] = {5, 1, 2, 7};
    int n = 0;
    // Only the four notes of the middle bar change heads. The count asserted below confirms that
    // nothing else stands between the two barlines.
    for (int k = barlines[0] + 1; k < barlines[1]; ++k) r.objects[k].note.head = heads[n++];
    ASSERT_EQ(n, 4);
    const int middle = (r.objects[barlines[0]].x + r.objects[barlines[1]].x) / 2;
    const struct {
        const char *command;
        std::string text;
    } cases[] = {{"acBarcheck", "Congratulations! No bar length errors found."},
                 {"acchecklastbar", "No problems found."},
                 {"miCheckbarlength", "No problems found."}};
    for (const auto &c : cases) {
        hooks.messages.clear();
        // Each command takes its bar from somewhere else: the dialog, the focused barline or the
        // last press. All three are prepared on every pass, so the loop need not tell the commands
        // apart.
        answercheckdialog(false);
        session.focusstave = 1;
        session.focusobject = barlines[1];
        window->mousedownpoint = QPoint(middle, 100);
        item(c.command)->trigger();
        ASSERT_EQ(hooks.messages.size(), 1u) << c.command;
        EXPECT_EQ(hooks.messages[0].text, c.text) << c.command;
    }
}

TEST_F(Checkcommands, ALaterEntryForTheSameBarWinsAndLargeKindsHaveNoText)
{
    bars({4, 4, 4});
    // Entry 0 is a filler, so the entries added below start at index 1.
    midievents.assign(1, Tbarerror{});
    midievents.push_back({1, 2, 3.0, 4.0, 2});
    EXPECT_EQ(barproblemtext(1), "No problems found.");
    // The third and fourth values are the length found and the length expected: 2.0 and 4.0 come
    // back in the text as 2 crotchets found and 4 expected.
    midievents.push_back({1, 2, 2.0, 4.0, 1});
    // The expected text is exactly 47 characters long, so a change to it needs a new count as
    // well.
    EXPECT_EQ(barproblemtext(2).substr(0, 47), "No time signature found for this bar: 4/4 was a");
    EXPECT_NE(barproblemtext(2).find("expectation (4 crotchets) and length found (2 crotchets)."), std::string::npos);
}

} // namespace
