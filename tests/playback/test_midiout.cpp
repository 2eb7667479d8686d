#include "playback/midiout.h"

#include "platform/midi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

using namespace sv;

namespace {

Tmidioutput &logging(Tmidioutput &out)
{
    out.setproductname(platform::loggingmidioutputname);
    return out;
}

} // namespace

TEST(Midioutput, SelectsDevicesByNumberAndName)
{
    Tmidioutput out;
    EXPECT_FALSE(out.isopen());
    EXPECT_EQ(out.deviceid(), 0);
    EXPECT_EQ(out.productname(), "");
    EXPECT_GE(out.devicecount(), 2);
    out.setdeviceid(-1);
    EXPECT_EQ(out.productname(), "MIDI Mapper");
    out.setdeviceid(0);
    EXPECT_EQ(out.productname(), "Scorevane synthesizer");
    logging(out);
    EXPECT_EQ(out.deviceid(), out.devicecount() - 1);
    try {
        out.setdeviceid(out.devicecount());
        FAIL();
    } catch (const Emidioutputerror &e) {
        EXPECT_STREQ(e.what(), "Invalid device ID");
    }
    EXPECT_THROW(out.setdeviceid(-2), Emidioutputerror);
    try {
        out.setproductname("No such synth");
        FAIL();
    } catch (const Emidioutputerror &e) {
        EXPECT_STREQ(e.what(), "MIDI output Device No such synth not installed");
    }
}

TEST(Midioutput, LoggingDeviceRecordsMessages)
{
    platform::resetmidilog();
    Tmidioutput out;
    logging(out);
    EXPECT_FALSE(out.closedevice());
    ASSERT_TRUE(out.opendevice());
    EXPECT_TRUE(out.isopen());
    try {
        out.setdeviceid(0);
        FAIL();
    } catch (const Emidioutputerror &e) {
        EXPECT_STREQ(e.what(), "Change to DeviceID while device was open");
    }
    EXPECT_THROW(out.setproductname("x"), Emidioutputerror);
    EXPECT_TRUE(out.isopen());
    int done = 0;
    out.onmidioutput = [&](Tmidioutput &) { ++done; };
    out.putshortmessage(0x90, 60, 127);
    uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    out.putlongmessage(sysex, 6);
    out.putlongmessage(sysex, 0); // no block
    out.putevent(Tmidievent{0xC0, 5, 0, {}});
    EXPECT_EQ(done, 1);
    auto log = platform::midilog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], (std::vector<uint8_t>{0x90, 0x3C, 0x7F}));
    EXPECT_EQ(log[1], std::vector<uint8_t>(sysex, sysex + 6));
    EXPECT_EQ(log[2], (std::vector<uint8_t>{0xC0, 5, 0}));
    EXPECT_TRUE(out.closedevice());
    EXPECT_FALSE(out.isopen());
    EXPECT_THROW(out.putevent(Tmidievent{0x90, 60, 0, {}}), Emidioutputerror);
    EXPECT_THROW(out.putshortmessage(0x90, 60, 0), Emidioutputerror);
}

TEST(Midioutput, SynthesizerWithoutSoundFailsSoft)
{
    // No sound card here: the built-in synthesizer refuses to open, quietly.
    Tmidioutput out;
    out.setdeviceid(0);
    bool opened = out.opendevice();
    if (opened) {
        EXPECT_NO_THROW(out.putshortmessage(0x90, 60, 100));
        EXPECT_NO_THROW(out.putshortmessage(0x80, 60, 0));
        EXPECT_TRUE(out.closedevice());
    } else {
        EXPECT_FALSE(out.isopen());
        EXPECT_FALSE(out.lasterror().empty());
    }
}

// Opened in the background, the synthesizer answers at once; its first note
// waits for the load. Where it cannot play (no sound card, no SoundFont) the
// device ends as one that failed to open, with the same reason, and the
// note is dropped without an error.
TEST(Midioutput, SynthesizerOpenedInTheBackgroundEndsAsAPlainOpenWould)
{
    std::string reason;
    const bool plays = platform::openmidioutput(0, reason) != nullptr;

    Tmidioutput out;
    out.setdeviceid(0);
    const bool opened = out.opendevice(true);
    if (!opened) {
        // Refused at once: nothing was left to load.
        EXPECT_FALSE(plays);
        EXPECT_EQ(out.lasterror(), errortext(reason));
        return;
    }
    EXPECT_TRUE(out.isopen());
    EXPECT_NO_THROW(out.putshortmessage(0x90, 60, 100));
    EXPECT_EQ(out.isopen(), plays);
    if (plays) {
        EXPECT_NO_THROW(out.putshortmessage(0x80, 60, 0));
        EXPECT_TRUE(out.lasterror().empty());
    } else {
        EXPECT_EQ(out.lasterror(), errortext(reason));
        EXPECT_THROW(out.putshortmessage(0x80, 60, 0), Emidioutputerror);
    }
}

// The synthesizer library is not mapped until a sound is made; then it is
// found. Run in a fresh process: other tests here open the synthesizer.
TEST(MidioutputDeathTest, SynthesizerLibraryLoadsOnTheFirstSound)
{
    if (platform::soundfontpath().empty()) GTEST_SKIP() << "no SoundFont: no synthesizer is made";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto mapped = [] {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find("libfluidsynth") != std::string::npos) return true;
        return false;
    };
    EXPECT_EXIT(
        {
            if (mapped()) {
                std::cerr << "mapped at start";
                std::_Exit(1);
            }
            // Fails on the missing files, after the synthesizer is made.
            platform::rendermidifiletowav("/nonexistent.mid", "/nonexistent/out.wav");
            std::_Exit(mapped() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
