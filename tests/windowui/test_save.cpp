// Save and Save As, backup copies, and the automatic backup to
// "AutoSave.SVQ" with its timer.
#include "windowfixture.h"

#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "documents/savescore.h"
#include "model/modelhelpers.h"
#include "services/files.h"
#include "services/mydialoglib.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using svtest::note;

struct Filinghooks : svtest::Scriptedhooks, sv::Tframehooks {
    std::vector<std::string> history, lastfiles;
    int32_t interval = 10;
    bool backups = true;
    Filinghooks() { sv::installframehooks(this); }
    ~Filinghooks() override { sv::installframehooks(nullptr); }
    void addtohistory(const std::string &name) override { history.push_back(name); }
    void savelastfileedited() override { lastfiles.push_back(sv::scorefilename); }
    int32_t backupinterval() override { return interval; }
    bool autobackup() override { return backups; }
};

class Save : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        svtest::WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        sv::keepbackups = false;
        stave(100);
        note(*sv::staves[1], 120, 2, 3);
        extents();
        sv::scorepagecount = 1;
    }
    void TearDown() override
    {
        sv::inserting = false;
        sv::keepbackups = false;
        sv::scorefilename.clear();
        QFile::remove(QString::fromStdString(sv::autosavefilename()));
        svtest::WindowTest::TearDown();
    }
    std::string path(const char *name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    static bool exists(const std::string &p) { return QFile::exists(QString::fromStdString(p)); }

    QTemporaryDir dir;
    Filinghooks filing;
};

TEST_F(Save, AnAutosavedScoreAsksForANameAndProposesNoName)
{
    for (const char *name : {"AutoSave.SVQ", "Scanned.SVQ", ""}) {
        sv::scorefilename = *name ? path(name) : std::string();
        sv::TMDIChild &w = open(*name ? name : "NoName1.SVQ");
        w.setmodified(true);
        std::string proposed;
        sv::scorenamedialog = [&](const std::string &p, const std::string &) {
            proposed = p;
            return path("song.SVQ");
        };
        w.acSaveExecute();
        EXPECT_EQ(proposed, "NoName.SVQ") << name;
        EXPECT_EQ(sv::scorefilename, path("song.SVQ"));
        EXPECT_TRUE(exists(path("song.SVQ")));
        EXPECT_FALSE(w.modified);
        EXPECT_EQ(w.windowTitle(), QString::fromStdString(path("song.SVQ")));
        ASSERT_FALSE(filing.history.empty());
        EXPECT_EQ(filing.history.back(), path("song.SVQ"));
        QFile::remove(QString::fromStdString(path("song.SVQ")));
    }
    // A NoName score proposes its own name; Cancel keeps it modified.
    sv::scorefilename = "NoName3.SVQ";
    sv::TMDIChild &w = open("NoName3.SVQ");
    w.setmodified(true);
    std::string proposed;
    sv::scorenamedialog = [&](const std::string &p, const std::string &) {
        proposed = p;
        return std::string();
    };
    w.acSaveExecute();
    EXPECT_EQ(proposed, "NoName3.SVQ");
    EXPECT_TRUE(w.modified);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("NoName3.SVQ (modified)"));
}

TEST_F(Save, SavingTwiceWithBackupsKeepsTheOldVersion)
{
    sv::keepbackups = true;
    sv::scorefilename = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    sv::scorenamedialog = [](const std::string &, const std::string &) -> std::string {
        ADD_FAILURE() << "a named score is not asked for";
        return {};
    };
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_TRUE(exists(path("song.SVQ")));
    EXPECT_FALSE(exists(path("Backup of song.SVB")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("song.SVQ"));
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_TRUE(exists(path("Backup of song.SVB")));
    EXPECT_FALSE(w.modified);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("song.SVQ"));
    ASSERT_FALSE(filing.history.empty());
    EXPECT_EQ(filing.history.back(), path("song.SVQ"));

    // A lower-case extension gets no backup and is saved as ".SVQ".
    QFile::copy(QString::fromStdString(path("song.SVQ")), QString::fromStdString(path("tune.svq")));
    sv::scorefilename = path("tune.svq");
    w.acSaveExecute();
    EXPECT_EQ(sv::scorefilename, path("tune.SVQ"));
    EXPECT_TRUE(exists(path("tune.SVQ")));
    EXPECT_FALSE(exists(path("Backup of tune.SVB")));
}

TEST_F(Save, AFailedSaveKeepsTheScoreModified)
{
    sv::scorefilename = path("missing/folder/song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_TRUE(w.modified);
    EXPECT_FALSE(filing.messages.empty()) << "the writer reports the failure";
}

TEST_F(Save, TheBackupTimerWritesAutoSaveAndLeavesTheScoreAlone)
{
    filing.interval = 1;
    sv::backupminutems = 40; // one "minute" of the test
    sv::scorefilename = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    ASSERT_NE(w.timerbackup, nullptr);
    EXPECT_TRUE(w.timerbackup->isActive());
    EXPECT_EQ(w.timerbackup->interval(), 40);
    w.setmodified(true);
    const std::string autosave = sv::autosavefilename();
    QFile::remove(QString::fromStdString(autosave));
    QElapsedTimer clock;
    clock.start();
    while (!exists(autosave) && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(exists(autosave));
    EXPECT_EQ(sv::scorefilename, path("song.SVQ"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("song.SVQ (modified)"));
    EXPECT_TRUE(w.modified);
    EXPECT_TRUE(filing.history.empty());
    ASSERT_FALSE(filing.lastfiles.empty());
    EXPECT_EQ(filing.lastfiles.back(), path("song.SVQ"));
    EXPECT_EQ(sv::filedirectory, path("") + "/") << "no fixed score folder: the score's own";
    EXPECT_FALSE(exists(path("song.SVQ")));

    // What was autosaved reads back as the score saved by hand does.
    w.timerbackup->stop();
    ASSERT_TRUE(sv::savescoredispatch(path("direct.SVQ"), 0, sv::stavecount, false, false, 1, false, -1));
    auto reread = [&](const std::string &file) { return svtest::rereadscore(file, path("text.svq")); };
    const std::string direct = reread(path("direct.SVQ"));
    EXPECT_NE(direct.find("typ=note"), std::string::npos);
    EXPECT_EQ(reread(autosave), direct);

    // Closing the window removes the backup.
    window.reset();
    EXPECT_FALSE(exists(autosave));
}

TEST_F(Save, TheBackupStepWaitsForPlainEditing)
{
    filing.interval = 3;
    sv::TMDIChild &w = open("song.SVQ");
    const std::string autosave = sv::autosavefilename();
    QFile::remove(QString::fromStdString(autosave));
    // Nothing to save: the step leaves the timer as it is.
    w.timerbackup->setInterval(1234);
    w.autosavescore();
    EXPECT_EQ(w.timerbackup->interval(), 1234);
    EXPECT_FALSE(exists(autosave));
    // A pending insertion: tried again 5 seconds later.
    w.setmodified(true);
    sv::inserting = true;
    w.autosavescore();
    EXPECT_FALSE(w.backupready);
    EXPECT_EQ(w.timerbackup->interval(), 5000);
    EXPECT_TRUE(w.timerbackup->isActive());
    EXPECT_FALSE(exists(autosave));
    sv::inserting = false;
    w.autosavescore();
    EXPECT_TRUE(exists(autosave));
    EXPECT_EQ(w.timerbackup->interval(), 3 * 60000);
    // Suspend and resume stop and start the timer; without automatic
    // backup they change nothing.
    w.suspendbackup(true);
    EXPECT_FALSE(w.timerbackup->isActive());
    w.suspendbackup(false);
    EXPECT_TRUE(w.timerbackup->isActive());
    filing.backups = false;
    w.suspendbackup(true);
    EXPECT_TRUE(w.timerbackup->isActive());
    w.armbackuptimer();
    EXPECT_FALSE(w.timerbackup->isActive()) << "automatic backup off";
    filing.backups = true;
    filing.interval = 0;
    w.armbackuptimer();
    EXPECT_EQ(w.timerbackup->interval(), 5000);
}

TEST_F(Save, SaveToMidiWritesTheWholeScoreAndReportsItsSize)
{
    note(*sv::staves[1], 200, 0, 3);
    extents();
    sv::scorefilename = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    std::string proposed;
    sv::savemididialog = [&](const std::string &p, const std::string &) {
        proposed = p;
        return path("song.MID");
    };
    w.AsMidiFile1Click();
    EXPECT_EQ(proposed, "song.MID");
    ASSERT_TRUE(exists(path("song.MID")));
    ASSERT_EQ(filing.messages.size(), 2u);
    EXPECT_EQ(filing.messages[0].heading, "Save to MIDI file");
    EXPECT_EQ(filing.messages[1].heading, "");
    const qint64 size = QFile(QString::fromStdString(path("song.MID"))).size();
    EXPECT_GT(size, 14);
    EXPECT_EQ(filing.messages[1].text, "File saved.\r\rFile size is " + std::to_string(size) + " bytes.");
    EXPECT_EQ(sv::mididirectory, path("") + "/") << "the folder of the last MIDI file";
    QFile f(QString::fromStdString(path("song.MID")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("MThd"));
    // Abort at the question writes nothing.
    filing.answers = {sv::mrabort};
    QFile::remove(QString::fromStdString(path("song.MID")));
    w.AsMidiFile1Click();
    EXPECT_FALSE(exists(path("song.MID")));
    EXPECT_EQ(filing.messages.back().heading, "Save to MIDI file");
    EXPECT_EQ(filing.messages.back().text, "Save aborted.");
}

TEST(AppMessages, AMiddleClickEndsADrag)
{
    svtest::Scriptedhooks hooks;
    sv::resetscore();
    sv::createstavezero();
    sv::appendstave()->lines = 5;
    sv::currentstave = 1;
    sv::TMDIChild w(QStringLiteral("song.SVQ"));
    auto release = [&](Qt::MouseButton button, Qt::KeyboardModifiers mods) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), button, Qt::NoButton, mods);
        QApplication::sendEvent(w.ScrollBox1, &e);
    };
    sv::editmode = sv::emtext;
    release(Qt::MiddleButton, Qt::NoModifier);
    EXPECT_EQ(sv::editmode, sv::emtext) << "not dragging";
    sv::editmode = sv::emdragging;
    release(Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(sv::editmode, sv::emdragging) << "a plain left release goes on";
    release(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(sv::editmode, sv::emmusic);
    sv::editmode = sv::emdragging;
    release(Qt::MiddleButton, Qt::NoModifier);
    EXPECT_EQ(sv::editmode, sv::emmusic);
    sv::editmode = 0;
    sv::resetscore();
}

} // namespace
