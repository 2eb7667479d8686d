// A program killed just after an autosave: the next start offers the
// backup, and what it offers is the score as it was autosaved. The killed
// program is this test program itself, running the child test below.
#include "windowfixture.h"

#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "documents/savescore.h"
#include "frame/mainform.h"
#include "services/mydialoglib.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <filesystem>

namespace {

using svtest::note;

// Runs this program twice. The child builds a score, lets the window's backup timer write the
// autosave, prints a word and waits. The parent reads that word, kills the child, then starts a
// main form that must find the file, offer it and open it. Both processes build their score with
// makescore, so the parent can save its own copy and compare the two as text. They meet only at
// the path from autosavefilename(), so the parent sets the data and config folders before starting
// the child.
struct Minuteframe : sv::Tframehooks {
    int32_t backupinterval() override { return 1; }
};

class Recovery : public svtest::WindowTest {
protected:
    void makescore()
    {
        sv::Tstaverecord &a = stave(100, 1, true);
        note(a, 120, 2, 3);
        note(a, 160, -1, 4);
        sv::Tstaverecord &b = stave(200);
        note(b, 140, 0, 2);
        extents();
        score.scorepagecount = 1;
    }
    std::string reread(const std::string &file, const std::string &scratch)
    {
        return svtest::rereadscore(doc, session, file, scratch);
    }
};

// Run only as the child of the test below: autosaves within a "minute" of
// 40 ms, says so, and waits to be killed.
TEST_F(Recovery, DISABLED_ChildAutosavesAndWaits)
{
    // Keeps a run that merely includes disabled tests from sitting here for a minute.
    if (qgetenv("SV_RECOVERY_CHILD") != "1") GTEST_SKIP();
    Minuteframe frame;
    sv::installframehooks(&frame);
    sv::backupminutems = 40;
    makescore();
    // The folder need not exist: the backup goes to autosavefilename(), not to the score's own
    // path.
    doc.path = "/nowhere/song.SVQ";
    sv::TMDIChild &w = open("song.SVQ");
    w.setmodified(true);
    const std::string autosave = sv::autosavefilename();
    QElapsedTimer clock;
    clock.start();
    // The timer fires only while events are processed. After 10 s the loop gives up, and the word
    // is printed all the same; the parent looks for the file itself.
    while (!std::filesystem::exists(autosave) && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    std::printf("autosaved\n");
    // Output to a pipe is held in a buffer, so without the flush the parent would not see the word
    // while the child waits.
    std::fflush(stdout);
    while (clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    sv::installframehooks(nullptr);
}

struct Recoveryanswers : svtest::Scriptedhooks {
    std::vector<std::string> headings;
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        headings.push_back(request.heading);
        // Called so that the base still records the request; its answer is dropped for the one
        // below.
        Scriptedhooks::messagebox(request, ticked);
        return request.heading == "Crash recovery" ? sv::mryes : sv::defaultbuttonresult(request.buttons);
    }
};

TEST_F(Recovery, KilledAfterAnAutosaveTheBackupIsOfferedAsItWasSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray olddata = qgetenv("XDG_DATA_HOME"), oldconfig = qgetenv("XDG_CONFIG_HOME");
    // Set before the path is asked for and before systemEnvironment() copies the variables for the
    // child, so both processes name the same autosave file.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    const std::string autosave = sv::autosavefilename();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SV_RECOVERY_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Recovery.DISABLED_ChildAutosavesAndWaits"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // The word may arrive after other test output or in pieces, so the text is gathered. The
    // child's test name, printed too, has "Autosaves" and does not match.
    while (!out.contains("autosaved") && clock.elapsed() < 30000 && child.state() == QProcess::Running)
        if (child.waitForReadyRead(500)) out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("autosaved")) << out.toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    // CrashExit shows that the signal ended the child; a normal end would have closed the window,
    // which removes the backup.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(std::filesystem::exists(autosave)) << "the kill left the backup";

    // The score the child autosaved, saved here by hand for comparison.
    makescore();
    const std::string direct = home.filePath(QStringLiteral("direct.SVQ")).toStdString();
    ASSERT_TRUE(sv::savescoredispatch(score, session, direct, sv::Tsavescope::whole(score), false, 1));
    const std::string scratch = home.filePath(QStringLiteral("text.svq")).toStdString();
    const std::string expected = reread(direct, scratch);
    sv::resetscore(doc, session);
    sv::createstavezero(score);

    {
        // Declared before the form so as to outlive it; the block closes the form before the
        // folders are put back.
        Recoveryanswers answers;
        sv::TMainForm form({});
        form.FormActivate();
        ASSERT_NE(std::find(answers.headings.begin(), answers.headings.end(), "Crash recovery"),
                  answers.headings.end());
        sv::TMDIChild *window = form.scorechild();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->document().path, autosave);
        EXPECT_EQ(reread(window->document().path, scratch), expected);
        // Once the window has read it, the recovered score is still unsaved
        // and the crash copy still on disk: closing it would ask.
        clock.restart();
        while (!window->scoreloaded && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(window->scoreloaded);
        EXPECT_TRUE(window->modified());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("NoName1 (modified)"));
        EXPECT_TRUE(std::filesystem::exists(autosave));
    }
    qputenv("XDG_DATA_HOME", olddata);
    qputenv("XDG_CONFIG_HOME", oldconfig);
}

} // namespace
