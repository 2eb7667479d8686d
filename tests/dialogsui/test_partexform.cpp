// The part extraction wizard on a small orchestra score: the summary of the
// choices, the checks, the run, and what Close and Cancel leave behind.
#include "../support/scoretest.h"
#include "dialogs/partexform.h"

#include "documents/readwrite.h"
#include "model/common.h"
#include "model/presets.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "../support/scriptedhooks.h"
#include "../servicesui/modal.h"
#include "dialogs/reportprint.h"
#include "platform/printer.h"
#include "print/pdflib.h"
#include "../tools/scoreread.h"

#include <gtest/gtest.h>

#include <sstream>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

using namespace sv;

namespace {

// The first system has four staves, flute, oboe and a piano on two. Staves count from 1 through
// the whole score, so stave 5 is the flute again in the next system.
const std::string orchestra = SV_FIXTURES "/flute-oboe-piano-oboe-missing-later-plain.svq";

// Each test starts from a freshly read score and a temporary folder of its own, which is deleted
// with its contents when the fixture goes.
class Partexform : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetterminology();
        initpresets();
        ASSERT_TRUE(svtool::readscore(doc, session, "test", orchestra));
        doc.path = orchestra;
        // The wizard offers this directory when no parts folder is remembered. The remembered one
        // is a global that an earlier run may have filled, so it is emptied here.
        filedirectory = dir.path().toStdString();
        partsfolder.clear();
    }
    void TearDown() override { resetscore(doc, session); }
    // The document as saved, but for the lines that tell the time and the
    // machine's memory.
    std::string text() const
    {
        // Writing the whole score as text lets a test compare everything that would be saved at
        // once, instead of picking fields one by one.
        std::istringstream in(writepreparedscoretext(score, orchestra, Tsavescope::whole(score)));
        std::string out, line;
        while (std::getline(in, line))
            if (line.find(" datestamp ") == std::string::npos && line.find(" memory ") == std::string::npos)
                out += line + "\n";
        return out;
    }
    QTemporaryDir dir;
    svtest::Scriptedhooks hooks;
};

TEST_F(Partexform, TheSummaryFollowsTheChoices)
{
    TPartExForm wizard(doc, session);
    wizard.show();
    ASSERT_EQ(wizard.stavesinfirstsystem(), 4);
    EXPECT_EQ(wizard.folder(), dir.path().toStdString());
    EXPECT_EQ(wizard.separation(), 30);
    EXPECT_FALSE(wizard.memointro->toPlainText().isEmpty());
    struct Case {
        // A plain function pointer is enough because the lambdas below capture nothing and get the
        // wizard as their argument.
        void (*change)(TPartExForm &);
        QString summary;
    };
    // The rows build on each other: one wizard goes through them all, so the third summary still
    // holds the two flute parts and the skipped oboe of the second. Reordering the rows would
    // change the expected texts.
    const Case cases[] = {
        {[](TPartExForm &) {},
         "Stave 1 will be called \"Flute\":\n     Extract as one part\nStave 2 will be called \"Oboe\":\n"
         "     Extract as one part\nStaves 3-4 will be called \"Piano\"\n    and will be extracted together."},
        {[](TPartExForm &w) {
             // The check boxes act on the stave being shown, so each change selects its stave
             // first.
             w.showstave(2);
             w.cbskip->click();
             w.showstave(1);
             w.rbtwofiles->click();
         },
         "Stave 1 will be called \"Flute\":\n     Extract two parts from this stave.\nStave 2 (\"Oboe\")\n"
         "     will not be extracted this time.\nStaves 3-4 will be called \"Piano\"\n    and will be extracted together."},
        {[](TPartExForm &w) {
             w.showstave(3);
             // Staves 3 and 4 start out joined, so one click separates them and each gets its own
             // lines in the summary.
             w.cbtogether->click();
         },
         "Stave 1 will be called \"Flute\":\n     Extract two parts from this stave.\nStave 2 (\"Oboe\")\n"
         "     will not be extracted this time.\nStave 3 will be called \"Piano\":\n     Extract as one part\n"
         "Stave 4 will be called \"Piano\":\n     Extract as one part"},
    };
    for (const Case &c : cases) {
        c.change(wizard);
        EXPECT_EQ(wizard.memosummary->toPlainText(), c.summary);
    }
    // Two files from a stave: it cannot go with the next.
    wizard.showstave(1);
    EXPECT_FALSE(wizard.cbtogether->isEnabled());
    wizard.showstave(4);
    EXPECT_FALSE(wizard.cbtogether->isEnabled());   // the last stave has no next
    EXPECT_EQ(wizard.labstave->text(), "Stave 4 of 4");
    EXPECT_FALSE(wizard.bbNextstave->isEnabled());
    // Stepping on from the last stave must leave it where it is, even when called without the
    // button that is disabled there.
    wizard.stepstave(1);
    EXPECT_EQ(wizard.shownstave(), 4);
}

TEST_F(Partexform, PagesRunInOrderWithBackAndNext)
{
    TPartExForm wizard(doc, session);
    wizard.show();
    EXPECT_FALSE(wizard.bbBack->isVisible());
    // These are the five pages after the introduction, one click on Next apart.
    const char *headings[] = {"Report", "How to extract", "Selected folder for parts is:", "Progress",
                              "and finally..."};
    for (const char *h : headings) {
        wizard.bbNext->click();
        EXPECT_EQ(wizard.labheading->text(), h);
    }
    EXPECT_FALSE(wizard.bbNext->isVisible());
    // Asking to go further from the last page must leave the wizard there.
    wizard.gotopage(1);
    EXPECT_EQ(wizard.pages->currentIndex(), int(TPartExForm::pgfinished));
}

TEST_F(Partexform, ChecksFillTheReports)
{
    TPartExForm wizard(doc, session);
    wizard.show();
    EXPECT_FALSE(wizard.bbPrintreports->isEnabled());
    wizard.bbBarcheck->click();
    // A report without errors is this single line, so by itself it does not make the print button
    // available.
    EXPECT_EQ(wizard.memobarreport->toPlainText(), "Congratulations! No bar length errors found.");
    wizard.bbNamecheck->click();
    EXPECT_FALSE(wizard.memonamereport->toPlainText().isEmpty());
    EXPECT_TRUE(wizard.bbPrintreports->isEnabled());
}

// A report of one line (the prompt, or no bar in error) is nothing to
// print; a bar report listing errors or any stave-name report is.
TEST_F(Partexform, PrintReportsWaitsForAReportOfSeveralLines)
{
    // The bar check runs in each case, so the rows differ only in whether it finds an error and
    // whether the name check follows.
    const struct {
        const char *what;
        bool longbar, namecheck, enabled;
    } cases[] = {
        {"no bar in error", false, false, false},
        {"two flute bars run as one", true, false, true},
        {"the stave names checked", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case, because one of them damages the score and the next must not
        // inherit that.
        ASSERT_TRUE(svtool::readscore(doc, session, "test", orchestra));
        // With the barline gone the first two bars count as one that is too long, which gives the
        // report an error to list. The wizard is built afterwards because it works on a copy.
        if (c.longbar) score.staves[1]->objects[6].typ = oknothing; // its first barline
        TPartExForm wizard(doc, session);
        wizard.show();
        wizard.bbBarcheck->click();
        if (c.namecheck) wizard.bbNamecheck->click();
        EXPECT_EQ(wizard.bbPrintreports->isEnabled(), c.enabled) << wizard.memobarreport->toPlainText().toStdString();
    }
}

// The gauge shows done of total as a rounded percentage once a part is done.
TEST_F(Partexform, TheGaugeRoundsItsPercentage)
{
    TPartExForm wizard(doc, session);
    wizard.show();
    // A widget on a hidden page of the stack is never visible, so this page has to be current
    // before the gauge's own visibility can be tested.
    wizard.pages->setCurrentIndex(TPartExForm::pgprogress);
    // A total of zero has no percentage, so the gauge stays hidden until there is something to
    // count.
    wizard.progress("Preparing extraction", 0, 0);
    EXPECT_FALSE(wizard.gauge->isVisible());
    // 1 of 8 is 12.5 and must give 13, and 2 of 3 is 66.7 and must give 67; cutting off the
    // fraction would show 12 and 66.
    const struct {
        int done, total, percent;
    } cases[] = {{1, 3, 33}, {2, 3, 67}, {1, 8, 13}, {5, 6, 83}, {4, 4, 100}};
    for (const auto &c : cases) {
        wizard.progress("  ... completed", c.done, c.total);
        EXPECT_TRUE(wizard.gauge->isVisible());
        EXPECT_EQ(wizard.gauge->value(), c.percent) << c.done << " of " << c.total;
    }
}

// OK after a run keeps the choices in the score; Cancel before one leaves
// the document as it was.
TEST_F(Partexform, StartExtractsAndCloseOrCancel)
{
    struct Case {
        bool start;
        int result;
    };
    for (const Case c : {Case{false, mrcancel}, Case{true, mrok}}) {
        SCOPED_TRACE(c.start);
        // The score is read afresh so that the run with extraction does not start from what the
        // cancelled one left.
        ASSERT_TRUE(svtool::readscore(doc, session, "test", orchestra));
        // The piano's lower stave has a name of its own: the part takes the
        // upper one's, the score keeps both.
        score.staves[4]->sname = "Left hand";
        // The name is set in the later system too, so the lower stave is called the same wherever
        // it appears.
        score.staves[7]->sname = "Left hand";
        // Taken after the names are changed and before the wizard exists, so a later difference
        // can only come from the wizard.
        const std::string before = text();
        QTemporaryDir out;
        TPartExForm wizard(doc, session);
        wizard.show();
        wizard.setfolder(out.path().toStdString());
        wizard.setseparation(40);
        if (c.start) {
            // Answers are handed out in the order they are queued, so these two must follow the
            // order in which the run asks its questions.
            hooks.answers.push_back(mryes);   // no global objects on stave 1: extract anyway
            hooks.answers.push_back(mrok);    // staves 3 and 4 made one part
            // Going straight to the progress page skips the checks and choices, so the extraction
            // runs with the defaults.
            wizard.pages->setCurrentIndex(TPartExForm::pgprogress);
            wizard.bbStart->click();
            EXPECT_TRUE(wizard.bbFinished->isVisible());
            EXPECT_TRUE(wizard.gauge->isVisible());
            // Four staves give three files, since the two piano staves go into one part.
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3);
            EXPECT_TRUE(wizard.memoprogress->toPlainText().contains("Extracting \"Piano\" part"));
            wizard.bbFinished->click();
            wizard.bbClose->click();
        } else {
            wizard.bbCancel->click();
            EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
        }
        EXPECT_EQ(wizard.result(), c.result);
        // Holds for both endings: extracting writes the parts elsewhere and must not disturb the
        // names, including the separate one on the piano's lower stave.
        EXPECT_EQ(text(), before);
        EXPECT_FALSE(wizard.changedscore);
    }
    // The folder is remembered in the global that the set-up emptied.
    EXPECT_FALSE(partsfolder.empty());
}

TEST_F(Partexform, ASeriousNameProblemStopsAndReturnsToTheChecks)
{
    // Two separate staves of the first system share a name.
    score.staves[2]->sname = "Flute";
    QTemporaryDir out;
    TPartExForm wizard(doc, session);
    wizard.show();
    wizard.setfolder(out.path().toStdString());
    wizard.pages->setCurrentIndex(TPartExForm::pgprogress);
    wizard.bbStart->click();
    ASSERT_FALSE(hooks.messages.empty());
    // A result of 0 from rfind started at position 0 means that the message begins with this text;
    // what follows it is left open.
    EXPECT_EQ(hooks.messages.back().text.rfind("There are serious problems in the system construction", 0), 0u)
        << hooks.messages.back().text;
    // The run must send the user back to the page with the checks and leave no part files behind.
    EXPECT_EQ(wizard.pages->currentIndex(), int(TPartExForm::pgcheck));
    EXPECT_FALSE(wizard.bbFinished->isVisible());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Partexform, RenameAndNewFolder)
{
    // An empty name stands for an input box that was cancelled, while the answer is the reply to
    // the message that follows a name.
    struct Case {
        std::optional<std::string> name;
        int answer;
        std::string flute;    // the name of staves 1 and 5 afterwards
    };
    // The rows share one wizard. Only the first renames, so the refused Fife and the cancelled
    // input must both leave Piccolo in place.
    const Case cases[] = {
        {std::string("Piccolo"), mryes, "Piccolo"},
        {std::string("Fife"), mrabort, "Piccolo"},
        {std::nullopt, mryes, "Piccolo"},
    };
    TPartExForm wizard(doc, session);
    wizard.show();
    for (const Case &c : cases) {
        hooks.messages.clear();
        hooks.inputanswers.push_back(c.name);
        hooks.answers.push_back(c.answer);
        wizard.showstave(1);
        wizard.bbRename->click();
        EXPECT_EQ(wizard.labname->text().toStdString(), "\"" + c.flute + "\"");
        // The confirming message is only expected once a name has been given; after a cancelled
        // input just the unchanged name is checked.
        if (c.name) {
            ASSERT_EQ(hooks.messages.size(), 1u);
            EXPECT_EQ(hooks.messages[0].heading, "Stave renaming");
        }
    }
    EXPECT_EQ(hooks.inputs.back().caption, "Rename stave 1");
    EXPECT_EQ(hooks.inputs.back().prompt, "New name");
    // The wizard works on a copy: the score takes the renaming as it closes.
    EXPECT_EQ(std::string(score.staves[1]->sname.view()), "Flute");

    // A new folder inside the chosen one becomes the folder; one that
    // cannot be made is said and changes nothing.
    const std::string base = dir.path().toStdString();
    wizard.setfolder(base);
    hooks.inputanswers.push_back(std::string("Parts"));
    wizard.bbCreatefolder->click();
    EXPECT_EQ(wizard.folder(), base + "/Parts");
    EXPECT_TRUE(QDir(QString::fromStdString(base + "/Parts")).exists());
    hooks.messages.clear();
    // The parent folder does not exist either, so creating Parts inside it fails, and the wizard
    // must keep the folder it had.
    wizard.setfolder(base + "/missing/deeper");
    hooks.inputanswers.push_back(std::string("Parts"));
    wizard.bbCreatefolder->click();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Unable to create folder " + base + "/missing/deeper/Parts");
    EXPECT_EQ(wizard.folder(), base + "/missing/deeper");

    // The score keeps the new name when the wizard closes.
    wizard.bbCancel->click();
    // Cancel does not drop a renaming that was already confirmed: it goes into the score at
    // closing, for the same stave in both systems, and the flag tells the caller that the score
    // has changed.
    EXPECT_TRUE(wizard.changedscore);
    EXPECT_EQ(std::string(score.staves[1]->sname.view()), "Piccolo");
    EXPECT_EQ(std::string(score.staves[5]->sname.view()), "Piccolo");
}

TEST_F(Partexform, PrintReportsOnThePdfPrinter)
{
    // The printed page can only be checked by turning the PDF back into text, so the test is
    // skipped where that tool is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    internalversion = "Internal version : 8.0.0.0";
    const std::string pdf = dir.path().toStdString() + "/reports.pdf";
    // Stands in for the file dialog that would ask where to save the PDF.
    reportfiledialog = [&](const std::string &, const std::string &) { return pdf; };
    TPartExForm wizard(doc, session);
    wizard.show();
    wizard.bbNamecheck->click();
    // Arranged before the click because the print dialog is modal: the click does not return until
    // something closes that dialog.
    svtest::whenmodal([](QWidget *w) {
        auto *d = qobject_cast<Treportprintdialog *>(w);
        // Any other window is closed, so an unexpected dialog makes the test fail further down
        // instead of hanging it.
        if (!d) return void(w->close());
        d->cbPrinters->setCurrentIndex(d->cbPrinters->findText(QString::fromLatin1(platform::pdfprintername)));
        d->bbOK->click();
    });
    wizard.bbPrintreports->click();
    // The function holds a reference to the local path, so it must be removed before this test
    // returns.
    reportfiledialog = nullptr;
    platform::resetprinters();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    QProcess p;
    // The dash makes the tool write the text to its standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Only the name check was run, so the bar check section is printed with "No report." under its
    // heading.
    for (const char *wanted : {"Internal version : 8.0.0.0", "File: ", "Pre-part extraction report dated ",
                               "Bar check report:", "No report.", "Stave name check report:"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(wanted))) << wanted << "\n" << text.toStdString();
}

TEST_F(Partexform, EveryPageReadsAtItsDefaultSize)
{
    TPartExForm wizard(doc, session);
    wizard.show();
    for (int page = TPartExForm::pgintro; page <= TPartExForm::pgfinished; ++page) {
        wizard.pages->setCurrentIndex(page);
        const QImage shot = wizard.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // Setting this variable to a folder keeps a picture of each page for looking at; without
        // it the pages are only checked.
        if (const char *folder = std::getenv("SV_SHOTS"))
            shot.save(QString::fromLatin1(folder) + QStringLiteral("/partex-%1.png").arg(page));
        // Only buttons on the page in view are measured. The ampersand is taken out first because
        // it marks the shortcut letter and takes no room on the button.
        for (QPushButton *b : wizard.findChildren<QPushButton *>())
            if (b->isVisibleTo(&wizard) && b->isVisible())
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text().remove('&')))
                    << b->objectName().toStdString();
    }
}

} // namespace
