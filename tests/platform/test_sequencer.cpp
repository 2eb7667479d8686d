// The sequencer plays a hand-made Standard MIDI File (two tracks, running
// status, a tempo change, a system-exclusive block) to the logging device in
// order and at the written times, reports the end, and stops on request.
#include "platform/canvas.h"
#include "platform/midi.h"
#include "platform/sequencer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fstream>

namespace {

using namespace sv::platform;

std::vector<uint8_t> track(const std::vector<uint8_t> &events)
{
    std::vector<uint8_t> t{'M', 'T', 'r', 'k', 0, 0, 0, 0};
    const uint32_t n = uint32_t(events.size());
    t[4] = uint8_t(n >> 24), t[5] = uint8_t(n >> 16), t[6] = uint8_t(n >> 8), t[7] = uint8_t(n);
    t.insert(t.end(), events.begin(), events.end());
    return t;
}

std::string writefile(const QTemporaryDir &dir)
{
    // 96 ticks per crotchet; the tempo halves the crotchet to 0.25 s at tick 96.
    std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
    const auto a = track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // 500000 us
                          0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,       // 250000 us at 96
                          0x00, 0xFF, 0x2F, 0x00});
    const auto b = track({0x00, 0xC0, 0x05,                               // program
                          0x00, 0x90, 60, 100,                            // note on
                          0x60, 62, 90,                                   // running status at 96
                          0x60, 0xF0, 0x03, 0x7E, 0x01, 0xF7,             // sysex at 192
                          0x00, 0x80, 60, 0,
                          0x00, 0xFF, 0x2F, 0x00});
    file.insert(file.end(), a.begin(), a.end());
    file.insert(file.end(), b.begin(), b.end());
    const std::string path = dir.filePath(QStringLiteral("t.mid")).toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), long(file.size()));
    return path;
}

bool waitfor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(Sequencer, PlaysInOrderAtTheWrittenTimesAndReportsTheEnd)
{
    sv::ensureguiapplication();
    QTemporaryDir dir;
    const std::string path = writefile(dir);
    Midisequencer seq;
    EXPECT_FALSE(seq.open(dir.filePath(QStringLiteral("none.mid")).toStdString(), midioutputcount() - 1).empty());
    ASSERT_EQ(seq.open(path, midioutputcount() - 1), "");
    EXPECT_DOUBLE_EQ(seq.length(), 0.5 + 0.25) << "one crotchet at each tempo";

    resetmidilog();
    playbackspeed = 10;
    std::vector<Sequencerresult> ends;
    QElapsedTimer clock;
    clock.start();
    qint64 took = 0;
    ASSERT_EQ(seq.play([&](Sequencerresult r) {
                  took = clock.elapsed();
                  ends.push_back(r);
              }),
              "");
    ASSERT_TRUE(waitfor([&] { return !ends.empty(); }));
    EXPECT_GE(took, 70) << "0.75 s of music ten times faster";
    EXPECT_EQ(ends, std::vector<Sequencerresult>{Sequencerresult::successful});
    const std::vector<std::vector<uint8_t>> expected{
        {0xC0, 5, 0}, {0x90, 60, 100}, {0x90, 62, 90}, {0xF0, 0x7E, 0x01, 0xF7}, {0x80, 60, 0}};
    EXPECT_EQ(midilog(), expected);

    // Stopped before the first due time: aborted, and every channel silenced.
    resetmidilog();
    playbackspeed = 0.01;
    ends.clear();
    ASSERT_EQ(seq.play([&](Sequencerresult r) { ends.push_back(r); }), "");
    seq.stop();
    EXPECT_FALSE(seq.playing());
    ASSERT_TRUE(waitfor([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<Sequencerresult>{Sequencerresult::aborted});
    const auto log = midilog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), (std::vector<uint8_t>{0xBF, 123, 0}));
    playbackspeed = 1;
}

} // namespace
