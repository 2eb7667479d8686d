// Save and Save As, backup copies, and the automatic backup to
// "AutoSave.SVQ" with its timer.
#include "../support/scoretest.h"
#include "windowfixture.h"

#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "dialogs/smalldialogs.h"
#include "documents/savescore.h"
#include "model/modelhelpers.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "../servicesui/modal.h"
#include "../support/readonlyfolder.h"
#include "documents/scorefilestate.h"
#include "documents/scramble.h"
#include "interchange/abcimport.h"
#include "services/programstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <functional>
#include <utility>

namespace {
using AppMessages = svtest::Scoretest;
} // namespace

namespace {

using svtest::note;

// Saves scores from a real window into a temporary folder and checks what is left: the files, the
// window title, the modified mark and the messages shown. Filinghooks answers for both the message
// boxes and the frame and records what the window tells them, while the file dialogs are replaced
// by callbacks such as scorenamedialog, where an empty string means Cancel. The score's name
// travels in doc.path, which a save under a new name changes and an autosave must leave alone.
// Saved files are judged by reading them back, since their text is scrambled on disk.
struct Filinghooks : svtest::Scriptedhooks, sv::Tframehooks {
    std::vector<std::string> history, lastfiles;
    // Counted in minutes of sv::backupminutems each: 3 gives 3 * 60000 ms, and 1 gives 40 ms where
    // a test shortens the minute to 40. Tests change it while a window is open.
    int32_t interval = 10;
    bool backups = true;
    // Told the document whose path the frame would remember.
    explicit Filinghooks(const sv::Tdocument &document) : document(document) { sv::installframehooks(this); }
    // The frame hooks point at this object, so they are taken out before it goes.
    ~Filinghooks() override { sv::installframehooks(nullptr); }
    void addtohistory(const std::string &name) override { history.push_back(name); }
    // What happens elsewhere while a save writes (the information window is told first).
    std::function<void()> whilesaving;
    void setinfosimplemessage(const std::string &) override
    {
        // Emptied before it is called, so it runs for one write only; the second write after a Yes
        // is left undisturbed.
        if (whilesaving) std::exchange(whilesaving, nullptr)();
    }
    // Keeps the path as it stands at the moment of the call, which shows whether an autosave let
    // its own file name through.
    void savelastfileedited() override { lastfiles.push_back(document.path); }
    int32_t backupinterval() override { return interval; }
    bool autobackup() override { return backups; }
    const sv::Tdocument &document;
};

// Gives each test a score of one stave with one note on page 1, so a file saved unchanged reads
// back with notes() equal to 1.
class Save : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        svtest::WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Program-wide, so a test that turned backups on must not pass the setting to the next
        // one.
        sv::keepbackups = false;
        sv::resetsavescore();
        stave(100);
        note(*score.staves[1], 120, 2, 3);
        extents();
        score.scorepagecount = 1;
    }
    void TearDown() override
    {
        session.inserting = false;
        sv::keepbackups = false;
        doc.path.clear();
        // The autosave has a folder of its own and would not go with dir; a file left there would
        // look like a fresh backup to the next test.
        QFile::remove(QString::fromStdString(sv::autosavefilename()));
        svtest::WindowTest::TearDown();
    }
    std::string path(const char *name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    static bool exists(const std::string &p) { return QFile::exists(QString::fromStdString(p)); }
    // A file that cannot be opened gives the same empty result as an empty one, so tests compare
    // with text that is not empty.
    static QByteArray bytes(const std::string &p)
    {
        QFile f(QString::fromStdString(p));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The saved text with its lines unscrambled.
    static std::string plaintext(const std::string &p)
    {
        const QByteArray data = bytes(p);
        const std::string_view all(data.constData(), size_t(data.size()));
        // The key is the fifth byte, so anything shorter has no text to give.
        if (all.size() < 5) return {};
        // unscrambleline works with this global key; the program's own value is put back before
        // returning.
        const int32_t key = sv::scramblekey;
        // Taken through unsigned char so that a byte above 127 does not become a negative key.
        sv::scramblekey = static_cast<unsigned char>(all[4]);
        size_t pos = 0;
        // The first line, which carries the key, is taken as it stands; the lines after it are
        // unscrambled. Each nexttextline call moves pos on.
        std::string text(sv::nexttextline(all, pos));
        while (pos < all.size()) text += "\n" + sv::unscrambleline(sv::nexttextline(all, pos));
        sv::scramblekey = key;
        return text;
    }
    // Notes in a saved file, as the program reads it back.
    int notes(const std::string &p) const
    {
        // The readable copy goes to scratch, so that dir lists only what the saves themselves
        // wrote.
        const std::string text = svtest::rereadscore(doc, session, p, scratch.filePath(QStringLiteral("reread.txt")).toStdString());
        int n = 0;
        // Counts the note entries in the text; the search goes on one character after the start of
        // the last match.
        for (size_t at = text.find("typ=note"); at != std::string::npos; at = text.find("typ=note", at + 1)) ++n;
        return n;
    }

    QTemporaryDir dir, scratch;
    // Holds a reference to doc, which belongs to the base class and so exists before this member
    // and after it.
    Filinghooks filing{doc};
};

TEST_F(Save, AnAutosavedScoreAsksForANameAndProposesNoName)
{
    // A backup, a scan and no path at all count alike as having no name: each is proposed as
    // NoName.SVQ.
    for (const char *name : {"AutoSave.SVQ", "Scanned.SVQ", ""}) {
        doc.path = *name ? path(name) : std::string();
        sv::TMDIChild &w = open(*name ? name : "NoName1.SVQ");
        w.setmodified(true);
        std::string proposed;
        sv::scorenamedialog = [&](const std::string &p, const std::string &) {
            proposed = p;
            return path("song.SVQ");
        };
        w.acSaveExecute();
        EXPECT_EQ(proposed, "NoName.SVQ") << name;
        EXPECT_EQ(doc.path, path("song.SVQ"));
        EXPECT_TRUE(exists(path("song.SVQ")));
        EXPECT_FALSE(w.modified());
        // After a save under a new name the title is the whole path, without the modified mark.
        EXPECT_EQ(w.windowTitle(), QString::fromStdString(path("song.SVQ")));
        ASSERT_FALSE(filing.history.empty());
        EXPECT_EQ(filing.history.back(), path("song.SVQ"));
        // Removed so that the next round's check sees a file written in that round.
        QFile::remove(QString::fromStdString(path("song.SVQ")));
    }
    // A NoName score proposes its own name; Cancel keeps it modified.
    doc.path = "NoName3.SVQ";
    sv::TMDIChild &w = open("NoName3.SVQ");
    w.setmodified(true);
    std::string proposed;
    sv::scorenamedialog = [&](const std::string &p, const std::string &) {
        proposed = p;
        return std::string();
    };
    w.acSaveExecute();
    EXPECT_EQ(proposed, "NoName3.SVQ");
    EXPECT_TRUE(w.modified());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("NoName3.SVQ (modified)"));
}

// A name chosen deep in folders is saved under that name whole, not cut
// at some length into another file's name.
TEST_F(Save, ANameDeeperThanItsFolderLimitIsSavedWhole)
{
    QString folder = dir.path();
    // Each level adds 44 bytes in UTF-8, as the two umlauts take two each, so six levels make 264
    // bytes. That is past 255 whatever the temporary folder is called, while each single folder
    // name stays short.
    for (int i = 0; i < 6; ++i) folder += QStringLiteral("/Lieder f\u00fcr K\u00e4the und die Sonntagsschule %1").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string chosen = (folder + QStringLiteral("/Choral.SVQ")).toStdString();
    ASSERT_GT(chosen.size(), 255u);
    doc.path = path("AutoSave.SVQ");
    sv::TMDIChild &w = open("AutoSave.SVQ");
    w.setmodified(true);
    sv::scorenamedialog = [&](const std::string &, const std::string &) { return chosen; };
    w.acSaveExecute();
    EXPECT_EQ(doc.path, chosen);
    EXPECT_FALSE(w.modified());
    EXPECT_EQ(notes(chosen), 1);
    // Just the one file, under its whole name, so no shortened name was written beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Choral.SVQ")});
}

// The file was written by someone else since it was read: Save asks, and
// only Yes writes over it; Return alone saves nothing.
TEST_F(Save, AFileChangedOnDiskIsReplacedOnlyOnYes)
{
    sv::TMDIChild &w = open("tune.svq");
    const std::string tune = path("tune.svq"), mine = path("mine.svq");
    // A real file must be there first, for rememberscorefile to note its state and for the change
    // below to differ from it.
    ASSERT_TRUE(sv::savescoredispatch(score, session, tune, sv::Tsavescope::whole(score), false, 1));
    doc.path = tune;
    sv::rememberscorefile(doc, tune);
    const QByteArray theirs = "written elsewhere";
    {
        QFile f(QString::fromStdString(tune + ".new"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(theirs);
    }
    // The new text is written aside and moved over the name, so the name now leads to another file
    // than the one remembered.
    ASSERT_EQ(std::rename((tune + ".new").c_str(), tune.c_str()), 0);
    int asked = 0;
    sv::scorenamedialog = [&](const std::string &p, const std::string &folder) {
        ++asked;
        EXPECT_EQ(folder + p, tune) << "Save As proposes the file";
        return mine;
    };
    struct Answer { std::deque<int> answers; bool saved; };
    // No scripted answer stands for Return alone, which takes the default button and saves
    // nothing, as Cancel does. No leads on to Save As, which writes mine.svq, so only that case
    // clears the modified mark.
    const Answer answers[] = {{{}, false}, {{sv::mrcancel}, false}, {{sv::mrno}, true}};
    for (const Answer &a : answers) {
        filing.messages.clear();
        filing.answers = a.answers;
        w.setmodified(true);
        w.acSaveExecute();
        ASSERT_EQ(filing.messages.size(), 1u);
        EXPECT_EQ(filing.messages[0].heading, "Score changed on disk");
        // Holds in all three cases: without a Yes the other's text stays untouched.
        EXPECT_EQ(bytes(tune), theirs);
        EXPECT_EQ(w.modified(), !a.saved);
    }
    // The name dialog came up for No alone, not for Return or Cancel.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc.path, mine);
    EXPECT_GT(notes(mine), 0);
    // Saved here last: no question.
    filing.messages.clear();
    // doc.path is now mine.svq, last written by this program, so the state on disk is the one the
    // document knows.
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_TRUE(filing.messages.empty());
    EXPECT_FALSE(w.modified());
    // Yes writes over what another wrote.
    doc.path = tune;
    // Takes theirs as the known state; moving mine.svq over it then counts as a change from
    // outside once more.
    sv::rememberscorefile(doc, tune);
    ASSERT_EQ(std::rename(mine.c_str(), tune.c_str()), 0);
    filing.answers = {sv::mryes};
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_FALSE(w.modified());
    EXPECT_EQ(filing.messages.size(), 1u);
    EXPECT_GT(notes(tune), 0);
    // Save::TearDown does not touch the lock or the remembered file state, so a test that used
    // them lets them go itself.
    sv::releasescorelock(doc);
    sv::resetscorefilestate(doc);
}

// Another copy's save lands after Save looked at the file and before its
// own file is in place: the save is refused and asked about as a file
// changed before it; Cancel keeps theirs, Yes then writes over it.
TEST_F(Save, AFileReplacedWhileSavingIsAskedAbout)
{
    sv::TMDIChild &w = open("tune.svq");
    const std::string tune = path("tune.svq");
    ASSERT_TRUE(sv::savescoredispatch(score, session, tune, sv::Tsavescope::whole(score), false, 1));
    doc.path = tune;
    sv::rememberscorefile(doc, tune);
    const QByteArray theirs = "the other copy's notes";
    // Stands for the other copy's save. The file is closed before the move, so its text is
    // complete when it takes the name.
    const auto replace = [&] {
        QFile f(QString::fromStdString(tune + ".new"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(theirs);
        f.close();
        ASSERT_EQ(std::rename((tune + ".new").c_str(), tune.c_str()), 0);
    };
    // Runs from setinfosimplemessage, which the window calls once the save is under way; the file
    // still matched when Save first looked at it.
    filing.whilesaving = replace;
    filing.answers = {sv::mrcancel};
    w.setmodified(true);
    w.acSaveExecute();
    ASSERT_EQ(filing.messages.size(), 1u);
    EXPECT_EQ(filing.messages[0].heading, "Score changed on disk");
    EXPECT_EQ(bytes(tune), theirs);
    EXPECT_TRUE(w.modified());

    filing.messages.clear();
    // Accepts the other copy's text as known, so that the save gets past its first look and again
    // meets the change midway.
    sv::rememberscorefile(doc, tune);
    // Must be set again, as the hook was used up by the save before.
    filing.whilesaving = replace;
    filing.answers = {sv::mryes};
    w.acSaveExecute();
    // One question for one replacement: the write after Yes finds no further change and does not
    // ask again.
    EXPECT_EQ(filing.messages.size(), 1u);
    EXPECT_FALSE(w.modified());
    EXPECT_GT(notes(tune), 0);
    // Saved here last, as written: the next save asks nothing.
    filing.messages.clear();
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_TRUE(filing.messages.empty());
    EXPECT_FALSE(w.modified());
    sv::releasescorelock(doc);
    sv::resetscorefilestate(doc);
}

// A tune without a title comes in under the made-up name "NO NAME": Save
// asks for a name instead of writing a file of that name.
TEST_F(Save, AnUntitledImportedTuneAsksForAName)
{
    sv::Tabccharset unsupported;
    sv::Tabcconversion cv;
    std::string handover, title;
    sv::defaultpagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    // A guard, so that the page setup is put back even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] {
        sv::defaultpagesetup = sv::Tpagesetup{};
    });
    ASSERT_TRUE(sv::importabctune(cv, {"X:1", "L:1/8", "K:C", "CDEF GABc|"}, 1, unsupported, handover, title, 0,
                                  dir.path().toStdString()));
    ASSERT_EQ(handover, path("NO NAME.SVQ"));
    sv::macrolist.clear();
    sv::openeddocumentpath = handover;
    doc.path = handover;
    // The fixture's window shares the document and session with the one made next, so it is closed
    // first.
    window.reset();
    window = std::make_unique<sv::TMDIChild>(QString::fromStdString(handover), owneddocument, ownedsession);
    // With the activation timer stopped, nothing it would start comes between opening the window
    // and the loadscore call below.
    if (window->activatetimer) window->activatetimer->stop();
    window->resize(900, 700);
    ASSERT_TRUE(window->loadscore());
    int asked = 0;
    std::string proposed;
    sv::scorenamedialog = [&](const std::string &p, const std::string &) {
        ++asked;
        proposed = p;
        return std::string();
    };
    window->setmodified(true);
    window->acSaveExecute();
    EXPECT_EQ(asked, 1) << "Save wrote " << doc.path << " without asking";
    EXPECT_EQ(proposed, "NoName.SVQ");
    // Nothing may stand under the made-up name after the dialog was cancelled.
    EXPECT_FALSE(exists(handover));
    EXPECT_TRUE(window->modified());
}

TEST_F(Save, SavingTwiceWithBackupsKeepsTheOldVersion)
{
    sv::keepbackups = true;
    doc.path = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    // Fails the test if it is called at all; the empty answer then cancels the save.
    sv::scorenamedialog = [](const std::string &, const std::string &) -> std::string {
        ADD_FAILURE() << "a named score is not asked for";
        return {};
    };
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_TRUE(exists(path("song.SVQ")));
    // The first save replaces no file, so there is no old version to keep; the second one makes
    // the backup.
    EXPECT_FALSE(exists(path("Backup of song.SVB")));
    // A save under the known name leaves the title as the window was opened with; only a new name
    // puts the path there.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("song.SVQ"));
    w.setmodified(true);
    // The second save through the File menu's item, as the user gives it.
    w.action(QStringLiteral("FileSaveItem"))->setEnabled(true);
    w.action(QStringLiteral("FileSaveItem"))->trigger();
    EXPECT_TRUE(exists(path("Backup of song.SVB")));
    EXPECT_FALSE(w.modified());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("song.SVQ"));
    ASSERT_FALSE(filing.history.empty());
    EXPECT_EQ(filing.history.back(), path("song.SVQ"));
}

// The name opened is the name written, in the user's case and with every
// dot, and the backup is named after it.
TEST_F(Save, TheFileOpenedIsTheFileSavedAndBackedUp)
{
    sv::keepbackups = true;
    sv::TMDIChild &w = open("song.SVQ");
    // The old version, with one note. The note added afterwards is in memory only, so the files
    // differ: two notes in the saved file, the bytes of first.SVQ in its backup.
    ASSERT_TRUE(sv::savescoredispatch(score, session, path("first.SVQ"), sv::Tsavescope::whole(score), false, 1));
    const QByteArray first = bytes(path("first.SVQ"));
    note(*score.staves[1], 200, 0, 3);
    // A small-letter extension, a second dot and no extension at all. The backup follows the case
    // of the extension, svq to svb, and takes SVB where there is none.
    for (const char *name : {"tune.svq", "my.song.svq", "song"}) {
        SCOPED_TRACE(name);
        QFile::copy(QString::fromStdString(path("first.SVQ")), QString::fromStdString(path(name)));
        doc.path = path(name);
        w.setmodified(true);
        w.acSaveExecute();
        EXPECT_FALSE(w.modified());
        EXPECT_EQ(doc.path, path(name));
        EXPECT_EQ(notes(path(name)), 2) << "the file opened holds the new note";
        const std::string backup = sv::backupcopyname(path(name));
        EXPECT_EQ(bytes(backup), first) << backup;
    }
    EXPECT_EQ(sv::backupcopyname(path("my.song.svq")), path("Backup of my.song.svb"));
    // Hidden files are listed too, so a working file left behind by a save would show.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Backup of my.song.svb", "Backup of song.SVB", "Backup of tune.svb", "first.SVQ",
                                  "my.song.svq", "song", "tune.svq"}));
}

// A pending note is the session's: a save while it is pending (the Save
// button, or the save Close offers) writes the score without it, and the
// stave does not keep it when the save's mode change ends the insertion.
TEST_F(Save, APendingNoteNeverReachesTheFile)
{
    sv::TMDIChild &w = open("song.SVQ");
    doc.path = path("song.SVQ");
    session.currentstave = 1;
    session.cursorx = 200;
    const int objects = score.staves[1]->nobj;
    w.enternote('E', true);
    // The note is entered but still pending; without this the test would prove nothing about
    // leaving it out.
    ASSERT_TRUE(session.inserting);
    w.setmodified(true);
    w.acSaveExecute();
    // Back to the count from before the note was entered: the stave gains nothing from the
    // insertion the save ended.
    EXPECT_EQ(score.staves[1]->nobj, objects);
    EXPECT_EQ(notes(path("song.SVQ")), 1);
}

TEST_F(Save, SaveAsWritesTheWholeScoreAndAFailureKeepsTheMark)
{
    doc.path = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    auto saveas = [&](const std::string &chosen) {
        // Registered before the click, as Save As does not return until its dialog is closed.
        // Should another window come up, it is closed so that the test does not hang.
        svtest::whenmodal([chosen](QWidget *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            if (!dialog) return d->close();
            dialog->selectFile(QString::fromStdString(chosen));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast.
            static_cast<QDialog *>(dialog)->accept();
            return true;
        });
        w.FileSaveAsItemClick();
    };
    w.setmodified(true);
    saveas(path("whole.svq"));
    EXPECT_FALSE(w.modified());
    const std::string text = plaintext(path("whole.svq"));
    // Stave 0 is written with the whole score, and the text has no partial mark.
    EXPECT_NE(text.find("STAVE 0 /"), std::string::npos) << "the header stave with the headers and footers";
    EXPECT_EQ(text.find("partial=Y"), std::string::npos);

    QDir(dir.path()).mkdir("locked");
    // Makes the folder unwritable, so the save fails after a name was duly chosen.
    svtest::Readonlyfolder locked(path("locked"));
    ASSERT_TRUE(locked.ok());
    w.setmodified(true);
    filing.messages.clear();
    saveas(path("locked") + "/again.svq");
    EXPECT_TRUE(w.modified()) << "nothing was saved";
    ASSERT_EQ(filing.messages.size(), 1u);
    EXPECT_EQ(filing.messages[0].heading, "File save error");
}

// Save As takes a typed name whole: quotes are part of it, and letters of
// any script are the file's and the title's.
TEST_F(Save, SaveAsTakesTheTypedNameWholeInAnyScript)
{
    doc.path = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    for (const QString name : {QStringLiteral("Caf\u00e9 \u00d6lberg \u697d\u8b5c.svq"), QStringLiteral("it's \"the\" score.svq")}) {
        SCOPED_TRACE(name.toStdString());
        const QString chosen = QDir(dir.path()).filePath(name);
        svtest::whenmodal([chosen](QWidget *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            if (!dialog) return d->close();
            // Set as typed text and not with selectFile, since the reading of what the user types
            // is what is tested.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(chosen);
            static_cast<QDialog *>(dialog)->accept();
            return true;
        });
        w.setmodified(true);
        w.FileSaveAsItemClick();
        EXPECT_FALSE(w.modified());
        EXPECT_EQ(doc.path, chosen.toStdString());
        EXPECT_EQ(w.windowTitle(), chosen);
        ASSERT_TRUE(QFileInfo(chosen).size() > 0);
    }
    // Would be there if the quoted part of the second name had been taken for the file name.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("the.SVQ"))));
}

TEST_F(Save, AFailedSaveKeepsTheScoreModified)
{
    // The folder does not exist, so the writer cannot create the file and the modified mark must
    // stay.
    doc.path = path("missing/folder/song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    w.setmodified(true);
    w.acSaveExecute();
    EXPECT_TRUE(w.modified());
    EXPECT_FALSE(filing.messages.empty()) << "the writer reports the failure";
}

TEST_F(Save, TheBackupTimerWritesAutoSaveAndLeavesTheScoreAlone)
{
    // Set before open(), which starts the timer: 1 * 40 gives the 40 ms checked below.
    filing.interval = 1;
    sv::backupminutems = 40; // one "minute" of the test
    doc.path = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    ASSERT_NE(w.timerbackup, nullptr);
    EXPECT_TRUE(w.timerbackup->isActive());
    EXPECT_EQ(w.timerbackup->interval(), 40);
    w.setmodified(true);
    const std::string autosave = sv::autosavefilename();
    // No events are processed between the modified mark and the loop, so a file seen in the loop
    // comes from the timer.
    QFile::remove(QString::fromStdString(autosave));
    QElapsedTimer clock;
    clock.start();
    while (!exists(autosave) && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(exists(autosave));
    // The autosave writes under another name, yet path, title, mark and file history must look as
    // if nothing had been saved.
    EXPECT_EQ(doc.path, path("song.SVQ"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("song.SVQ (modified)"));
    EXPECT_TRUE(w.modified());
    EXPECT_TRUE(filing.history.empty());
    ASSERT_FALSE(filing.lastfiles.empty());
    EXPECT_EQ(filing.lastfiles.back(), path("song.SVQ"));
    // path("") is the temporary folder without a closing slash, which is therefore added.
    EXPECT_EQ(sv::filedirectory, path("") + "/") << "no fixed score folder: the score's own";
    EXPECT_FALSE(exists(path("song.SVQ")));

    // What was autosaved reads back as the score saved by hand does.
    w.timerbackup->stop();
    ASSERT_TRUE(sv::savescoredispatch(score, session, path("direct.SVQ"), sv::Tsavescope::whole(score), false, 1));
    auto reread = [&](const std::string &file) { return svtest::rereadscore(doc, session, file, path("text.svq")); };
    const std::string direct = reread(path("direct.SVQ"));
    // Makes sure the text has content; two empty texts would pass the comparison below.
    EXPECT_NE(direct.find("typ=note"), std::string::npos);
    EXPECT_EQ(reread(autosave), direct);

    // Closing the window removes the backup.
    window.reset();
    // The backup is for a program that ended without closing its window; a proper close leaves
    // none behind.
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
    // The step itself sets 5000 or 3 * 60000, so an interval still at 1234 shows that it did not
    // touch the timer.
    EXPECT_EQ(w.timerbackup->interval(), 1234);
    EXPECT_FALSE(exists(autosave));
    // A pending insertion: tried again 5 seconds later.
    w.setmodified(true);
    session.inserting = true;
    // The step puts the backup off, so that a half-entered note does not get into it, and shortens
    // the wait to 5000 ms.
    w.autosavescore();
    EXPECT_FALSE(w.backupready);
    EXPECT_EQ(w.timerbackup->interval(), 5000);
    EXPECT_TRUE(w.timerbackup->isActive());
    EXPECT_FALSE(exists(autosave));
    session.inserting = false;
    w.autosavescore();
    EXPECT_TRUE(exists(autosave));
    // With the insertion over, the file is written and the timer returns to the full interval,
    // 180000 ms.
    EXPECT_EQ(w.timerbackup->interval(), 3 * 60000);
    // Suspend and resume stop and start the timer; without automatic
    // backup they change nothing.
    w.suspendbackup(true);
    EXPECT_FALSE(w.timerbackup->isActive());
    w.suspendbackup(false);
    EXPECT_TRUE(w.timerbackup->isActive());
    filing.backups = false;
    // With automatic backup off, suspending leaves even a running timer alone; arming it again is
    // what stops it.
    w.suspendbackup(true);
    EXPECT_TRUE(w.timerbackup->isActive());
    w.armbackuptimer();
    EXPECT_FALSE(w.timerbackup->isActive()) << "automatic backup off";
    filing.backups = true;
    // An interval of 0 becomes 5000 ms; a Qt timer set to 0 would fire on every round of the event
    // loop.
    filing.interval = 0;
    w.armbackuptimer();
    EXPECT_EQ(w.timerbackup->interval(), 5000);
}

TEST_F(Save, SaveToMidiWritesTheWholeScoreAndReportsItsSize)
{
    note(*score.staves[1], 200, 0, 3);
    extents();
    doc.path = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    std::string proposed;
    sv::savemididialog = [&](const std::string &p, const std::string &) {
        proposed = p;
        return path("song.MID");
    };
    w.AsMidiFile1Click();
    EXPECT_EQ(proposed, "song.MID");
    ASSERT_TRUE(exists(path("song.MID")));
    // The question before the save and the report after it, in that order; the report has no
    // heading.
    ASSERT_EQ(filing.messages.size(), 2u);
    EXPECT_EQ(filing.messages[0].heading, "Save to MIDI file");
    EXPECT_EQ(filing.messages[1].heading, "");
    const qint64 size = QFile(QString::fromStdString(path("song.MID"))).size();
    // A MIDI file opens with a header chunk of 14 bytes, so a larger size means that something
    // follows it.
    EXPECT_GT(size, 14);
    EXPECT_EQ(filing.messages[1].text, "File saved.\r\rFile size is " + std::to_string(size) + " bytes.");
    EXPECT_EQ(sv::mididirectory, path("") + "/") << "the folder of the last MIDI file";
    QFile f(QString::fromStdString(path("song.MID")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("MThd"));
    // Abort at the question writes nothing.
    filing.answers = {sv::mrabort};
    // Removes the first file, so that its absence afterwards shows the aborted save wrote nothing.
    QFile::remove(QString::fromStdString(path("song.MID")));
    w.AsMidiFile1Click();
    EXPECT_FALSE(exists(path("song.MID")));
    EXPECT_EQ(filing.messages.back().heading, "Save to MIDI file");
    EXPECT_EQ(filing.messages.back().text, "Save aborted.");
}

TEST_F(Save, ABackupCopyThatCannotBeWrittenIsSaidOnce)
{
    filing.interval = 1;
    doc.path = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    const std::string folder = sv::autosavefilename().substr(0, sv::autosavefilename().rfind('/'));
    // Created here if need be, since a folder has to exist before it can be made read-only.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // An existing file could still be written to inside a read-only folder, so it has to go first.
    QFile::remove(QString::fromStdString(sv::autosavefilename()));
    svtest::Readonlyfolder locked(folder);
    ASSERT_TRUE(locked.ok());
    w.setmodified(true);
    // Three failed tries in a row must bring up one message, not three.
    for (int minute = 0; minute < 3; ++minute) w.autosavescore();
    ASSERT_EQ(filing.messages.size(), 1u);
    EXPECT_EQ(filing.messages[0].heading, "File save error");
    EXPECT_EQ(filing.messages[0].buttons, sv::mbok);
    EXPECT_TRUE(w.modified());
    // A failure puts the timer back to the full interval of 1 * 60000 ms, not to the short wait
    // used for a pending note.
    EXPECT_EQ(w.timerbackup->interval(), 60000) << "tried again a minute later";
}

// The run's temporary folder goes when the program ends: a MIDI file is
// proposed beside the score, or where the last one went.
TEST_F(Save, MidiFilesAreProposedWhereTheyWillStay)
{
    sv::mididirectory = sv::tempfolder(); // the settings' default
    doc.path = path("song.SVQ");
    sv::TMDIChild &w = open("song.SVQ");
    std::string folder;
    sv::savemididialog = [&](const std::string &, const std::string &f) {
        folder = f;
        // Cancels the save, as only the proposed folder matters here.
        return std::string();
    };
    w.AsMidiFile1Click();
    EXPECT_EQ(folder, path("") + "/");

    QDir(dir.path()).mkdir("midi");
    QDir(dir.path()).mkdir("fixed");
    sv::mididirectory = path("midi") + "/";
    // The score's own folder gives way to the last MIDI folder once that is no longer the
    // temporary one.
    EXPECT_EQ(sv::midisavefolder(doc), path("midi") + "/") << "where the last MIDI file went";
    // A fixed MIDI folder goes before the last one used, and comes back as it was set, without a
    // closing slash.
    sv::fixeddirectories[1] = path("fixed");
    EXPECT_EQ(sv::midisavefolder(doc), path("fixed"));
}

TEST_F(AppMessages, AMiddleClickEndsADrag)
{
    svtest::Scriptedhooks hooks;
    sv::resetscore(doc, session);
    sv::createstavezero(score);
    sv::appendstave(score)->lines = 5;
    session.currentstave = 1;
    // Built here because this fixture, unlike Save, offers no window; it needs a stave and a
    // current one first.
    sv::TMDIChild w(QStringLiteral("song.SVQ"), owneddocument, ownedsession);
    auto release = [&](Qt::MouseButton button, Qt::KeyboardModifiers mods) {
        // No button is given as still held, as is right for a release; the event goes straight to
        // the scroll box, so no real pointer is needed.
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), button, Qt::NoButton, mods);
        QApplication::sendEvent(w.ScrollBox1, &e);
    };
    session.editmode = sv::emtext;
    release(Qt::MiddleButton, Qt::NoModifier);
    EXPECT_EQ(session.editmode, sv::emtext) << "not dragging";
    session.editmode = sv::emdragging;
    release(Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(session.editmode, sv::emdragging) << "a plain left release goes on";
    // Left ends the drag only together with Ctrl, while the middle button does so alone.
    release(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(session.editmode, sv::emmusic);
    session.editmode = sv::emdragging;
    release(Qt::MiddleButton, Qt::NoModifier);
    EXPECT_EQ(session.editmode, sv::emmusic);
    // The session outlives this window, so the mode is put back for whatever uses it next.
    session.editmode = 0;
    sv::resetscore(doc, session);
}

TEST_F(Save, SavePartOfScoreWritesTheChosenSystemsAlone)
{
    // Three systems: staves 1 and 2 joined, 3 alone, 4 and 5 joined; each
    // stave's note stands at its own x.
    sv::resetscore(doc, session);
    sv::createstavezero(score);
    // Staves 1 and 4 are joined to the stave after them, which gives the three systems. The notes
    // stand at 110, 120, 130, 140 and 150, so an x tells which stave was written.
    for (int s = 1; s <= 5; ++s) note(stave(100 * s, 1, s == 1 || s == 4), 100 + 10 * s, 2, 3);
    extents();
    doc.path = path("whole.SVQ");
    sv::TMDIChild &w = open("whole.SVQ");
    sv::userlevel = 2; // the command is not offered to beginners
    // Works out the menu again for the new user level; without it the command would stay as it was
    // at opening.
    w.enablemenusbymode();
    ASSERT_TRUE(w.action(QStringLiteral("Savepartofscore"))->isEnabled());
    // Clears the runner on the way out even after a failed ASSERT, as it refers to the loop's
    // case.
    struct Reset {
        ~Reset() { sv::TMDIChild::dialogrunner = nullptr; }
    } reset;
    struct Case {
        int start, end;
        bool accept;
        const char *file;
        std::vector<int> notexs; // empty: nothing saved
    };
    // Start and end count systems, not staves: systems 2 to 3 are staves 3, 4 and 5, and system 1
    // is staves 1 and 2.
    const Case cases[] = {
        {2, 3, true, "part.SVQ", {130, 140, 150}},
        {1, 1, true, "first.SVQ", {110, 120}},
        {3, 3, true, "", {}},          // the file dialog cancelled
        {1, 3, false, "never.SVQ", {}}, // the systems dialog cancelled
    };
    for (const Case &c : cases) {
        session.currentstave = 1;
        sv::TMDIChild::dialogrunner = [&c](QDialog &d) {
            auto &choose = dynamic_cast<sv::Tchooseform &>(d);
            choose.FormActivate();
            choose.startat->setValue(c.start);
            choose.endat->setValue(c.end);
            return c.accept ? int(sv::mrok) : int(sv::mrcancel);
        };
        bool asked = false;
        sv::scorenamedialog = [&](const std::string &, const std::string &) {
            asked = true;
            return *c.file ? path(c.file) : std::string();
        };
        w.action(QStringLiteral("Savepartofscore"))->trigger();
        // The name is asked for only after the systems dialog was accepted.
        EXPECT_EQ(asked, c.accept) << c.file;
        // Without a name there is no file to look for.
        if (!*c.file) continue;
        EXPECT_EQ(exists(path(c.file)), !c.notexs.empty()) << c.file;
        EXPECT_EQ(doc.path, path("whole.SVQ")) << "the window keeps its own file";
    }
    // Read back last, as reading replaces the score in memory.
    for (const Case &c : cases) {
        if (c.notexs.empty()) continue;
        ASSERT_TRUE(svtool::openscore(doc, session, path(c.file)));
        // stavecount leaves out stave 0, so it equals the number of expected notes.
        ASSERT_EQ(score.stavecount, int(c.notexs.size())) << c.file;
        for (int s = 1; s <= score.stavecount; ++s) {
            const sv::Tstaverecord &r = *score.staves[s];
            // Stays 0 when a stave has no note, which matches none of the expected places.
            int x = 0;
            for (int k = 1; k <= r.nobj; ++k)
                if (r.objects[k].typ == sv::oknote) x = r.objects[k].x;
            EXPECT_EQ(x, c.notexs[size_t(s - 1)]) << c.file << " stave " << s;
        }
    }
    // Closed here, as the score under the window has by now been replaced by the last file read.
    window.reset();
}

} // namespace
