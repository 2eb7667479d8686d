/*
 * Tests Tmidistream, which writes a MIDI file event by event, by comparing the bytes left on disk
 * with values worked out by hand. The calls go in a fixed order: writeheader, then begintrack, the
 * events, writeendoftrack and finishtrack for a track, and closetrack last. Times are crotchets
 * from the start of the track and become ticks, 96 to a crotchet in these files. trackbytes wraps
 * that order round a body of events for the tests that need one track.
 */
#include "playback/midistream.h"

#include "smfreader.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sv;
using svtest::filebytes;
using svtest::readsmf;

namespace {

// The same name gives the same path, so tests that may run at once need different names.
std::string tempmid(const std::string &name)
{
    return (std::filesystem::temp_directory_path() / ("svtest_" + name + ".mid")).string();
}

using Bytes = std::vector<uint8_t>;

// The bytes of one track holding what "body" writes, End of Track at "end".
Bytes trackbytes(const std::function<void(Tmidistream &)> &body, double end = 0)
{
    std::string path = tempmid("track");
    {
        // The inner block ends the stream's life before the file is read back.
        Tmidistream s(path);
        s.writeheader(1, 1, 96);
        s.begintrack();
        body(s);
        s.writeendoftrack(end);
        s.finishtrack();
        s.closetrack();
    }
    Bytes all = filebytes(path);
    // Also checks the track length and the End of Track for the tests that use this helper.
    EXPECT_NO_THROW(readsmf(all));
    std::filesystem::remove(path);
    // 14 bytes of MThd chunk and 8 of MTrk tag and length make 22.
    return Bytes(all.begin() + 22, all.end()); // past MThd and the MTrk header
}

} // namespace

TEST(Midistream, VariableLengthQuantities)
{
    // The values lie on both sides of the steps from one byte to two and from two to three;
    // 0x0FFFFFFF is the largest that four bytes hold.
    struct Case { uint32_t v; Bytes b; } cases[] = {
        {0, {0x00}}, {127, {0x7F}}, {128, {0x81, 0x00}}, {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case &c : cases) EXPECT_EQ(encodevarlen(c.v), c.b) << c.v;
}

TEST(Midistream, HeaderAndEmptyTrack)
{
    std::string path = tempmid("empty");
    {
        Tmidistream s(path);
        s.writeheader(1, 2, 96);
        s.begintrack();
        s.writeendoftrack(0);
        s.finishtrack();
        s.begintrack();
        s.writeendoftrack(0);
        s.closetrack(); // a forgotten finishtrack still gets its length
    }
    Bytes b = filebytes(path);
    // The track length 4 counts the delta byte and the three bytes of End of Track.
    Bytes expect = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
                    'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00,
                    'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(b, expect);
    EXPECT_EQ(svtest::independentreaders(path), "");
    std::filesystem::remove(path);
}

TEST(Midistream, TicksRoundHalvesToEven)
{
    // 0.5 crotchet = 48 ticks; 1/192 = 0.5 tick -> 0; 3/192 = 1.5 ticks -> 2
    Bytes b = trackbytes([](Tmidistream &s) {
        s.writenoteon(0, 60, 100, 1.0 / 192);
        s.writenoteoff(0, 60, 3.0 / 192);
        // Tick 48, written as a delta of 46 because the event before was rounded to tick 2: deltas
        // run between rounded ticks, so rounding errors do not add up.
        s.writenoteon(0, 62, 100, 0.5);
        s.writenoteoff(0, 62, 0.5 + 128.0 / 96);
    });
    Bytes expect = {0x00, 0x90, 60, 100, 0x02, 0x80, 60, 0x00, 46, 0x90, 62, 100, 0x81, 0x00, 0x80, 62, 0x00,
                    0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(b, expect);
}

TEST(Midistream, MetaEvents)
{
    Bytes b = trackbytes([](Tmidistream &s) {
        s.writetext("Produced by Scorevane");
        s.writetempo(120, 0);
        s.writetempo(90, 0);
        s.writetempo(0, 0);   // skipped
        s.writetempo(2, 0);   // would wrap in three bytes: the largest value instead
        s.writetimesignature(6, 8, 0);
        s.writetimesignature(3, 4, 0);
        s.writetimesignature(5, 3, 0);
        s.writekeysignature(-3, 0);
        s.writekeysignature(2, 0);
    });
    Bytes expect = {0x00, 0xFF, 0x01, 21};
    for (char c : std::string("Produced by Scorevane")) expect.push_back(uint8_t(c));
    // Tempos are microseconds a crotchet: 60000000 / 120 = 500000 = 07 A1 20. At 2 a minute the
    // value would be 30000000, above the limit FF FF FF. The lower number of a time signature is
    // stored as a power of two, 8 as 3 and 4 as 2; 3 is no such power and gives 2. Three flats,
    // -3, become FD.
    Bytes rest = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                  0x00, 0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2A,
                  0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,
                  0x00, 0xFF, 0x58, 0x04, 6, 3, 0x18, 0x08,
                  0x00, 0xFF, 0x58, 0x04, 3, 2, 0x18, 0x08,
                  0x00, 0xFF, 0x58, 0x04, 5, 2, 0x18, 0x08,
                  0x00, 0xFF, 0x59, 0x02, 0xFD, 0x00,
                  0x00, 0xFF, 0x59, 0x02, 0x02, 0x00,
                  0x00, 0xFF, 0x2F, 0x00};
    expect.insert(expect.end(), rest.begin(), rest.end());
    EXPECT_EQ(b, expect);
}

TEST(Midistream, ChannelEventsSkipThePercussionChannel)
{
    Bytes b = trackbytes([](Tmidistream &s) {
        s.writeprogramchange(0, 1, 0);
        s.writeprogramchange(8, 0, 0);
        s.writeprogramchange(9, 41, 0);
        s.writenoteon(14, 64, 80, 0);
        s.writenoteoff(14, 64, 0);
        s.writepercussionnote(38, 90, 0);
        s.writeallsoundoff(0, 0);
        s.writepitchbend(3, 10240, 0);
    });
    // Channels from 9 up move one higher, so 9 gives CA and 14 gives 9F, leaving 9 to percussion.
    // Programs count from 1 in the call and from 0 in the file: 41 becomes 40, while 0 stays 0.
    // The bend 10240 is 80 x 128, sent low seven bits first as 00 50.
    Bytes expect = {0x00, 0xC0, 0x00, 0x00, 0xC8, 0x00, 0x00, 0xCA, 40, 0x00, 0x9F, 64, 80, 0x00, 0x8F, 64, 0x00,
                    0x00, 0x99, 38, 90, 0x00, 0xB0, 0x78, 0x00, 0x00, 0xE3, 0x00, 0x50, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(b, expect);
    for (int c = 0; c <= 14; ++c) EXPECT_NE(midichannel(c), 9) << c;
}

TEST(Midistream, TracksRestartTheirDeltasAndReadBackElsewhere)
{
    std::string path = tempmid("two");
    {
        Tmidistream s(path);
        s.writeheader(1, 2, 96);
        s.begintrack();
        s.writetempo(100, 0);
        s.writeendoftrack(0);
        s.finishtrack();
        s.begintrack();
        s.writenoteon(0, 60, 64, 2);
        // Tick 288000 less 192 is a delta of 287808, which needs three bytes.
        s.writenoteoff(0, 60, 3000);  // a long delta of several bytes
        s.writeendoftrack(3000);
        s.finishtrack();
        s.closetrack();
    }
    svtest::Smffile f = readsmf(filebytes(path));
    ASSERT_EQ(f.tracks.size(), 2u);
    // Counted from the start of this track, not from the end of the one before.
    EXPECT_EQ(f.tracks[1][0].delta, 192u);
    EXPECT_EQ(f.tracks[1][1].tick, 288000u);
    EXPECT_EQ(f.tracklengths[1], 5u + 6u + 4u); // deltas of two and three bytes
    EXPECT_EQ(svtest::independentreaders(path), "");
    std::filesystem::remove(path);
}

TEST(Midistream, UnwritableFileIsAnError)
{
    // The constructor itself throws, before a header is asked for.
    EXPECT_THROW(Tmidistream("/nonexistent-folder/x.mid"), Estreamerror);
}
