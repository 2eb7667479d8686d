// The frame: start-up and closing with the settings they read and write,
// the command-line file and crash recovery, the file history, the status
// line and the page tabs.
#include "../support/scoretest.h"
#include "framefixture.h"
#include "frame/mainform.h"

#include "../support/scriptedhooks.h"
#include "frame/filehistory.h"
#include "frame/framecommands.h"
#include "services/debugletters.h"
#include "services/programsettings.h"
#include "frame/statustexts.h"
#include "documents/openscore.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/staves.h"
#include "model/undo.h"
#include "model/edit.h"
#include "platform/filenames.h"
#include "platform/inifile.h"
#include "platform/shell.h"
#include "render/draw.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "model/session.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/closedialog.h"
#include "window/mdichild.h"
#include "dialogs/pagenumform.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QTimer>
#include <QDialog>
#include <QLabel>
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>

#include <QAction>
#include <QSpinBox>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace {
using Frameversion = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// Exercises the main form as a user's session would: built with command-line arguments, activated,
// used and closed, then checked through its windows, the recorded messages and the settings on
// disk. Settings, library files and crash copies have to be in place before the form is built,
// because start-up reads them, and settings are written when the form closes. Much of the state,
// such as the language, the debug letters and the path of the open score, is global and outlives a
// form. Replacing or closing a score window finishes in the event loop, so tests call settle()
// before they look at the result.
class Frame : public svtest::Frametest {};

TEST_F(Frame, FirstRunWritesDefaultsAndRunsCount)
{
    // One whole session: start-up finds no settings, and closing writes the defaults with a count
    // of 1.
    run();
    EXPECT_EQ(stored("User", "Runs"), "1");
    EXPECT_EQ(stored("Colours", "Paper"), "$FFFFFF");
    EXPECT_EQ(stored("Colours", "Immobile"), "$1A16A0");
    EXPECT_EQ(stored("Form", "Maximised"), "1");
    EXPECT_EQ(stored("Form", "Width"), "<missing>");
    // Keys that are read but never written stay out of the file.
    EXPECT_EQ(stored("Colours", "Erase"), "<missing>");
    EXPECT_EQ(stored("Options", "Toolbar"), "<missing>");
    // Page measures are stored in thousandths, so 270 stands for a stave size of 0.27.
    EXPECT_EQ(stored("Page", "Stave"), "270");
    EXPECT_EQ(stored("Defaults", "Spacing"), "3");
    EXPECT_EQ(stored("Debug", "Options"), "<missing>");
    EXPECT_EQ(stored("Sound", "Favourites"), "014A4C3107196E48351413392F46420000000000");
    const std::vector<std::string> seen = headings();
    // Without a system printer the built-in PDF printer lets the program start.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Unable to start"), 0);
    // The first runs offer the tutorial.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Introduction to program"), 1);
    // The second session reads the 1 it finds and writes 2, which shows that the count is carried
    // over and not written afresh.
    run();
    EXPECT_EQ(stored("User", "Runs"), "2");
}

TEST_F(Frame, HandEditedValuesComeBackClamped)
{
    // Page values are in thousandths. 50 is 0.05 and rises to 0.1; 20000 is 20.0 and falls to
    // 12.0; 100 is 0.1 and rises to 3.0. The font size falls from 300 to 100 and the spacing rises
    // from 0 to 1.
    store("Page", "Stave", "50");
    store("Page", "Width", "20000");
    store("Page", "Length", "100");
    store("Defaultfont", "Size", "300");
    store("Defaults", "Spacing", "0");
    // A value of this length is dropped whole and not cut to fit: no letter is on afterwards.
    store("Debug", "Options", "9ABCDEFGHIJKLMNOPQR"); // 19 characters
    store("Options", "Language", "1");
    {
        TMainForm form({});
        form.FormActivate();
        // The values are checked in memory while the form runs, and again in the file after
        // closing, so both the clamping at reading and the writing back of the clamped value are
        // covered.
        EXPECT_DOUBLE_EQ(defaultstavesize, 0.1);
        EXPECT_DOUBLE_EQ(defaultpagesetup.width, 12.0);
        EXPECT_DOUBLE_EQ(defaultpagesetup.height, 3.0);
        EXPECT_EQ(defaultfont.size, 100);
        EXPECT_EQ(defaultspacing, 1);
        EXPECT_TRUE(debugoptions.none());
        EXPECT_EQ(language, 1);
        form.FormClose();
    }
    EXPECT_EQ(stored("Page", "Stave"), "100");
    EXPECT_EQ(stored("Page", "Width"), "12000");
    EXPECT_EQ(stored("Page", "Length"), "3000");
    EXPECT_EQ(stored("Debug", "Options"), "<missing>");
    platform::IniFile ini(settingsfile());
    // With no letters on, the section itself goes and not just its key, so nothing of the bad
    // value is left behind.
    EXPECT_FALSE(ini.hassection("Debug"));
    EXPECT_EQ(stored("Options", "Language"), "1");
}

TEST_F(Frame, EveryWindowShowsTheProgramsOwnIcon)
{
    TMainForm form({});
    QDialog dialog(&form);
    // The dialog sets no icon of its own, so it shows whether windows other than the frame get the
    // program's. The casts give both pointers one type, which the braced list needs.
    for (const QWidget *window : {static_cast<const QWidget *>(&form), static_cast<const QWidget *>(&dialog)}) {
        const QImage icon = window->windowIcon().pixmap(64, 64).toImage();
        ASSERT_FALSE(icon.isNull());
        // The clef's ink in the middle, the page around it.
        int ink = 0;
        // Counts dark pixels in the middle square, 32 by 32 or 1024 in all. More than 50 must be
        // darker than grey 100, and the point left of the square must be lighter than 200, so a
        // blank or a solid icon fails.
        for (int y = 16; y < 48; ++y)
            for (int x = 16; x < 48; ++x) ink += qGray(icon.pixel(x, y)) < 100;
        EXPECT_GT(ink, 50);
        EXPECT_GT(qGray(icon.pixel(10, 32)), 200);
    }
}

TEST_F(Frame, InstrumentGroupsAreReadAtStartAndWrittenAtClose)
{
    const QString groups = library() + QStringLiteral("Groups.lib");
    // SetUp has copied the library's own groups file here; it is removed so that the form reads
    // nothing but the line written below.
    QFile::remove(groups);
    {
        std::ofstream out(groups.toStdString(), std::ios::binary);
        // The literals are split because a hex escape takes in every hex digit after it: \xa6
        // followed directly by the B of Brass or by 57 would be read as one longer number.
        out << "140\xa6" "Brass\xa6" "57,0,100\n";
    }
    {
        TMainForm form({});
        form.FormActivate();
        Tscore &shown = form.shownscore();
        EXPECT_EQ(shown.stavegroups[140].name.str(), "Brass");
        // Members count from 1, so the first member in the line lands in members[1]. The group's
        // own number, 140, is its index as it stands.
        EXPECT_EQ(shown.stavegroups[140].members[1].instrument, 57);
        shown.stavegroups[141].name = "Horns";
        shown.stavegroups[141].members[1] = Tgroupmember{61, -12, 90};
        form.FormClose();
    }
    std::ifstream in(groups.toStdString(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line read with a bare line feed comes back with carriage return and line feed, and the
    // group added in memory follows in number order. Any change to the separators or the line ends
    // shows here, as the whole file is compared.
    EXPECT_EQ(text, "140\xa6" "Brass\xa6" "57,0,100\r\n141\xa6" "Horns\xa6" "61,-12,90\r\n");
}

TEST_F(Frame, DebugLettersAreReadUpperCasedAndWrittenInOrder)
{
    store("Debug", "Options", "z9!");
    {
        TMainForm form({});
        form.FormActivate();
        // Letters are raised to capitals when read, but the query does not do the same: asking for
        // 'z' finds nothing although 'Z' is on.
        EXPECT_TRUE(debugoption('9'));
        EXPECT_TRUE(debugoption('Z'));
        EXPECT_FALSE(debugoption('z'));
        form.FormClose();
    }
    // The order is that of the character codes, 33 for the exclamation mark, 57 for 9 and 90 for
    // Z, and not the order typed.
    EXPECT_EQ(stored("Debug", "Options"), "!9Z");
}

// The memory display: on at start with the letter 9, switched by the debug
// letters prompt; each tick puts the heap's figures in the caption.
TEST_F(Frame, TheMemoryDisplayFollowsTheLetterNine)
{
    struct Case {
        const char *stored; // the letters at start
        const char *typed;  // the letters then typed at the prompt
        bool atstart, after;
    };
    // The letters typed replace the ones before and do not add to them: after 9, typing A switches
    // the display off.
    const Case cases[] = {{"9", "A", true, false}, {"A", "9", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // Written anew in each round, because closing the form in the round before stored the
        // letters typed then.
        store("Debug", "Options", c.stored);
        TMainForm form({});
        form.FormActivate();
        ASSERT_NE(form.TimerMem, nullptr);
        EXPECT_EQ(form.TimerMem->interval(), 250);
        EXPECT_EQ(form.TimerMem->isActive(), c.atstart);
        // The prompt takes its answer from this queue, so it has to be filled before the call.
        hooks->inputanswers.push_back(std::string(c.typed));
        askdebugletters();
        EXPECT_EQ(form.TimerMem->isActive(), c.after);
        // The tick is called directly, which spares the test a wait of 250 milliseconds.
        form.TimerMemTimer();
        // The name is escaped so that any special character in it counts as itself. The byte count
        // has to start with a digit from 1 to 9, so a display that reports zero bytes fails.
        const QRegularExpression figures(QStringLiteral("^%1  \\(blocks=\\d+ bytes=[1-9]\\d*\\)$")
                                             .arg(QRegularExpression::escape(QApplication::applicationName())));
        EXPECT_TRUE(figures.match(form.windowTitle()).hasMatch()) << form.windowTitle().toStdString();
        form.FormClose();
    }
}

TEST_F(Frame, AnotherVersionOfTheLastRunIsAnnounced)
{
    struct Case {
        const char *low, *high;
        const char *heading;
        const char *text;
    };
    // The version is stored as two 32-bit halves of four 16-bit parts. Low 1 and high 0 give
    // 0.0.0.1. High 2147418112 is 32767 times 65536, so the topmost part is 32767 and the others
    // are 0.
    const Case cases[] = {
        {"1", "0", "New version installed", "You are running a newer version of the program.\n\nPrevious 0.0.0.1\nCurrent  "},
        {"0", "2147418112", "Reverting to old version",
         "You are running an older version of the program than the last run.\n\nPrevious 32767.0.0.0\nCurrent  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        store("User", "Version", c.low);
        store("User", "Version1", c.high);
        hooks->messages.clear();
        // Building the form is enough: the announcement comes from start-up itself, before any
        // activation, and is the first message.
        TMainForm form({});
        ASSERT_FALSE(hooks->messages.empty());
        EXPECT_EQ(hooks->messages[0].heading, c.heading);
        EXPECT_EQ(hooks->messages[0].text, c.text + buildversiontext());
    }
    // The same version says nothing.
    store("User", "Version", "0");
    // The shift by 32 keeps the upper half of the packed version, the part that Version1 holds.
    // Taking it from the running program keeps the test valid when the version goes up.
    store("User", "Version1", std::to_string(packversion(programversion) >> 32));
    hooks->messages.clear();
    TMainForm form({});
    EXPECT_TRUE(hooks->messages.empty());
}

TEST_F(Frame, MissingCommandLineFileIsReported)
{
    const std::string name = (home.path() + QStringLiteral("/gone.SVQ")).toStdString();
    TMainForm form({QString::fromStdString(name)});
    form.FormActivate();
    ASSERT_FALSE(hooks->messages.empty());
    const Tmessagerequest &box = hooks->messages.back();
    EXPECT_EQ(box.heading, "Problem with file");
    EXPECT_EQ(box.text, "Score cannot be found: " + name);
    EXPECT_EQ(box.kind, mterror);
    // A missing file opens no window, stays out of the history and does not end the program.
    EXPECT_EQ(form.scorechild(), nullptr);
    EXPECT_TRUE(form.history.entries().empty());
    EXPECT_FALSE(form.terminating);
}

TEST_F(Frame, CommandLineFileNotInTheSystemsEncodingOpens)
{
    const std::string name = home.path().toStdString() + "/Sonate \xe9t\xe9.svq";   // Latin-1 bytes
    QFile original(QStringLiteral(SV_FIXTURES "/one-note-plain.svq"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    // Created with the system call, because a QString path would be encoded again on its way to
    // the disk. The lone \xe9 bytes are not valid UTF-8 and have to reach the file system as they
    // are.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
    {
        // The argument goes in as text, and the path kept below has to equal the raw bytes again,
        // so the conversion must lose nothing in either direction.
        TMainForm form({platform::filenametext(name)});
        form.FormActivate();
        for (const Tmessagerequest &box : hooks->messages)
            EXPECT_EQ(box.text.find("cannot be found"), std::string::npos) << box.text;
        EXPECT_NE(form.scorechild(), nullptr);
        EXPECT_EQ(openeddocumentpath, name);
    }
    ::unlink(name.c_str());
}

// A score named relative to the folder the program starts in is opened and
// remembered by its whole name, which still finds it from any other folder.
TEST_F(Frame, CommandLineFileGivenRelativeIsKeptWhole)
{
    const std::string folder = home.path().toStdString() + "/Lieder";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(SV_FIXTURES "/one-note-plain.svq", folder + "/Lied.svq");
    // The current directory belongs to the whole process. It is kept here and put back once the
    // form is gone, so later tests start from the folder they expect.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(home.path().toStdString());
    {
        TMainForm form({QStringLiteral("Lieder/Lied.svq")});
        form.FormActivate();
        EXPECT_NE(form.scorechild(), nullptr);
        // The relative argument is joined to the starting folder before it is kept; both the open
        // path and the history entry must be the full one.
        EXPECT_EQ(openeddocumentpath, folder + "/Lied.svq");
        ASSERT_FALSE(form.history.entries().empty());
        EXPECT_EQ(form.history.entries().front(), folder + "/Lied.svq");
    }
    std::filesystem::current_path(started);
}

TEST_F(Frame, FirstStartSetsUpTheLibraryFiles)
{
    // SetUp has already filled this folder, so it is removed to bring back the state of a first
    // start.
    ASSERT_TRUE(QDir(library()).removeRecursively());
    // With ten runs behind it the user gets no introduction offer, so the list of messages can be
    // compared as a whole.
    store("User", "Runs", "10");
    run();
    std::vector<std::string> texts;
    for (const Tmessagerequest &box : hooks->messages) texts.push_back(box.text);
    EXPECT_EQ(texts, std::vector<std::string>{"4 Library files initialised"});
    EXPECT_EQ(libraryfolder, library().toStdString());
    EXPECT_TRUE(QFile::exists(library() + QStringLiteral("Hyphen.lib")));
}

TEST_F(Frame, CrashRecoveryOpensTheBackupAsAModifiedNewScore)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        const std::string autosave = crashcopy();
        hooks->messages.clear();
        // The recovery question is the last box of the start, and another comes before it: a home
        // without a run count gets the introduction offer. The first answer is spent on that box,
        // the second decides the recovery.
        hooks->answers = {mrok, yes ? mryes : mrno};
        TMainForm form({});
        form.FormActivate();
        ASSERT_EQ(headings().back(), "Crash recovery");
        EXPECT_EQ(hooks->messages.back().text, "A backup file exists!\n\nDo you wish to recover it?");
        EXPECT_EQ(hooks->messages.back().buttons, mbyes | mbno | mbhelp);
        if (yes) {
            ASSERT_NE(form.scorechild(), nullptr);
            // The document's path is the crash copy while the window's title is NoName1, so the
            // user is not shown the copy as if it were a file of their own.
            EXPECT_EQ(form.showndocument().path, autosave);
            EXPECT_FALSE(isnewscore);
            // Still so once the window has read the score: nothing is lost by closing it.
            ASSERT_TRUE(waitloaded(form.scorechild()));
            EXPECT_GT(form.shownscore().stavecount, 0);
            EXPECT_EQ(form.scorechild()->windowTitle(), QStringLiteral("NoName1 (modified)"));
            EXPECT_TRUE(form.scorechild()->modified());
            EXPECT_TRUE(std::filesystem::exists(autosave)) << "the crash copy stays until the score is saved";
        } else {
            EXPECT_EQ(form.scorechild(), nullptr);
            // Declining removes the copy, so the next start has nothing to ask about.
            EXPECT_FALSE(std::filesystem::exists(autosave));
        }
    }
}

TEST_F(Frame, CrashRecoveryWithAFileOnTheCommandLine)
{
    const std::string file = (home.path() + QStringLiteral("/piece.svq")).toStdString();
    std::filesystem::copy_file(SV_SOURCE_DIR "/examples/minuet.svq", file);
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Made anew in each round: the round answered with Yes leaves its copy in place and the
        // round with No deletes it. The copying overwrites, so either state will do.
        const std::string autosave = crashcopy();
        hooks->answers = {mrok, yes ? mryes : mrno};
        TMainForm form({QString::fromStdString(file)});
        form.FormActivate();
        ASSERT_EQ(headings().back(), "Crash recovery");
        ASSERT_NE(form.scorechild(), nullptr);
        // Both the file and the crash copy ask for a window, yet there may be just one; the
        // recovered score wins if the user says Yes.
        EXPECT_EQ(TMDIChild::openwindows(), 1);
        EXPECT_EQ(form.history.entries().front(), file) << "the file is one click away";
        ASSERT_TRUE(waitloaded(form.scorechild()));
        if (yes) {
            // The recovered score takes the one window.
            EXPECT_EQ(openeddocumentpath, autosave);
            EXPECT_EQ(form.scorechild()->windowTitle(), QStringLiteral("NoName1 (modified)"));
            EXPECT_TRUE(form.scorechild()->modified());
            EXPECT_TRUE(std::filesystem::exists(autosave));
        } else {
            // After No the file from the command line is open under its own name and unmodified,
            // as if there had been no crash copy.
            EXPECT_EQ(openeddocumentpath, file);
            EXPECT_EQ(form.scorechild()->windowTitle(), QString::fromStdString(file));
            EXPECT_FALSE(form.scorechild()->modified());
            EXPECT_FALSE(std::filesystem::exists(autosave));
        }
    }
}

// Exit and the window's Close on an unsaved score: Don't close keeps the
// program, the score and the crash copy; No closes after one question.
TEST_F(Frame, ClosingAnUnsavedScoreAsksFirst)
{
    // Both variables come before the form, so they outlive it; the runner refers to them, and
    // changing answer later changes what the next dialog returns.
    std::vector<QString> asked;
    int answer = QDialog::Rejected;
    TMDIChild::dialogrunner = [&](QDialog &d) {
        asked.push_back(d.windowTitle());
        return answer;
    };
    TMainForm form({});
    form.FormActivate();
    form.acNewfileExecute();
    TMDIChild *window = form.scorechild();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitloaded(window));
    window->setmodified(true);
    // Placed after start-up, so it raises no recovery question; it stands for the copy that
    // belongs to the score now open.
    const std::string autosave = crashcopy();

    EXPECT_FALSE(form.close()) << "Don't close";
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Scorevane Closing Score")});
    // A refused close has to take the flag down again, or the form would go on as if it were
    // ending.
    EXPECT_FALSE(form.closing);
    EXPECT_EQ(form.scorechild(), window);
    EXPECT_TRUE(window->modified());
    EXPECT_TRUE(std::filesystem::exists(autosave));
    EXPECT_EQ(stored("User", "Runs"), "<missing>") << "the settings are written only when the program ends";

    // The window's own Close has to ask just as the frame's does, and settle() shows that no
    // deletion was left waiting after the refusal.
    window->acCloseExecute();
    settle();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(form.scorechild(), window);

    // The runner holds answer by reference, so from here on the same dialog agrees to close
    // without saving.
    answer = TCloseDlg::closewithoutsaving;
    EXPECT_TRUE(form.close());
    EXPECT_EQ(asked.size(), 3u) << "asked once, by the window";
    settle();
    EXPECT_EQ(form.scorechild(), nullptr);
    EXPECT_TRUE(form.closing);
    // Giving up the changes also gives up the crash copy, so the next start does not offer to
    // recover a score the user chose to drop.
    EXPECT_FALSE(std::filesystem::exists(autosave));
    EXPECT_EQ(stored("User", "Runs"), "1");
}

// New from the score window's own File menu: the window still runs its
// command, so it is replaced only afterwards; then Open.
TEST_F(Frame, NewFromTheScoreWindowAndOpenAfterIt)
{
    TMainForm form({});
    form.FormActivate();
    form.acNewfileExecute();
    // The second round starts from a window that was itself made by a replacement, so the
    // replacing has to work repeatedly and not just on the first window.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // A QPointer becomes null when its window is deleted, so the test can ask about the old
        // window later without touching freed memory.
        QPointer<TMDIChild> old = form.scorechild();
        ASSERT_TRUE(old);
        QAction *item = old->action(QStringLiteral("FileNewItem"));
        ASSERT_TRUE(item->isEnabled());
        bool stood = false;
        // Connected after the window's own handler, so it runs when that has returned.
        QObject::connect(item, &QAction::triggered, [&] { stood = old && form.scorechild() == old; });
        item->trigger();
        EXPECT_TRUE(stood) << "the window outlives its own command";
        // The queued replacement runs first and the deferred deletion of the old window after it;
        // until then both the old pointer and the form still name the old window.
        settle();
        EXPECT_TRUE(old.isNull());
        ASSERT_NE(form.scorechild(), nullptr);
        EXPECT_EQ(scorewindow(), form.scorechild());
        EXPECT_EQ(TMDIChild::openwindows(), 1);
        EXPECT_TRUE(isnewscore);
        ASSERT_TRUE(waitloaded(form.scorechild()));
    }

    // A modified score asks before New replaces it; Don't close keeps it.
    int asked = 0;
    TMDIChild::dialogrunner = [&asked](QDialog &) {
        ++asked;
        return int(QDialog::Rejected);
    };
    TMDIChild *window = form.scorechild();
    window->setmodified(true);
    // Asked once and refused: the same window stays, with its changes still marked, and settle()
    // finds no replacement waiting.
    window->action(QStringLiteral("FileNewItem"))->trigger();
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form.scorechild(), window);
    EXPECT_TRUE(window->modified());

    // Open refuses while the score is open, and opens once it is closed.
    hooks->messages.clear();
    form.acOpenFileExecute();
    ASSERT_EQ(hooks->messages.size(), 1u);
    EXPECT_EQ(hooks->messages[0].text, "Please close the current score before opening another one.");
    // Clearing the mark lets the window close without a question; the runner set above would
    // refuse it.
    window->setmodified(false);
    window->acCloseExecute();
    settle();
    ASSERT_EQ(form.scorechild(), nullptr);
    const QString file = home.path() + QStringLiteral("/piece.svq");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), file));
    // Dialogs of the frame go through a runner of their own, apart from the score window's. It
    // picks the file in the file dialog and rejects any other dialog.
    framedialogrunner = [&file](QDialog &d) {
        auto *open = qobject_cast<QFileDialog *>(&d);
        if (!open) return int(QDialog::Rejected);
        open->selectFile(file);
        return int(QDialog::Accepted);
    };
    form.acOpenFileExecute();
    ASSERT_NE(form.scorechild(), nullptr);
    EXPECT_EQ(form.scorechild()->windowTitle(), file);
    ASSERT_TRUE(waitloaded(form.scorechild()));
    EXPECT_FALSE(isnewscore);
    EXPECT_EQ(form.shownscore().stavecount, 4);
}

// A key that two live actions of one window share does nothing at all, so
// no two actions of the frame and its score window, menus and tool bars,
// may share one: not at start, and not after a text tool has lent its keys
// to the text and given them back.
TEST_F(Frame, NoTwoActionsShareAShortcut)
{
    TMainForm form({});
    form.FormActivate();
    form.acNewfileExecute();
    ASSERT_TRUE(waitloaded(form.scorechild()));
    TMDIChild *window = form.scorechild();
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        // A key is shared within the top-level window whose keys reach the
        // action; a widget's own shortcut is that widget's alone.
        std::map<std::pair<const QWidget *, QString>, QStringList> owners;
        // The search goes through all levels below the form, so it covers the score window's
        // actions as well as the frame's.
        for (QAction *a : form.findChildren<QAction *>()) {
            const auto *parent = qobject_cast<const QWidget *>(a->parent());
            // Left out are actions that open a menu, shortcuts that work in one widget alone, and
            // actions whose parent is no widget, as there is no window to file them under.
            if (a->menu() || a->shortcutContext() == Qt::WidgetShortcut || !parent) continue;
            const QString name = a->objectName().isEmpty() ? a->text() : a->objectName();
            // An action may have several keys, and each of them can clash, so all are entered and
            // not just the first.
            for (const QKeySequence &key : a->shortcuts()) {
                QStringList &names = owners[{parent->window(), key.toString()}];
                // Names are gathered without repeats, so one name on a key is the normal state and
                // two or more are a clash.
                if (!key.isEmpty() && !names.contains(name)) names << name;
            }
        }
        // Without a lower bound the check would pass if the search found no actions at all; the
        // known Ctrl+N guards the way the keys are filed.
        EXPECT_GT(owners.size(), 20u) << "the test sees too few shortcuts";
        EXPECT_TRUE(owners.count({&form, QStringLiteral("Ctrl+N")}));
        for (const auto &[key, names] : owners)
            EXPECT_EQ(names.size(), 1) << key.second.toStdString() << ": "
                                       << names.join(QStringLiteral(", ")).toStdString();
    };
    check("at start");
    // Entering the text tool lends its keys out and leaving it gives them back, so the second
    // check sees the shortcuts after a full round.
    window->setmode(emtext);
    window->setmode(emmusic);
    check("after the text tool");
    form.FormClose();
}

// Advice that names a menu item names one the score window shows.
TEST_F(Frame, AdviceNamesAMenuItemThatExists)
{
    TMainForm form({});
    form.FormActivate();
    form.acNewfileExecute();
    ASSERT_TRUE(waitloaded(form.scorechild()));
    // The pattern takes the menu's name and the item's name out of the advice, as in "via Menu >
    // Item name.", so the test follows the text if the wording changes.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("via (\\w+) > ([\\w ]+)\\.")).match(QString::fromStdString(loadstr(1104)));
    ASSERT_TRUE(m.hasMatch()) << loadstr(1104);
    // Captions carry access keys and dots that the advice leaves out: "&Name..." becomes "Name"
    // before the comparison.
    const auto plain = [](QString caption) {
        caption.remove(QLatin1Char('&'));
        if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
        return caption;
    };
    // Looks at visible menus and their direct items alone; an item in a submenu does not count as
    // found.
    bool found = false;
    for (QAction *top : form.menuBar()->actions())
        if (top->menu() && top->isVisible() && plain(top->text()) == m.captured(1))
            for (QAction *a : top->menu()->actions()) found = found || (a->isVisible() && plain(a->text()) == m.captured(2));
    EXPECT_TRUE(found) << loadstr(1104);
    form.FormClose();
}

TEST_F(Frame, HistoryKeepsTheNineMostRecentScores)
{
    {
        TMainForm form({});
        form.FormActivate();
        // Each name goes to the front, so after ten the list runs from piece10 to piece2 and
        // piece1 has dropped off.
        for (int i = 1; i <= 10; ++i) form.addtohistory("/scores/piece" + std::to_string(i) + ".SVQ");
        form.addtohistory("/scores/piece5.SVQ");     // the same file moves to the front
        form.addtohistory("/scores/PIECE5.svq");     // another file: names differ in case here
        form.addtohistory("/scores/Backup of x.SVB"); // backups are never added
        form.addtohistory("/scores/notes.txt");
        // Moving piece5 to the front keeps the count at nine. PIECE5.svq is new and pushes out
        // piece2, so piece3 is the last entry.
        ASSERT_EQ(form.history.entries().size(), 9u);
        EXPECT_EQ(form.history.entries()[0], "/scores/PIECE5.svq");
        EXPECT_EQ(form.history.entries()[1], "/scores/piece5.SVQ");
        // The File menu numbers the entries 1 to 9.
        int items = 0;
        for (QAction *a : form.filemenu->actions())
            if (a->property("historyentry").isValid()) ++items;
        EXPECT_EQ(items, 9);
        form.FormClose();
    }
    const std::vector<std::string> expected = {"/scores/PIECE5.svq",  "/scores/piece5.SVQ",  "/scores/piece10.SVQ",
                                               "/scores/piece9.SVQ",  "/scores/piece8.SVQ",  "/scores/piece7.SVQ",
                                               "/scores/piece6.SVQ",  "/scores/piece4.SVQ",  "/scores/piece3.SVQ"};
    // Key 1 holds the most recent score, so the file keeps the order of the list without any
    // further mark.
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(stored("Files", std::to_string(n)), expected[std::size_t(n - 1)]) << n;
    EXPECT_EQ(stored("Files", "10"), "<missing>");

    // Read back at the next start, most recent first.
    TMainForm again({});
    // A second form in the same home reads the list from the settings just written, so the order
    // must survive both the writing and the reading.
    again.FormActivate();
    EXPECT_EQ(again.history.entries(), expected);
    EXPECT_TRUE(again.history.lastfile.empty());
}

// A history item shows its path as it is: an ampersand in a name is no
// access key.
TEST_F(Frame, HistoryItemsShowTheirPathsAsTheyAre)
{
    TMainForm form({});
    form.FormActivate();
    form.addtohistory("/scores/Rock & Roll&Blues.SVQ");
    form.addtohistory("/scores/Minuet.SVQ");
    std::vector<std::string> shown;
    // History items are told from the rest of the File menu by this property. iconText() gives the
    // caption as shown, with access keys taken out: a single ampersand left in the text would
    // vanish here, a doubled one shows as one.
    for (QAction *a : form.filemenu->actions())
        if (a->property("historyentry").isValid()) shown.push_back(a->iconText().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"1 /scores/Minuet.SVQ", "2 /scores/Rock & Roll&Blues.SVQ"}));
    form.FormClose();
}

TEST_F(Frame, HistoryItemOfAMissingFileSaysHowToCheckTheList)
{
    TMainForm form({});
    form.FormActivate();
    form.addtohistory("/nowhere/a.SVQ");
    form.addtohistory("/nowhere/b.SVQ");
    hooks->messages.clear();
    // The index counts from 0 with the most recent first: b was added last and is 0, so 1 means a.
    form.openhistoryitem(1);
    ASSERT_EQ(hooks->messages.size(), 1u);
    EXPECT_EQ(hooks->messages[0].heading, "File not found");
    EXPECT_EQ(hooks->messages[0].text,
              "Score cannot be found: /nowhere/a.SVQ\r\rI suggest you do a File, Check History List to remove "
              "no-longer existing scores from the History List.");
    // Even a failed opening moves the entry to the front, which is why the check below lists a
    // before b.
    EXPECT_EQ(form.history.entries().front(), "/nowhere/a.SVQ");
    EXPECT_EQ(form.scorechild(), nullptr);

    hooks->messages.clear();
    // The answer Yes removes both names, so the second check finds the list empty and asks
    // nothing.
    hooks->answers = {mryes};
    form.miCheckHistoryListClick();
    ASSERT_EQ(hooks->messages.size(), 1u);
    EXPECT_EQ(hooks->messages[0].text, "The following files on the history list have been moved or deleted:\n\n"
                                       "/nowhere/a.SVQ\r/nowhere/b.SVQ\r\n\nShall I delete these file(s) from the list?");
    EXPECT_TRUE(form.history.entries().empty());
    form.miCheckHistoryListClick();
    EXPECT_EQ(hooks->messages.back().text, "There are no files in the history list.\n\nNo action taken.");
}

TEST_F(Frame, NewScoreIsNamedAfterTheOpenWindows)
{
    TMainForm form({});
    form.FormActivate();
    form.acNewfileExecute();
    ASSERT_NE(form.scorechild(), nullptr);
    EXPECT_EQ(form.scorechild()->windowTitle(), QStringLiteral("NoName1"));
    EXPECT_TRUE(isnewscore);
    // Open refuses while a score is open.
    hooks->messages.clear();
    form.acOpenFileExecute();
    ASSERT_EQ(hooks->messages.size(), 1u);
    EXPECT_EQ(hooks->messages[0].text, "Please close the current score before opening another one.");
    // The open window passes the frame's own requests on to it.
    uihooks().addtohistory("/scores/saved as.SVQ");
    EXPECT_EQ(form.history.entries().front(), "/scores/saved as.SVQ");
    uihooks().rebuildpagetabs(3);
    EXPECT_EQ(form.pgControl->count(), 3);
    // The path is set by hand because nothing has been saved; savelastfileedited() takes it from
    // the document shown.
    form.showndocument().path = "/scores/saved as.SVQ";
    framehooks().savelastfileedited();
    platform::IniFile key(platform::registrykeyfile("Software\\Tollanby Software\\" + platform::programbasename()));
    std::string last;
    // The value stands under no section, so it is read with an empty section name.
    EXPECT_TRUE(key.read("", "LastFileEdited", last));
    EXPECT_EQ(last, "/scores/saved as.SVQ");
    // New from the window's own menu: one window still, the new one in its place.
    framehooks().createmdichild(QStringLiteral("NoName2.SVQ"));
    settle();
    ASSERT_NE(form.scorechild(), nullptr);
    EXPECT_EQ(form.scorechild()->windowTitle(), QStringLiteral("NoName2.SVQ"));
    EXPECT_EQ(scorewindow(), form.scorechild());
    EXPECT_EQ(TMDIChild::openwindows(), 1);

    // The window's menus stand in the frame's bar, its File menu in place of
    // the frame's, once however often windows were replaced; they go with it.
    const auto shownmenus = [&form] {
        QStringList titles;
        for (QAction *a : form.menuBar()->actions())
            if (a->isVisible()) titles << a->text();
        return titles;
    };
    // Taken after a window has been replaced, so menus left over from the first window would show
    // up as a second File menu.
    const QStringList withscore = shownmenus();
    ASSERT_GE(withscore.size(), 2);
    EXPECT_EQ(withscore.count(QStringLiteral("&File")), 1) << withscore.join(u',').toStdString();
    EXPECT_TRUE(withscore.contains(QStringLiteral("&Edit")));
    EXPECT_TRUE(form.scorechild()->menu(QStringLiteral("File1"))->menuAction()->isVisible());
    form.scorechild()->close();
    // The closed window is deleted later, by the event loop; sending the deferred deletions now
    // takes its menus out of the bar before it is read again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.scorechild(), nullptr);
    EXPECT_EQ(shownmenus(), (QStringList{QStringLiteral("&File"), QStringLiteral("F&onts"), QStringLiteral("&Options"),
                                         QStringLiteral("&User"), QStringLiteral("&Help")}));
}

// A closed score leaves nothing loaded: its staves and undo steps go with its
// window, whichever way the window goes; its options stay for the frame.
TEST_F(Frame, ClosingTheScoreWindowUnloadsItsScore)
{
    const std::string file = (home.path() + QStringLiteral("/piece.svq")).toStdString();
    std::filesystem::copy_file(SV_SOURCE_DIR "/examples/minuet.svq", file);
    TMainForm form({QString::fromStdString(file)});
    form.FormActivate();
    ASSERT_NE(form.scorechild(), nullptr);
    ASSERT_TRUE(waitloaded(form.scorechild()));
    Tdocument &shown = form.showndocument();
    ASSERT_GT(shown.score.stavecount, 1);
    // The step is opened before the change and committed after it, so the journal gets something
    // to undo. The parameter hides the fixture's own doc: the edit has to go to the document the
    // form shows.
    const auto edit = [](Tdocument &doc) {
        Tedit step(doc, 1);
        doc.score.staves[1]->sy += 10;
        step.commit(Tedit::redrawnone);
    };
    edit(shown);
    ASSERT_TRUE(canundo(shown.journal));

    // Replaced from its own File > New, its changes left unsaved: the new
    // window's score stays.
    TMDIChild::dialogrunner = [](QDialog &d) {
        // Agrees to close without saving, but turns down any other dialog, so an unexpected
        // question cannot pass as consent.
        return qobject_cast<TCloseDlg *>(&d) ? int(TCloseDlg::closewithoutsaving) : int(QDialog::Rejected);
    };
    form.scorechild()->FileNewItemClick();
    settle();
    ASSERT_NE(form.scorechild(), nullptr);
    ASSERT_TRUE(waitloaded(form.scorechild()));
    EXPECT_GT(form.showndocument().score.stavecount, 0);
    // The new window's score has to be there while the old score's undo steps are not: unloading
    // the old one must not reach into the new.
    EXPECT_FALSE(canundo(form.showndocument().journal)) << "the old score's steps went with it";

    edit(form.showndocument());
    ASSERT_TRUE(canundo(form.showndocument().journal));
    // The journal's file name is copied now, because closing resets the journal and the test has
    // to look for the file afterwards.
    const std::string ring = form.showndocument().journal.name;
    // An unusual value, so the last check can tell options that were kept from options set back to
    // their defaults.
    form.showndocument().score.scoreoptions.startpage = 7;
    form.scorechild()->close();
    settle();
    ASSERT_EQ(form.scorechild(), nullptr);
    const Tdocument &left = form.showndocument();
    EXPECT_EQ(left.score.stavecount, 0);
    // Goes through all the stave slots, not just those below the count, since with the count at 0
    // a record left behind would otherwise go unnoticed.
    EXPECT_TRUE(std::all_of(left.score.staves.begin(), left.score.staves.end(), [](const auto &p) { return !p; }));
    EXPECT_FALSE(canundo(left.journal));
    ASSERT_FALSE(ring.empty());
    EXPECT_FALSE(std::filesystem::exists(ring)) << ring;
    EXPECT_EQ(form.shownsession().currentstave, 0);
    EXPECT_EQ(left.score.scoreoptions.startpage, 7);
    // The frame's own commands still read the options and find no staves.
    form.showpage(1);
    form.showstatusline();
    form.FormClose();
}

// Six staves in three systems on two pages; stave 1 holds 12 objects.
void buildsixstaves(Tscore &score, Tsession &session)
{
    for (int s = 1; s <= 6; ++s) {
        Tstaverecord *r = appendstave(score);
        r->sy = 100 * s;
        r->minx = 10;
        r->maxx = 1000;
        r->lines = 5;
        // Odd staves are joined to the one below, which gives the systems 1-2, 3-4 and 5-6. Staves
        // 1 to 4 are on page 1, so the third system alone is on page 2.
        r->join = s % 2 == 1;
        r->pagen = s <= 4 ? 1 : 2;
    }
    score.staves[1]->nobj = 12;
    // Stave 0 is the header and footer; its count of 3 shows in the text for page 0.
    score.staves[0]->nobj = 3;
    score.scorepagecount = 2;
    session.currentstave = 1;
}

TEST_F(Frame, StatusLineTexts)
{
    buildsixstaves(score, session);
    // The text comes in code page 1252, where the bullet is one byte, while the literal here is
    // UTF-8; without the conversion they could not be equal.
    EXPECT_EQ(cp1252toutf8(statuslinetext(doc, session, 1)), "Page 1 of 2 • System 1 of 3 • Stave 1 of 6:  12 objects.");
    // Language 1 changes "Stave" to "Staff" in the same sentence.
    language = 1;
    session.currentstave = 6;
    EXPECT_EQ(cp1252toutf8(statuslinetext(doc, session, 2)), "Page 2 of 2 • System 3 of 3 • Staff 6 of 6:  0 objects.");
    session.currentstave = 0;
    EXPECT_EQ(statuslinetext(doc, session, 0), "Header/Footer screen. 3 objects.");
    session.editmode = empreview;
    EXPECT_EQ(statuslinetext(doc, session, 0), "");
    session.editmode = emmusic;
    EXPECT_EQ(targetstatustext(score, 5), "Copy to: Page 2 of 2 System 3 of 3   Stave 5 of 6");
    // Both texts read the score they are handed, not the open one.
    Tdocument otherdocument;
    Tscore &other = otherdocument.score;
    other.stavecount = score.stavecount;
    // The records are copied in depth, stave 0 included, so the changes below touch the other
    // score alone.
    for (uint16_t s = 0; s <= score.stavecount; ++s) other.staves[s] = std::make_unique<Tstaverecord>(*score.staves[s]);
    // These values differ from the first score's 2 pages, page 2 and 0 objects, so a text that
    // read the wrong score would give itself away.
    other.scorepagecount = 9;
    other.staves[5]->pagen = 7;
    other.staves[6]->nobj = 4;
    EXPECT_EQ(targetstatustext(other, 5), "Copy to: Page 7 of 9 System 3 of 3   Stave 5 of 6");
    session.currentstave = 6;
    EXPECT_EQ(cp1252toutf8(statuslinetext(otherdocument, session, 2)),
              "Page 2 of 9 • System 3 of 3 • Staff 6 of 6:  4 objects.");
    // Why undo is off is told from the journal of the document shown.
    otherdocument.journal.problem = "the disk is full";
    EXPECT_EQ(cp1252toutf8(statuslinetext(otherdocument, session, 2)),
              "Page 2 of 9 • System 3 of 3 • Staff 6 of 6:  4 objects.   No undo: the disk is full");
    EXPECT_EQ(cp1252toutf8(statuslinetext(doc, session, 2)),
              "Page 2 of 2 • System 3 of 3 • Staff 6 of 6:  0 objects.");
    // The session still points at stave 6, which now has no record; the text is then empty instead
    // of reading a missing stave.
    other.staves[6].reset();
    EXPECT_EQ(statuslinetext(otherdocument, session, 2), "");
    EXPECT_EQ(cp1252toutf8(statuslinetext(doc, session, 2)), "Page 2 of 2 • System 3 of 3 • Staff 6 of 6:  0 objects.");
    session.currentstave = 0;

    struct Case {
        uint8_t mode, duration, stem, head;
        uint8_t language;
        bool lyric;
        const char *text;
    };
    // The mode is handed in, while the note's values and the language come from globals set in the
    // loop. The two rows with mode 7 differ in the lyric flag alone.
    const Case cases[] = {
        {1, 4, 0, 0, 1, false, "Eighth note | Up | Normal"},
        {1, 3, 3, 5, 0, false, "Crotchet | Auto | Acciaccatura"},
        {7, 0, 0, 0, 0, true, " Lyric Tool "},
        {7, 0, 0, 0, 0, false, " Text Tool "},
        {13, 0, 0, 0, 0, false, "Moving stave"},
        {23, 0, 0, 0, 0, false, "Saving File"},
        {9, 0, 0, 0, 0, false, "Line Tool "},
        {0, 0, 0, 0, 0, false, "Nothing Tool "},
    };
    for (const Case &c : cases) {
        defaultnote.d = c.duration;
        defaultnote.s = c.stem;
        defaultnote.head = c.head;
        language = c.language;
        EXPECT_EQ(toolstatustext(session, c.mode, c.lyric), c.text) << int(c.mode);
    }
    EXPECT_EQ(toolstatustext(session, emtext, false, true), "Chord name tool ");
    session.selectioncount = 4;
    // With objects selected the tool text gives their number, taken from the session.
    EXPECT_EQ(toolstatustext(session, 4, false), " Selecting: 4 objects selected.");
}

// A flash shows bold and centred in the tool panel; its end writes the tool
// text again, plain and left-aligned.
TEST_F(Frame, FlashInTheToolPanel)
{
    TMainForm form({});
    form.flashstatus("Stored.");
    EXPECT_EQ(form.defaults->text(), QStringLiteral("Stored."));
    EXPECT_TRUE(form.defaults->styleSheet().contains(QStringLiteral("bold")));
    // The alignment also carries a vertical part, so the horizontal flag is masked out before it
    // is compared.
    EXPECT_EQ(form.defaults->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Called directly, so the test need not wait for the flash to run out.
    form.endflash();
    EXPECT_EQ(form.defaults->text().toStdString(),
              toolstatustext(form.shownsession(), form.shownsession().editmode, false));
    EXPECT_FALSE(form.defaults->styleSheet().contains(QStringLiteral("bold")));
    EXPECT_EQ(form.defaults->alignment() & Qt::AlignLeft, Qt::AlignLeft);
}

// A stave of five lines on page `page` at height y, appended to the score.
void appendpagestave(Tscore &score, uint16_t page, int32_t y)
{
    Tstaverecord *r = appendstave(score);
    r->sy = y;
    r->minx = 10;
    r->maxx = 600;
    r->lines = 5;
    r->pagen = page;
}

// The window of a new score opened in the form.
TMDIChild *newscorewindow(TMainForm &form)
{
    // Activates the form itself, so callers must not do it first. It returns without waiting for
    // the loader, which runs on a timer.
    form.FormActivate();
    form.acNewfileExecute();
    return form.scorechild();
}

TEST_F(Frame, PageTabsCountFromTheFirstPageNumber)
{
    TMainForm form({});
    TMDIChild *window = newscorewindow(form);
    ASSERT_NE(window, nullptr);
    Tscore &open = form.shownscore();
    // A score of four pages whose first page is numbered 5.
    for (int s = 1; s <= 8; ++s) appendpagestave(open, uint16_t((s + 1) / 2), 100 + 200 * ((s - 1) % 2));
    open.scoreoptions.startpage = 5;
    form.shownsession().currentstave = 1;
    form.showpage(2);
    // There are tabs up to the page shown and not for the whole score: two for page 2 although
    // four pages are counted, then four for page 4.
    ASSERT_EQ(form.pgControl->count(), 2);
    EXPECT_EQ(form.pgControl->tabText(0), QStringLiteral("5"));
    EXPECT_EQ(form.pgControl->tabText(1), QStringLiteral("6"));
    EXPECT_EQ(open.scorepagecount, 4);
    form.showpage(4);
    ASSERT_EQ(form.pgControl->count(), 4);
    EXPECT_EQ(form.pgControl->tabText(2), QStringLiteral("7"));
    // The tab at index 2 carries the caption 7, and 7 - 5 + 1 gives page 3.
    form.pgControlChange(2);
    EXPECT_EQ(form.currentpage(), 3);
    EXPECT_EQ(window->shownpage, 3);
    EXPECT_EQ(form.pgControl->currentIndex(), 2);
    // Page 0 (no score) takes the tabs away.
    form.showpage(0);
    EXPECT_EQ(form.pgControl->count(), 0);
    EXPECT_FALSE(form.pgControl->isVisibleTo(&form));
}

// A tab is found by its caption: a first page number changed in Page
// numbers recaptions the tabs at once, so a picked tab still shows its page.
TEST_F(Frame, PageNumbersRecaptionTheTabs)
{
    TMainForm form({});
    TMDIChild *window = newscorewindow(form);
    ASSERT_NE(window, nullptr);
    Tscore &open = form.shownscore();
    for (int s = 1; s <= 4; ++s) appendpagestave(open, uint16_t((s + 1) / 2), 100 + 200 * ((s - 1) % 2));
    form.shownsession().currentstave = 1;
    form.showpage(2);
    form.pgControlChange(0);
    ASSERT_EQ(window->shownpage, 1);
    ASSERT_EQ(form.pgControl->count(), 2);
    // Stands in for the user typing 5 as the first page number and confirming; the dialog's own
    // handling of the value still runs.
    TMDIChild::dialogrunner = [](QDialog &d) {
        if (auto *numbers = dynamic_cast<TFormPageNum *>(&d)) numbers->seFirst->setValue(5);
        return int(mrok);
    };
    window->action(QStringLiteral("acPageNum"))->trigger();
    TMDIChild::dialogrunner = nullptr;
    ASSERT_EQ(open.scoreoptions.startpage, 5);
    EXPECT_EQ(form.pgControl->tabText(0), QStringLiteral("5"));
    EXPECT_EQ(form.pgControl->tabText(1), QStringLiteral("6"));
    // The tab now reads 6, and 6 - 5 + 1 is page 2. Had it kept its old caption 2, the same sum
    // would give -2, a page that does not exist.
    form.pgControlChange(1);
    EXPECT_EQ(window->shownpage, 2);
}

// A tab past page 255 takes the window to its own page, not to the one 256
// before it.
TEST_F(Frame, APageTabPast255GoesToItsPage)
{
    TMainForm form({});
    TMDIChild *window = newscorewindow(form);
    ASSERT_NE(window, nullptr);
    Tscore &open = form.shownscore();
    // Three staves are enough, as the pages between need no content. 257 is the first page that
    // would turn into 1 if it were held in eight bits.
    for (uint16_t page : {1, 2, 257}) appendpagestave(open, page, 100);
    open.scoreoptions.startpage = 1;
    form.shownsession().currentstave = 1;
    form.showpage(1);
    form.rebuildpagetabs(257);
    ASSERT_EQ(form.pgControl->count(), 257);
    form.pgControlChange(256);
    EXPECT_EQ(window->shownpage, 257);
    EXPECT_EQ(form.currentpage(), 257);
    EXPECT_EQ(form.shownsession().currentstave, open.stavecount) << "the first stave of page 257";
    // Going back to a low page shows that the large number left nothing behind.
    form.pgControlChange(1);
    EXPECT_EQ(window->shownpage, 2);
}

TEST_F(Frame, ThousandsOfPageTabsComeQuickly)
{
    // The tab bar lays out every tab whenever one comes or goes.
    TMainForm form({});
    form.shownscore().scoreoptions.startpage = 1;
    // The steady clock is used because it never jumps when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    form.rebuildpagetabs(3000);
    // Shrinking by ten and growing again covers both directions, as tabs that go cost a new layout
    // just as tabs that come do.
    form.rebuildpagetabs(2990);
    form.rebuildpagetabs(3000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(form.pgControl->count(), 3000);
    EXPECT_EQ(form.pgControl->tabText(2999), QStringLiteral("3000"));
    form.shownscore().scoreoptions.startpage = 5;
    // The count stays the same, so captions have to be renewed even when no tab comes or goes:
    // index 2999 then reads 5 + 2999 = 3004.
    form.rebuildpagetabs(3000);
    EXPECT_EQ(form.pgControl->tabText(0), QStringLiteral("5"));
    EXPECT_EQ(form.pgControl->tabText(2999), QStringLiteral("3004"));
}

TEST_F(Frame, TabFontIsReservedFromTheHighestNumberedFreeEntry)
{
    // The key counts from 1 and the array from 0, so Usedfor16 is favouritefonts[15]. Taking that
    // entry makes the search for a free one go further down.
    store("FavouriteFonts", "Usedfor16", "Guitar");
    TMainForm form({});
    form.FormActivate();
    EXPECT_EQ(favouritefonts[15].title, "Guitar");
    EXPECT_EQ(favouritefonts[13].title, "TAB font");
    EXPECT_EQ(favouritefonts[13].font.name, "Verdana");
    EXPECT_EQ(favouritefonts[13].font.size, 13);
    // An entry that nobody has used keeps its numbered title, again one higher than its index, so
    // the reserving touched no more than it needed.
    EXPECT_EQ(favouritefonts[12].title, "Font 13");
}

// Works on plain numbers and needs neither a form nor a home, so it uses the lighter fixture.
TEST_F(Frameversion, LabelOfAVersion)
{
    // The second part is padded to two digits, and the third becomes a letter counted from a: 1
    // gives a, 3 gives c. The fourth part is not shown.
    EXPECT_EQ(versionlabel({8, 1, 1, 5}), "8.01a");
    EXPECT_EQ(versionlabel({10, 12, 3, 0}), "10.12c");
}

} // namespace
