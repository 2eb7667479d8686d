// Notes played on a MIDI keyboard: the keys held are collected and echoed,
// and when the last is let go they are written as a chord at the cursor.
// The last test plays them through the replaying input device.
#include "../support/scoretest.h"
#include "keyfixture.h"

#include "../support/scriptedhooks.h"
#include "model/undo.h"
#include "platform/midi.h"
#include "platform/midiin.h"
#include "playback/midiinput.h"
#include "playback/midiout.h"
#include "window/commands_sound.h"
#include "window/windowhooks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace sv;

// Feeds MIDI messages to a window and checks the chord written to the score, the bytes sent to the
// output and the cursor's movement. Messages add keys to the window's held set and count presses
// and releases; when the counts meet, the redraw timer starts, and its handler writes the set as
// one chord and clears it. Most tests call that handler directly, while the replay test lets the
// event loop deliver both messages and timers. The frame stub supplies the input device, and the
// platform's log of sent messages is emptied on opening so that it holds only what a test caused.
struct Keyboardframe : Tframehooks {
    Keyboardframe() { installframehooks(this); }
    ~Keyboardframe() override { installframehooks(nullptr); }
    int32_t device = -1;
    bool midikeyboard() override { return true; }
    int32_t midiinputdevice() override { return device; }
    void setmidiinputdevice(int32_t d) override { device = d; }
};

using Message = std::vector<uint8_t>;

// The score is built in SetUp() but the window is made by open(), so a test can first set the
// stave's instrument, the octave shift or the input device that the window is to find.
class Midikeyboard : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    Keyboardframe frame;
    std::unique_ptr<TMDIChild> w;

    void SetUp() override
    {
        svtest::resetforkeyentry(doc, session);
        Tstaverecord &r = svtest::plainstave(score, 100);
        svtest::add(r, okclef, 30, r.sy).clef.clef = cleftreble;
        session.currentstave = 1;
        session.cursorx = 200;
        // Undo needs a depth above zero before the journal is opened; the chord test counts the
        // records in it.
        doc.journal.levels = 10;
        undoopen(doc.journal);
        midioutput = std::make_unique<Tmidioutput>();
        TMDIChild::feedbackdevice = platform::midioutputcount() - 1;
    }
    void open()
    {
        w = std::make_unique<TMDIChild>(QStringLiteral("a.svq"), owneddocument, ownedsession);
        // The score is built here: the window must not try to read a.svq.
        if (w->activatetimer) w->activatetimer->stop();
        ASSERT_TRUE(w->setuppageimage());
        w->drawall(1);
        session.editmode = emkeyboard;
        // Done last, so that anything sent while the window was set up is not mistaken for output
        // of the test.
        platform::resetmidilog();
    }
    void TearDown() override { svtest::closemidiwindow(doc, session, w); }
    void play(std::initializer_list<std::array<int, 3>> messages)
    {
        for (const auto &m : messages) midiinputevent(*w, 0, uint8_t(m[0]), uint8_t(m[1]), uint8_t(m[2]));
    }
    // Pitches of the notes at x on stave s, lowest first.
    std::vector<int> pitchesat(uint16_t s, int x)
    {
        std::vector<int> found;
        const Tstaverecord &r = *score.staves[s];
        // Objects are numbered from 1 to nobj, so the loop includes nobj and leaves index 0 alone.
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x == x) found.push_back(int(r.objects[k].note.m));
        std::sort(found.begin(), found.end());
        return found;
    }
    static bool waitfor(const std::function<bool()> &done)
    {
        // Ten seconds is only the limit for a failure. Events are handled in slices of up to 20
        // ms, so timers and device messages get through and the condition is checked again soon
        // after.
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

TEST_F(Midikeyboard, HeldChordIsWrittenWhenItsLastKeyIsLetGo)
{
    open();
    // Key 60 is released with a Note Off and key 64 with a Note On of velocity 0, which MIDI
    // defines as the same thing. That makes three presses and two releases, so 67 is still held.
    play({{0x90, 60, 90}, {0x90, 64, 80}, {0x90, 67, 70}, {0x80, 60, 0}, {0x90, 64, 0}});
    EXPECT_FALSE(w->timeredraw->isActive()) << "one key still held";
    play({{0x80, 67, 0}});
    EXPECT_TRUE(w->timeredraw->isActive());
    // Released keys stay in the set until the chord is written; dropping them on release would
    // leave only the last key for the score.
    EXPECT_EQ(w->heldkeys.count(), 3u);
    EXPECT_TRUE(w->heldkeys.test(60) && w->heldkeys.test(64) && w->heldkeys.test(67));
    const int records = doc.journal.recordcount;
    // The handler is called directly, so the test does not depend on the timer's interval.
    timeredrawTimer(*w);
    EXPECT_EQ(pitchesat(1, 200), (std::vector<int>{60, 64, 67}));
    const Tstaverecord &r = *score.staves[1];
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].typ == oknote) {
            EXPECT_EQ(r.objects[k].note.d, 3) << "a crotchet";
            EXPECT_EQ(r.objects[k].note.s, 0) << "low notes take stems up";
        }
    EXPECT_EQ(session.cursorx, 270) << "medium spacing 30 and keyboard spacing 40";
    // The three notes share one undo record, so a single undo takes back the chord.
    EXPECT_EQ(doc.journal.recordcount, records + 1);
    EXPECT_TRUE(w->heldkeys.none());
    EXPECT_EQ(w->heldpressed + w->heldreleased, 0);

    // Near the stave's end the cursor stops at it.
    session.cursorx = 450;
    play({{0x90, 72, 90}, {0x80, 72, 0}});
    timeredrawTimer(*w);
    EXPECT_EQ(pitchesat(1, 450), (std::vector<int>{72}));
    EXPECT_EQ(session.cursorx, 500);
}

TEST_F(Midikeyboard, OctaveShiftStoresHigherButEchoesThePlayedKey)
{
    // Instrument numbers count from 1 and MIDI programs from 0, so instrument 1 appears in the log
    // as program 0.
    score.staves[1]->midiU = 1;
    // One octave up stores key 60 as 60 + 12 = 72. The echo still uses 60, and with velocity 60
    // instead of the 100 that was played.
    keyboardoctave = 1;
    open();
    w->actogglefeedbackExecute();
    ASSERT_TRUE(w->feedbackon());
    play({{0x90, 60, 100}});
    EXPECT_TRUE(w->heldkeys.test(72));
    EXPECT_FALSE(w->heldkeys.test(60));
    play({{0x80, 60, 0}});
    const std::vector<Message> want{{0xC0, 0, 0}, {0x90, 0x3C, 0x3C}, {0x80, 0x3C, 0x3C}};
    EXPECT_EQ(platform::midilog(), want);
    timeredrawTimer(*w);
    EXPECT_EQ(pitchesat(1, 200), (std::vector<int>{72}));
    // This is a global, so it is put back for the tests that follow.
    keyboardoctave = 0;
}

TEST_F(Midikeyboard, MessagesThatCollectNothing)
{
    struct Case {
        const char *what;
        uint8_t mode;
        int32_t x;
        std::array<int, 3> message;
        int beeps;
    } cases[] = {
        {"a Note On on the second channel", emkeyboard, 200, {0x91, 60, 90}, 0},
        {"a controller", emkeyboard, 200, {0xB0, 64, 127}, 0},
        {"active sensing", emkeyboard, 200, {0xFE, 0, 0}, 0},
        {"outside the Keyboard mode", emmusic, 200, {0x90, 60, 90}, 0},
        {"the cursor beyond the music area", emkeyboard, 451, {0x90, 60, 90}, 1},
        {"the cursor over the clef", emkeyboard, 20, {0x90, 60, 90}, 1},
    };
    open();
    // Messages that are no concern of the note entry pass in silence, while a proper Note On at an
    // unusable place beeps once. The beep count is cleared for each row so that rows do not add
    // up.
    for (const Case &c : cases) {
        session.editmode = c.mode;
        session.cursorx = c.x;
        hooks.beeps = 0;
        play({c.message});
        EXPECT_TRUE(w->heldkeys.none()) << c.what;
        EXPECT_EQ(w->heldpressed, 0) << c.what;
        EXPECT_EQ(hooks.beeps, c.beeps) << c.what;
    }
    // The last usable place: maxx - 10 - keyboard spacing.
    session.editmode = emkeyboard;
    // With the stave ending at 500 this is 500 - 10 - 40 = 450, the counterpart of the 451 refused
    // above.
    session.cursorx = 450;
    play({{0x90, 60, 90}});
    EXPECT_TRUE(w->heldkeys.test(60));
    // A chord released with the cursor moved off the music beeps and is forgotten.
    play({{0x80, 60, 0}});
    // The place is checked again when the chord is written, not only when the key is pressed: 495
    // lies beyond 450, so nothing is added and the cursor stays, but the held keys are still
    // cleared.
    session.cursorx = 495;
    hooks.beeps = 0;
    const int objects = score.staves[1]->nobj;
    timeredrawTimer(*w);
    EXPECT_EQ(hooks.beeps, 1);
    EXPECT_EQ(score.staves[1]->nobj, objects);
    EXPECT_TRUE(w->heldkeys.none());
    EXPECT_EQ(session.cursorx, 495);
}

TEST_F(Midikeyboard, PercussionSoundsAloneAndEveryChannelIsSilencedAtClose)
{
    score.staves[1]->midiU = 41;
    open();
    std::bitset<256> keys;
    keys.set(60);
    keys.set(64);
    w->playheldnotes(1, keys, 80);
    // Percussion goes out on channel 9 counted from 0, hence status 0x99, and without a program
    // change.
    w->playnote(38, 100);
    w->notesoff();
    const std::vector<Message> sounded{{0xC0, 40, 0}, {0x90, 60, 80}, {0x90, 64, 80}, {0x99, 38, 100},
                                       {0x80, 60, 0}, {0x80, 64, 0}};
    EXPECT_EQ(platform::midilog(), sounded) << "the drum has no Note Off; the chord's go to its own channel";
    platform::resetmidilog();
    w->formclose();
    // Controller 123 is All Notes Off, sent on the stave's channel 0 and on the percussion channel
    // 9.
    const std::vector<Message> silenced{{0xB0, 123, 0}, {0xB9, 123, 0}};
    EXPECT_EQ(platform::midilog(), silenced);
}

TEST_F(Midikeyboard, ChordPlayedThroughTheReplayingDevice)
{
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath(QStringLiteral("keys.txt")).toStdString();
    // Set before the devices are counted, since the test takes the last device in the list as the
    // replaying one, and before open(), which opens that device.
    platform::setmidireplayfile(file);
    frame.device = midiinputinstance().count() - 1;
    open();
    ASSERT_NE(midiinputinstance().devicehandle(frame.device), nullptr);
    {
        // Written under another name and renamed when complete, so the device that is already
        // waiting for the file cannot read half of it.
        QFile f(QString::fromStdString(file + ".part"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0 90 3C 50\n5 90 40 50\n5 90 43 50\n20 80 3C 00\n5 80 40 00\n5 80 43 00\n"
                "20 90 3E 50\n20 80 3E 00\n");
        f.close();
        ASSERT_TRUE(QFile::rename(f.fileName(), QString::fromStdString(file)));
    }
    // A note at 270 can only appear after the first chord has moved the cursor from 200 by 70, so
    // waiting for the second note covers both.
    ASSERT_TRUE(waitfor([&] { return !pitchesat(1, 270).empty(); }));
    EXPECT_EQ(pitchesat(1, 200), (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(pitchesat(1, 270), (std::vector<int>{62}));
    EXPECT_EQ(session.cursorx, 340);
    w->formclose();
    EXPECT_EQ(midiinputinstance().devicehandle(frame.device), nullptr) << "closing the window closes the device";
    platform::setmidireplayfile({});
}

TEST_F(Midikeyboard, InstrumentGroupSoundsOnItsMembersChannels)
{
    // Each member has an instrument, a transposition and a volume, and sounds on the channel of
    // its index. For key 60 at velocity 100, member 4 sends program 73 and key 60 + 12 = 72 at 100
    // * 64 / 127 = 50.
    Tstavegroup &g = score.stavegroups[140];
    g.name = "Trio";
    g.members[1] = {41, 0, 127};
    g.members[2] = {43, -12, 127};
    g.members[4] = {74, 12, 64};
    score.staves[1]->midiU = 140;
    open();
    std::bitset<256> keys;
    keys.set(60);
    keys.set(64);
    w->playheldnotes(1, keys, 100);
    const std::vector<Message> sounded{
        {0xC1, 40, 0}, {0x91, 60, 100}, {0xC2, 42, 0}, {0x92, 48, 100}, {0xC4, 73, 0}, {0x94, 72, 50},
        {0xC1, 40, 0}, {0x91, 64, 100}, {0xC2, 42, 0}, {0x92, 52, 100}, {0xC4, 73, 0}, {0x94, 76, 50}};
    EXPECT_EQ(platform::midilog(), sounded);
    platform::resetmidilog();
    w->notesoff();
    // Every sounding key, the members' included, off on channels 0 to 5.
    std::vector<Message> off;
    for (int k : {48, 52, 60, 64, 72, 76})
        for (int c = 0; c <= 5; ++c) off.push_back({uint8_t(0x80 | c), uint8_t(k), 0});
    EXPECT_EQ(platform::midilog(), off);
    // Empties the group again, so that its members do not stay behind in the score.
    g = Tstavegroup{};

    // Silence sounds nothing and starts no timer.
    platform::resetmidilog();
    score.staves[1]->midiU = 129;
    // The chord played above may have left this timer running, so it is stopped first; otherwise
    // it could not show whether the silent instrument starts it.
    w->timernoteoff->stop();
    w->playheldnotes(1, keys, 100);
    EXPECT_TRUE(platform::midilog().empty());
    EXPECT_FALSE(w->timernoteoff->isActive());
}

TEST_F(Midikeyboard, InstrumentDemonstrations)
{
    open();
    EXPECT_EQ(w->playinstrumentrange(1, 40, 80, 90, 0), 1);
    // Only Note Ons of channel 0 are collected; program changes and releases in the log are passed
    // over.
    std::vector<int> played;
    for (const Message &m : platform::midilog())
        if (m[0] == 0x90) played.push_back(m[1]);
    // Wide ranges step by the offset modulo 3: 4, then 3 at offsets 4, 7, 10 ...
    EXPECT_EQ(played, (std::vector<int>{40, 44, 47, 50, 53, 56, 59, 62, 65, 68, 71, 74, 77, 80}));
    platform::resetmidilog();
    // The step table is indexed by the offset reached, not by the number of steps: offset 0 steps
    // 2, offset 2 steps 1, offset 3 steps 2, then 5, 7, 9 and 10 lead to 12, which is key 72.
    EXPECT_EQ(w->playinstrumentrange(1, 60, 72, 90, 0), 1);
    played.clear();
    for (const Message &m : platform::midilog())
        if (m[0] == 0x90) played.push_back(m[1]);
    // Narrow ones by the offset modulo 7 in 2, 2, 1, 2, 2, 2, 1.
    EXPECT_EQ(played, (std::vector<int>{60, 62, 63, 65, 67, 69, 70, 72}));

    // A violin (41) sounds an octave up and is released each step.
    platform::resetmidilog();
    // The log has to open with program 40 and close with controller 0x78, All Sound Off. Seven
    // keys must be matched by seven Note Offs, so no note depends on that last message to stop.
    w->playinstrumentscale(41, 80, 0);
    const std::vector<Message> log = platform::midilog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), (Message{0xC0, 40, 0}));
    EXPECT_EQ(log.back(), (Message{0xB0, 0x78, 0x00}));
    std::vector<int> keys;
    int offs = 0;
    for (const Message &m : log) {
        if (m[0] == 0x90) keys.push_back(m[1]);
        offs += m[0] == 0x80;
    }
    EXPECT_EQ(keys, (std::vector<int>{48, 60, 72, 76, 79, 84, 88}));
    EXPECT_EQ(offs, 7);
}

} // namespace
