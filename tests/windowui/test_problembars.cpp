// The whole bar-length check fills the resident problem-bar list; its Show
// moves the cursor to the bar, Print list prints the lines, Close forgets
// the choice.
#include "windowfixture.h"
#include "../servicesui/modal.h"

#include "dialogs/badbarform.h"
#include "dialogs/checkbarsdialog.h"
#include "dialogs/reportprint.h"
#include "model/barerrors.h"
#include "model/undo.h"
#include "platform/printer.h"
#include "print/pdflib.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "window/commands_checks.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

namespace {

using namespace sv;

// Builds small scores with bars of chosen lengths, runs the bar check through the window's own
// action and reads what it left in the problem-bar form, the message list and the drawn page. The
// usual order is bars(), extents(), open(), check(), as the check needs a window on a finished
// score. The form, the dialog runner, the language and problembargrouping outlive a test, so
// TearDown or the test itself puts back what it changed. The last two tests also press Cancel, to
// see that it leaves the grouping alone and writes no file.
class Problembars : public svtest::WindowTest {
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
        // The runner is static and one test's lambda refers to a local of that test, so it must
        // not stay set.
        TMDIChild::dialogrunner = nullptr;
        // The form is shared between tests; left open, it would make a later isVisible() check
        // pass or fail wrongly.
        badbarform()->hide();
        language = 0;
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    // A 4/4 stave at y of crotchets 20 apart, bars of the given lengths.
    void bars(int y, const std::vector<int> &lengths)
    {
        // Lengths {4, 3} give notes at 60, 80, 100 and 120, a barline at 140, then notes at 160,
        // 180 and 200. In 4/4 the second bar is one crotchet short.
        Tstaverecord &r = stave(y);
        Tobjectrecord &t = svtest::add(r, oktimesig, 40, r.sy);
        t.timesig.top = 4;
        t.timesig.bot = 4;
        int x = 40;
        for (size_t b = 0; b < lengths.size(); ++b) {
            for (int n = 0; n < lengths[b]; ++n) svtest::note(r, x += 20, 0, 3).note.s = 0;
            // The last bar gets no barline, so a short length there is not reported.
            if (b + 1 < lengths.size()) svtest::add(r, okbarline, x += 20, r.sy);
        }
    }
    void check()
    {
        // Answers the dialog in place of a user. Real clicks are used because the click on the
        // extent also sets how staves are grouped into parts, which setting the button's state
        // might not do. The runner stays set after the check.
        TMDIChild::dialogrunner = [](QDialog &d) {
            d.findChild<QRadioButton *>(QStringLiteral("rbwhole"))->click();
            d.findChild<QPushButton *>(QStringLiteral("bbCheck"))->click();
            return d.result();
        };
        window->action(QStringLiteral("acBarcheck"))->trigger();
    }
};

TEST_F(Problembars, TheListShowsEachProblemBarAndItsCount)
{
    struct Case {
        std::vector<std::vector<int>> staves;
        std::vector<std::string> lines;
        const char *count;
        uint8_t language;
        std::string bar;
    };
    const Case cases[] = {
        {{{4, 3, 4}}, {"Stave 1 bar 2 (page 1)"}, "1 error.", 0, "bar"},
        // An open last bar has no barline to check; a short first bar
        // outside the first system is no upbeat.
        {{{4, 3, 4, 2}, {1, 4, 4, 4}}, {"Stave 1 bar 2 (page 1)", "Stave 2 bar 1 (page 1)"}, "2 errors.", 0, "bar"},
        {{{4, 3, 4}}, {"Staff 1 measure 2 (page 1)"}, "1 error.", 1, "measure"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.back());
        // Set before the check, since the list's lines and labels are worded as they are made: 0
        // says stave and bar, 1 says staff and measure.
        language = c.language;
        resetscore(doc, session);
        createstavezero(score);
        int y = 100;
        for (const auto &lengths : c.staves) bars(y += 100, lengths);
        // The first stave lands at 200 and the second at 300, since y grows before each call.
        extents();
        open();
        hooks.messages.clear();
        check();
        EXPECT_TRUE(hooks.messages.empty());
        Tbadbarform *list = badbarform();
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(list->windowTitle().toStdString(), "Possible problem " + c.bar + "s");
        std::vector<std::string> lines;
        // Split without dropping empty parts, so a stray newline at the end of the list would show
        // as an extra line and fail.
        for (const QString &l : list->memobarlist->toPlainText().split('\n')) lines.push_back(l.toStdString());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(list->laberrorstring->text(), c.count);
        EXPECT_EQ(list->Label1->text().toStdString(), "The following " + c.bar + "s had problems:");
        EXPECT_EQ(list->Label2->text().toStdString(), "To see a " + c.bar + ", click it and select 'Show'");
        EXPECT_EQ(list->lab->text(), "To erase the ?s press F5 (Page>Refresh)");
        EXPECT_TRUE(list->labAborted->isHidden());
        EXPECT_TRUE(list->bbshow->isEnabled());
        EXPECT_TRUE(list->bbPrint->isEnabled());
        // The first line is chosen from the start, and in each case that is stave 1 bar 2.
        EXPECT_EQ(list->chosenstave, 1);
        EXPECT_EQ(list->chosenbar, 2);
        // No braces: clicking the extent chose one part per brace group.
        EXPECT_EQ(problembargrouping, 1);
    }
}

// The question marks stand over what the check counted as one part: over
// the piano's right hand alone when every stave is its own part, between
// its two staves when a brace makes them one.
TEST_F(Problembars, TheMarksCoverThePartTheCheckChose)
{
    const struct Case {
        const char *choice;
        int centre; // of the marks, in page rows
    } cases[] = {{"rbseparate", 220}, {"rbbraced", 270}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        resetscore(doc, session);
        loadfixture("voice-and-piano-bar-long-bar-short-plain.svq");
        // The first case expects the marks at this row, and the second needs the brace below. If
        // the fixture changed, the test would stop here and not at a puzzling pixel count.
        ASSERT_EQ(score.staves[2]->sy, 220);
        ASSERT_TRUE(score.staves[2]->brace);
        window->drawall(1);
        // Unlike check(), this clicks the grouping itself and leaves the extent as the dialog
        // opens with it, since a click on the extent would choose the grouping again.
        TMDIChild::dialogrunner = [&c](QDialog &d) {
            d.findChild<QRadioButton *>(QString::fromLatin1(c.choice))->click();
            d.findChild<QPushButton *>(QStringLiteral("bbCheck"))->click();
            return d.result();
        };
        window->action(QStringLiteral("acBarcheck"))->trigger();
        ASSERT_TRUE(badbarform()->isVisible());
        const QImage shown = page();
        // The first and last rows holding the warning colour. With no such pixel, bottom stays -1
        // and the assertion after the loop fails.
        int top = shown.height(), bottom = -1;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) == (colourtoqrgb(warningcolour) | 0xFF000000u)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, top) << "question marks drawn";
        // The two expected centres are 50 rows apart, so a tolerance of 12 cannot take one
        // grouping for the other.
        EXPECT_NEAR((top + bottom) / 2, c.centre, 12);
        badbarform()->hide();
    }
}

TEST_F(Problembars, ShowPutsTheCursorInTheChosenBarAndCloseForgetsIt)
{
    bars(200, {4, 4, 3, 4});
    extents();
    open();
    check();
    Tbadbarform *list = badbarform();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->chosenbar, 3);
    // Bar 3 is the one with three crotchets.
    session.cursorx = 0;
    list->bbshow->click();
    // Ten units right of the barline that opens bar 3.
    int barline = 0, counted = 0;
    // The second barline closes bar 2 and so opens bar 3. bars() puts it at x 240, which makes the
    // expected cursor 250.
    for (int k = 1; k <= score.staves[1]->nobj; ++k)
        if (score.staves[1]->objects[k].typ == okbarline && ++counted == 2) barline = score.staves[1]->objects[k].x;
    EXPECT_EQ(session.cursorx, barline + 10);
    EXPECT_EQ(session.currentstave, 1);

    // Nothing chosen: Show is off until a line is chosen again.
    list->memobarlist->moveCursor(QTextCursor::End);
    // End and then StartOfLine put the text cursor on the last line, here the single problem bar,
    // before selectline() takes it up.
    list->memobarlist->moveCursor(QTextCursor::StartOfLine);
    list->selectline();
    EXPECT_TRUE(list->bbshow->isEnabled());
    svtest::presskey(list, Qt::Key_Escape);
    // Escape hides the form without destroying it, so its fields can still be read; -1 in both
    // means no bar is chosen.
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->chosenstave, -1);
    EXPECT_EQ(list->chosenbar, -1);
}

TEST_F(Problembars, AStoppedCheckShowsTheAbortedLabel)
{
    Tbadbarform *list = badbarform();
    for (bool aborted : {true, false}) {
        list->showaborted(aborted);
        // The form is hidden here, so isVisible() would be false both times. isVisibleTo(list)
        // tells whether the label would show if the form did. Going from true to false also proves
        // that the label is taken away again.
        EXPECT_EQ(list->labAborted->isVisibleTo(list), aborted);
    }
    EXPECT_EQ(list->labAborted->text(), "CHECKING PROCESS WAS ABORTED!");
}

TEST_F(Problembars, NoProblemsGivesOnlyTheCongratulation)
{
    bars(200, {4, 4, 4});
    extents();
    open();
    for (uint8_t words : {0, 1}) {
        language = words;
        // The score is the same in both rounds and just the wording changes; clearing the list
        // makes the count of one belong to this round.
        hooks.messages.clear();
        check();
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].text, words ? "Congratulations! No measure length errors found."
                                                : "Congratulations! No bar length errors found.");
        EXPECT_FALSE(badbarform()->isVisible());
    }
}

TEST_F(Problembars, TheExtentSetsTheGroupingOnlyWhenClicked)
{
    bars(200, {4});
    bars(300, {4});
    score.staves[1]->join = true;
    extents();
    open();
    struct Case {
        bool braced;
        bool separateafterclick;
    };
    // The extent's click looks at the braces: with none it turns separate parts off, with stave 1
    // braced it leaves them on. The join is set in both cases, so it is the brace that decides.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        score.staves[1]->brace = c.braced;
        // The dialog is built directly and not run, so its state can be read between clicks. The
        // brace is set first, for the dialog to find.
        Tformcheckbars dialog(score, window.get(), 1);
        EXPECT_TRUE(dialog.separateparts());   // as the dialog opens
        EXPECT_EQ(dialog.extent(), 0);
        dialog.rbwhole->click();
        EXPECT_EQ(dialog.separateparts(), c.separateafterclick);
        // Cancel leaves the grouping the window marks with alone.
        problembargrouping = -1;
        dialog.bbCancel->click();
        EXPECT_EQ(dialog.result(), int(mrcancel));
        // The -1 set before the click is neither grouping, so a write on Cancel would show.
        EXPECT_EQ(problembargrouping, -1);
    }
}

TEST_F(Problembars, PrintListWritesTheHeadingAndLinesToThePdfPrinter)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    bars(200, {4, 3, 4});
    extents();
    open();
    doc.path = "/music/song.SVQ";
    internalversion = "Internal version : 8.0.0.0";
    check();
    QTemporaryDir dir;
    const std::string pdf = dir.path().toStdString() + "/list.pdf";
    std::vector<std::string> proposed;
    // Stands in for the file dialog and refers to locals of this test, so it is cleared at the
    // end.
    reportfiledialog = [&](const std::string &name, const std::string &) {
        proposed.push_back(name);
        return pdf;
    };
    // Cancel comes first: once the second round has written the file, its absence could no longer
    // be checked.
    for (bool print : {false, true}) {
        // Queued before the click on Print, which waits in the dialog until that is closed.
        svtest::whenmodal([print](QWidget *w) {
            auto *d = qobject_cast<Treportprintdialog *>(w);
            if (!d) return void(w->close());
            d->cbPrinters->setCurrentIndex(d->cbPrinters->findText(QString::fromLatin1(platform::pdfprintername)));
            (print ? d->bbOK : d->bbCancel)->click();
        });
        badbarform()->bbPrint->click();
        EXPECT_EQ(QFile::exists(QString::fromStdString(pdf)), print);
    }
    // Two rounds but one proposal: a cancelled print dialog does not go on to ask for a file name.
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_TRUE(platform::printeroutputfile().empty());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // One blank or two are both accepted, because pdftotext works out spaces from where the words
    // stand on the page.
    EXPECT_TRUE(text.contains(QStringLiteral("Scorevane (Internal version : 8.0.0.0)")) ||
                text.contains(QStringLiteral("Scorevane  (Internal version : 8.0.0.0)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("File: /music/song.SVQ"))) << text.toStdString();
    // The text is matched up to the date, which differs from run to run.
    EXPECT_TRUE(text.contains(QStringLiteral("Problem bars as of "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Stave 1 bar 2 (page 1)"))) << text.toStdString();
    reportfiledialog = nullptr;
    // The printer picked in the dialog must not carry over into later tests.
    platform::resetprinters();
}

} // namespace
