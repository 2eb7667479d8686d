// The report window, the style advisor's options and report, and the
// swing ratio boxes.
#include "../support/scoretest.h"
#include "dialogs/rtfreport.h"
#include "dialogs/styleadvisor.h"
#include "dialogs/swungdialog.h"

#include "services/programsettings.h"
#include "layout/stylechecks.h"
#include "operations/queries.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/session.h"
#include "platform/canvas.h"
#include "platform/printer.h"
#include "services/terminology.h"
#include "services/ui/radiogroup.h"
#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "../tools/scoreread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

namespace {
using Rtfreport = svtest::Scoretest;
using Swungdialog = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// The stored size is held in the globals rtfformwidth and rtfformheight. A window takes its size
// from them when it opens and has written its own back by the time it is closed and gone, so it
// takes two windows in a row to see both halves.
TEST_F(Rtfreport, RefusesSizesBelowItsMinimumAndReopensAtTheStoredSize)
{
    rtfformwidth = 520;
    rtfformheight = 610;
    {
        // The inner block ends this window's life before the globals are read, so the two checks
        // after it hold whether the size is stored on closing or on destruction.
        TRTFReport report;
        report.show();
        EXPECT_EQ(report.size(), QSize(520, 610));
        // 300 by 200 is under both minimums, so width and height are each raised to their own
        // limit. The 640 by 480 asked for next is large enough to be kept, and that is the size
        // which must be stored.
        report.resize(300, 200);
        EXPECT_EQ(report.size(), QSize(TRTFReport::minwidth, TRTFReport::minheight));
        report.resize(640, 480);
        report.BitBtn3->click();
        EXPECT_EQ(report.result(), 3);
    }
    EXPECT_EQ(rtfformwidth, 640);
    EXPECT_EQ(rtfformheight, 480);
    TRTFReport again;
    again.show();
    EXPECT_EQ(again.size(), QSize(640, 480));
    // The globals outlive the test, so they are set again here; otherwise a later test in the same
    // process would open its report at 640 by 480.
    rtfformwidth = 350;
    rtfformheight = 450;
}

TEST_F(Rtfreport, LinesKeepTheirOwnFontAndAlignment)
{
    TRTFReport report;
    report.setcaption("A report");
    // Alignment, indent and font are settings for the lines added after them. The title is added
    // under the first set and the body under the second, so the checks below also show that a
    // later setting does not reach back to a line already written.
    report.setalignment(2);
    report.setselectionfont("Arial", 15, 0, fsBold);
    report.addline("Title");
    report.setalignment(0);
    report.setfirstindent(20);
    report.setselectionfont("Georgia", 12, 0xFF0000, fsItalic);
    report.addline("Body");
    report.addblanklines(2);
    EXPECT_EQ(report.windowTitle(), "A report");
    const QTextDocument *doc = report.RichEd->document();
    const QTextBlock title = doc->findBlockByNumber(0), body = doc->findBlockByNumber(1);
    EXPECT_EQ(title.text(), "Title");
    // A block's alignment can carry vertical flags too, so the value is masked to its horizontal
    // part before it is compared. Code 2 has to come out as centred and code 0 as left.
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(title.begin().fragment().charFormat().fontPointSize(), 15);
    EXPECT_EQ(body.text(), "Body");
    EXPECT_EQ(body.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(body.blockFormat().textIndent(), 20);
    const QTextCharFormat f = body.begin().fragment().charFormat();
    EXPECT_TRUE(f.fontItalic());
    EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255)) << "0x00BBGGRR";
    // Each added line ends by opening an empty block for the next. The document starts with one
    // block, and two lines and two blank lines add four, which makes five.
    EXPECT_EQ(doc->blockCount(), 5) << "two lines, two blank lines and the one waiting";
}

// Fixture for the style checks, which run on a score built by hand. A stave's number is simply the
// order in which stave() made it, starting at 1, and the ranges given to the checks and the
// numbers in the expected messages rely on that.
class Stylereport : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        initpresets();
        resetscore(doc, session);
        // Stave 0 must exist before stave() is first called, so that the first stave made there
        // becomes number 1.
        createstavezero(score);
        resetterminology();
    }
    void TearDown() override { resetscore(doc, session); }
    // One stave system of its own with a clef, notes and the barlines.
    Tstaverecord &stave(int y, std::initializer_list<int> barlines = {200, 400})
    {
        Tstaverecord &r = svtest::plainstave(score, y);
        svtest::add(r, okclef, 30, r.sy).clef.clef = cleftreble;
        // One x runs through all the bars. With barlines at 200 and 400 the notes fall at 60, 100,
        // 140 and 180, then at 230, 270, 310, 350 and 390, so every bar has music and no check
        // finds an empty one by accident.
        int x = 60;
        for (int b : barlines) {
            for (; x < b; x += 40) svtest::note(r, x, 0, 3);
            svtest::add(r, okbarline, b, r.sy);
            x = b + 30;
        }
        // Objects were added from left to right, so the clef is objects[1] and the last barline is
        // objects[nobj]. The tests reach both by those positions.
        return r;
    }
    // Runs the report over all the staves and returns its plain text. The actions are a bit mask,
    // where -1 asks for every check. Options 2 leaves out the checks that found nothing, and 3
    // lists them with a line saying so.
    std::string report(int32_t actions, int options)
    {
        TRTFReport window;
        writestylereport(score, session, window, 1, score.stavecount, actions, options, "song.svq");
        return window.RichEd->toPlainText().toStdString();
    }
    svtest::Scriptedhooks hooks;
};

TEST_F(Stylereport, ACleanScoreWithoutNilReportsGivesOnlyTheTitles)
{
    stave(100);
    stave(200);
    const std::string text = report(-1, 2);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Style checking for song.svq");
    EXPECT_NE(text.find("\nProduced on "), std::string::npos);
    EXPECT_NE(text.find("\nby Scorevane version "), std::string::npos);
    // The title, the date line and the version line each end in a line break, and the third break
    // leaves the empty line waiting at the end. A heading from any check would raise the count
    // above 3.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;

    const std::string all = report(-1, 3);
    // Each heading is searched for with a line break on both sides, so a short one such as BAR has
    // to stand alone on its line and cannot match inside a longer one.
    for (const char *heading : {"BAR", "Single bracket stave", "Barlines before clef", "Premature end barline",
                                "Empty bars", "Change of clef", "Change of time signature", "Change of key signature"})
        EXPECT_NE(all.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
    EXPECT_NE(all.find("No problems to report."), std::string::npos);
}

TEST_F(Stylereport, StaveListsAndTheAdviceFollowTheProblems)
{
    for (int s = 1; s <= 10; ++s) stave(100 * s);
    // Premature thin-thick barlines on staves 3-6 and 9 (each its own system).
    for (int s : {3, 4, 5, 6, 9}) score.staves[s]->objects[score.staves[s]->nobj].barline.btyp = 5;
    std::string detail;
    // The return value is the number of staves at fault, while the text comes back through detail.
    // Neighbouring numbers are joined into a range, so 3, 4, 5, 6 and 9 are written as 3-6,9
    // though five are counted.
    EXPECT_EQ(checkprematureendbarlines(score, 1, 10, detail), 5);
    EXPECT_EQ(detail, "Warning: The following staves have a thin-thick double barline: stave(s) 3-6,9.");
    // Action bit 1 brings in the end barline check. Its advice is worded by the number of staves
    // found: "them" for the five here, and "it" at the end of the test, where one is left.
    std::string text = report(2, 2);
    EXPECT_NE(text.find("for placing them where"), std::string::npos);
    score.staves[10]->objects[score.staves[10]->nobj].barline.btyp = 5;
    EXPECT_EQ(checkprematureendbarlines(score, 10, 10, detail), 0) << "the last system may end so";

    // A single bracket on stave 1, and on 3 and 4 in a pair counted apart.
    score.staves[1]->bracket = true;
    // Staves 7 and 8 are both bracketed and 7 has brackdown set, so neither counts as a single
    // bracket. Only stave 1 is left to report.
    score.staves[7]->bracket = score.staves[7]->brackdown = true;
    score.staves[8]->bracket = true;
    EXPECT_EQ(checksinglebrackets(score, 1, 10, detail), 1);
    EXPECT_EQ(detail, "Warning: the following staves have a single bracket at the left: stave(s) 1");

    // Two single barlines together make an empty bar; a barline at the very left.
    Tstaverecord &r = *score.staves[2];
    svtest::add(r, okbarline, 405, r.sy);
    EXPECT_TRUE(hasemptybar(score, 2));
    // The new stave becomes number 11 and so the last system. Stave 10, which ends in a thin-thick
    // barline, loses its exemption from here on.
    Tstaverecord &left = svtest::plainstave(score, 1200);
    svtest::add(left, okbarline, left.minx + 2, left.sy);
    svtest::add(left, okclef, 30, left.sy);
    EXPECT_TRUE(barlineatstart(score, 11));
    EXPECT_FALSE(barlineatstart(score, 1));
    EXPECT_EQ(checkbarlinesatstart(score, 1, 11, detail), 1);
    EXPECT_EQ(detail, "Error. The following staves have barlines at the extreme left hand side: staves 11.");
    // Stave 11 holds a barline and a clef but no notes, yet it is not counted as having an empty
    // bar. Stave 2 is, for the gap between its barlines at 400 and 405.
    EXPECT_EQ(checkemptybars(score, session, 1, 11, detail), 1);
    EXPECT_EQ(detail, "Warning: there is at least one bar without notes or rests on the following staves: 2.");

    text = report(2, 3);
    EXPECT_NE(text.find("for placing them where"), std::string::npos);
    // These lines turn the barlines of staves 3 to 6 and 10 back to plain ones. Stave 9 alone
    // keeps type 5, which brings the singular wording of the advice.
    score.staves[3]->objects[score.staves[3]->nobj].barline.btyp = 0;
    score.staves[4]->objects[score.staves[4]->nobj].barline.btyp = 0;
    score.staves[5]->objects[score.staves[5]->nobj].barline.btyp = 0;
    score.staves[6]->objects[score.staves[6]->nobj].barline.btyp = 0;
    score.staves[10]->objects[score.staves[10]->nobj].barline.btyp = 0; // no longer the last system
    text = report(2, 3);
    EXPECT_NE(text.find("for placing it where"), std::string::npos) << text;
}

TEST_F(Stylereport, SignatureChangesAreFoundAndTheScoreIsLeftAsItWas)
{
    // Both staves have the same name and differ just in their clef, so there is a clef change to
    // report and no key change.
    Tstaverecord &a = stave(100);
    a.sname = "Flute";
    Tstaverecord &b = stave(300);
    b.sname = "Flute";
    b.objects[1].clef.clef = clefbass;
    std::string detail;
    // This has to be a copy and not a pointer to the stave, because the check works on the score's
    // own record and a pointer would compare that record with itself.
    const auto before = std::make_unique<Tstaverecord>(*score.staves[2]);
    const std::string text = report(8, 2);
    EXPECT_NE(text.find("Change of clef"), std::string::npos) << text;
    EXPECT_EQ(text.find("Change of key signature"), std::string::npos);
    EXPECT_NE(text.find("Warning: there is a change of Clef between these stave(s) and the next without a warning "
                        "Clef on the previous stave"),
              std::string::npos);
    EXPECT_EQ(score.staves[2]->nobj, before->nobj) << "the key signatures the check adds are taken away again";
}

// A choir's lower staves take the first stave's barlines for the check:
// their bars are full, and only a bar truly empty is reported.
TEST_F(Stylereport, EmptyBarsOfAChoirAreOnlyTheEmptyOnes)
{
    ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/satb-treble-tenor-plain.svq"));
    ASSERT_EQ(score.stavecount, 4);
    std::string detail;
    // The text is filled in even when nothing is found, with (None) in place of the stave numbers,
    // so the return value and not an empty text tells whether there is a problem.
    EXPECT_EQ(checkemptybars(score, session, 1, 4, detail), 0) << detail;
    EXPECT_EQ(detail, "Warning: there is at least one bar without notes or rests on the following staves: (None).");

    // The tenor's second bar (between the soprano's barlines at 400 and 650)
    // loses its music.
    Tstaverecord &tenor = *score.staves[3];
    int emptied = 0;
    for (int k = 1; k <= tenor.nobj; ++k)
        if (tenor.objects[k].x > 400 && tenor.objects[k].x < 650 && isnotelike(tenor.objects[k])) {
            // The record is blanked where it stands and nobj stays the same, so no object moves
            // while the loop runs over them.
            initobjectrecord(tenor.objects[k]);
            ++emptied;
        }
    // Makes sure that the range between the two barlines really held music, so that the count of 1
    // below comes from emptying it.
    ASSERT_GT(emptied, 0);
    EXPECT_EQ(checkemptybars(score, session, 1, 4, detail), 1);
    EXPECT_EQ(detail, "Warning: there is at least one bar without notes or rests on the following staves: 3.");
}

TEST_F(Stylereport, TheOptionsDialogGivesAndTakesItsBits)
{
    // The language is a global and has to be set before the dialog is built for the captions to be
    // in the wording expected here, with "Measure" for a bar. It goes back to 0 once they are
    // checked.
    language = 1;
    Tstyleadvisor d;
    EXPECT_EQ(d.windowTitle(), "Style Advisor");
    EXPECT_EQ(d.clbactions->item(0)->text(), "Measure length check");
    language = 0;
    const struct {
        int32_t actions;
        int range, options;
    } cases[] = {{2147483647, 1, 3}, {0b1010, 3, 0}, {1, 2, 1}};
    // One dialog takes all the cases in turn, so a setter must also clear what the case before had
    // ticked. The list has six actions: 2147483647 comes back as 63, its higher bits dropped,
    // while 0b1010 comes back as 10.
    for (const auto &c : cases) {
        d.setactions(c.actions);
        d.setrange(c.range);
        d.setoutputoptions(c.options);
        EXPECT_EQ(d.actions(), c.actions & 0x3F);
        EXPECT_EQ(d.range(), c.range);
        EXPECT_EQ(d.outputoptions(), c.options);
    }
    d.butNone->click();
    EXPECT_EQ(d.actions(), 0);
    d.butAll->click();
    EXPECT_EQ(d.actions(), 0x3F);
    d.bbOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Stylereport, PrintsToThePdfPrinter)
{
    ASSERT_TRUE(platform::selectprinter(platform::pdfprintername));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("style.pdf"));
    platform::setprinteroutputfile(pdf.toStdString());
    stave(100);
    TRTFReport window;
    writestylereport(score, session, window, 1, 1, -1, 3, "song.svq");
    ASSERT_TRUE(window.bbPrintClick());
    // pdftotext is a separate program that must be installed. The "-" sends its text to standard
    // output, and waiting fails if the program cannot start or needs more than 30 seconds.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *line : {"Style checking for", "Produced on", "by Scorevane version", "No problems to report."})
        EXPECT_TRUE(out.contains(QLatin1String(line))) << line << "\n" << out.toStdString();
    // The output file is a setting of the printer and not of this window, so it is cleared before
    // the temporary folder it points into is removed.
    platform::setprinteroutputfile("");
}

// Sends one key press per character with the character as its text, so the edit field handles it
// as typing and the dialog reacts after every key, not once at the end.
void typeinto(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST_F(Swungdialog, TypedRatiosTickTheirButtonAndRewriteBothBoxes)
{
    const struct {
        const char *typed;
        int ratio;
        const char *ticked, *shown;
    } cases[] = {{"64", 64, "rbTime3", "64%"},
                 {"75", 75, "rbtime1", "75%"},
                 {"58", 58, "rbOther", "58%"},
                 {"6x", 6, "rbOther", "6x%"}}; // a letter leaves the text as typed
    for (const auto &c : cases) {
        TFormSwung d;
        d.show();
        d.Memo1->clear();
        d.Memo1->setFocus();
        // The viewport does not use key presses itself, so Qt passes them on to the memo that owns
        // it. For "64" the second key must land before any percent sign already added, or the text
        // would not end as 64%.
        typeinto(d.Memo1->viewport(), QString::fromLatin1(c.typed));
        EXPECT_EQ(d.swingratio(), c.ratio) << c.typed;
        EXPECT_TRUE(d.findChild<QRadioButton *>(QString::fromLatin1(c.ticked))->isChecked()) << c.typed;
        EXPECT_EQ(d.Memo1->toPlainText(), QString::fromLatin1(c.shown)) << c.typed;
        // The second box is written from the number and not from the typed text. For "6x" the memo
        // keeps 6x% while the ratio is read as 6 and this box shows 6%.
        EXPECT_EQ(d.edother->text(), QString::number(c.ratio) + "%") << c.typed;
    }
    TFormSwung d;
    d.rbtime4->click();
    EXPECT_EQ(d.swingratio(), 60);
    EXPECT_EQ(d.Memo1->toPlainText(), "60%");
    d.thisdupletonly();
    d.show();
    int shown = 0;
    // findChildren also returns hidden buttons, and isVisible() is false for all of them until the
    // window is shown, so the count has to come after show().
    for (QRadioButton *b : d.rgRange->findChildren<QRadioButton *>()) shown += b->isVisible();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(d.range(), 0);
}

} // namespace
