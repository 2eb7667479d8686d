// The play window and the score window's playback commands, played to the
// logging MIDI device: playing to the end, Stop with the follow marker,
// tempo settings, Play again before Play, saving a MIDI file and a device
// that cannot be opened.
#include "../support/scoretest.h"
#include "window/mdichild.h"
#include "window/playwindow.h"
#include "window/windowhooks.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "layout/partcopies.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/systems.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "platform/midi.h"
#include "platform/sequencer.h"
#include "playback/midiout.h"
#include "playback/performance.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "model/session.h"
#include "services/strings.h"
#include "../playback/smfreader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <set>

namespace {

using namespace sv;

class Play : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;

    void SetUp() override
    {
        initpresets();
        resetscore(doc, session);
        resetscramble();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetdrawstate();
        resetscorewindowstate();
        resettoolstate(session);
        resetpartcopies();
        resetplaysettings();
        userlevel = 2;
        platform::resetmidilog();
        midioutput = std::make_unique<Tmidioutput>();
        midioutput->setdeviceid(platform::midioutputcount() - 1); // the logging device
        // The note-off timer switches the output to the feedback device.
        TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
        platform::playbackspeed = 40;
        openeddocumentpath = SV_SOURCE_DIR "/examples/minuet.svq";
        w = std::make_unique<TMDIChild>(QStringLiteral("minuet.svq"), owneddocument, ownedsession);
        w->resize(1000, 800);
        ASSERT_TRUE(w->loadscore());
        hooks.messages.clear(); // what loading said
    }
    void TearDown() override
    {
        w.reset();
        TMDIChild::feedbackdevice = 0;
        resetmidioutput();
        platform::playbackspeed = 1;
        TPlayForm::savedialogrunner = nullptr;
        undoclose(doc.journal);
        resetdrawstate();
        resetscore(doc, session);
        resetpartcopies();
    }
    static bool waitfor(const std::function<bool()> &done, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    static QStringList playfiles()
    {
        return QDir(QString::fromStdString(tempfolder()))
            .entryList({QStringLiteral("SVP*.MID"), QStringLiteral("SVP*.TMP")}, QDir::Files);
    }
    static int noteons()
    {
        int n = 0;
        for (const auto &m : platform::midilog()) n += m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0;
        return n;
    }
};

TEST_F(Play, F2ShowsTheWindowThenPlaysToTheEndAndCleansUp)
{
    playsettings.bouncing = true;
    playsettings.playvolume = 127;
    score.scoreoptions.playwhat = 13;
    ASSERT_EQ(w->acsound->shortcut(), QKeySequence(Qt::Key_F2));
    w->acsound->trigger();
    TPlayForm &form = *w->playform;
    ASSERT_TRUE(form.isVisible());
    ASSERT_TRUE(playwindow);
    EXPECT_TRUE(playwindow->isvisible()) << "the score window's link is this play window";
    EXPECT_TRUE(form.rbrange[3]->isChecked()) << "This page, from the units digit";
    EXPECT_TRUE(w->playwindowshown);
    EXPECT_EQ(noteons(), 0) << "the first F2 only shows the window";
    form.setrange(4);

    w->acsound->trigger(); // F2 again: play (the follow marker runs until the last event)
    ASSERT_TRUE(waitfor([&] { return !form.playing; }));
    EXPECT_GT(noteons(), 20);
    EXPECT_EQ(playsettings.playvolume, 112) << "the hidden volume bar's 7 x 16";
    EXPECT_TRUE(form.bbPlay->isEnabled());
    EXPECT_FALSE(form.bbstop->isEnabled());
    EXPECT_FALSE(w->focussuppressed) << "the focus mark may show again";
    EXPECT_TRUE(w->cursorshown) << "the focus mark is back";
    EXPECT_TRUE(playfiles().isEmpty()) << playfiles().join(QLatin1Char(' ')).toStdString();
    // Off-by-one in the range would leave the whole-piece flag alone.
    EXPECT_EQ(score.scoreoptions.playwhat % 10, 4);
}

TEST_F(Play, StopDuringPlayLeavesTheCursorOnTheLastMarkedSystemAndTheMarkerWasALine)
{
    playsettings.bouncing = true;
    playsettings.bouncestyle = 1;
    playsettings.bouncecolour = 0x0000FF; // red
    platform::playbackspeed = 4;
    TPlayForm &form = w->playwindowform();
    w->acsoundExecute();
    form.setrange(4);
    QImage shot;
    uint16_t shownsystem = 0;
    int32_t linex = -1;
    QTimer::singleShot(1500, [&] {
        shot = w->pageimage.image().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(w->cursorshown) << "the focus mark hides while the marker runs";
        // The 2-pixel red line at one event's x, above the stave's top line.
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            for (int k = 1; k <= score.staves[s]->nobj; ++k) {
                const Tobjectrecord &o = score.staves[s]->objects[k];
                if (o.typ != oknote || o.note.rest) continue;
                uint16_t first = 0, last = 0;
                systemextent(score, s, first, last);
                const int y = score.staves[first]->sy - 28;
                auto red = [&](int x) { return (shot.pixel(x, y) & 0xFFFFFF) == 0xFF0000; };
                if (red(o.x) && red(o.x + 1) && !red(o.x - 1) && !red(o.x + 2)) {
                    linex = o.x;
                    shownsystem = first;
                }
            }
        form.bbstop->click();
    });
    form.bbPlay->click();
    ASSERT_TRUE(waitfor([&] { return !form.playing && !shot.isNull(); }));
    ASSERT_GE(linex, 0) << "a 2-pixel line in the indicator colour at a sounding note's x";
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    EXPECT_EQ(session.currentstave, first);
    EXPECT_EQ(session.currentstave, shownsystem) << "the cursor is on the system marked last";
    EXPECT_LT(noteons(), 150) << "stopped early";
    EXPECT_TRUE(waitfor([&] { return playfiles().isEmpty(); }));
    // The marker was removed when play stopped.
    const QImage after = w->pageimage.image().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(after.pixel(linex, score.staves[shownsystem]->sy - 28) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Play, PlayAgainBeforePlayExplainsAndSendsNothing)
{
    w->miPlayagainClick();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Play");
    EXPECT_EQ(hooks.messages[0].text,
              "This is a \"play again\" command. Please use the normal \"play\" first.\r\rThe settings you use will "
              "then be remembered for this command here.");
    EXPECT_EQ(hooks.messages[0].kind, mterror);
    EXPECT_TRUE(platform::midilog().empty());
    EXPECT_FALSE(w->playform && w->playform->playing);
}

TEST_F(Play, TempoSettingsStoreCrotchetsOrTheFactor)
{
    TPlayForm &form = w->playwindowform();
    form.settempomode(true);
    form.sbdottime->setChecked(false);
    form.tbTempo->setValue(90);
    form.sbdottime->click(); // down: the slider shows dotted crotchets, 60
    EXPECT_EQ(form.tbTempo->value(), 60);
    form.tbTempo->setValue(90);
    EXPECT_EQ(score.scoreoptions.tempo, 135);
    form.tbTempo->setValue(300);
    EXPECT_EQ(form.tbTempo->value(), 240) << "kept to the track bar's range";

    form.rbauto->click();
    EXPECT_EQ(form.edTempofactor->text(), QStringLiteral("x 1.00"));
    form.tbTempo->setValue(60);
    EXPECT_EQ(score.scoreoptions.tempo, -60);
    EXPECT_EQ(form.edTempofactor->text(), QStringLiteral("x 0.50"));
    EXPECT_TRUE(w->modified());
}

// No MBR is offered when the music the range plays holds a multi-bar rest:
// the whole piece reaches a rest in its last system.
TEST_F(Play, NoMbrIsOfferedWhenTheMusicChosenHoldsAMultiBarRest)
{
    uint16_t first = 0, last = 0;
    systemextent(score, 1, first, last);
    ASSERT_LT(last, score.stavecount) << "the rest must lie after the first system";
    Tstaverecord &r = *score.staves[score.stavecount];
    svtest::add(r, oksymbol, r.maxx - 40, r.sy).sy = 137;
    session.currentstave = 1;
    TPlayForm &form = w->playwindowform();
    const struct {
        int range;
        bool offered;
    } cases[] = {{4, true}, {2, false}, {0, false}};
    for (const auto &c : cases) {
        form.rbrange[size_t(c.range)]->click();
        EXPECT_EQ(form.rangecode(), c.range);
        EXPECT_EQ(form.cbNoMBR->isEnabled(), c.offered) << "range " << c.range;
    }
}

TEST_F(Play, InstrumentNumbersOutsideTheListChooseNone)
{
    playsettings.favouriteinstruments[0] = 41;
    TPlayForm &form = w->playwindowform();
    form.selectinstrument(41);
    EXPECT_EQ(form.chosenpatch(), 41);
    for (const int number : {INT32_MAX, INT32_MIN + 1, -6000, 256}) {
        form.selectinstrument(number);
        EXPECT_EQ(form.chosenpatch(), 0) << number;
    }
}

TEST_F(Play, SaveMidiOfPartOfThePieceAsksFirstAndRemembersTheFolder)
{
    QTemporaryDir dir;
    opensettings(dir.filePath(QStringLiteral("s.ini")).toStdString(), 1);
    TPlayForm &form = w->playwindowform();
    form.setrange(0);
    QString proposed;
    const QString target = dir.filePath(QStringLiteral("out/part.MID"));
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    TPlayForm::savedialogrunner = [&](QFileDialog &d) {
        proposed = QFileInfo(d.selectedFiles().value(0)).fileName();
        d.selectFile(target);
        return int(QDialog::Accepted);
    };

    hooks.answers = {mrabort};
    form.bbsavemidi->click();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, loadstr(1070));
    EXPECT_TRUE(proposed.isEmpty()) << "declined: no dialog";

    hooks.answers = {mryes};
    form.bbsavemidi->click();
    EXPECT_EQ(proposed, QStringLiteral("minuet.MID"));
    std::ifstream in(target.toStdString(), std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "MThd");
    EXPECT_EQ(readsettingstring("Startup", "MidiDirectory", ""), dir.filePath(QStringLiteral("out")).toStdString());

    // The whole piece needs no question.
    hooks.messages.clear();
    form.setrange(4);
    form.bbsavemidi->click();
    EXPECT_TRUE(hooks.messages.empty());
    closesettings();
}

// File > Export > MIDI says it gives the play window's Save MIDI of the
// whole score. A hymn whose lower parts stand a few units left of the upper
// parts (the play window's proximity takes them as one column): both files
// sound the same notes at the same times.
TEST_F(Play, ExportMidiSoundsAsThePlayWindowsSaveMidiOfTheWholeScore)
{
    w.reset();
    resetscore(doc, session);
    openeddocumentpath = SV_FIXTURES "/hymn-two-voices-a-stave-voltas-plain.svq";
    w = std::make_unique<TMDIChild>(QStringLiteral("hymn.svq"), owneddocument, ownedsession);
    w->resize(1000, 800);
    ASSERT_TRUE(w->loadscore());
    hooks.messages.clear();
    QTemporaryDir dir;
    const QString played = dir.filePath(QStringLiteral("played.MID"));
    const std::string exported = dir.filePath(QStringLiteral("exported.mid")).toStdString();
    w->acsound->trigger();
    ASSERT_TRUE(w->playform && w->playform->isVisible());
    TPlayForm &form = *w->playform;
    form.setrange(4);
    TPlayForm::savedialogrunner = [&](QFileDialog &d) {
        d.selectFile(played);
        return int(QDialog::Accepted);
    };
    form.bbsavemidi->click();
    savemididialog = [&](const std::string &, const std::string &) { return exported; };
    hooks.answers = {mrok, mrok};
    w->AsMidiFile1Click();
    savemididialog = nullptr;
    auto noteson = [](const std::string &path) {
        std::vector<std::pair<uint32_t, int>> on;
        for (const auto &track : svtest::readsmf(svtest::filebytes(path)).tracks)
            for (const svtest::Smfevent &e : track)
                if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) on.emplace_back(e.tick, e.bytes[1]);
        std::sort(on.begin(), on.end());
        return on;
    };
    const auto fromplay = noteson(played.toStdString()), fromexport = noteson(exported);
    ASSERT_EQ(fromplay.size(), 62u);
    EXPECT_EQ(fromexport, fromplay);
    // The upbeat's four parts start together.
    EXPECT_EQ(std::count_if(fromexport.begin(), fromexport.end(),
                            [&](const auto &n) { return n.first == fromexport.front().first; }),
              4);
}

TEST_F(Play, ADeviceThatCannotOpenFailsSoftWithItsReason)
{
    std::string error;
    // The built-in synthesizer needs a sound card; with one, there is nothing to show here.
    if (platform::openmidioutput(0, error)) GTEST_SKIP() << "this machine can play through the synthesizer";
    midioutput->setdeviceid(0);
    TPlayForm &form = w->playwindowform();
    form.setrange(4);
    form.startplayback();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, error);
    EXPECT_EQ(hooks.messages[0].kind, mterror);
    EXPECT_FALSE(form.playing);
    EXPECT_TRUE(form.bbPlay->isEnabled());
    EXPECT_TRUE(playfiles().isEmpty());
}

} // namespace

namespace {

using namespace sv;

// Each marker style drawn at a note of the first system: the xor styles
// give the page back when drawn again, the colour trail stays, and the
// stave-left bar marks a system once.
TEST_F(Play, MarkerStylesShowAndRemoveThemselves)
{
    playsettings.bouncecolour = 0x0000FF;
    uint16_t first = 0, last = 0;
    systemextent(score, 1, first, last);
    int32_t x = -1;
    for (int i = 1; i <= lastobject(*score.staves[1]) && x < 0; ++i)
        if (score.staves[1]->objects[i].typ == oknote) x = score.staves[1]->objects[i].x;
    ASSERT_GE(x, 0);
    struct Case {
        int32_t style;
        bool removedbysecond;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false}}) {
        w->drawall(1);
        w->lastmarkedstave = 0;
        playsettings.bouncestyle = c.style;
        const QImage before = w->pageimage.image().copy();
        w->drawmarker(first, last, x);
        const QImage once = w->pageimage.image().copy();
        EXPECT_NE(once, before) << "style " << c.style << " draws";
        int red = 0;
        for (int yy = 0; yy < once.height(); ++yy)
            for (int xx = 0; xx < once.width(); ++xx) red += (once.pixel(xx, yy) & 0xFFFFFF) == 0xFF0000;
        EXPECT_GT(red, 10) << "style " << c.style << " shows the indicator colour";
        EXPECT_TRUE(w->pageimage.canvas().written().isEmpty()) << "style " << c.style << " is painted on screen";
        w->drawmarker(first, last, x);
        EXPECT_EQ(w->pageimage.image() == before, c.removedbysecond) << "style " << c.style;
    }
}

// The left-bar marker shows the system that sounds, one system at a time,
// and leaves no bar behind, also when the next system stands on another page
// and when the music is started again from there.
TEST_F(Play, TheLeftBarMarksEachSystemWhileItPlays)
{
    // The systems of the page shown whose left bar is drawn in red, and
    // whether any red stands in the bar's column.
    const auto barredsystems = [this] {
        const QImage page = w->pageimage.image().convertToFormat(QImage::Format_RGB32);
        std::vector<uint16_t> barred;
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            if (!isstave(score, s) || score.staves[s]->pagen != w->shownpage || !isfirstofsystem(score, s)) continue;
            uint16_t first = 0, last = 0;
            systemextent(score, s, first, last);
            const int y = (score.staves[first]->sy + score.staves[last]->sy) / 2;
            bool red = true;
            for (int x = 0; x < 8; ++x) red = red && (page.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
            if (red) barred.push_back(first);
        }
        return barred;
    };
    // Red in the bar's column away from every system of the page shown.
    const auto strayred = [this] {
        const QImage page = w->pageimage.image().convertToFormat(QImage::Format_RGB32);
        int red = 0;
        for (int y = 0; y < page.height(); ++y) {
            bool bysystem = false;
            for (uint16_t s = 1; s <= score.stavecount; ++s) {
                if (!isstave(score, s) || score.staves[s]->pagen != w->shownpage || !isfirstofsystem(score, s))
                    continue;
                uint16_t first = 0, last = 0;
                systemextent(score, s, first, last);
                bysystem = bysystem || (y >= score.staves[first]->sy - 16 && y <= score.staves[last]->sy + 16);
            }
            for (int x = 0; x < 8 && !bysystem; ++x) red += (page.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        }
        return red;
    };
    platform::playbackspeed = 8;
    playsettings.bouncing = true;
    playsettings.bouncestyle = 0;
    playsettings.bouncecolour = 0x0000FF;
    for (const bool turn : {false, true}) {
        SCOPED_TRACE(turn ? "second system on page 2" : "one page");
        if (turn) {
            // The minuet's second system moved to a page of its own.
            uint16_t first = 0, last = 0;
            systemextent(score, 1, first, last);
            for (uint16_t s = uint16_t(last + 1); s <= score.stavecount; ++s)
                if (isstave(score, s)) score.staves[s]->pagen = 2;
            score.scorepagecount = 2;
        }
        w->drawall(1);
        TPlayForm &form = w->playwindowform();
        if (!form.isVisible()) w->acsoundExecute();
        form.setrange(4); // the whole piece
        uint16_t systems = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s) systems += isstave(score, s) && isfirstofsystem(score, s);
        ASSERT_GE(systems, 2) << "a score of several systems";
        std::set<uint16_t> marked;
        int samples = 0;
        bool again = false;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (!form.playing) return;
            if (turn && !again && w->shownpage == 2) {
                // Played again from page 2: the music goes back to page 1.
                again = true;
                w->miPlayagainClick();
                return;
            }
            const std::vector<uint16_t> barred = barredsystems();
            ++samples;
            EXPECT_LE(barred.size(), 1u) << "sample " << samples;
            EXPECT_EQ(strayred(), 0) << "sample " << samples << ": a bar beside no system of the page";
            if (barred.size() == 1) marked.insert(barred[0]);
        });
        sampler.start(15);
        form.bbPlay->click();
        ASSERT_TRUE(waitfor([&] { return !form.playing; }, 60000));
        sampler.stop();
        EXPECT_EQ(again, turn);
        EXPECT_EQ(marked.size(), size_t(systems)) << "each system marked while it played, of " << samples << " samples";
        EXPECT_TRUE(barredsystems().empty()) << "no bar left behind";
    }
}

// A play command given while the music plays starts it again under one
// marker: the earlier run's line goes, and none is left at the end.
TEST_F(Play, PlayingAgainWhilePlayingShowsOneMarker)
{
    platform::playbackspeed = 4;
    playsettings.bouncing = true;
    playsettings.bouncestyle = 1;
    playsettings.bouncecolour = 0x0000FF;
    // Red columns two pixels wide at the height of a system's top, over the page.
    const auto lines = [this] {
        const QImage page = w->pageimage.image().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (uint16_t s = 1; s <= score.stavecount; ++s) {
            if (!isstave(score, s) || !isfirstofsystem(score, s)) continue;
            const int y = score.staves[s]->sy - 28;
            for (int x = 1; x + 2 < page.width(); ++x) {
                auto red = [&](int xx) { return (page.pixel(xx, y) & 0xFFFFFF) == 0xFF0000; };
                count += red(x) && red(x + 1) && !red(x - 1) && !red(x + 2);
            }
        }
        return count;
    };
    TPlayForm &form = w->playwindowform();
    w->acsoundExecute();
    form.setrange(4);
    int most = 0;
    bool again = false;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (form.playing) most = std::max(most, lines());
    });
    QTimer::singleShot(400, [&] {
        again = form.playing;
        w->miPlayagainClick();
    });
    sampler.start(10);
    form.bbPlay->click();
    ASSERT_TRUE(waitfor([&] { return again && !form.playing; }, 60000));
    sampler.stop();
    EXPECT_TRUE(again) << "played again while playing";
    EXPECT_EQ(most, 1) << "one marker line at a time";
    EXPECT_EQ(lines(), 0) << "no line left behind";
}

// F2 stops the music also when a note was begun while it played; that note
// stays on the stave it was begun on when the music ends by itself.
TEST_F(Play, ANoteBegunWhilePlayingNeitherRestartsF2NorMovesItsStave)
{
    platform::playbackspeed = 4;
    playsettings.bouncing = true;
    playsettings.bouncestyle = 1;
    w->setmode(emmusic);
    TPlayForm &form = w->playwindowform();
    w->acsoundExecute();
    form.setrange(4);
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped by F2" : "played to the end");
        size_t logged = 0;
        uint16_t begun = 0;
        QTimer::singleShot(300, [&] {
            ASSERT_TRUE(form.playing);
            begun = session.currentstave;
            session.cursorx = 230;
            w->enternote('C', true);
            ASSERT_TRUE(session.inserting) << "a note pending";
            if (!stop) return;
            logged = platform::midilog().size();
            w->acsoundExecute(); // F2
        });
        form.bbPlay->click();
        ASSERT_TRUE(waitfor([&] { return begun != 0 && !form.playing; }, 60000));
        if (stop) {
            // Nothing sounds again after the key.
            const auto log = platform::midilog();
            for (size_t i = logged; i < log.size(); ++i)
                EXPECT_FALSE(log[i].size() == 3 && (log[i][0] & 0xF0) == 0x90 && log[i][2] > 0) << "message " << i;
            EXPECT_FALSE(session.inserting) << "the pending note went, as with Escape";
            continue;
        }
        uint16_t first = 0, last = 0;
        systemextent(score, score.stavecount, first, last);
        ASSERT_NE(first, begun) << "the music ends in another system";
        const int before = score.staves[begun]->nobj;
        const int elsewhere = score.staves[first]->nobj;
        EXPECT_TRUE(session.inserting);
        EXPECT_EQ(session.currentstave, begun);
        w->completeinsertion(false); // Enter stores it
        EXPECT_EQ(score.staves[begun]->nobj, before + 1);
        EXPECT_EQ(score.staves[first]->nobj, elsewhere);
    }
}

} // namespace
