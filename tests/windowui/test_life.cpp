// The score window's creation and closing with its settings, menus and
// timers, the template choice, the MIDI input hand-over, and the page
// drawing's printing progress, bar numbers and services.
#include "../support/scoretest.h"
#include "window/mdichild.h"
#include "window/windowhooks.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "documents/templates.h"
#include "layout/partcopies.h"
#include "layout/bartools.h"
#include "model/barerrors.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/staves.h"
#include "model/toolstate.h"
#include "platform/printer.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "model/session.h"
#include "services/terminology.h"
#include "services/ui/closedialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QToolBar>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <thread>

namespace {

using namespace sv;
using svtest::add;
using svtest::note;

// The frame as a test sees it: settings answered from fields, calls recorded.
struct Scriptedframe : Tframehooks {
    // The hooks object registers itself on construction and clears the registration on
    // destruction, so a window may reach the frame only while this object lives. The fixture holds
    // it as a member, and the tests' windows are locals that are gone before the fixture's members
    // are destroyed.
    Scriptedframe() { installframehooks(this); }
    ~Scriptedframe() override { installframehooks(nullptr); }

    bool keyboard = false, lock = false, info = false, backup = true, abc = false, cancelprint = false;
    // An answer of 2 to the template question is Cancel, so a test that expects a template must
    // set the answer itself. The cancelafter default of 1000 lies far above the few progress
    // reports these tests cause, so printing runs to its end unless a test lowers it.
    int32_t interval = 10, inputdevice = -1, templateanswer = 2, templateindex = 0, cancelafter = 1000;
    bool midikeyboard() override { return keyboard; }
    int32_t midiinputdevice() override { return inputdevice; }
    bool autobackup() override { return backup; }
    int32_t backupinterval() override { return interval; }
    bool lockoption() override { return lock; }
    bool screeninfo() override { return info; }
    bool abcoption() override { return abc; }

    // Each call leaves one entry, so comparing a whole vector checks the number and order of calls
    // as well as their values.
    std::vector<bool> windowopen;
    int factoryreset = 0, targetstatuses = 0, templateasked = 0;
    std::vector<int32_t> pages, progress;
    void setscorewindowopen(bool open) override { windowopen.push_back(open); }
    void hidefactoryreset() override { ++factoryreset; }
    void showpage(int32_t page) override { pages.push_back(page); }
    void showtargetstatus(uint16_t) override { ++targetstatuses; }
    // The index is written whatever the answer is, as a dialog left by Cancel may still have a
    // line selected. The window has to go by the returned answer and not by the index.
    int choosetemplate(Tscore &, int32_t &index) override
    {
        ++templateasked;
        index = templateindex;
        return templateanswer;
    }
    std::vector<QString> created;
    int exits = 0, setups = 0;
    void createmdichild(const QString &name) override { created.push_back(name); }
    void exitprogram() override { ++exits; }
    bool printersetup() override
    {
        // The set-up dialog reports that it was not accepted, so whatever a test then finds
        // changed on the printer was set without the user's agreement in the dialog.
        ++setups;
        return false;
    }
    void setprintprogress(int32_t percent) override { progress.push_back(percent); }
    // Cancel is derived from the progress reports already received: with cancelafter 1 it turns
    // true as soon as one percentage has been recorded. Clearing the progress vector therefore
    // restarts the count.
    bool printcancelled() override { return int(progress.size()) >= cancelafter; }

    // The window link keeps a pointer to a flag that lives in the frame, not in itself, so a test
    // can still read that it was hidden after the link has been freed.
    struct Play : Tplaywindowlink {
        bool *hidden;
        explicit Play(bool *h) : hidden(h) {}
        bool isvisible() override { return true; }
        void hide() override { *hidden = true; }
    };
    bool playhidden = false;
    std::unique_ptr<Tplaywindowlink> createplaywindow() override { return std::make_unique<Play>(&playhidden); }
};

// The core's hooks, counting the frame's status-line rewrites.
struct Lifehooks : svtest::Scriptedhooks {
    int statuslines = 0;
    void showstatusline() override { ++statuslines; }
};

// Runs each test on an empty score with its own settings file. SetUp puts the shared state back to
// known values before a window exists, because the constructor reads settings, options and the
// template list. Tests change the frame's fields or the score first and create the window
// afterwards; the window is a local, so it is destroyed before TearDown closes the settings.
class Life : public svtest::Scoretest {
protected:
    Lifehooks hooks;
    Scriptedframe frame;
    QTemporaryDir settingsdir;
    void SetUp() override
    {
        // The file lies in a temporary directory made for this one test, so a value read from it
        // was either written by the test or is the default passed to the read.
        opensettings(settingsdir.filePath(QStringLiteral("life.ini")).toStdString(), 1);
        initpresets();
        resetscore(doc, session);
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetdrawstate();
        resetscorewindowstate();
        resetterminology();
        resetbarerrors();
        initscoreoptions(score.scoreoptions);
        createstavezero(score);
        templatelist.clear();
        isnewscore = wizardscore = false;
        setstavescale(score, 0.25);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    }
    void TearDown() override
    {
        // The settings are closed while their directory still exists; the directory is removed
        // only when the fixture's members are destroyed, after TearDown.
        closesettings();
        templatelist.clear();
        resetterminology();
        resetdrawstate();
        resetscore(doc, session);
    }
    // Adds a stave with its middle line at sy on the given page. Staves are numbered from 1 in the
    // order of these calls, and the tests rely on that when they set currentstave or name a stave
    // by number.
    Tstaverecord &stave(int sy, int page)
    {
        Tstaverecord &r = svtest::plainstave(score, sy, page);
        return r;
    }
};

TEST_F(Life, CreationReadsTheSettingsAndSetsUpCommandsAndTimers)
{
    // The frame's answers and the two settings are in place before the window is made, since the
    // constructor is what reads them.
    frame.lock = true;
    frame.info = true;
    frame.interval = 0;
    writesettingstring("Options", "Background", "/no/such/picture.bmp");
    writesettingbool("Startup", "Audiofb", true);
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    EXPECT_EQ(frame.windowopen, std::vector<bool>{true});
    EXPECT_EQ(frame.factoryreset, 1);
    ASSERT_NE(w.timerbackup, nullptr);
    EXPECT_TRUE(w.timerbackup->isActive());
    EXPECT_EQ(w.timerbackup->interval(), 5000) << "interval 0: every 5 seconds";
    EXPECT_TRUE(w.editingallowed()) << "locked for editing as the setting says";
    EXPECT_TRUE(w.action(QStringLiteral("tbEdit"))->isChecked());
    EXPECT_EQ(w.screenmarks, 1);
    EXPECT_TRUE(w.action(QStringLiteral("tbfeedback"))->isChecked());

    // The missing picture gives way to the wood, whose average colour the box takes.
    ASSERT_FALSE(w.backgroundpicture.isNull());
    // Red is the lowest byte of the colour and blue the third, so the comparison below sets red
    // against blue.
    const uint32_t c = w.backgroundcolour;
    EXPECT_GT(c & 0xFF, (c >> 16) & 0xFF) << "a brown: more red than blue";

    // Shown, hidden and kept for the debug letters, by name.
    for (const char *name : {"acReflow", "miExporttoPDF", "acBarmaintain", "acSysWiz", "tbhrest"})
        EXPECT_TRUE(w.action(QString::fromLatin1(name))->isVisible()) << name;
    // These stay hidden because the frame answers no to the ABC and keyboard options and no debug
    // letter is set. Other tests show acExportABC, acMidiIn and midiagnostic appearing once their
    // option is on.
    for (const char *name : {"acHideBut", "miExportABC", "FormatforGHB1", "miAutotuplet", "acStyleCheck", "acMidiIn",
                             "acExportABC", "midiagnostic", "acExtProp"})
        EXPECT_FALSE(w.action(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_FALSE(w.action(QStringLiteral("miTimingstoText"))->isEnabled());
    EXPECT_FALSE(w.menu(QStringLiteral("Mode1"))->menuAction()->isVisible());
    EXPECT_EQ(w.menu(QStringLiteral("pumstave"))->property("sidetext").toString(), QStringLiteral(" stave setup"));

    // Timers: the loader's fires once; the others wait for their users.
    ASSERT_TRUE(w.activatetimer);
    EXPECT_TRUE(w.activatetimer->isActive());
    EXPECT_EQ(w.activatetimer->interval(), 200);
    EXPECT_EQ(w.TimerHold->interval(), 1000);
    EXPECT_EQ(w.timeredraw->interval(), 10);
    EXPECT_TRUE(w.timernoteoff->isActive());
    EXPECT_EQ(w.timernoteoff->interval(), 500);
    EXPECT_EQ(w.savefilter, QStringLiteral("Scorevane|*.svq"));
    EXPECT_EQ(w.picturefilter.toStdString(), "Windows bitmap BMP|*.BMP|Windows Paint PCX|*.pcx|Compuserve GIF format|*.gif|"
                                           "TIFF format|*.tif");
}

// A window left alone wakes the program for nothing: the note-off timer
// that runs from the start stops at its first tick.
TEST_F(Life, TheNoteOffTimerStopsAtItsFirstTick)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    // The loading timer would go off after 200 ms inside the event loop below, and there is no
    // score to load, so it is stopped first.
    w.activatetimer->stop();
    ASSERT_TRUE(w.timernoteoff->isActive());
    QElapsedTimer clock;
    // The clock bounds the wait: a timer that never stops ends the loop after 3 seconds and fails
    // the test instead of hanging it. The limit of 1500 ms checked afterwards leaves a slow
    // machine three times the timer's 500 ms interval.
    clock.start();
    while (w.timernoteoff->isActive() && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(w.timernoteoff->isActive()) << "still ticking after " << clock.elapsed() << " ms";
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST_F(Life, TheAbcExportItemFollowsTheAbcOptionFromTheStart)
{
    for (const bool on : {true, false}) {
        // The option is set before each window is made, and each window is gone before the next
        // pass, so the visibility comes from construction alone.
        frame.abc = on;
        TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
        for (const char *name : {"acExportABC", "miExportABC"})
            EXPECT_EQ(w.action(QString::fromLatin1(name))->isVisible(), on) << name << " with the option " << on;
    }
}

TEST_F(Life, BackupIntervalsOutsideTheirRangeStillArmTheCrashCopy)
{
    // Minutes are held between 1 and 60: 61 arms 60, -5 arms 1 and 7 stays 7. The two extreme
    // values also check that the limit is applied before the conversion to milliseconds, because
    // INT32_MAX minutes would overflow a 32-bit product. Zero is not in the table; it has its own
    // 5-second interval, checked in the creation test.
    const struct { int32_t minutes, armed; } cases[] = {{INT32_MAX, 60}, {INT32_MIN, 1}, {-5, 1}, {61, 60}, {7, 7}};
    for (const auto c : cases) {
        frame.interval = c.minutes;
        TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
        ASSERT_NE(w.timerbackup, nullptr);
        EXPECT_TRUE(w.timerbackup->isActive()) << c.minutes;
        EXPECT_EQ(w.timerbackup->interval(), c.armed * backupminutems) << c.minutes;
    }
}

TEST_F(Life, FileCommandsOnTheWindow)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.action(QStringLiteral("FileNewItem"))->trigger();
    EXPECT_EQ(frame.created, std::vector<QString>{QStringLiteral("NoName2.SVQ")}) << "one window is open";
    EXPECT_TRUE(isnewscore);
    w.action(QStringLiteral("FileExitItem"))->trigger();
    EXPECT_EQ(frame.exits, 1);
    score.pagesetup.orientation = 1;
    w.PrintOptionsClick();
    EXPECT_EQ(frame.setups, 1);
    EXPECT_TRUE(platform::printerlandscape()) << "the printer takes the page's orientation first";
    EXPECT_TRUE(pagedata.landscape());
    // The second round goes back to upright, so a landscape setting left over from the first would
    // be noticed.
    score.pagesetup.orientation = 0;
    w.PrintOptionsClick();
    EXPECT_FALSE(platform::printerlandscape());
    EXPECT_FALSE(pagedata.landscape());
}

TEST_F(Life, DebugMenusAndCaptionsInTheUsersWords)
{
    // The debug letter and the language are set before the window is made, because its menus and
    // captions are settled during construction. A letter changed later shows in the menus only
    // after showdebugmenus, as the end of this test does it.
    setdebugoption('+', true);
    language = 1;
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    EXPECT_TRUE(w.action(QStringLiteral("midiagnostic"))->isVisible());
    EXPECT_TRUE(w.action(QStringLiteral("mibarInformation"))->isVisible());
    const struct {
        // The captions are compared with their ampersands, which mark the shortcut letter in Qt
        // menu texts, so a replaced word must leave the marker in place.
        const char *name, *caption;
    } captions[] = {
        {"acBarcheck", "Check measure lengths"},      {"NewstaveAbove", "Add new staff above"},
        {"miBreve", "Double whole note (&1)"},        {"miHemidemisemiquaver", "Sixty-fourth note (&8)"},
        {"miCentertext", "Centralize text"},          {"acstavenamemaintenance", "Staff name maintenance"},
        {"miBarnumber", "&Measure number..."},        {"miMake2ndtimebar", "Make 2nd time measure"},
    };
    for (const auto &c : captions) EXPECT_EQ(w.action(QString::fromLatin1(c.name))->text().toStdString(), c.caption);
    EXPECT_EQ(w.menu(QStringLiteral("Staves1"))->title(), QStringLiteral("&Staff"));
    setdebugoption('+', false);
    w.showdebugmenus();
    EXPECT_FALSE(w.action(QStringLiteral("midiagnostic"))->isVisible());
}

TEST_F(Life, TemplateChoiceForANewScore)
{
    templatelist = {"Piano", "Quartet"};
    usetemplates = true;
    {
        // Each block destroys its window before the next one starts, while templateasked goes on
        // counting: 1 after the first block, 2 after the second, and still 2 after the third,
        // where no question was put.
        isnewscore = true;
        frame.templateanswer = 2; // Cancel
        TMDIChild w(QStringLiteral("NoName1.SVQ"), owneddocument, ownedsession);
        EXPECT_EQ(frame.templateasked, 1);
        EXPECT_EQ(w.templatechoice, -1);
        EXPECT_TRUE(isnewscore);
    }
    {
        isnewscore = true;
        frame.templateanswer = 1;
        // Index 1 is the second entry of the list, Quartet. Using a non-zero index tells a choice
        // really passed on from one left at zero.
        frame.templateindex = 1;
        TMDIChild w(QStringLiteral("NoName1.SVQ"), owneddocument, ownedsession);
        EXPECT_EQ(w.templatechoice, 1);
        EXPECT_FALSE(isnewscore) << "the template makes the score";
    }
    {
        isnewscore = false; // a document opened: no question
        TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
        EXPECT_EQ(frame.templateasked, 2);
        EXPECT_EQ(w.templatechoice, -1);
    }
}

TEST_F(Life, ClosingWritesTheSettingsAndFreesThePlayWindow)
{
    score.scoreoptions.proximity = 7;
    score.scoreoptions.abcfields[abcT] = "Tune";
    wizardscore = true;
    {
        // The window lives in an inner block so that the checks after it see the state once both
        // formclose and the destructor have run.
        TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
        ASSERT_TRUE(playwindow);
        EXPECT_EQ(playwindow->proximity(), 7) << "the play window takes the score's options";
        // The play window now differs from the score, which still has 7. Reading 9 from the
        // settings later proves that the play window's value was the one saved.
        playwindow->setproximity(9);
        playwindow->setgracenotes(true);
        w.action(QStringLiteral("tbfeedback"))->setChecked(false);
        w.midiinenabled = false;
        session.editmode = 1;
        w.formclose();
        EXPECT_EQ(session.editmode, 0);
    }
    EXPECT_TRUE(frame.playhidden);
    EXPECT_FALSE(playwindow);
    EXPECT_EQ(frame.windowopen, (std::vector<bool>{true, false}));
    EXPECT_EQ(frame.pages, std::vector<int32_t>{0}) << "the page tabs hidden";
    // Each read passes a default that differs from the expected value, such as 0 where 9 is
    // expected and true where false is expected, so a setting that was never written fails the
    // check.
    EXPECT_EQ(readsettingint("Sound", "Proximity", 0), 9);
    EXPECT_TRUE(readsettingbool("Sound", "Gracenotes", false));
    EXPECT_FALSE(readsettingbool("Startup", "Audiofb", true));
    EXPECT_FALSE(readsettingbool("Options", "MidiIn", true));
    EXPECT_EQ(score.scoreoptions.abcfields[abcT].str(), "");
    EXPECT_FALSE(wizardscore);
}

// The close question of an unsaved score, answered by clicking its buttons:
// whether the window closes, what is saved, and whether the crash copy stays.
TEST_F(Life, ClosingAnUnsavedScoreAsksWhatToDo)
{
    QTemporaryDir dir;
    const auto file = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); };
    // The directory "gone" is never created, so saving to the third path must fail. That is how
    // the last case reaches a failed save without a scripted error.
    const std::string named = file("song.SVQ"), chosen = file("chosen.SVQ"), unwritable = file("gone/song.SVQ");
    enum Answer { none, yes, no, dontclose };
    struct Case {
        const char *what;
        bool modified;
        Answer answer;
        std::string name;   // the score's file name
        std::string saveas; // the Save As dialog's answer, empty for Cancel
        bool closes;
        std::string written;
    };
    const Case cases[] = {
        {"unmodified", false, none, named, "", true, ""},
        {"Don't close", true, dontclose, named, "", false, ""},
        {"No", true, no, named, "", true, ""},
        {"Yes on a named score", true, yes, named, "", true, named},
        {"Yes, Save As cancelled", true, yes, "NoName1.SVQ", "", false, ""},
        {"Yes, saved as", true, yes, "NoName1.SVQ", chosen, true, chosen},
        {"Yes, the save fails", true, yes, unwritable, "", false, ""},
    };
    const std::string autosave = autosavefilename();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Files written by an earlier case are removed, so a file found at the end was saved by
        // this case.
        for (const std::string &f : {named, chosen}) QFile::remove(QString::fromStdString(f));
        QDir().mkpath(QFileInfo(QString::fromStdString(autosave)).path());
        // An empty file stands in for the crash copy; only its presence matters here. Its
        // directory may not exist yet, hence the mkpath before it.
        QFile crash(QString::fromStdString(autosave));
        ASSERT_TRUE(crash.open(QIODevice::WriteOnly));
        crash.close();
        resetscore(doc, session);
        createstavezero(score);
        note(stave(120, 1), 100, 0, 3);
        doc.path = c.name;
        std::vector<QString> asked;
        // The runner takes the place of the modal loop: it records the title, checks the texts,
        // clicks the button the case asks for and returns the result that the click gave the
        // dialog. A case without an answer expects that it is not called at all.
        TMDIChild::dialogrunner = [&](QDialog &d) {
            asked.push_back(d.windowTitle());
            QStringList texts;
            for (const QLabel *l : d.findChildren<QLabel *>()) texts << l->text();
            EXPECT_EQ(texts, (QStringList{QStringLiteral("Warning"),
                                          QStringLiteral("Current score has not been saved.\nDo you wish to save it?")}));
            auto &dialog = static_cast<TCloseDlg &>(d);
            EXPECT_TRUE(dialog.yes->isDefault());
            EXPECT_EQ(dialog.dontclose->text(), QStringLiteral("&Don't close"));
            (c.answer == yes ? dialog.yes : c.answer == no ? dialog.no : dialog.dontclose)->click();
            return d.result();
        };
        // This is asked for a new name when the score still has its NoName name. An empty string
        // counts as Cancel, which must leave the window open and the score modified.
        scorenamedialog = [&c](const std::string &, const std::string &) { return c.saveas; };
        TMDIChild w(QString::fromStdString(c.name), owneddocument, ownedsession);
        w.setmodified(c.modified);
        EXPECT_EQ(w.close(), c.closes);
        EXPECT_EQ(asked, c.answer == none ? std::vector<QString>{}
                                          : std::vector<QString>{QStringLiteral("Scorevane Closing Score")});
        // The comparison covers both directions: the file named in written must exist and the
        // other must not. An empty written matches neither, so then no file may exist.
        for (const std::string &f : {named, chosen})
            EXPECT_EQ(QFile::exists(QString::fromStdString(f)), f == c.written) << f;
        // The crash copy goes whenever the window closes, also after No, and stays when closing
        // was refused or the save failed, since the unsaved music is still open.
        EXPECT_EQ(QFile::exists(QString::fromStdString(autosave)), !c.closes) << "the crash copy";
        if (!c.closes) {
            EXPECT_TRUE(w.modified());
            EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" (modified)")));
        }
        if (!c.written.empty()) EXPECT_FALSE(w.modified());
        // A closed window is not asked again.
        asked.clear();
        if (c.closes) EXPECT_TRUE(w.close());
        EXPECT_TRUE(asked.empty());
    }
    // The runner refers to variables of the loop body, which no longer exist here, so it must not
    // stay installed.
    TMDIChild::dialogrunner = nullptr;
    resetwindowfiling();
}

TEST_F(Life, MidiNotesHandedOverFromTheInputThread)
{
    {
        TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
        EXPECT_FALSE(w.midiinlock) << "no keyboard input, no lock";
        w.midiinnote(0x90, 60, 100);
        EXPECT_TRUE(w.midiinnotes.empty());
    }
    frame.keyboard = true;
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.midiinlock);
    EXPECT_TRUE(w.action(QStringLiteral("acMidiIn"))->isVisible());
    std::vector<std::array<uint8_t, 3>> heard;
    w.onmidinote = [&](uint8_t s, uint8_t d1, uint8_t d2) { heard.push_back({s, d1, d2}); };
    std::thread driver([&] {
        for (uint8_t key = 60; key < 64; ++key) w.midiinnote(0x90, key, 90);
        w.midiinnote(0x80, 60, 0);
    });
    // Joining first means that all five notes have been handed over before anything is checked,
    // and that no other thread can touch the vector while it is read.
    driver.join();
    w.activatetimer->stop(); // no score to load here
    EXPECT_TRUE(heard.empty()) << "nothing runs on the driver's thread";
    // The notes reach the handler only through this thread's event loop, in the order they came:
    // 60 to 63 struck, then 60 released. 0x90 is the MIDI note-on status and 0x80 note-off, both
    // on the first channel.
    QApplication::processEvents();
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0], (std::array<uint8_t, 3>{0x90, 60, 90}));
    EXPECT_EQ(heard[3][1], 63);
    EXPECT_EQ(heard[4][0], 0x80);
}

TEST_F(Life, PrintingCountsStavesAndStopsOnCancel)
{
    for (int s = 0; s < 3; ++s) note(stave(60 + 60 * s, 1), 100, 0, 3);
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.printimage.setsize(1800, 1200);
    setrendertargets(&w.pageimage.canvas(), &w.printimage.canvas(), &w.printimagebitmap.canvas());
    // The percentage is staves done out of this total, rounded: 1 of 6 gives 17, 2 of 6 gives 33
    // and 3 of 6 gives 50. The count carries on from page to page, so one page of three ends at
    // half.
    w.printstavetotal = 6; // two pages of three
    w.printstavesdone = 0;
    rendertobitmap = true;
    w.drawall(1);
    EXPECT_EQ(w.printstavesdone, 3);
    EXPECT_EQ(frame.progress, (std::vector<int32_t>{17, 33, 50}));
    const QImage whole = w.printimage.image().copy();
    // The old reports must go before cancelafter drops to 1. Three entries would already count as
    // cancelled, and the page would not get through its first stave as the check expects.
    frame.progress.clear();
    frame.cancelafter = 1;
    w.printstavesdone = 0;
    w.drawall(1);
    rendertobitmap = false;
    EXPECT_EQ(w.printstavesdone, 1) << "Cancel ends the page after its first stave";
    EXPECT_NE(w.printimage.image(), whole) << "the later staves were not drawn";
    // On screen the status line follows every page.
    hooks.statuslines = 0;
    w.drawall(1);
    EXPECT_EQ(hooks.statuslines, 1);
    session.editmode = 15;
    w.drawall(1);
    EXPECT_EQ(frame.targetstatuses, 1) << "the block target's status while it is placed";
    session.editmode = 0;
}

TEST_F(Life, BarNumbersAtSystemStarts)
{
    Tstaverecord &r = stave(150, 1);
    add(r, okclef, 30, r.sy).clef.clef = 0;
    note(r, 100, 0, 3);
    r.showbn = true;
    r.sbarn = 10;
    // The extents are worked out from the stave's objects, so this comes after the last one has
    // been added.
    computestaveextents(score, r);
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    score.scoreoptions.barnumtype = 3;
    score.scoreoptions.barnumfreq = 5;
    w.drawall(1);
    const QImage plain = w.pageimage.image().copy();
    // Only this flag changes between the two drawings, so the pixels that differ are the number
    // itself. The loop gathers them into one bounding rectangle.
    r.startnumbershown = true; // the last system's final number shows here
    w.drawall(1);
    QRect changed;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (w.pageimage.image().pixel(x, y) != plain.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty()) << "the number is drawn";
    // With sy 150 the limit is 150 - 16 + 4 = 138.
    EXPECT_LT(changed.bottom(), r.sy - 2 * 8 + 4) << "above the stave's top line";
    EXPECT_GT(changed.left(), 30) << "after the clef";
    // Without the stave's bar numbers shown there is none.
    r.showbn = false;
    w.drawall(1);
    // The start flag is still set here, so this shows that the number needs both the flag and
    // showbn.
    EXPECT_EQ(w.pageimage.image(), plain);
}

// A multi-bar rest extended by the bar after it (the merge of the Add and
// Bar menus' multi-bar rest command): the page shows the new count, as a
// rest drawn with that count from the start shows it.
TEST_F(Life, ExtendedMultiBarRestShowsItsNewCount)
{
    score.scoreoptions.fullbarrest = 1;
    // Builds clef, multi-bar rest, barline, then with withrest a bar holding a single full-bar
    // rest, and a last bar with a note. The rest's count is kept in spare. Objects are numbered
    // from 1, so the multi-bar rest is object 2 and the added rest object 4, the numbers selected
    // later.
    const auto build = [this](int bars, bool withrest) {
        resetscore(doc, session);
        createstavezero(score);
        setstavescale(score, 0.25);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
        Tstaverecord &r = stave(120, 1);
        add(r, okclef, 30, r.sy).clef.clef = 0;
        Tobjectrecord &multi = add(r, oksymbol, 112, r.sy);
        multi.sy = 137;
        multi.spare = uint16_t(bars);
        add(r, okbarline, 200, r.sy);
        if (withrest) {
            Tobjectrecord &rest = note(r, 300, 0, score.scoreoptions.fullbarrest);
            rest.note.rest = true;
            add(r, okbarline, 400, r.sy);
        }
        note(r, 450, 0, 3);
        add(r, okbarline, 490, r.sy);
        computestaveextents(score, r);
    };
    // The count's place: over the rest, above the stave's top line.
    const QRect number(112 - 40, 120 - 44, 80, 30);
    // The reference picture is a rest drawn with 4 from the start. Only the area around the count
    // is kept, because the music further right differs between the two scores.
    QImage four;
    {
        build(4, false);
        TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
        ASSERT_TRUE(w.setuppageimage());
        w.shownpage = 1;
        w.drawall(1);
        four = w.pageimage.image().copy(number);
    }
    build(3, true);
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.shownpage = 1;
    w.drawall(1);
    const QImage three = w.pageimage.image().copy(number);
    // Without this check the test would also pass if no count were drawn at all, since two blank
    // areas are equal.
    ASSERT_NE(three, four) << "the counts are told apart";
    clearselection(session);
    // The multi-bar rest of 3 and the single rest are selected, leaving out the barline between
    // them; merged they give 3 + 1 = 4 in the first rest.
    selectobject(session, 1, 2);
    selectobject(session, 1, 4);
    ASSERT_TRUE(compressmultirests(doc, session));
    ASSERT_EQ(score.staves[1]->objects[2].spare, 4);
    ASSERT_EQ(score.staves[1]->objects[2].x, 112) << "the rest keeps its place";
    // The merge redraws the page it changed, as the window shows it.
    EXPECT_EQ(w.pageimage.image().copy(number), four);
}

TEST_F(Life, DebugLetterBReportsThePageSize)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    // The letter is on only while the page image is set up, so exactly one message is expected.
    setdebugoption('B', true);
    ASSERT_TRUE(w.setuppageimage());
    setdebugoption('B', false);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Main image is 960 x 1,280");
}

TEST_F(Life, ScrollBarsMoveThePage)
{
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    w.resize(600, 400);
    // A Qt widget counts as visible only when its window is shown, so the scroll bar checks need
    // this.
    w.show();
    ASSERT_TRUE(w.setuppageimage());
    w.noscroll = false;
    w.setscrollbars(true, true);
    ASSERT_TRUE(w.VertScrollBar->isVisible());
    EXPECT_EQ(w.MainImage->y(), 20);
    // Starts as the opposite of what is expected, so the call must really write it.
    bool atlimit = true;
    w.imagescroll(0, -16, atlimit);
    EXPECT_FALSE(atlimit);
    // The bar's value and the page's position move against each other: the page rests at 20 with
    // the bar at 0, so a value of 16 puts it at 20 - 16 = 4. A step far too large stops at the end
    // of the bar, and one more step from there reports the limit.
    EXPECT_EQ(w.VertScrollBar->value(), 16);
    EXPECT_EQ(w.MainImage->y(), 4);
    w.imagescroll(0, 100000, atlimit);
    EXPECT_EQ(w.MainImage->y(), 20);
    w.imagescroll(0, 16, atlimit);
    EXPECT_TRUE(atlimit) << "the bar is at its end";
    w.setscrollbars(false, false);
    EXPECT_FALSE(w.VertScrollBar->isVisible());
}

TEST_F(Life, StepsTheToolsStaveWithinTheShownPage)
{
    // Staves 1 and 2 share page 1 and stave 3 is alone on page 2, so a step down from stave 2
    // would leave the shown page and must change nothing.
    stave(100, 1);
    stave(220, 1);
    stave(100, 2);
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.shownpage = 1;
    session.editmode = 7;
    session.currentstave = 2;
    w.drawall(1);
    const QPoint tether(300, 150);
    session.tools.tetherpoint = tether; // the text tool's
    drawtether(score, 2, tether);
    const QImage start = w.pageimage.image().copy();
    hooks.statuslines = 0;
    w.stepcursorstave(+1);
    EXPECT_EQ(session.currentstave, 2) << "stave 3 is on the next page";
    EXPECT_EQ(w.pageimage.image(), start);
    EXPECT_EQ(hooks.statuslines, 0);
    // Middle lines are drawn one row above sy.
    w.stepcursorstave(-1);
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_EQ(hooks.statuslines, 1);
    // The sample points lie on the middle lines, 100 - 1 = 99 and 220 - 1 = 219, at x 400, away
    // from the tether point at 300. Checking both staves shows that the one left goes back to ink.
    EXPECT_EQ(w.pageimage.canvas().pixel(400, 99), stringscolour) << "the tool's stave in the Strings colour";
    EXPECT_EQ(w.pageimage.canvas().pixel(400, 219), inkcolour);
    w.stepcursorstave(+1);
    EXPECT_EQ(session.currentstave, 2);
    EXPECT_EQ(w.pageimage.canvas().pixel(400, 99), inkcolour);
    EXPECT_EQ(w.pageimage.canvas().pixel(400, 219), stringscolour);
    session.editmode = 0;
}

TEST_F(Life, ObjectsErasedAndShownAtTheCoresRequest)
{
    Tstaverecord &r = stave(150, 1);
    note(r, 200, 0, 3);
    Tobjectrecord &t = add(r, oktext, 300, 100);
    t.text.text = "Allegro";
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.shownpage = 1;
    // The text is hidden for one drawing to get a picture of the page without it. Erasing must
    // later give back exactly these pixels, with the stave lines and the note unharmed.
    t.typ = oknothing;
    w.drawall(1);
    const QImage without = w.pageimage.image().copy();
    t.typ = oktext;
    w.drawall(1);
    ASSERT_NE(w.pageimage.image(), without);
    uihooks().eraseobject(1, 2);
    EXPECT_EQ(w.pageimage.image(), without);
    uihooks().drawobjectcolour(1, 2, editcolour);
    int edited = 0;
    for (int y = 80; y < 140; ++y)
        for (int x = 290; x < 400; ++x) edited += w.pageimage.canvas().pixel(x, y) == editcolour;
    EXPECT_GT(edited, 0) << "the text shown in the Edit colour";
}

TEST_F(Life, BarCheckMarksOnlyOnTheShownPage)
{
    Tstaverecord &a = stave(120, 1);
    add(a, okbarline, 200, a.sy);
    add(a, okbarline, 400, a.sy);
    Tstaverecord &b = stave(120, 2);
    add(b, okbarline, 200, b.sy);
    TMDIChild w(QStringLiteral("a.svq"), owneddocument, ownedsession);
    ASSERT_TRUE(w.setuppageimage());
    w.shownpage = 1;
    w.drawall(1);
    const QImage page = w.pageimage.image().copy();
    // An entry names a stave and one of its objects: {2, 1} is the barline of the stave on page 2,
    // and {1, 2} below is the second barline of stave 1, at x 400. The first entry stays in the
    // list for the second drawing.
    midievents.push_back({2, 1});
    w.drawbarcheckmarks(false);
    EXPECT_EQ(w.pageimage.image(), page) << "stave 2 is on page 2";
    midievents.push_back({1, 2});
    w.drawbarcheckmarks(false);
    EXPECT_NE(w.pageimage.image(), page);
}

} // namespace
