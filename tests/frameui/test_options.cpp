// The Options dialog and the Options command: what each page holds, what
// acts at once, what only OK applies, and the tutorial panel and the score
// window's own settings.
#include "../support/scoretest.h"
#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "dialogs/optionsdialog.h"
#include "dialogs/volumebar.h"
#include "documents/openscore.h"
#include "documents/scorewriter.h"
#include "frame/framecommands.h"
#include "dialogs/framescoreopts.h"
#include "frame/mainform.h"
#include "frame/optionscommand.h"
#include "services/programsettings.h"
#include "dialogs/shelltree.h"
#include "frame/tutorial.h"
#include "layout/barnumbers.h"
#include "model/common.h"
#include "model/presets.h"
#include "operations/instrumentgroups.h"
#include "platform/inifile.h"
#include "platform/shell.h"
#include "playback/midiout.h"
#include "playback/synthmixer.h"
#include "playback/ui/bouncetype.h"
#include "playback/ui/instrumentform.h"
#include "print/bitmapoutput.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/colourlib.h"
#include "services/files.h"
#include "services/ui/dialogkit.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "model/session.h"
#include "services/terminology.h"
#include "window/commands_page.h"
#include "window/commands_view.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <utility>

namespace {

using namespace sv;

// Tests run without a user: SetUp points the settings folders into a temporary directory and
// resets the shared program globals, and hooks stand in for modal dialogs. Some tests build
// TOptionForm2 themselves and call its setters and buttons. Others install optionsdialogrunner, a
// lambda that changes the dialog and returns 1 for OK or 2 for Cancel, then call acOptionsExecute
// and look at the globals, the score or the window. A runner that needs the current values calls
// FormActivate before it changes anything. Because the globals outlive a test, TearDown puts the
// hooks, the settings and the environment back.
class Options : public svtest::Scoretest {
protected:
    QTemporaryDir home;
    // Member initialisers run before SetUp, so these hold the environment as it was before the
    // test overwrote it. The two saved hooks below rely on the same order.
    QByteArray oldconfig = qgetenv("XDG_CONFIG_HOME"), olddata = qgetenv("XDG_DATA_HOME");
    std::unique_ptr<svtest::Scriptedhooks> hooks;
    Tmidiinputlister savedlister = midiinputlister;
    Toptionsdialogs saveddialogs = optionsdialogs;

    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs against the user's real
        // settings folder. TearDown still runs after such a failure, with hooks still null, which
        // its reset allows.
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        initpresets();
        resetscore(doc, session);
        createstavezero(score);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetmydialoglib();
        resetterminology();
        resetscorewindowstate();
        resetdrawstate();
        initscoreoptions(score.scoreoptions);
        // From here on, messages and questions are recorded in hooks->messages, and replies come
        // from hooks->answers and hooks->inputanswers. A test must therefore queue its reply
        // before the click that asks for it.
        hooks = std::make_unique<svtest::Scriptedhooks>();
    }
    void TearDown() override
    {
        // The runners capture locals of the test body by reference, and those are gone by now.
        // Clearing the pointers keeps a later test from calling a lambda whose captures dangle.
        optionsdialogrunner = nullptr;
        optionsdialogs = saveddialogs;
        framedialogrunner = nullptr;
        midiinputlister = savedlister;
        TMDIChild::dialogrunner = nullptr;
        hooks.reset();
        // The settings are closed while the environment still names the temporary folders. The
        // folders themselves go later, when the fixture and its home member are destroyed.
        closesettings();
        resetdrawstate();
        resetscore(doc, session);
        resetterminology();
        qputenv("XDG_CONFIG_HOME", oldconfig);
        qputenv("XDG_DATA_HOME", olddata);
    }
    // A score is loaded while events are processed, so the caller must pump the queue before
    // touching it. The loop works in turns of up to 50 ms and gives up after 20 seconds. A null
    // window gives false at once, so the result of scorechild() can be passed in unchecked, and
    // the tests wrap the call in ASSERT_TRUE.
    static bool waitloaded(const TMDIChild *window)
    {
        QElapsedTimer clock;
        clock.start();
        while (window && !window->scoreloaded && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return window && window->scoreloaded;
    }
    // The headings come in the order the messages appeared, so a test can compare the whole
    // sequence and notice an extra message as well as a missing one.
    std::vector<std::string> headings() const
    {
        std::vector<std::string> v;
        for (const auto &m : hooks->messages) v.push_back(m.heading);
        return v;
    }
};

// ---------------------------------------------------------------- the dialog itself

TEST_F(Options, AutomaticSaveIsOffAndGreyWhenTheFolderIsReadOnly)
{
    TOptionForm2 d;
    d.setautobackup(true);
    d.readonlyfolder = true;
    d.FormActivate();
    EXPECT_FALSE(d.cbAutobackup->isChecked());
    EXPECT_FALSE(d.cbAutobackup->isEnabled());
    EXPECT_FALSE(d.sebackupmins->isEnabled());
    // Once the page is active the read-only state wins over the setter: asking for automatic save
    // again still reads back as off. A caller may thus set the stored option without checking the
    // folder first.
    d.setautobackup(true);
    EXPECT_FALSE(d.autobackup());

    // The block belongs to the activation, not to the dialog's lifetime. Activating again with a
    // writable folder must let the same setter work.
    d.readonlyfolder = false;
    d.FormActivate();
    d.setautobackup(true);
    EXPECT_TRUE(d.autobackup());
}

TEST_F(Options, ScoreTabOnlyWithAScoreAndTheMinutesStep)
{
    TOptionForm2 d;
    QStringList shown;
    // visibletabcaption gives an empty string past the last visible tab, which ends the loop. The
    // list compared below therefore fixes both the order and the number of the tabs.
    for (int n = 0; !d.visibletabcaption(n).isEmpty(); ++n) shown << d.visibletabcaption(n);
    EXPECT_EQ(shown, (QStringList{"&Desktop", "&Music", "&Language", "&Folders", "&Printer", "S&ystem", "&Colours",
                                  "Cosme&tic", "Volumes"}));
    // The Score tab goes in at index 2, behind Music, and moves the later ones up by one: Language
    // from 2 to 3 and Colours from 6 to 7. Code that finds a page by a fixed index would go wrong
    // here.
    d.setscorepagevisible(true);
    EXPECT_EQ(d.visibletabcaption(2), QStringLiteral("&Score"));
    EXPECT_EQ(d.visibletabcaption(3), QStringLiteral("&Language"));
    EXPECT_EQ(d.visibletabcaption(7), QStringLiteral("&Colours"));

    struct Step {
        int from, to;
    };
    // The step depends on the present value, so adjustbackupstep has to follow setbackupinterval
    // and come before stepUp. From 5 and 9 the arrow adds 1, from 10 it adds 5 and gives 15, and
    // from 26 it adds 10 and gives 36.
    for (const Step s : {Step{9, 10}, Step{10, 15}, Step{26, 36}, Step{5, 6}}) {
        d.setbackupinterval(s.from);
        d.adjustbackupstep();
        d.sebackupmins->stepUp();
        EXPECT_EQ(d.backupinterval(), s.to) << "from " << s.from;
    }
}

// The dialog previews the scheme colour in its groups; the score frame
// stays in the main window's colours, its edits lighter.
TEST_F(Options, GroupsFollowTheSchemeAndTheScoreFrameTheMainWindow)
{
    // Colours are held with red in the low byte, so 0xCB4E34 is red 0x34, green 0x4E and blue
    // 0xCB. This one stands for the main window's colour and stays put while the dialog previews
    // others.
    formcolour = 0xCB4E34;
    TOptionForm2 d;
    d.setscorepagevisible(true);
    d.setschemecolour(formcolour);
    d.setbritish(true);
    d.show();
    QCoreApplication::processEvents();
    // The title must match exactly, with its padding blanks and its ampersand. The search is
    // limited to the given widget, so the score frame's groups can be looked up apart from the
    // rest of the dialog.
    auto groupof = [](QWidget *within, const QString &title) -> QGroupBox * {
        for (QGroupBox *g : within->findChildren<QGroupBox *>())
            if (g->title() == title) return g;
        return nullptr;
    };
    QGroupBox *backups = groupof(&d, QStringLiteral(" Backups "));
    QGroupBox *pulse = groupof(d.FrScoreOpt, QStringLiteral(" P&ulse "));
    ASSERT_TRUE(backups && pulse);
    // Worked out once, before the loop. setschemecolour changes the dialog's preview but not
    // formcolour, so the score frame must give this same colour for both schemes.
    const uint32_t mainwindow = dialogcolour(formcolour);
    struct Scheme {
        uint32_t colour;
    };
    // No main form exists in this test to prepare the texture, so it is set by hand, tinted in the
    // frame's colour. The expected preview in the loop is this image tinted once more with the
    // scheme under test.
    dialogbackground = tinteddialogbackground(formcolour);
    for (const Scheme s : {Scheme{0x4FB0B0}, Scheme{0x20A040}}) {
        d.setschemecolour(s.colour);
        // The bare dialog shows the background in the scheme's hue, not the frame's.
        QImage preview = dialogbackground;
        tintbitmap(preview, s.colour, 50);
        EXPECT_EQ(d.grab().toImage().pixel(1, 1), preview.pixel(1, 1)) << std::hex << s.colour;
        EXPECT_EQ(widgetcolour(&d), dialogcolour(s.colour)) << std::hex << s.colour;
        EXPECT_EQ(widgetcolour(backups), lightencolour(dialogcolour(s.colour), 0.5)) << std::hex << s.colour;
        EXPECT_EQ(widgetcolour(pulse), lightencolour(mainwindow, 0.5)) << std::hex << s.colour;
        const QColor edit = d.FrScoreOpt->sefirstpage->palette().color(QPalette::Base);
        // QColor gives its channels separately, so they are packed again with red lowest before
        // the comparison. Packed the other way round, red and blue would change places and the
        // check would fail for a correct colour.
        EXPECT_EQ(uint32_t(edit.red() | edit.green() << 8 | edit.blue() << 16), lightencolour(mainwindow, 0.25));
    }
    d.hide();
    dialogbackground = QImage();
}

// The scheme chosen in Options colours every dialog, from the next dialog
// on and again after a restart.
TEST_F(Options, TheChosenSchemeColoursEveryDialog)
{
    // A plain dialog with one group, unrelated to Options, serves as the probe. It is built anew
    // at each call, so it shows what the next dialog to open would look like, not what an open one
    // was repainted to.
    auto groupcolour = [] {
        TKitDialog dialog;
        auto *box = new QGroupBox(QStringLiteral("Any"), &dialog);
        (new QVBoxLayout(&dialog))->addWidget(box);
        dialog.show();
        QCoreApplication::processEvents();
        const uint32_t c = widgetcolour(box);
        dialog.hide();
        return c;
    };
    // A dialog's bare background shows the texture in the scheme's hue.
    auto backgroundtinted = [](uint32_t scheme) {
        TKitDialog dialog;
        dialog.resize(300, 200);
        const QImage shot = dialog.grab().toImage();
        const QImage expected = tinteddialogbackground(scheme);
        if (expected.isNull()) return false;
        // The texture is repeated over the dialog, so a point beyond its edge is compared with the
        // pixel at the remainder. With a texture 128 pixels wide, for instance, x 150 is compared
        // with column 22. The points lie near two corners and in the middle, so a background
        // painted only in part is noticed.
        for (const QPoint at : {QPoint(1, 1), QPoint(150, 100), QPoint(299, 199)})
            if (shot.pixel(at) != expected.pixel(at.x() % expected.width(), at.y() % expected.height())) return false;
        return true;
    };
    const uint32_t chosen = 0x20A040;
    {
        // The first form lives in its own block, so it is destroyed before the second is made. The
        // two stand for two runs of the program.
        TMainForm form({});
        form.FormActivate();
        optionsdialogrunner = [chosen](TOptionForm2 &d) {
            d.FormActivate();
            d.setschemecolour(chosen);
            return 1;
        };
        acOptionsExecute(form);
        EXPECT_EQ(groupcolour(), lightencolour(dialogcolour(chosen), 0.5)) << "after OK";
        EXPECT_TRUE(backgroundtinted(chosen)) << "after OK";
        form.close();
    }
    // The settings are closed and mainformcolour is overwritten with a grey, so the old value left
    // in that variable cannot pass for one that was read back.
    closesettings();
    mainformcolour = 0xF0F0F0;
    // FormActivate is not called this time: the scheme must already be in force when the
    // constructor returns, so that a dialog opened before the first activation has the right
    // colours too.
    TMainForm form({});
    EXPECT_EQ(groupcolour(), lightencolour(dialogcolour(chosen), 0.5)) << "after a restart";
    EXPECT_TRUE(backgroundtinted(chosen)) << "after a restart";
    form.close();
    mainformcolour = 0xF0F0F0;
    dialogbackground = QImage();
}

TEST_F(Options, TermsRecaptionTheScorePageAndKeepItsChoices)
{
    TOptionForm2 d;
    d.setpulse(4);
    d.setsemibreverest(0);
    d.setbritish(false);
    EXPECT_EQ(d.pulse(), 4);
    EXPECT_EQ(d.semibreverest(), 0);
    EXPECT_EQ(d.FrScoreOpt->rgPulse->button(3)->text(), QStringLiteral("Eighth note"));
    EXPECT_EQ(d.FrScoreOpt->gbFullbar->title(), QStringLiteral(" Full measure rest is "));
    // The radio button is switched directly instead of through setbritish, so this also checks
    // that the user's own click recaptions the page. The pulse must stay at 4, since only the
    // words change and not the choice.
    d.rbUK->setChecked(true);
    EXPECT_EQ(d.FrScoreOpt->rgPulse->button(3)->text(), QStringLiteral("Quaver"));
    EXPECT_EQ(d.pulse(), 4);
    // The rest has two choices, so a 2 given to the setter reads back as 1. Callers cannot count
    // on getting the same number back.
    d.setsemibreverest(2);
    EXPECT_EQ(d.semibreverest(), 1);
    EXPECT_EQ(d.FrScoreOpt->cbQuartertones->text(), QStringLiteral("Allow &quarter tones"));
    // Four digits at most are typed in the page number.
    QLineEdit *page = d.FrScoreOpt->sefirstpage->findChild<QLineEdit *>();
    // insert goes through the edit's length limit as typing does, so of the six digits the first
    // four remain.
    page->clear();
    page->insert(QStringLiteral("123456"));
    EXPECT_EQ(page->text(), QStringLiteral("1234"));
    // Saves a picture of the Score page when SV_SCREENSHOTS names a folder. Nothing is checked
    // here, and without the variable the test is the same.
    if (qEnvironmentVariableIsSet("SV_SCREENSHOTS")) {
        d.pagecontrol1->setCurrentWidget(d.FrScoreOpt);
        d.grab().save(qEnvironmentVariable("SV_SCREENSHOTS") + QStringLiteral("/options-score.png"));
    }
}

TEST_F(Options, TheSystemPageCountsInThousandsAndNamesTheBuild)
{
    struct Memory {
        uint64_t total, pagefile, available;
        const char *text;
    };
    const uint64_t mb = 1048576;
    // Sizes are rounded to whole megabytes with halves going up: 512.5 becomes 513, where rounding
    // to even would give 512. The last figure needs two separators, which shows that the grouping
    // repeats.
    for (const Memory m : {Memory{24104 * mb, 0, 903 * mb, "Using 24,104Mb memory + 0Mb page file.\nAvailable 903Mb physical."},
                           Memory{512 * mb + mb / 2, 2048 * mb, 1234567 * mb,
                                  "Using 513Mb memory + 2,048Mb page file.\nAvailable 1,234,567Mb physical."}})
        EXPECT_EQ(memorylines(m.total, m.pagefile, m.available), m.text);
    EXPECT_EQ(resolutionline(1600, 1200), "Resolution: 1,600x1,200");
    EXPECT_EQ(resolutionline(800, 600), "Resolution: 800x600");

    TOptionForm2 d;
    d.FormActivate();
    // Available memory as the system's memory status gives it, the reclaimable cache included.
    {
        const QString windows = d.memoWindows->toPlainText();
        const qsizetype at = windows.indexOf(QStringLiteral("Available "));
        ASSERT_GE(at, 0) << windows.toStdString();
        const double shown = windows.mid(at + 10).section(QStringLiteral("Mb"), 0, 0).remove(QLatin1Char(',')).toDouble();
        uint32_t load = 0;
        uint64_t available = 0, pagefile = 0;
        const uint64_t total = memorystatus(load, available, pagefile);
        // Free memory changes between the dialog's reading and this one, so the two may differ by
        // 5 % of the total. On a machine with 16,384 Mb that allows about 819 Mb either way.
        EXPECT_NEAR(shown, double(available) / 1048576.0, 0.05 * double(total) / 1048576.0) << windows.toStdString();
    }
    const QStringList program = d.memoProgram->toPlainText().split(QLatin1Char('\n'));
    // Fatal on purpose: the checks below index the list up to 4, which would be out of range if a
    // line were missing.
    ASSERT_EQ(program.size(), 5) << d.memoProgram->toPlainText().toStdString();
    EXPECT_EQ(program[0], QStringLiteral("Name: Scorevane"));
    EXPECT_TRUE(program[1].startsWith(QStringLiteral("\tVersion: ")));
    EXPECT_EQ(program[2], QStringLiteral("Compiled on 27 Dec 2010"));
    EXPECT_EQ(program[3], QStringLiteral("Internal version : ") + QString::fromStdString(buildversiontext()));
    EXPECT_EQ(program[4], QStringLiteral("Vexol files not found."));
}

TEST_F(Options, FolderButtonsActAtOnce)
{
    QTemporaryDir scores;
    // The temporary folder may be reached through a symbolic link. The canonical path is taken
    // first so that the plain string comparisons with the label and the tree hold.
    const std::string base = QDir(scores.path()).canonicalPath().toStdString();
    fixeddirectories[0] = base;
    TOptionForm2 d;
    d.FormActivate();
    EXPECT_EQ(d.labfolder->text().toStdString(), base);
    EXPECT_EQ(d.ShellTree1->getpath(), base);

    // New: the folder is made at once, whatever the dialog's end.
    hooks->inputanswers.push_back(std::string("Waltzes"));
    d.bbNew->click();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/Waltzes")).isDir());
    d.BitBtn2->click();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/Waltzes")).isDir());

    // Last used: no fixed folder; the three folder buttons are then refused.
    hooks->answers.push_back(mrok);
    d.bbUseLast->click();
    EXPECT_EQ(d.labfolder->text(), QStringLiteral("(Last used)"));
    EXPECT_TRUE(fixeddirectories[0].empty());
    // The count is taken first, so the check proves that the click raised exactly one message and
    // did not merely leave an older one at the end of the list.
    const size_t before = hooks->messages.size();
    d.bbDelete->click();
    ASSERT_EQ(hooks->messages.size(), before + 1);
    EXPECT_EQ(hooks->messages.back().text, "Unable to create folder when \"last used\" is selected");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/Waltzes")).isDir());
    // Shown again, a kind without a fixed folder starts in the documents folder.
    d.FormActivate();
    EXPECT_EQ(filedirectory, mydocumentsfolder());
}

// Rename gives the folder the full path typed; a folder that cannot be
// removed or renamed says why and stays as it is.
TEST_F(Options, RenameAndDeleteSayWhyTheyFail)
{
    QTemporaryDir scores;
    const std::string base = QDir(scores.path()).canonicalPath().toStdString();
    const std::string waltzes = base + "/Waltzes", minuets = base + "/Minuets";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(waltzes)));
    {
        // The inner block closes the file before the folder is renamed. Its presence matters
        // twice: it makes the folder impossible to remove as an empty one, and it later shows that
        // a rename carries the contents along.
        QFile piece(QString::fromStdString(waltzes + "/one.svq"));
        ASSERT_TRUE(piece.open(QIODevice::WriteOnly));
    }
    fixeddirectories[0] = waltzes;
    TOptionForm2 d;
    d.FormActivate();
    ASSERT_EQ(d.labfolder->text().toStdString(), waltzes);

    d.bbDelete->click();
    ASSERT_FALSE(hooks->messages.empty());
    EXPECT_EQ(hooks->messages.back().heading, "Deletion failed");
    // The message names the last part of the path and not the whole path. The reason after the two
    // carriage returns comes from the string table, so it is looked up here and not spelt out.
    EXPECT_EQ(hooks->messages.back().text, "Unable to remove folder Waltzes\r\r" + loadstr(14317));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(waltzes)).isDir());

    hooks->inputanswers.push_back(minuets);
    d.bbRename->click();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(waltzes)));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(minuets + "/one.svq")).isFile());

    // The label still names the old folder, which is gone now.
    const size_t before = hooks->messages.size();
    hooks->inputanswers.push_back(base + "/Marches");
    d.bbRename->click();
    ASSERT_EQ(hooks->messages.size(), before + 1);
    EXPECT_EQ(hooks->messages.back().heading, "Rename failed");
    EXPECT_EQ(hooks->messages.back().text, "Unable to rename folder Waltzes\r\rFolder name not changed.");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(base + "/Marches")));
}

// The printer page shows its measures in inches with three decimals and
// the inch mark, or in millimetres with two.
TEST_F(Options, ThePrinterMeasuresFollowTheUnits)
{
    TOptionForm2 d;
    // The leading blanks in both patterns allow for padded numbers. In inches 8.268 followed by
    // the mark fits and 8.27 does not; in millimetres 210.00 fits, and a trailing inch mark would
    // fail because the pattern ends after the second decimal.
    const struct {
        bool inches;
        const char *pattern, *units;
    } cases[] = {{true, "^ *\\d+\\.\\d{3}\"$", "Units are inches"}, {false, "^ *\\d+\\.\\d{2}$", "Units are mm"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.units);
        d.setinches(c.inches);
        // The measures are written when the page is shown, so this call has to follow the change
        // of units before the labels are read.
        d.showprinterpage();
        const QRegularExpression form(QString::fromLatin1(c.pattern));
        for (QLabel *m : d.measures) EXPECT_TRUE(form.match(m->text()).hasMatch()) << m->text().toStdString();
        EXPECT_EQ(d.labunits->text(), QString::fromLatin1(c.units));
    }
    // The resolution is a pair of whole numbers without a unit, so it is checked once, outside the
    // loop over the units.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ x \\d+$")).match(d.labresolution->text()).hasMatch());
}

TEST_F(Options, ClickOnTheQuestionMarkSelectsWarnings)
{
    TOptionForm2 d;
    d.drawcolourillustration();
    // The "?" is the only ink of the Warnings colour: find one of its pixels.
    QPoint mark(-1, -1);
    // The inner break leaves only the row; the test on mark.x() in the outer loop then ends the
    // search. The negative start value marks that nothing was found, and the assertion below
    // relies on it.
    for (int y = 0; y < d.illustration.height() && mark.x() < 0; ++y)
        for (int x = 0; x < d.illustration.width(); ++x) {
            const QColor c(d.illustration.pixel(x, y));
            if (uint32_t(c.red() | c.green() << 8 | c.blue() << 16) == d.colours[10]) {
                mark = QPoint(x, y);
                break;
            }
        }
    ASSERT_GE(mark.x(), 0);
    // The click lands two pixels right and two down from the ink, so it tests the search around
    // the pointer and not a direct hit. Thin strokes would be hard to select without that
    // tolerance.
    d.illustrationclick(mark.x() + 2, mark.y() + 2);
    EXPECT_EQ(d.lbcolourtype->currentItem()->text(), QStringLiteral("Warnings"));
    // Where nothing but paper and ink lies within 6 pixels, nothing changes.
    QPoint empty(-1, -1);
    // Any empty spot will do, so every third pixel in each direction is enough and saves most of
    // the searches. White from colourunderpoint is taken as the sign that no selectable colour is
    // near.
    for (int y = 0; y < d.illustration.height() && empty.x() < 0; y += 3)
        for (int x = 0; x < d.illustration.width(); x += 3)
            if (d.colourunderpoint(x, y) == 0xFFFFFF) {
                empty = QPoint(x, y);
                break;
            }
    ASSERT_GE(empty.x(), 0);
    d.illustrationclick(empty.x(), empty.y());
    EXPECT_EQ(d.lbcolourtype->currentItem()->text(), QStringLiteral("Warnings"));
}

// The illustration's edit cursor is the page's cursor: each shape spans 28
// pixels across and 50 down around its centre.
TEST_F(Options, TheIllustrationsCursorHasThePagesShapeAndSize)
{
    TOptionForm2 d;
    // White paper and a colour set apart for slot 11 let the cursor be picked out by its colour
    // alone. Thickness 1 keeps the pen from widening the box that is measured.
    d.colours[0] = 0xFFFFFF;
    d.colours[11] = 0x117F2A;
    d.setcursorthickness(1);
    for (int shape : {0, 1, 2}) {
        SCOPED_TRACE(shape);
        d.setcursorshape(shape);
        d.drawcolourillustration();
        QRect box;
        for (int y = 0; y < d.illustration.height(); ++y)
            for (int x = 0; x < d.illustration.width(); ++x) {
                const QColor c(d.illustration.pixel(x, y));
                // The box begins as a null rectangle, and uniting that with a pixel gives the
                // pixel's own rectangle. It then grows to the bounds of the cursor, wherever in
                // the picture that lies.
                if (uint32_t(c.red() | c.green() << 8 | c.blue() << 16) == d.colours[11])
                    box = box.united(QRect(x, y, 1, 1));
            }
        // A line leaves out its last pixel, as on the page.
        EXPECT_NEAR(box.width(), 28, 1);
        EXPECT_NEAR(box.height(), 50, 1);
    }
}

// ---------------------------------------------------------------- volumes and MIDI devices

TEST_F(Options, AnInputDeviceThatIsGoneFallsBackToTheFirst)
{
    // The lister is a pair of functions, one for the number of devices and one for the name of a
    // given id. Two devices have the ids 0 and 1, so the stored 3 names one that is gone;
    // setupsound must report that and fall back to 0.
    midiinputlister = {[] { return 2; }, [](int id) { return std::string(id == 0 ? "Keys A" : "Keys B"); }};
    midiinputdevice = 3;
    TOptionForm2 d;
    d.setupsound();
    EXPECT_EQ(headings(), std::vector<std::string>{"MIDI input devices"});
    EXPECT_EQ(midiinputdevice, 0);
    EXPECT_EQ(d.lbmidiin->currentRow(), 0);
    EXPECT_EQ(d.lbmidiin->item(1)->text(), QStringLiteral("Keys B"));
    // A click on an entry takes it at once.
    Q_EMIT d.lbmidiin->itemClicked(d.lbmidiin->item(1));
    EXPECT_EQ(midiinputdevice, 1);
    EXPECT_EQ(hooks->messages.back().text, "Keys B will be used");

    // With no device the list holds one explanatory row and is not left empty. A row in the list
    // is thus no proof that a device exists.
    midiinputlister = {[] { return 0; }, [](int) { return std::string(); }};
    d.setupsound();
    ASSERT_EQ(d.lbmidiin->count(), 1);
    EXPECT_EQ(d.lbmidiin->item(0)->text(), QStringLiteral("(No midi input device present)"));
}

TEST_F(Options, TheSecondOutputIsExplainedAndTheFirstStays)
{
    // The list of outputs is filled from this global object, so it has to exist before setupsound.
    // resetmidioutput at the end undoes it for the tests that follow.
    midioutput = std::make_unique<Tmidioutput>();
    ASSERT_GE(midioutput->devicecount(), 2);
    TOptionForm2 d;
    d.setupsound();
    ASSERT_GE(d.lbmidiout->count(), 2);
    // A real click first moves the current row and then sends the signal, and the test does both
    // in that order. The handler must therefore actively move the row back to 0, not just leave it
    // alone.
    d.lbmidiout->setCurrentRow(1);
    Q_EMIT d.lbmidiout->itemClicked(d.lbmidiout->item(1));
    EXPECT_EQ(headings().back(), "MIDI output device");
    EXPECT_EQ(d.lbmidiout->currentRow(), 0);
    resetmidioutput();
}

TEST_F(Options, VolumeBarsFollowThePointerWithinTheirRange)
{
    TOptionForm2 d;
    TVolumebar *bar = d.volumebars[1];
    struct Case {
        int y, percent;
    };
    // The percentage falls from 100 at the top edge to 0 at the bottom, so a quarter of the way
    // down is 75. A pointer above the bar counts as 100, and one at three times its height as 0.
    for (const Case c : {Case{-50, 100}, Case{bar->height() / 4, 75}, Case{bar->height() * 3, 0}}) {
        bar->onmouse(bar->tag(), c.y, true);
        EXPECT_EQ(d.playbackvolume(), c.percent) << "y " << c.y;
    }
    // The bar stands at 0 here. A move to y 0 would give 100 if the bar still followed the
    // pointer, so an unchanged 0 shows that the release ended the drag.
    bar->onrelease();
    bar->onmouse(bar->tag(), 0, false); // a move after the release changes nothing
    EXPECT_EQ(d.playbackvolume(), 0);
}

// Dragging the System bar sets the synthesizer's volume at once, rounded
// halves to even, and clears its mute; above the top is 100 %, below the
// bottom 0 %.
TEST_F(Options, TheSystemBarSetsTheSynthesizerAsItMoves)
{
    struct Mixer : Tsynthmixer {
        std::vector<uint32_t> volumes;
        int unmutes = 0;
        bool getsynthvolume(uint32_t &v) override
        {
            v = volumes.empty() ? 0 : volumes.back();
            return true;
        }
        bool setsynthvolume(uint32_t v, std::string &) override
        {
            volumes.push_back(v);
            return true;
        }
        bool setsynthmute(bool mute) override
        {
            // Counts the calls that lift the mute: a call with false adds 1 and one with true adds
            // 0.
            unmutes += !mute;
            return true;
        }
    } mixer;
    // Installed before the dialog is built, so the dialog meets this mixer from the start. It is a
    // local object, so the pointer must be taken back before the function ends.
    installsynthmixer(&mixer);
    TOptionForm2 d;
    TVolumebar *bar = d.volumebars[0];
    bar->setFixedHeight(200);
    // With a height of 200, y 140 leaves 60 of 200, or 30 %, and 0.30 of 65535 is 19660.5, which
    // goes to the even 19660. At y 25 the share is 87.5 %, which goes to the even 88, and 0.88 of
    // 65535 is 57670.8, so 57671.
    const struct {
        int y, percent;
        uint32_t volume;
    } cases[] = {{-50, 100, 65535}, {140, 30, 19660}, {25, 88, 57671}, {999, 0, 0}};
    int moves = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.y);
        // The first case is a press and the others are moves, so the cases run as one continuous
        // drag. Each of them must send exactly one volume and one unmute, even when the new volume
        // is 0.
        bar->onmouse(bar->tag(), c.y, moves == 0);
        ++moves;
        EXPECT_EQ(d.systemvolume(), c.percent);
        ASSERT_EQ(mixer.volumes.size(), size_t(moves));
        EXPECT_EQ(mixer.volumes.back(), c.volume);
        EXPECT_EQ(mixer.unmutes, moves);
    }
    bar->onrelease();
    installsynthmixer(nullptr);
}

// The hue strip shows every hue at full saturation and middle luminosity;
// the saturation strip, full at its top, follows the hue and luminosity bars.
TEST_F(Options, TheColourStripsFollowTheBars)
{
    TOptionForm2 d;
    auto colourof = [](const QImage &image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    };
    const QImage hue = d.imHuestrip->pixmap().toImage();
    const int w = hue.width();
    ASSERT_GT(w, 0);
    // Position is scaled to a hue on a range of 240, so the middle of the strip is hue 120
    // whatever its width. The last column is w - 1, which stays just below 240 and so does not
    // wrap round to the first hue.
    for (int x : {0, w / 5, w / 2, w - 1}) EXPECT_EQ(colourof(hue, x, 0), hsltocolour(muldiv(x, 240, w), 239, 120)) << x;
    const struct {
        int hue, luminosity;
    } cases[] = {{0, 120}, {160, 60}, {80, 200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hue << " " << c.luminosity);
        // Both bars are set before the strip is read, since either of them changes it. The pixmap
        // is fetched anew for each case because an earlier copy would not follow.
        d.setluminosity(c.luminosity);
        d.sethue(c.hue);
        const QImage strip = d.imSatstrip->pixmap().toImage();
        const int h = strip.height();
        ASSERT_GT(h, 0);
        for (int y : {0, h / 3, h - 1})
            EXPECT_EQ(colourof(strip, 0, y), hsltocolour(c.hue, muldiv(h - y, 240, h), c.luminosity)) << y;
    }
}

// ---------------------------------------------------------------- the command

// Each page: a change made there, and the program's value it would change.
struct Pagechange {
    // value reads the program's own variable and not the dialog's control. That difference is what
    // lets the test see whether a change got past the dialog.
    const char *page;
    std::function<void(TOptionForm2 &)> change;
    std::function<int64_t()> value;
};

// Where a fixed value might equal the present one, the change is made relative to it: the line
// width goes up by one and wraps from 5 to 0, and the playback volume takes 34 if it is already
// 33. Otherwise the check after OK could fail although nothing is wrong. A new row has to make
// sure of a real change in the same way.
std::vector<Pagechange> pagechanges()
{
    return {
        {"Desktop", [](TOptionForm2 &d) { d.setscrollspeed(d.scrollspeed() + 5); }, [] { return int64_t(scrollspeed); }},
        {"Music", [](TOptionForm2 &d) { d.setlinewidth((d.linewidth() + 1) % 6); }, [] { return int64_t(linewidth); }},
        {"Language", [](TOptionForm2 &d) { d.setinches(!d.inches()); }, [] { return int64_t(unitsoption); }},
        {"Printer", [](TOptionForm2 &d) { d.setblockoutline(!d.blockoutline()); }, [] { return int64_t(outlineblock); }},
        {"Colours", [](TOptionForm2 &d) { d.colours[10] = 0x123456; }, [] { return int64_t(warningcolour); }},
        {"Cosmetic", [](TOptionForm2 &d) { d.setschemecolour(0x4FB0B0); }, [] { return int64_t(formcolour); }},
        {"Volumes", [](TOptionForm2 &d) { d.setplaybackvolume(d.playbackvolume() == 33 ? 34 : 33); },
         [] { return int64_t(playbackdevice); }},
    };
}

TEST_F(Options, CancelLeavesEverySettingAndOkTakesIt)
{
    TMainForm form({});
    form.FormActivate();
    for (const Pagechange &p : pagechanges()) {
        // One starting value serves both halves. Cancel runs first and must leave it untouched, so
        // the OK run begins from the same state and has to differ from it.
        const int64_t before = p.value();
        optionsdialogrunner = [&p](TOptionForm2 &d) {
            d.FormActivate();
            p.change(d);
            return 2;
        };
        acOptionsExecute(form);
        EXPECT_EQ(p.value(), before) << p.page << " after Cancel";
        optionsdialogrunner = [&p](TOptionForm2 &d) {
            d.FormActivate();
            p.change(d);
            return 1;
        };
        acOptionsExecute(form);
        EXPECT_NE(p.value(), before) << p.page << " after OK";
    }
}

TEST_F(Options, CancelAfterTheStartupPageLayoutKeepsOnlyThePageSetup)
{
    TMainForm form({});
    form.FormActivate();
    const double oldstave = defaultstavesize;
    // Takes the place of the page layout dialog and changes both values it is given; returning
    // true accepts them. No score is open, so the dialog must ask for the startup layout, which
    // the flag confirms.
    optionsdialogs.pagelayout = [](bool scoreloaded, Tpagesetup &setup, double &stavesize, bool &) {
        EXPECT_FALSE(scoreloaded);
        setup.width = 5.5;
        stavesize = 0.3;
        return true;
    };
    optionsdialogrunner = [](TOptionForm2 &d) {
        d.FormActivate();
        d.bbDefPage->click();
        return 2;
    };
    acOptionsExecute(form);
    // The page setup is stored when the layout dialog is accepted, so the later Cancel does not
    // undo it. The stave size waits in the dialog's defaultstavesizecopy until OK, so here it is
    // dropped.
    EXPECT_DOUBLE_EQ(defaultpagesetup.width, 5.5);
    EXPECT_DOUBLE_EQ(defaultstavesize, oldstave);
}

TEST_F(Options, OkWithAScoreMarksItRedrawsForPaperAndRecaptionsTheTabs)
{
    TMainForm form({});
    form.FormActivate();
    form.CreateMDIChild(SV_SOURCE_DIR "/examples/minuet.svq", false);
    TMDIChild *w = form.scorechild();
    ASSERT_TRUE(waitloaded(w));
    // The tab checks further down need two tabs, so two are asked for here. This happens before
    // the check that the score is still unmodified, which shows that building tabs is no change to
    // the score.
    form.rebuildpagetabs(2);
    ASSERT_FALSE(w->modified());

    // The runner may hold change by reference because acOptionsExecute calls it before run
    // returns. It stays installed afterwards with a dangling reference, so the command must not be
    // executed again except through run.
    auto run = [&form](const std::function<void(TOptionForm2 &)> &change) {
        optionsdialogrunner = [&change](TOptionForm2 &d) {
            d.FormActivate();
            change(d);
            return 1;
        };
        acOptionsExecute(form);
    };
    // OK alone marks the score as modified, even when nothing in the dialog was touched.
    run([](TOptionForm2 &) {});
    EXPECT_TRUE(w->modified());

    // A corner of the page holds nothing but paper.
    auto corner = [w] { return QColor(w->pageimage.image().pixel(2, 2)); };
    const QColor paper = corner();
    run([](TOptionForm2 &d) { d.colours[10] = 0x00FF00; }); // Warnings: not redrawn
    EXPECT_EQ(corner(), paper);
    // Red sits in the low byte, so 0xE0F0FF appears on the page as red FF, green F0 and blue E0.
    // Paper covers the whole page image, so a corner pixel is enough to tell a redraw from an old
    // picture.
    run([](TOptionForm2 &d) { d.colours[0] = 0xE0F0FF; }); // Paper: redrawn
    EXPECT_EQ(corner(), QColor(0xFF, 0xF0, 0xE0));

    run([](TOptionForm2 &d) { d.setfirstpagenumber(3); });
    EXPECT_EQ(form.pgControl->tabText(0), QStringLiteral("3"));
    EXPECT_EQ(form.pgControl->tabText(1), QStringLiteral("4"));
    w->setmodified(false);
    form.close();
}

// What follows a value on OK: the bars renumbered from a new first bar, the
// tutorial in the new terms, the only MIDI input chosen, the window's MIDI
// input command shown with the option.
TEST_F(Options, OkCarriesEachChangeIntoTheScoreAndTheWindow)
{
    TMainForm form({});
    form.FormActivate();
    form.CreateMDIChild(SV_SOURCE_DIR "/examples/minuet.svq", false);
    TMDIChild *w = form.scorechild();
    ASSERT_TRUE(waitloaded(w));
    Tscore &shown = w->score();
    ASSERT_GT(shown.stavecount, 2);
    auto run = [&form](const std::function<void(TOptionForm2 &)> &change) {
        optionsdialogrunner = [&change](TOptionForm2 &d) {
            d.FormActivate();
            change(d);
            return 1;
        };
        acOptionsExecute(form);
    };

    const int first = firstbarnumber(shown), last = shown.staves[shown.stavecount]->sbarn;
    // Staves count from 1, and stavecount is the index of the last. Unless the last stave has a
    // higher bar number than the first, the check below could not tell renumbering of the later
    // systems from a change to the first alone.
    ASSERT_GT(last, first);
    run([first](TOptionForm2 &d) { d.setfirstbarnumber(first + 4); });
    EXPECT_EQ(shown.staves[1]->sbarn, first + 4);
    EXPECT_EQ(shown.staves[shown.stavecount]->sbarn, last + 4) << "the later systems follow the first bar";

    // Each pass looks for both words, since a text that was only added to would contain the new
    // term and still keep the old one.
    for (const bool british : {false, true}) {
        run([british](TOptionForm2 &d) { d.setbritish(british); });
        const QString text = form.tutorialpanel().rttutor->toPlainText();
        EXPECT_EQ(text.contains(QStringLiteral("quarter note")), !british) << "british " << british;
        EXPECT_EQ(text.contains(QStringLiteral("crotchet")), british) << "british " << british;
    }

    struct Device {
        int devices;
        bool allowed;
        int32_t chosen;
    };
    // Device 1 is chosen before each case. With one device present and input allowed, the choice
    // moves to 0, the only id there is. With two it stays at 1, and with input not allowed it also
    // stays, so the user's choice is kept while the option is off.
    for (const Device c : {Device{1, true, 0}, Device{2, true, 1}, Device{2, false, 1}}) {
        midiinputlister = {[c] { return c.devices; }, [](int) { return std::string("Keys"); }};
        midiinputdevice = 1;
        // Not shown: showing would already have dropped a device that is gone.
        optionsdialogrunner = [c](TOptionForm2 &d) {
            d.setmidikeyboard(c.allowed);
            return 1;
        };
        acOptionsExecute(form);
        EXPECT_EQ(midiinputdevice, c.chosen) << c.devices << " devices, allowed " << c.allowed;
        QAction *midiin = w->action(QStringLiteral("acMidiIn"));
        ASSERT_NE(midiin, nullptr);
        EXPECT_EQ(midiin->isVisible(), c.allowed);
        EXPECT_EQ(midiin->isEnabled(), c.allowed);
    }
    w->setmodified(false);
    form.close();
}

TEST_F(Options, ANewSymbolSizeOffersToResizeTheSymbolsOfTheOldSize)
{
    TMainForm form({});
    form.FormActivate();
    form.CreateMDIChild(SV_SOURCE_DIR "/examples/minuet.svq", false);
    TMDIChild *w = form.scorechild();
    ASSERT_TRUE(waitloaded(w));
    Tscore &shown = w->score();
    auto run = [&form](int size) {
        optionsdialogrunner = [size](TOptionForm2 &d) {
            d.FormActivate();
            d.setsymbolsize(size);
            return 1;
        };
        acOptionsExecute(form);
    };
    // Opening the form and the score may already have raised messages, and the checks below look
    // at the whole list, so it is emptied first.
    hooks->messages.clear();
    // No symbols: nothing to ask.
    run(90);
    EXPECT_TRUE(headings().empty());
    // The size is stored as its distance from 100 %: 90 becomes -10, and later 80 becomes -20 and
    // 120 becomes 20. A symbol's omag uses the same scale, which is how symbols of the old size
    // are recognised.
    EXPECT_EQ(shown.scoreoptions.defss, -10);

    Tstaverecord &st = *shown.staves[1];
    Tobjectrecord &plain = svtest::add(st, oksymbol, st.maxx - 4, st.sy);
    plain.sy = 20;
    // This symbol has the present default of 90 % and must follow it to 80 %. The other one, at
    // 130 %, was sized on its own and must keep its 30 even when the answer is yes.
    plain.omag = -10;
    Tobjectrecord &large = svtest::add(st, oksymbol, st.maxx - 2, st.sy);
    large.sy = 20;
    large.omag = 30;
    hooks->answers = {mryes};
    run(80);
    ASSERT_EQ(headings(), std::vector<std::string>{"Change to default symbol size"});
    EXPECT_NE(hooks->messages[0].text.find("all future symbols will be at 80%, whereas the old size was 90%"),
              std::string::npos);
    EXPECT_NE(hooks->messages[0].text.find("currently have 90% size to 80% size?"), std::string::npos);
    EXPECT_EQ(plain.omag, -20);
    EXPECT_EQ(large.omag, 30);
    EXPECT_EQ(shown.scoreoptions.defss, -20);

    // Answering no still changes the default for future symbols; only the existing ones keep their
    // size. The question comes up because plain now stands at -20, the old default, and the count
    // of 2 includes the earlier one.
    hooks->answers = {mrno};
    run(120);
    EXPECT_EQ(headings().size(), 2u);
    EXPECT_EQ(plain.omag, -20);
    EXPECT_EQ(shown.scoreoptions.defss, 20);
    w->setmodified(false);
    form.close();
}

// The default sound shows as the instrument's name without its number.
TEST_F(Options, TheDefaultSoundShowsItsName)
{
    // No main form is made in this test, so the settings have to be opened here before the dialog
    // reads them.
    opensettings((home.path() + QStringLiteral("/options.ini")).toStdString(), 1);
    const uint8_t keep = soundoption;
    const struct {
        uint8_t sound;
        const char *shown;
    } cases[] = {{0, "(Not allocated)"}, {1, "Acoustic Grand Piano"}, {74, "Flute"}, {129, "Silence"}};
    // The numbering starts at 1, with 0 for no sound and 129, one past the 128 instruments, for
    // silence. A new dialog is built for each case so that a name left from the case before cannot
    // satisfy the search.
    for (const auto &c : cases) {
        soundoption = c.sound;
        TOptionForm2 d;
        d.FormActivate();
        bool shown = false;
        for (const QLineEdit *e : d.findChildren<QLineEdit *>()) shown = shown || e->text() == QLatin1String(c.shown);
        EXPECT_TRUE(shown) << c.shown;
    }
    soundoption = keep;
}

TEST_F(Options, TheSoundAndIndicatorButtonsOpenTheirDialogs)
{
    opensettings((home.path() + QStringLiteral("/options.ini")).toStdString(), 1);
    // As the frame installs it, over the score it shows.
    optionsdialogs.instrument = [this](uint8_t &instrument, std::string &name) {
        return choosesound(score, session.currentstave, instrument, name);
    };
    TOptionForm2 d;
    d.FormActivate();
    auto button = [&d](const QString &caption) -> QPushButton * {
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == caption) return b;
        return nullptr;
    };
    QPushButton *sound = button(QStringLiteral("C&hange..."));
    QPushButton *bounce = button(QStringLiteral("\"Bouncing ball\" style"));
    ASSERT_TRUE(sound && bounce);
    EXPECT_FALSE(sound->isHidden());
    EXPECT_FALSE(bounce->isHidden());

    std::string opened;
    // Runs in place of the modal dialog, notes which class was opened and makes the choice that
    // suits its type. A dialog of another type would simply be accepted, so the check on the
    // recorded name is what catches a wrong one.
    framedialogrunner = [&opened](QDialog &dialog) {
        opened = dialog.metaObject()->className();
        if (auto *f = dynamic_cast<TInstrumentForm *>(&dialog)) f->setinstrument(41);
        if (auto *f = dynamic_cast<Tformbouncetype *>(&dialog)) f->setindicatorstyle(2);
        return int(QDialog::Accepted);
    };
    sound->click();
    EXPECT_EQ(opened, "sv::TInstrumentForm");
    // The new sound is in force straight after the click, although the Options dialog itself has
    // not been closed with OK. The indicator style below is likewise already in the settings
    // file's section when the click returns.
    EXPECT_EQ(soundoption, 41);
    bool shown = false;
    for (const QLineEdit *e : d.findChildren<QLineEdit *>()) shown = shown || e->text().toStdString() == instrumentcaption(score, 41);
    EXPECT_TRUE(shown);
    bounce->click();
    EXPECT_EQ(opened, "sv::Tformbouncetype");
    EXPECT_EQ(readsettingint("Options", "Bouncestyle", 0), 2);
}

TEST_F(Options, TheScoresChangedPageLayoutIsSettledOnOk)
{
    TMainForm form({});
    form.FormActivate();
    form.CreateMDIChild(SV_SOURCE_DIR "/examples/minuet.svq", false);
    TMDIChild *w = form.scorechild();
    ASSERT_TRUE(waitloaded(w));
    Tscore &shown = w->score();
    const Tpagesetup before = shown.pagesetup;
    // Plays the user widening the right margin by 1.0 and accepting. The flag must be true this
    // time because the button belongs to the open score's page and not to the startup page.
    optionsdialogs.pagelayout = [](bool scoreloaded, Tpagesetup &setup, double &, bool &) {
        EXPECT_TRUE(scoreloaded);
        setup.rightm += 1.0;
        return true;
    };
    optionsdialogrunner = [](TOptionForm2 &d) {
        d.FormActivate();
        d.FrScoreOpt->bbThispagesetup->click();
        return 1;
    };
    struct Case {
        int choice;
        double right;
    };
    // Abandoning the layout change keeps the old page; choosing to keep the
    // staves takes the new margin.
    for (const Case c : {Case{0, before.rightm}, Case{1, before.rightm + 1.0}}) {
        // Both cases must start from the same page, or a margin taken over in one would be added
        // to in the next. The runner stays the same, and only the answer to the layout question
        // differs.
        shown.pagesetup = before;
        layoutchangechooser = [&c](int32_t, int32_t, int32_t) { return c.choice; };
        acOptionsExecute(form);
        EXPECT_DOUBLE_EQ(shown.pagesetup.rightm, c.right) << "choice " << c.choice;
    }
    // The chooser refers to the loop variable, which no longer exists, and TearDown does not clear
    // this hook. It has to be emptied here.
    layoutchangechooser = nullptr;
    w->setmodified(false);
    form.close();
}

TEST_F(Options, GraphicsFormatTwoWarnsOnceOnOk)
{
    TMainForm form({});
    form.FormActivate();
    optionsdialogrunner = [](TOptionForm2 &d) {
        d.FormActivate();
        // Toggling instead of setting a fixed value makes each run of the command a real change,
        // so the same runner can be used twice and covers both directions.
        d.setgraphicsformat2(!d.graphicsformat2());
        return 1;
    };
    hooks->messages.clear();
    acOptionsExecute(form);
    EXPECT_EQ(headings(), std::vector<std::string>{"New setting"});
    acOptionsExecute(form); // switched back: the warning again
    EXPECT_EQ(headings().size(), 2u);
}

// Each value the dialog edits, changed from what a fresh start shows.
struct Keptvalue {
    const char *name;
    std::function<void(TOptionForm2 &)> change;
    std::function<int64_t(const TOptionForm2 &)> value;
};

// On and off options are toggled and the others get a value of their own, so that a setting
// falling back to its default would be noticed. The stave size is a fraction and is compared in
// thousandths, 0.3 as 300, to fit the whole-number type. A new option in the dialog needs a row
// here to be covered.
std::vector<Keptvalue> keptvalues()
{
    std::vector<Keptvalue> v = {
        {"user level", [](TOptionForm2 &d) { d.setuserlevel(3); }, [](const TOptionForm2 &d) { return d.userlevel(); }},
        {"backups", [](TOptionForm2 &d) { d.setkeepbackups(!d.keepbackups()); }, [](const TOptionForm2 &d) { return d.keepbackups(); }},
        {"automatic save", [](TOptionForm2 &d) { d.setautobackup(!d.autobackup()); }, [](const TOptionForm2 &d) { return d.autobackup(); }},
        {"minutes", [](TOptionForm2 &d) { d.setbackupinterval(25); }, [](const TOptionForm2 &d) { return d.backupinterval(); }},
        {"rulers", [](TOptionForm2 &d) { d.setrulers(!d.rulers()); }, [](const TOptionForm2 &d) { return d.rulers(); }},
        {"scroll bars", [](TOptionForm2 &d) { d.setscrollbars(!d.scrollbars()); }, [](const TOptionForm2 &d) { return d.scrollbars(); }},
        {"scroll speed", [](TOptionForm2 &d) { d.setscrollspeed(35); }, [](const TOptionForm2 &d) { return d.scrollspeed(); }},
        {"unlocked", [](TOptionForm2 &d) { d.setobjectsunlocked(!d.objectsunlocked()); }, [](const TOptionForm2 &d) { return d.objectsunlocked(); }},
        {"invisible", [](TOptionForm2 &d) { d.setshowinvisible(!d.showinvisible()); }, [](const TOptionForm2 &d) { return d.showinvisible(); }},
        {"templates", [](TOptionForm2 &d) { d.setwithouttemplates(!d.withouttemplates()); }, [](const TOptionForm2 &d) { return d.withouttemplates(); }},
        {"press and hold", [](TOptionForm2 &d) { d.setallowhold(!d.allowhold()); }, [](const TOptionForm2 &d) { return d.allowhold(); }},
        {"ABC", [](TOptionForm2 &d) { d.setallowabc(!d.allowabc()); }, [](const TOptionForm2 &d) { return d.allowabc(); }},
        {"thin lines", [](TOptionForm2 &d) { d.setthinstavelines(!d.thinstavelines()); }, [](const TOptionForm2 &d) { return d.thinstavelines(); }},
        {"percussion clef", [](TOptionForm2 &d) { d.setperclike(1 - d.perclike()); }, [](const TOptionForm2 &d) { return d.perclike(); }},
        {"clefs", [](TOptionForm2 &d) { d.setallclefs(!d.allclefs()); }, [](const TOptionForm2 &d) { return d.allclefs(); }},
        {"dots", [](TOptionForm2 &d) { d.setalldots(!d.alldots()); }, [](const TOptionForm2 &d) { return d.alldots(); }},
        {"line width", [](TOptionForm2 &d) { d.setlinewidth(4); }, [](const TOptionForm2 &d) { return d.linewidth(); }},
        {"curve width", [](TOptionForm2 &d) { d.setcurvewidth(5); }, [](const TOptionForm2 &d) { return d.curvewidth(); }},
        {"hard space", [](TOptionForm2 &d) { d.sethardspace(!d.hardspace()); }, [](const TOptionForm2 &d) { return d.hardspace(); }},
        {"naturals", [](TOptionForm2 &d) { d.setwithnaturals(!d.withnaturals()); }, [](const TOptionForm2 &d) { return d.withnaturals(); }},
        {"symbol size", [](TOptionForm2 &d) { d.setsymbolsize(110); }, [](const TOptionForm2 &d) { return d.symbolsize(); }},
        {"terms", [](TOptionForm2 &d) { d.setbritish(!d.british()); }, [](const TOptionForm2 &d) { return d.british(); }},
        {"units", [](TOptionForm2 &d) { d.setinches(!d.inches()); }, [](const TOptionForm2 &d) { return d.inches(); }},
        {"print method 2", [](TOptionForm2 &d) { d.setprintmethod2(!d.printmethod2()); }, [](const TOptionForm2 &d) { return d.printmethod2(); }},
        {"graphics format 2", [](TOptionForm2 &d) { d.setgraphicsformat2(!d.graphicsformat2()); }, [](const TOptionForm2 &d) { return d.graphicsformat2(); }},
        {"printer resets", [](TOptionForm2 &d) { d.setprinterresets(!d.printerresets()); }, [](const TOptionForm2 &d) { return d.printerresets(); }},
        {"block outline", [](TOptionForm2 &d) { d.setblockoutline(!d.blockoutline()); }, [](const TOptionForm2 &d) { return d.blockoutline(); }},
        {"cursor thickness", [](TOptionForm2 &d) { d.setcursorthickness(3); }, [](const TOptionForm2 &d) { return d.cursorthickness(); }},
        {"cursor shape", [](TOptionForm2 &d) { d.setcursorshape(2); }, [](const TOptionForm2 &d) { return d.cursorshape(); }},
        {"scheme", [](TOptionForm2 &d) { d.setschemecolour(0x4FB0B0); }, [](const TOptionForm2 &d) { return d.schemecolour(); }},
        {"playback volume", [](TOptionForm2 &d) { d.setplaybackvolume(33); }, [](const TOptionForm2 &d) { return d.playbackvolume(); }},
        {"feedback volume", [](TOptionForm2 &d) { d.setfeedbackvolume(44); }, [](const TOptionForm2 &d) { return d.feedbackvolume(); }},
        {"percussion volume", [](TOptionForm2 &d) { d.setpercussionvolume(55); }, [](const TOptionForm2 &d) { return d.percussionvolume(); }},
        {"stave size for new scores", [](TOptionForm2 &d) { d.defaultstavesizecopy = 0.3; },
         [](const TOptionForm2 &d) { return int64_t(std::lround(d.defaultstavesizecopy * 1000)); }},
    };
    // Each of the 12 slots gets its own colour, so slot 3 has 0x102033. Two slots exchanged while
    // saving or loading would show up, which one colour for all would hide.
    for (size_t i = 0; i < 12; ++i)
        v.push_back({"colour slot", [i](TOptionForm2 &d) { d.colours[i] = 0x102030 + uint32_t(i); },
                     [i](const TOptionForm2 &d) { return int64_t(d.colours[i]); }});
    return v;
}

// The program runs once, the user changes everything in Options, the program
// closes; on the next run the dialog shows what the user chose. With a
// score open while the options change, and without.
TEST_F(Options, EveryValueOfTheDialogSurvivesARestart)
{
    for (const bool withscore : {false, true}) {
        std::vector<int64_t> chosen;
        {
            TMainForm form({});
            form.FormActivate();
            TMDIChild *w = nullptr;
            if (withscore) {
                form.CreateMDIChild(SV_SOURCE_DIR "/examples/minuet.svq", false);
                w = form.scorechild();
                ASSERT_TRUE(waitloaded(w));
            }
            optionsdialogrunner = [&chosen](TOptionForm2 &d) {
                d.FormActivate();
                for (const Keptvalue &k : keptvalues()) {
                    k.change(d);
                    // What is remembered is the value the dialog reports after the change and not
                    // the number passed in. The comparison thus tests the saving alone and not how
                    // a setter rounds.
                    chosen.push_back(k.value(d));
                }
                return 1;
            };
            acOptionsExecute(form);
            if (w) {
                w->setmodified(false);
                w->close();
                // The closed window is deleted through a deferred event, which does not run by
                // itself here because no event loop is active. Sending it by hand makes the window
                // go before scorechild() is checked and the form is closed.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_EQ(form.scorechild(), nullptr);
            }
            form.close();
        }
        // The settings are closed first and the program's variables reset after that, so the next
        // form has to take its values from the file. Without the resets the old values in memory
        // would make the test pass even if nothing had been saved.
        closesettings();
        resetprogramstate();
        resetdrawstate();
        resetterminology();
        std::vector<int64_t> shown;
        TMainForm form({});
        form.FormActivate();
        optionsdialogrunner = [&shown](TOptionForm2 &d) {
            d.FormActivate();
            // The table is built again in the same order, so index i means the same option in both
            // lists. Nothing is changed in this run, and the runner returns Cancel.
            for (const Keptvalue &k : keptvalues()) shown.push_back(k.value(d));
            return 2;
        };
        acOptionsExecute(form);
        form.close();
        closesettings();
        const std::vector<Keptvalue> names = keptvalues();
        ASSERT_EQ(shown.size(), chosen.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            // With a score open the symbol size is the score's own, kept in its file.
            if (withscore && std::string(names[i].name) == "symbol size") continue;
            EXPECT_EQ(shown[i], chosen[i]) << names[i].name << (withscore ? " with a score open" : "");
        }
        // Without this the second pass would begin with the settings of the first. The toggles
        // would then turn the options back to their defaults, and a lost setting could no longer
        // be told from a saved one.
        QFile::remove(QString::fromStdString(platform::registrykeyfile(settingskeypath)));
        resetprogramstate();
        resetdrawstate();
        resetterminology();
    }
}

// ---------------------------------------------------------------- the tutorial

// The frame shown and activated as at start, with its tutorial panel.
TTutorialPanel &shownframestutorial(TMainForm &form)
{
    form.resize(900, 700);
    form.show();
    form.FormActivate();
    return form.tutorialpanel();
}

TEST_F(Options, TutorialOpensAtHalfAndTheSplitterKeepsItsBounds)
{
    TMainForm form({});
    form.resize(900, 700);
    form.show();
    form.FormActivate();
    // Set after the activation, so that the level is known to be 1 when the tutorial opens.
    // Opening it must raise the level to 2.
    userlevel = 1;
    TTutorialPanel &t = form.tutorialpanel();
    EXPECT_FALSE(t.isopen());
    t.TutorialClick();
    ASSERT_TRUE(t.isopen());
    EXPECT_EQ(userlevel, 2);
    EXPECT_TRUE(tutorial);
    EXPECT_EQ(t.Tutorial->text(), QStringLiteral("Close tutorial"));
    EXPECT_EQ(t.rttutor->height(), t.clientheight() / 2);
    EXPECT_TRUE(t.rttutor->toPlainText().contains(QStringLiteral("crotchet")));

    struct Drag {
        int by, height;
    };
    const int client = t.clientheight();
    // Upwards is the negative direction and makes the text taller. A drag far beyond the window
    // stops at two thirds of the client height, 400 for a height of 600, and one far down stops at
    // 100.
    for (const Drag d : {Drag{-5000, client * 2 / 3}, Drag{5000, 100}}) {
        t.StatusLineMouseDown(10);
        t.StatusLineMouseMove(10 + d.by, true);
        t.StatusLineMouseUp(10 + d.by);
        EXPECT_EQ(t.rttutor->height(), d.height) << "dragged by " << d.by;
    }
    // Closed and opened again: the same height.
    t.TutorialClick();
    EXPECT_FALSE(t.isopen());
    EXPECT_EQ(t.Tutorial->text(), QStringLiteral("Tutorial"));
    t.TutorialClick();
    EXPECT_EQ(t.rttutor->height(), 100);
    form.close();
}

// The tutorial's buttons get their pictures when it first opens, not at
// start, where they stay hidden.
TEST_F(Options, TheTutorialButtonsGetTheirPicturesWhenItFirstOpens)
{
    TMainForm form({});
    TTutorialPanel &t = shownframestutorial(form);
    const std::pair<QToolButton *, QStyle::StandardPixmap> buttons[] = {
        {t.sbtoptut, QStyle::SP_MediaSkipBackward}, {t.sbstup, QStyle::SP_ArrowUp},
        {t.sbstdn, QStyle::SP_ArrowDown}, {t.sbclosetut, QStyle::SP_DialogCloseButton}};
    for (const auto &[b, picture] : buttons) {
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
        EXPECT_TRUE(b->icon().isNull()) << b->objectName().toStdString() << " has its picture before the tutorial opens";
    }
    t.TutorialClick();
    ASSERT_TRUE(t.isopen());
    for (const auto &[b, picture] : buttons) {
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        // Images of different formats do not compare equal even when they look the same, so both
        // icons are brought to one size and one format first.
        const QImage shown = b->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage wanted = b->style()->standardIcon(picture).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        // Two null images would be equal, so without this check a missing picture could pass
        // against a style that has none to offer.
        EXPECT_FALSE(shown.isNull()) << b->objectName().toStdString();
        EXPECT_EQ(shown, wanted) << b->objectName().toStdString();
    }
    form.close();
}

// The line remembered from the last run is the first line shown at the
// first opening, and scrolling moves the remembered line with the text.
TEST_F(Options, TheTutorialReturnsToItsRememberedLine)
{
    TMainForm form({});
    TTutorialPanel &t = shownframestutorial(form);
    // Set after the activation and before the first opening, in place of the line that an earlier
    // run would have left.
    tutorbookmark = 5;
    t.TutorialClick();
    ASSERT_TRUE(t.isopen());
    ASSERT_GT(t.linecount(), 40) << "a text long enough to scroll";
    struct Step {
        const char *what;
        std::function<void()> act;
        int line;
    };
    // The steps build on each other: 5, down ten to 15, back to 5, unchanged by closing and
    // opening, then 0. Their order must be kept, and a new step has to expect its line from where
    // the one before it stopped.
    const Step steps[] = {
        {"first opening", [] {}, 5},
        {"ten lines down", [&t] { t.scrolllines(true); }, 15},
        {"ten lines up", [&t] { t.scrolllines(false); }, 5},
        {"closed and opened", [&t] { t.TutorialClick(); t.TutorialClick(); }, 5},
        {"to the top", [&t] { t.sbtoptutClick(); }, 0},
    };
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(t.firstvisibleline(), s.line) << s.what;
        EXPECT_EQ(tutorbookmark, s.line) << s.what;
    }
    form.close();
}

TEST_F(Options, ATutorialFileBesideTheProgramReplacesTheText)
{
    const QString file = QString::fromStdString(TTutorialPanel::tutorialfile());
    // The test writes and later deletes this file beside the program, so it stops here if one
    // already exists and does not destroy it.
    ASSERT_FALSE(QFile::exists(file));
    {
        QFile own(file);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("<html><body><p>Our own lesson</p></body></html>");
    }
    TMainForm form({});
    form.FormActivate();
    form.tutorialpanel().TutorialClick();
    // The text is loaded once the panel has opened, so the file can go at once, before any check.
    // Left behind, it would replace the tutorial in the other tests.
    QFile::remove(file);
    EXPECT_EQ(form.tutorialpanel().rttutor->toPlainText(), QStringLiteral("Our own lesson"));
    // American terms come with the built-in text in American words.
    form.tutorialpanel().loadtutorial(true);
    EXPECT_TRUE(form.tutorialpanel().rttutor->toPlainText().contains(QStringLiteral("quarter note")));
}

// ---------------------------------------------------------------- the window's settings

TEST_F(Options, DeactivatingTheWindowWritesItsFiveKeys)
{
    TMainForm form({});
    form.FormActivate();
    form.CreateMDIChild(SV_SOURCE_DIR "/examples/minuet.svq", false);
    TMDIChild *w = form.scorechild();
    ASSERT_TRUE(waitloaded(w));
    // The sections are emptied first, so the keys found afterwards can come only from the
    // deactivation and not from the start of the form.
    for (const char *section : {"Sound", "Startup", "Options", "Screen"}) erasesettingsection(section);
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers at once and returns when the window has handled the event. The file is
    // then read through a separate reader, so the keys must really have been written out and not
    // just be held by the open settings.
    QCoreApplication::sendEvent(w, &deactivate);
    platform::IniFile ini(settingsfilepath());
    std::string value;
    for (auto [section, key] : {std::pair{"Sound", "Proximity"}, std::pair{"Sound", "Gracenotes"},
                                std::pair{"Startup", "Audiofb"}, std::pair{"Options", "MidiIn"},
                                std::pair{"Screen", "Sidetoolbar"}})
        EXPECT_TRUE(ini.read(section, key, value)) << section << "/" << key;
    w->setmodified(false);
    form.close();
}

TEST_F(Options, BagpipeMusicOffKeepsTheTransposition)
{
    TMainForm form({});
    form.FormActivate();
    form.CreateMDIChild(SV_SOURCE_DIR "/examples/minuet.svq", false);
    TMDIChild *w = form.scorechild();
    ASSERT_TRUE(waitloaded(w));
    Tscore &shown = w->score();
    setghbmusic(*w, true);
    EXPECT_EQ(shown.scoreoptions.spin, 1);
    for (uint16_t s = 1; s <= shown.stavecount; ++s) EXPECT_EQ(shown.staves[s]->xpose, 1);
    // Switching the option off clears spin but leaves xpose at 1 on each stave. Switching it on
    // and off again is therefore no way back to the score as it was.
    setghbmusic(*w, false);
    EXPECT_EQ(shown.scoreoptions.spin, 0);
    for (uint16_t s = 1; s <= shown.stavecount; ++s) EXPECT_EQ(shown.staves[s]->xpose, 1);
    w->setmodified(false);
    form.close();
}

// The pipe-music option goes with the score: saved with it, and on again
// with its implied key on every stave when the score is read back.
TEST_F(Options, BagpipeMusicIsSavedWithTheScore)
{
    TMainForm form({});
    form.FormActivate();
    form.CreateMDIChild(SV_SOURCE_DIR "/examples/minuet.svq", false);
    TMDIChild *w = form.scorechild();
    ASSERT_TRUE(waitloaded(w));
    Tscore &shown = w->score();
    ASSERT_GT(shown.stavecount, 1);
    const std::string file = tempfolder() + "pipes.svq";
    // On comes first and off second, on the same score and the same file. The second pass
    // therefore also shows that switching off removes the mark and the implied key, and that
    // saving again replaces what was there.
    for (const bool on : {true, false}) {
        setghbmusic(*w, on);
        EXPECT_EQ(shown.scoreoptions.patch, on ? 1 : 0) << on;
        writescorefile(shown, file, Tsavescope::whole(shown));
        // A document and a session of their own receive the file, so what is checked comes from
        // reading it and not from the score still open in the window.
        Tdocument reread;
        Tsession readsession;
        resetscore(reread, readsession);
        ASSERT_TRUE(readscorefile(reread, readsession, file, false).ok) << on;
        EXPECT_EQ(reread.score.scoreoptions.patch, on ? 1 : 0) << on;
        // The loop starts at 1 because the numbered staves do. The key is checked on each of them,
        // since one stave without it would be read at a different pitch from the others.
        for (uint16_t s = 1; s <= reread.score.stavecount; ++s)
            EXPECT_EQ(reread.score.staves[s]->impliedkeysig, on ? 2 : 0) << on << " stave " << s;
    }
    std::remove(file.c_str());
    w->setmodified(false);
    form.close();
}

} // namespace
