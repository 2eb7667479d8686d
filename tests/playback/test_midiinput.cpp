/*
 * Tests the MIDI input layer: the device list behind midiinputinstance, and the Tmidiincomponent
 * that selects a device by number or name. The replay tests set a replay path, open the last
 * device of the list and then write a text file, which the device turns into handler calls. The
 * handlers store what they get in a Received under its mutex and signal it, while the test thread
 * blocks in waitfor until enough has come. The handlers refer to locals of the test, so they are
 * cleared before it ends.
 */
#include "../support/scoretest.h"
#include "playback/midiinput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <condition_variable>
#include <mutex>

namespace {
using Midiinput = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// What the handlers received, with a wait for a number of messages.
struct Received {
    // Guards shorts and sysex while the handlers fill them; arrived is signalled after each
    // addition.
    std::mutex mutex;
    std::condition_variable arrived;
    // Device index, status byte and two data bytes, in order of arrival.
    std::vector<std::array<int, 4>> shorts;
    std::vector<std::vector<uint8_t>> sysex;

    // The counts are totals since the start, not further messages, and are minimums. What arrived
    // before the call counts too, as the condition is tested before sleeping. False means ten
    // seconds passed without reaching them.
    bool waitfor(size_t shortcount, size_t sysexcount)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(10),
                                [&] { return shorts.size() >= shortcount && sysex.size() >= sysexcount; });
    }
};

// Writes the file beside its final name and moves it there, as a test
// program must so that the device never reads half a file.
void writereplay(const std::string &path, const QByteArray &text)
{
    QFile f(QString::fromStdString(path + ".part"));
    // A failed ASSERT leaves this function but not the test that called it, which then runs on to
    // its own wait.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    // QFile::rename does not overwrite, so a second file under the same path can be put in place
    // only after the device has taken the first.
    ASSERT_TRUE(QFile::rename(f.fileName(), QString::fromStdString(path)));
}

TEST_F(Midiinput, ReplayingDeviceHandsEveryMessageToTheHandlerWithItsIndex)
{
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath(QStringLiteral("replay.txt")).toStdString();
    platform::setmidireplayfile(file);
    Tmidiinput &in = midiinputinstance();
    // The replaying device stands last in the list, after whatever the machine itself offers.
    const int last = in.count() - 1;
    ASSERT_GE(last, 0);
    EXPECT_EQ(in.names().back(), platform::replayingmidiinputname);

    Received got;
    in.setmidihandler([&](int device, uint8_t s, uint8_t d1, uint8_t d2) {
        std::lock_guard<std::mutex> lock(got.mutex);
        got.shorts.push_back({device, s, d1, d2});
        got.arrived.notify_all();
    });
    in.setsysexhandler([&](int device, const std::vector<uint8_t> &bytes) {
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_EQ(device, last);
        got.sysex.push_back(bytes);
        got.arrived.notify_all();
    });
    EXPECT_EQ(in.devicehandle(last), nullptr);
    in.opendevice(last);
    platform::Midiinputport *open = in.devicehandle(last);
    ASSERT_NE(open, nullptr);
    in.opendevice(last); // open already: nothing
    EXPECT_EQ(in.devicehandle(last), open);

    // A long system-exclusive message comes in pieces of at most 2048 bytes.
    QByteArray sysex = "0 F0";
    // 4998 data bytes with F0 and F7 make 5000, so the pieces expected below are 2048, 2048 and
    // 904 bytes long.
    for (int i = 0; i < 4998; ++i) sysex += " 11";
    sysex += " F7\n";
    // The # line, the blank line and "not a message" must yield no call and must not stop the
    // lines after them: five short messages remain.
    writereplay(file, "# held C then its release, clock and active sensing\n"
                      "0 90 3C 64\n"
                      "\n"
                      "30 80 3C 00\n"
                      "0 F8\n"
                      "0 FE\n"
                      "not a message\n" +
                          sysex + "0 91 40 7F\n");
    ASSERT_TRUE(got.waitfor(5, 3));
    // The one-byte messages F8 and FE reach the handler with both data bytes 0.
    const std::vector<std::array<int, 4>> want{
        {last, 0x90, 0x3C, 0x64}, {last, 0x80, 0x3C, 0}, {last, 0xF8, 0, 0}, {last, 0xFE, 0, 0}, {last, 0x91, 0x40, 0x7F}};
    EXPECT_EQ(got.shorts, want);
    ASSERT_EQ(got.sysex.size(), 3u);
    EXPECT_EQ(got.sysex[0].size(), 2048u);
    EXPECT_EQ(got.sysex[1].size(), 2048u);
    EXPECT_EQ(got.sysex[2].size(), 5000u - 4096u);
    EXPECT_EQ(got.sysex[0].front(), 0xF0);
    EXPECT_EQ(got.sysex[2].back(), 0xF7);
    // The file was taken: it plays once.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));

    in.closedevice(last);
    EXPECT_EQ(in.devicehandle(last), nullptr);
    in.closedevice(last); // closed already: nothing
    // The handlers hold references to got and last, which die with this test.
    in.setmidihandler({});
    in.setsysexhandler({});
    platform::setmidireplayfile({});
}

// The context switches of this process's thread named `name`, or -1.
long threadswitches(const std::string &name)
{
    // Linux keeps a directory here for each thread of the process, with the thread's name in comm.
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string got;
        std::getline(comm, got);
        if (got != name) continue;
        std::ifstream status(task.path() / "status");
        long total = 0;
        // Two lines of status match, the voluntary and the nonvoluntary switches, and both are
        // added: 12 and 3 give 15.
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
        return total;
    }
    return -1;
}

// An open device with nothing to play sleeps until its file's folder
// changes; a folder made after the device opened is watched once it exists.
TEST_F(Midiinput, ReplayingDeviceIdleMakesNoWakeUpsAndFindsAFolderMadeLater)
{
    QTemporaryDir dir;
    const std::string folder = QDir(dir.path()).filePath(QStringLiteral("later")).toStdString();
    const std::string file = folder + "/replay.txt";
    // The folder of this path does not exist yet, and the device is opened before it is made;
    // making it first would leave the late watch untested.
    platform::setmidireplayfile(file);
    Tmidiinput &in = midiinputinstance();
    const int last = in.count() - 1;
    Received got;
    in.setmidihandler([&](int device, uint8_t s, uint8_t d1, uint8_t d2) {
        std::lock_guard<std::mutex> lock(got.mutex);
        got.shorts.push_back({device, s, d1, d2});
        got.arrived.notify_all();
    });
    in.opendevice(last);
    ASSERT_NE(in.devicehandle(last), nullptr);

    std::filesystem::create_directory(folder);
    writereplay(file, "0 90 3C 64\n");
    ASSERT_TRUE(got.waitfor(1, 0));

    // Watching now: a quarter of a second with nothing written wakes the
    // thread not once.
    // Let the thread settle into its wait after the file it played.
    long before = threadswitches("svmidireplay");
    // A result of -1 would mean that no thread has this name, and the comparisons below would then
    // hold without proving anything.
    ASSERT_GE(before, 0);
    // Samples every 50 ms until two readings agree, for two seconds at most; before ends as the
    // count of the settled thread.
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = threadswitches("svmidireplay");
        if (now == before) break;
        before = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(threadswitches("svmidireplay"), before);

    // The same path again: the device must still be watching after its idle spell and after taking
    // the first file.
    writereplay(file, "0 80 3C 00\n");
    ASSERT_TRUE(got.waitfor(2, 0));
    const std::vector<std::array<int, 4>> want{{last, 0x90, 0x3C, 0x64}, {last, 0x80, 0x3C, 0}};
    EXPECT_EQ(got.shorts, want);

    in.closedevice(last);
    in.setmidihandler({});
    platform::setmidireplayfile({});
}

TEST_F(Midiinput, IndicesOutsideTheListAreRefused)
{
    Tmidiinput &in = midiinputinstance();
    // The nearest invalid index on either side: one below the first device and one past the last.
    for (int index : {-1, in.count()}) {
        const std::string text = "Tmidiinput: Device index out of bounds! (" + std::to_string(index) + ")";
        // Pointers to members, so that opening and closing are held to the same message.
        for (auto call : {&Tmidiinput::opendevice, &Tmidiinput::closedevice}) {
            try {
                (in.*call)(index);
                ADD_FAILURE() << "index " << index << " accepted";
            } catch (const std::runtime_error &e) {
                EXPECT_EQ(e.what(), text);
            }
        }
    }
}

// Selecting by number must change the name and selecting by name must change the number, so the
// two are checked against each other.
TEST_F(Midiinput, ComponentSelectsDevicesByNumberAndName)
{
    Tmidiincomponent c;
    const std::vector<std::string> names = platform::midiinputnames();
    ASSERT_EQ(c.devicecount(), int(names.size()));
    EXPECT_EQ(c.state(), Tmidiincomponent::closed);
    EXPECT_EQ(c.deviceid(), 0);
    EXPECT_EQ(c.productname(), names.front());
    EXPECT_EQ(c.capacity(), 1024);
    EXPECT_EQ(c.sysexbuffersize(), 4096);
    EXPECT_EQ(c.sysexbuffercount(), 16);
    for (int id = 0; id < c.devicecount(); ++id) {
        c.setdeviceid(id);
        EXPECT_EQ(c.productname(), names[size_t(id)]);
    }
    c.setproductname(platform::replayingmidiinputname);
    EXPECT_EQ(c.deviceid(), c.devicecount() - 1);

    // Selections that must be refused: a number one past the last, a name not in the list, and a
    // name in lower case. The space that ends the two name messages is part of the expected text.
    struct Case {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[&] { c.setdeviceid(c.devicecount()); }, "Invalid device ID"},
        {[&] { c.setproductname("MIDI Mapper"); }, "MIDI Input Device MIDI Mapper not installed "},
        {[&] { c.setproductname("replaying midi input"); }, "MIDI Input Device replaying midi input not installed "},
    };
    for (const Case &k : cases) {
        try {
            k.call();
            ADD_FAILURE() << k.text;
        } catch (const Emidiinputerror &e) {
            // The text is a std::string, so this compares characters and not pointers.
            EXPECT_EQ(e.what(), k.text);
        }
    }
    // The refused calls have left the earlier selection, the last device, in place.
    EXPECT_EQ(c.deviceid(), c.devicecount() - 1);
}

} // namespace
