// The frame's menu commands: resetting and erasing settings, ABC and scan
// import, the next monitor and the MIDI volume check.
#include "../support/scoretest.h"
#include "frame/framecommands.h"
#include "dialogs/favfontform.h"

#include "../support/scriptedhooks.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "frame/mainform.h"
#include "services/programsettings.h"
#include "frame/settingsstore.h"
#include "interchange/abcimport.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/terminology.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "model/session.h"
#include "services/strings.h"
#include "window/mdichild.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QActionGroup>
#include <QMenuBar>

namespace {

using namespace sv;

// The commands under test work on process-wide state, so SetUp puts the program, dialog and edit
// state back and TearDown unhooks what a test installed. Message boxes go through hooks: a test
// queues its answers beforehand and reads the texts afterwards.
class Framecommands : public svtest::Scoretest {
protected:
    // Messages pile up in the order shown until a test clears them, so front() is the oldest since
    // the last clear and back() the newest.
    svtest::Scriptedhooks hooks;
    QTemporaryDir dir;
    // Filled by the dialog runners that choose to record, in the order the dialogs ran.
    std::vector<QString> dialogs;
    void SetUp() override
    {
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetmydialoglib();
        // A fixed starting level, since setuserlevelcommand changes this global and a test may
        // leave it at 4.
        userlevel = 2;
    }
    void TearDown() override
    {
        // The runner and the fake importer and mixer are reached through globals, while the fakes
        // are locals of a test body and already gone here. Clearing the globals keeps the next
        // test from calling into them. The settings are closed while dir still exists, as members
        // are destroyed after TearDown.
        framedialogrunner = nullptr;
        installscanimporter(nullptr);
        installsynthmixer(nullptr);
        closesettings();
    }
};

// The first argument says whether a score is open, the second is called after a completed reset.
// The three calls share one store and one counter, so the final count of 1 also shows that the
// refused and the aborted call left the callback alone.
TEST_F(Framecommands, FactoryResetIsRefusedWithAScoreOpenAndErasesOtherwise)
{
    const std::string ini = dir.filePath(QStringLiteral("Scorevane.ini")).toStdString();
    opensettings(ini, 1);
    writesettingstring("Options", "Colour", "$00FF00");
    int activations = 0;
    auto again = [&] { ++activations; };

    // With a score open the command stops at one error box and asks nothing, which is why no
    // answer is queued.
    EXPECT_FALSE(miResettoFactorydefaultsClick(true, again));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Please close active score first.");
    EXPECT_EQ(hooks.messages[0].kind, mterror);

    // Abort at the question must leave the store untouched; the colour written above is the probe.
    hooks.answers = {mrabort};
    EXPECT_FALSE(miResettoFactorydefaultsClick(false, again));
    EXPECT_EQ(hooks.messages.back().text, loadstr(1091));
    EXPECT_EQ(readsettingstring("Options", "Colour", ""), "$00FF00") << "Abort keeps the settings";

    // mryes answers the question and mrok the box after it. The store stays open but empty, so
    // reading Colour gives back the fallback "none".
    hooks.answers = {mryes, mrok};
    EXPECT_TRUE(miResettoFactorydefaultsClick(false, again));
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(settingsopen());
    EXPECT_EQ(readsettingstring("Options", "Colour", "none"), "none");
    EXPECT_EQ(hooks.messages.back().text, "Defaults have been reset to original.\r\rThe program will now close.");
}

// The erase goes ahead just for yes followed by OK: yes then abort fails at the second box, no
// fails at the first. The messages are never cleared here, so front() is the question of the very
// first call.
TEST_F(Framecommands, EraseAllSettingsNeedsBothConfirmations)
{
    hooks.answers = {mryes, mrabort};
    EXPECT_FALSE(miEraseallsavedsettingsClick());
    hooks.answers = {mrno};
    EXPECT_FALSE(miEraseallsavedsettingsClick());
    hooks.answers = {mryes, mrok};
    EXPECT_TRUE(miEraseallsavedsettingsClick());
    EXPECT_EQ(hooks.messages.front().text, loadstr(2012));
    EXPECT_EQ(hooks.messages.front().kind, mtwarning);
}

// The rename is written to favouritefonts at once, not when the dialog is accepted, so leaving
// through Abort does not take it back.
TEST_F(Framecommands, EditFavouritesKeepsARenamedTitleAfterAbortAndSavesIt)
{
    const std::string ini = dir.filePath(QStringLiteral("Scorevane.ini")).toStdString();
    opensettings(ini, 1);
    favouritefonts[1].title = "Lyrics";
    // A name of blanks counts as no name and turns into "No name given".
    hooks.inputanswers = {std::string("   ")};
    // Runs in place of the modal dialog, so the test can press its controls from code. The cast to
    // a reference throws if the command brings up some other form.
    framedialogrunner = [](QDialog &d) {
        auto &form = dynamic_cast<Tfavfontform &>(d);
        EXPECT_EQ(form.mode(), 1);
        form.show();
        // The entry number counts from one: 2 reaches favouritefonts[1], which the file stores as
        // Usedfor2.
        form.font1MouseUp(2, Qt::RightButton);
        form.bbAbort->click();
        return form.result();
    };
    acEditFontsExecute(nullptr, nullptr);
    EXPECT_EQ(favouritefonts[1].title, "No name given");
    // Saved and closed before the file is read, so the check sees what reached the disk and not
    // what the store holds in memory.
    savesettings(doc, {});
    closesettings();
    QFile f(QString::fromStdString(ini));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Usedfor2=No name given"));
}

// Adds a clean score and a runner that accepts each dialog, so an import runs through without a
// user. Tests write tunes.abc, start the command and compare the recorded dialog names with the
// expected path.
class Abcimport : public Framecommands {
protected:
    // Looked up when the tune chooser runs, not when the runner is set, so a test can change it
    // between two imports.
    int chosenrow = 0;
    void SetUp() override
    {
        // The base goes first; its TearDown correspondingly goes last, after the score has been
        // put back.
        Framecommands::SetUp();
        initpresets();
        resetscore(doc, session);
        resetscramble();
        resetdrawstate();
        resetscorewindowstate();
        resettoolstate(session);
        resetpartcopies();
        createsuppressedmessages();
        // A known page, so that results do not hang on what the global held before; TearDown puts
        // a default-constructed one back.
        defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
        framedialogrunner = [this](QDialog &d) {
            // The object name goes in first and is then replaced by "open" for a file dialog, so
            // the tests can name that dialog simply.
            dialogs.push_back(d.objectName());
            if (auto *open = qobject_cast<QFileDialog *>(&d)) {
                open->selectFile(dir.filePath(QStringLiteral("tunes.abc")));
                dialogs.back() = QStringLiteral("open");
            }
            // Just a dialog holding a list named lbTunes gets a row picked; the others are
            // accepted as they stand.
            if (auto *list = d.findChild<QListWidget *>(QStringLiteral("lbTunes"))) list->setCurrentRow(chosenrow);
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        // The journal is closed while the document still has its score, before resetscore clears
        // it.
        undoclose(doc.journal);
        resetdrawstate();
        resetscore(doc, session);
        resetpartcopies();
        defaultpagesetup = Tpagesetup{};
        Framecommands::TearDown();
    }
    // Opening for writing empties the file, so a second call replaces the earlier tunes. The file
    // is flushed and closed when f goes out of scope, before the import reads it.
    void writeabc(const QByteArray &text)
    {
        QFile f(dir.filePath(QStringLiteral("tunes.abc")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// Follows one tune from file to score: the import returns the path of a converted file together
// with the tune's fields, and a score window then loads that path.
TEST_F(Abcimport, OneTuneOpensDirectlyAndTheScoreLoads)
{
    QFile fixture(QStringLiteral(SV_FIXTURES "/abc-reel-endings-chords-tuplets.abc"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    writeabc(fixture.readAll());
    const Tabcimported imported = acImportABCExecute(nullptr);
    const std::string &path = imported.path;
    EXPECT_EQ(dialogs, (std::vector<QString>{QStringLiteral("open"), QStringLiteral("Tabcshow")}))
        << "no tune chooser for one tune";
    ASSERT_FALSE(path.empty());
    // The tune's fields come with it, for the score opened from it.
    EXPECT_EQ(imported.fields[abcT], "The Test Reel");
    EXPECT_EQ(imported.fields[abcC], "Made for the tests");
    // Besides its return value the import leaves results in globals: the macro list, and the
    // folder of the chosen file as the current file directory.
    EXPECT_EQ(macrolist, std::vector<std::string>{"NEATEN 3"});
    EXPECT_EQ(filedirectory, dir.path().toStdString());

    // Neither the window's constructor nor loadscore takes a path; the first argument is a title.
    // The path goes over in this global, so it has to be set before the load.
    openeddocumentpath = path;
    TMDIChild w(QStringLiteral("reel"), owneddocument, ownedsession);
    w.resize(900, 700);
    ASSERT_TRUE(w.loadscore());
    EXPECT_GE(score.stavecount, 2);
}

// Each import reads its tune afresh: a tune without a tempo field does not
// take the tempo of the tune imported before it.
TEST_F(Abcimport, AnImportKeepsNothingOfTheTuneImportedBefore)
{
    // The first tune carries Q:1/4=80, the second has no Q field. A tempo left behind by the first
    // import would show up as 80 in the second score instead of 120.
    writeabc("X:1\nT:Slow\nM:4/4\nL:1/4\nQ:1/4=80\nK:C\nCDEF|\nX:2\nT:Plain\nM:4/4\nL:1/4\nK:C\nGABc|\n");
    chosenrow = 0;
    // This result is not opened; the import runs for the state it might leave behind.
    ASSERT_FALSE(acImportABCExecute(nullptr).path.empty());
    chosenrow = 1;
    const std::string path = acImportABCExecute(nullptr).path;
    ASSERT_FALSE(path.empty());
    openeddocumentpath = path;
    TMDIChild w(QStringLiteral("plain"), owneddocument, ownedsession);
    ASSERT_TRUE(w.loadscore());
    EXPECT_EQ(score.scoreoptions.tempo, 120);
}

TEST_F(Abcimport, SeveralTunesAskWhichAndAnUnreadableFileSaysSo)
{
    writeabc("X:1\nT:First\nM:4/4\nL:1/4\nK:C\nCDEF|\nX:7\nT:Second Tune\nM:3/4\nL:1/4\nK:G\nGAB|\n");
    // Rows count from zero by position in the file, not by the X field: row 1 is the tune numbered
    // X:7.
    chosenrow = 1;
    const std::string path = acImportABCExecute(nullptr).path;
    EXPECT_EQ(dialogs, (std::vector<QString>{QStringLiteral("open"), QStringLiteral("TABCchoose"),
                                             QStringLiteral("Tabcshow")}));
    ASSERT_FALSE(path.empty());
    // Compared in upper case, so the check holds whichever case the title takes in the file name.
    EXPECT_NE(QString::fromStdString(path).toUpper().indexOf(QStringLiteral("SECOND")), -1) << path;

    // A file without titles is one tune named after the file; without music
    // the conversion refuses it with its own message.
    dialogs.clear();
    hooks.messages.clear();
    writeabc("% nothing but a comment\n");
    EXPECT_TRUE(acImportABCExecute(nullptr).path.empty());
    // The chooser is skipped, yet Tabcshow still appears: the refusal comes from the conversion,
    // after that dialog was accepted.
    EXPECT_EQ(dialogs, (std::vector<QString>{QStringLiteral("open"), QStringLiteral("Tabcshow")}));
    EXPECT_FALSE(hooks.messages.empty());

    dialogs.clear();
    hooks.messages.clear();
    QFile::remove(dir.filePath(QStringLiteral("tunes.abc")));
    // Called with the path directly, past the file dialog, so the absent file is met by the
    // reading step itself.
    EXPECT_TRUE(importabcfile(nullptr, dir.filePath(QStringLiteral("tunes.abc")).toStdString()).path.empty());
    ASSERT_FALSE(hooks.messages.empty());
    EXPECT_EQ(hooks.messages.back().text, "Error opening or reading file");
}

TEST_F(Framecommands, ScanImportSaysSoWithoutAnEngineAndOpensWhatItWrote)
{
    // No importer is installed at this point; the command then reports that and returns an empty
    // path.
    EXPECT_TRUE(acImportExecute(nullptr).empty());
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(24901));

    // Fills in the file name whatever the result, so the empty path after mrcancel shows that the
    // result decides and not the name.
    struct Fake : Tscanimporter {
        int result = mrok;
        int runimport(QWidget *, std::string &file) override
        {
            file = "/scans/page.SVQ";
            return result;
        }
    } fake;
    installscanimporter(&fake);
    EXPECT_EQ(acImportExecute(nullptr), "/scans/page.SVQ");
    fake.result = mrcancel;
    EXPECT_TRUE(acImportExecute(nullptr).empty());
}

// Hints get through at level 3, are stopped at level 4 and get through again at level 2, so the
// count runs 1, 1, 2.
TEST_F(Framecommands, LevelFourHoldsEveryHintBack)
{
    struct Hinted : QWidget {
        int hints = 0;
        bool event(QEvent *e) override
        {
            // The comparison adds 1 for a tool tip event and 0 for another kind; it counts what
            // arrives at the widget.
            hints += e->type() == QEvent::ToolTip;
            return QWidget::event(e);
        }
    } widget;
    auto hint = [&] {
        // sendEvent delivers at once and passes the application's event filters, so an event held
        // back there never reaches event() above.
        QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QCoreApplication::sendEvent(&widget, &e);
    };
    setuserlevelcommand(3, nullptr);
    hint();
    EXPECT_EQ(widget.hints, 1);
    setuserlevelcommand(4, nullptr);
    EXPECT_EQ(userlevel, 4);
    hint();
    EXPECT_EQ(widget.hints, 1) << "held back";
    setuserlevelcommand(2, nullptr);
    hint();
    EXPECT_EQ(widget.hints, 2);
}

TEST_F(Framecommands, NextMonitorFollowsTheOneHoldingTheFramesCorner)
{
    // The order of the list sets what "next" means, not the position on the desk: the third
    // monitor lies left of the first, at negative x.
    const QList<QRect> monitors{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024), QRect(-800, 0, 800, 600)};
    struct Case {
        QPoint frame;
        bool found;
        QPoint corner;
    };
    // Just the frame's top left corner counts. (1919,1079) is the last pixel of the first monitor
    // and still leads to the second; (1920,5) is on the second and leads to -800; (-5,5) is on the
    // third and wraps to the first. (5000,5) and (10,1080), one row below the first monitor, lie
    // on none, so the answer is false.
    for (const Case &c : {Case{{10, 10}, true, {1920, 0}}, Case{{1919, 1079}, true, {1920, 0}},
                          Case{{1920, 5}, true, {-800, 0}}, Case{{-5, 5}, true, {0, 0}},
                          Case{{5000, 5}, false, {}}, Case{{10, 1080}, false, {}}}) {
        // Starts at a point that is no monitor's corner, so a found case that left it unset would
        // fail.
        QPoint corner(-1, -1);
        EXPECT_EQ(nextmonitorcorner(QRect(c.frame, QSize(400, 300)), monitors, corner), c.found) << c.frame.x();
        if (c.found) {
            EXPECT_EQ(corner, c.corner) << c.frame.x();
        }
    }
}

TEST_F(Framecommands, AMidiVolumeBelow1024OffersFullVolumeAndTheMuteIsCleared)
{
    struct Mixer : Tsynthmixer {
        uint32_t volume = 0;
        int mutes = 0;
        bool getsynthvolume(uint32_t &v) override
        {
            v = volume;
            return true;
        }
        bool setsynthvolume(uint32_t v, std::string &device) override
        {
            volume = v;
            device = "Synth";
            return true;
        }
        bool setsynthmute(bool mute) override
        {
            // Counts calls that lift the mute; a call that sets it adds nothing.
            mutes += !mute;
            return true;
        }
    } mixer;
    installsynthmixer(&mixer);
    createsuppressedmessages();
    // 1024 is the lowest volume that passes without a question. The mute is lifted all the same.
    mixer.volume = 1024;
    checkmidimixervol();
    EXPECT_TRUE(hooks.messages.empty());
    EXPECT_EQ(mixer.mutes, 1);

    // One below the limit brings the question; yes sets the volume to 0xFFFF, and a second box
    // names the device that setsynthvolume reported. The mute is lifted again, making two.
    mixer.volume = 1023;
    hooks.answers = {mryes, mrok};
    checkmidimixervol();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(1110));
    EXPECT_EQ(mixer.volume, 0xFFFFu);
    EXPECT_EQ(hooks.messages[1].text, "Device \"Synth\" has been set to full volume.");
    EXPECT_EQ(mixer.mutes, 2);
}

// The commands reached through the frame's own menus.
class Framemenus : public Abcimport {
protected:
    // Stands in for the user's configuration and data folders, so a form built by these tests does
    // not touch the real ones.
    QTemporaryDir home;
    // Read when the fixture is built, before SetUp overwrites both variables.
    QByteArray oldconfig = qgetenv("XDG_CONFIG_HOME"), olddata = qgetenv("XDG_DATA_HOME");
    void SetUp() override
    {
        // Set ahead of the base SetUp and of any TMainForm, so a path worked out from these
        // variables lands in the temporary folder.
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        Abcimport::SetUp();
        resetterminology();
        // Comes after the base SetUp, whose resetscore would otherwise run over what is prepared
        // here.
        createstavezero(score);
        initscoreoptions(score.scoreoptions);
    }
    void TearDown() override
    {
        Abcimport::TearDown();
        resetterminology();
        qputenv("XDG_CONFIG_HOME", oldconfig);
        qputenv("XDG_DATA_HOME", olddata);
    }
    // Searches the form's whole object tree by object name and gives null when there is none.
    static QAction *find(TMainForm &form, const char *name)
    {
        return form.findChild<QAction *>(QString::fromLatin1(name));
    }
};

TEST_F(Framemenus, ImportAbcOpensTheTuneAndResetIsRefusedWhileItIsOpen)
{
    QFile fixture(QStringLiteral(SV_FIXTURES "/abc-reel-endings-chords-tuplets.abc"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    writeabc(fixture.readAll());
    TMainForm form({});
    // Called by hand, since the test never shows the form.
    form.FormActivate();
    // Drops what starting up may have reported, so that later checks see just the command's own
    // messages.
    hooks.messages.clear();
    ASSERT_NE(form.acImportABC, nullptr);
    form.acImportABC->trigger();
    ASSERT_NE(form.scorechild(), nullptr) << "the converted tune opens in a score window";
    // The window loads from its start-up timer.
    QElapsedTimer clock;
    // Events are pumped until the score is in, for at most ten seconds; a load that never ends
    // fails the next check instead of hanging the run.
    clock.start();
    while (!form.scorechild()->scoreloaded && clock.elapsed() < 10000) QCoreApplication::processEvents();
    EXPECT_TRUE(form.scorechild()->scoreloaded);
    EXPECT_GE(form.shownscore().stavecount, 2);
    EXPECT_EQ(dialogs, (std::vector<QString>{QStringLiteral("open"), QStringLiteral("Tabcshow")}));

    QAction *reset = find(form, "miResettoFactorydefaults");
    ASSERT_NE(reset, nullptr);
    hooks.messages.clear();
    reset->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Please close active score first.");
    // The refusal comes before the form is marked to erase the settings on closing.
    EXPECT_FALSE(form.eraseonclose);

    QAction *level4 = find(form, "CompetenceLevel4");
    ASSERT_NE(level4, nullptr);
    level4->trigger();
    EXPECT_EQ(userlevel, 4);
    // The level items exclude one another: checking 4 takes the mark off 2.
    EXPECT_TRUE(level4->isChecked());
    EXPECT_FALSE(find(form, "CompetenceLevel2")->isChecked());
    form.FormClose();
}

TEST_F(Framemenus, OpenTakesAnAbcTuneAndImportAbcStaysOfferedWithAScoreOpen)
{
    QFile fixture(QStringLiteral(SV_FIXTURES "/abc-one-tune-scale-and-chord.abc"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    writeabc(fixture.readAll());
    TMainForm form({});
    form.FormActivate();
    // The visibility check below says something just while this option is off, so the test stops
    // if it is on.
    ASSERT_FALSE(abcoption);
    EXPECT_TRUE(form.acImportABC->isVisible()) << "offered without the ABC option";
    // Asks the form for its window on each round instead of keeping a pointer, because the same
    // helper is used again after the import has replaced the window.
    const auto loaded = [&form] {
        QElapsedTimer clock;
        clock.start();
        while (form.scorechild() && !form.scorechild()->scoreloaded && clock.elapsed() < 10000)
            QCoreApplication::processEvents();
        return form.scorechild() && form.scorechild()->scoreloaded;
    };

    // File | Open with an ABC file chosen runs the ABC import on it.
    hooks.messages.clear();
    form.acOpenFile->trigger();
    EXPECT_EQ(dialogs, (std::vector<QString>{QStringLiteral("open"), QStringLiteral("Tabcshow")}));
    ASSERT_NE(form.scorechild(), nullptr) << "the tune opens in a score window";
    ASSERT_TRUE(loaded());
    const Tscore &shown = form.shownscore();
    ASSERT_EQ(shown.stavecount, 1);
    int notes = 0;
    // Staves and objects both count from 1. The notes of a chord are separate objects, so the
    // chord adds three to the eight of the scale.
    for (int k = 1; k <= shown.staves[1]->nobj; ++k) notes += shown.staves[1]->objects[k].typ == oknote;
    EXPECT_EQ(notes, 11) << "a scale of eight and a chord of three";

    // With the score open the window's File menu stands in the bar; Open
    // there is refused, Import ABC puts the tune in the open score's place.
    TMDIChild *first = form.scorechild();
    // These are the score window's own actions, not the frame's of similar purpose.
    QAction *open = first->action(QStringLiteral("FileOpenItem"));
    QAction *import = first->action(QStringLiteral("miImportABC"));
    const QList<QAction *> filemenu = first->menu(QStringLiteral("File1"))->actions();
    ASSERT_TRUE(filemenu.contains(open));
    ASSERT_TRUE(filemenu.contains(import));
    EXPECT_TRUE(import->isVisible());
    hooks.messages.clear();
    open->trigger();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Please close the current score before opening another one.");
    EXPECT_EQ(form.scorechild(), first);

    dialogs.clear();
    // Becomes null when the window is destroyed, whereas first would be left dangling; from here
    // on the old window is watched through it.
    const QPointer<TMDIChild> old = first;
    import->trigger();
    EXPECT_EQ(dialogs, (std::vector<QString>{QStringLiteral("open"), QStringLiteral("Tabcshow")}));
    // The old window goes once the command that replaced it has returned.
    for (int i = 0; i < 20 && !old.isNull(); ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(old.isNull()) << "the open score closed";
    ASSERT_NE(form.scorechild(), nullptr);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(form.shownscore().stavecount, 1);
    form.FormClose();
}

// The same Open command that takes ABC files must still load a score directly, with the file
// dialog as the single dialog and the file at the head of the history.
TEST_F(Framemenus, OpenStillOpensAScoreFile)
{
    const QString score = dir.filePath(QStringLiteral("one.svq"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_FIXTURES "/one-note-plain.svq"), score));
    // Replaces the inherited runner, which would pick tunes.abc. It records window titles and
    // rejects anything but a file dialog.
    framedialogrunner = [&](QDialog &d) {
        auto *open = qobject_cast<QFileDialog *>(&d);
        if (!open) return int(QDialog::Rejected);
        dialogs.push_back(d.windowTitle());
        open->selectFile(score);
        return int(QDialog::Accepted);
    };
    TMainForm form({});
    form.FormActivate();
    form.acOpenFile->trigger();
    EXPECT_EQ(dialogs, std::vector<QString>{QStringLiteral("Scorevane Open File")});
    ASSERT_NE(form.scorechild(), nullptr);
    EXPECT_EQ(form.showndocument().path, score.toStdString());
    EXPECT_EQ(form.history.entries().front(), score.toStdString());
    form.FormClose();
}

// The file a scan conversion wrote opens as the document of that name,
// modified.
TEST_F(Framemenus, ScanImportOpensTheConvertedFileUnderItsName)
{
    const QString converted = dir.filePath(QStringLiteral("page.SVQ"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_FIXTURES "/one-note-plain.svq"), converted));
    // Reports success and names a real file, so the form can go on to open it.
    struct Fake : Tscanimporter {
        std::string written;
        int runimport(QWidget *, std::string &file) override
        {
            file = written;
            return mrok;
        }
    } fake;
    fake.written = converted.toStdString();
    installscanimporter(&fake);
    TMainForm form({});
    form.FormActivate();
    find(form, "acImport")->trigger();
    ASSERT_NE(form.scorechild(), nullptr);
    EXPECT_EQ(form.showndocument().path, converted.toStdString());
    // Compares addresses: the window and the form must share one document, not hold equal copies.
    EXPECT_EQ(&form.scorechild()->document(), &form.showndocument());
    QElapsedTimer clock;
    clock.start();
    while (!form.scorechild()->scoreloaded && clock.elapsed() < 10000) QCoreApplication::processEvents();
    ASSERT_TRUE(form.scorechild()->scoreloaded);
    EXPECT_EQ(form.shownscore().stavecount, 1);
    EXPECT_TRUE(form.scorechild()->modified());
    // Cleared before closing, so that no unsaved change is left for the close to ask about.
    form.scorechild()->setmodified(false);
    form.FormClose();
}

// How many handlers a signal has: QObject keeps the count to itself.
struct Receivers : QObject {
    // receivers is protected in QObject. Naming it through a derived class is allowed, and the
    // resulting pointer has type QObject member, so it can be applied to any object.
    static int of(const QObject *o, const char *signal) { return (o->*(&Receivers::receivers))(signal); }
};

// Holds the table of command rows against the built form in both directions: each row has its
// action with matching caption, shortcut and handler, and each menu item traces back to a row.
TEST_F(Framemenus, EveryItemOfTheFrameIsARowsAndOpeningWaitsForTheOpenScore)
{
    std::set<std::string> names, keys;
    for (const Tframecommandrow &c : framecommandrows()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_NE(c.handler, nullptr) << c.name;
        // Rows without a shortcut are passed over, as their empty strings would count as
        // duplicates.
        if (c.shortcut[0]) {
            EXPECT_TRUE(keys.insert(c.shortcut).second) << c.shortcut;
        }
        // The lookup must return the row in the table itself, not a copy.
        EXPECT_EQ(framecommandrow(c.name), &c);
    }
    TMainForm form({});
    form.FormActivate();
    std::map<QAction *, const Tframecommandrow *> rowof;
    for (const Tframecommandrow &c : framecommandrows()) {
        SCOPED_TRACE(c.name);
        QAction *a = find(form, c.name);
        ASSERT_NE(a, nullptr);
        rowof[a] = &c;
        EXPECT_EQ(a->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
        EXPECT_EQ(a->isCheckable(), c.checkable);
        // An action group, a menu and a tool button each listen to triggered as well, so they are
        // taken off the count. An action in one menu and on one button has three receivers; less
        // two, the row's handler remains.
        int shown = a->actionGroup() ? 1 : 0;
        for (const QWidget *w : form.findChildren<QWidget *>()) {
            if (qobject_cast<const QMenu *>(w)) shown += w->actions().contains(a);
            if (auto *b = qobject_cast<const QToolButton *>(w)) shown += b->defaultAction() == a;
        }
        EXPECT_EQ(Receivers::of(a, SIGNAL(triggered(bool))) - shown, 1) << "the row's handler alone";
    }
    // The menus the rows build, and the tool bar, hold nothing else but the
    // history entries (files, not commands).
    int items = 0;
    for (QAction *bar : form.menuBar()->actions()) {
        // The mnemonic mark is dropped, so "&File" compares equal to a row's "File".
        const QString title = bar->text().remove(QLatin1Char('&'));
        for (QAction *a : bar->menu()->actions()) {
            if (a->isSeparator() || a->property("historyentry").isValid()) continue;
            ++items;
            ASSERT_TRUE(rowof.count(a)) << title.toStdString() << " > " << a->text().toStdString();
            EXPECT_EQ(QString::fromLatin1(rowof[a]->menus), title);
        }
    }
    // Keeps the loop above from passing on menus that are empty or nearly so.
    EXPECT_GE(items, 35);
    for (QAction *a : form.ToolBar1->actions())
        EXPECT_TRUE(a->isSeparator() || rowof.count(a)) << a->text().toStdString();

    // New, Open and the sample wait while a score is open.
    const QString score = dir.filePath(QStringLiteral("one.svq"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_FIXTURES "/one-note-plain.svq"), score));
    framedialogrunner = [&](QDialog &d) {
        auto *open = qobject_cast<QFileDialog *>(&d);
        if (!open) return int(QDialog::Rejected);
        open->selectFile(score);
        return int(QDialog::Accepted);
    };
    // (Qt reports a hidden item disabled: the sample is hidden without a samples folder.)
    for (QAction *a : {form.acNewfile, form.acOpenFile, form.acExit}) EXPECT_TRUE(a->isEnabled());
    form.acOpenFile->trigger();
    ASSERT_NE(form.scorechild(), nullptr);
    for (QAction *a : {form.acNewfile, form.acOpenFile, form.acOpenSample}) EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(form.acExit->isEnabled());
    const QPointer<TMDIChild> child = form.scorechild();
    // Closing does not destroy the window at once. The posted events are delivered first, then the
    // deferred deletion is asked for by type, since a plain sendPostedEvents outside an event loop
    // may leave it waiting.
    child->close();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(child.isNull());
    // Checked once the window is really gone, as the commands wait for the open score to go.
    for (QAction *a : {form.acNewfile, form.acOpenFile}) EXPECT_TRUE(a->isEnabled());
    form.FormClose();
}

} // namespace
