/*
 * Builds small scores stave by stave, has assigntracks share out MIDI tracks among the voices, and
 * checks the numbering; the tuning test checks pitch bends and a pitch-class track without a
 * score. Stave s has its upper voice at index 2s-1 of voicetracks and its lower at 2s.
 */
#include "../support/scoretest.h"
#include "playback/tracks.h"

#include "../model/scorebuilder.h"

#include <cmath>

namespace {
using Tunings = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

class Tracks : public svtest::ScoreTest {
protected:
    Ttracks tracks;
    Tstaverecord &stave(const char *name, uint8_t up, uint8_t down = 0, bool two = false)
    {
        Tstaverecord &r = addstave();
        r.sname = name;
        r.midiU = up;
        // A zero down instrument falls back to the upper one, so one-part staves need only name a
        // single instrument.
        r.midiD = down ? down : up;
        r.twoparts = two;
        return r;
    }
};

TEST_F(Tracks, SameNamedStavesShareATrack)
{
    for (int system = 0; system < 3; ++system) {
        stave("RH", 1);
        stave("LH", 1);
    }
    assigntracks(tracks, Tplaystaves(score, session), 1, 6, true, 0);
    EXPECT_EQ(tracks.trackcount, 3);
    EXPECT_EQ(tracks.voicetracks[1], 2);
    EXPECT_EQ(tracks.voicetracks[3], 3);
    // The third system's staves are 5 and 6, so their upper voices sit at 9 and 11 and must reuse
    // tracks 2 and 3.
    EXPECT_EQ(tracks.voicetracks[9], 2);
    EXPECT_EQ(tracks.voicetracks[11], 3);
}

TEST_F(Tracks, InstrumentsAndPartsOpenTracks)
{
    stave("A", 1);
    stave("A", 41);
    stave("", 1);
    stave("", 1);
    stave("V", 41, 43, true);
    assigntracks(tracks, Tplaystaves(score, session), 1, 5, false, 0);
    EXPECT_EQ(tracks.voicetracks[1], 2);
    EXPECT_EQ(tracks.voicetracks[3], 3);
    EXPECT_EQ(tracks.voicetracks[5], 4);
    EXPECT_EQ(tracks.voicetracks[7], 4);
    EXPECT_EQ(tracks.voicetracks[9], 5);
    EXPECT_EQ(tracks.voicetracks[10], 6);
    EXPECT_EQ(tracks.trackinstruments[6], 43);
}

TEST_F(Tracks, QuarterToneTwins)
{
    stave("A", 1);
    stave("B", 1);
    stave("C", 1);
    assigntracks(tracks, Tplaystaves(score, session), 1, 3, false, 5);
    EXPECT_EQ(tracks.trackcount, 7);
    // Bits are numbered by track: each of the three voices takes two adjacent tracks from 2 on,
    // and the second is flagged.
    EXPECT_EQ(tracks.quartertonetracks, (1u << 3) | (1u << 5) | (1u << 7));
}

TEST_F(Tunings, Bends)
{
    // Scales the bend to the 14-bit pitch wheel, whose centre is 8192; 7631 lies 561 steps below
    // it.
    EXPECT_EQ(std::lround(temperamentbend(4, 3) * 8192) + 8192, 7631);
    EXPECT_EQ(std::lround(temperamentbend(4, 2) * 8192) + 8192, 7631);
    EXPECT_DOUBLE_EQ(temperamentbend(0, 1), 0);
    EXPECT_DOUBLE_EQ(temperamentbend(1, 6), -0.5);
    EXPECT_EQ(pitchclasstrack(61), 3);
}

} // namespace
