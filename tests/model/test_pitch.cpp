/*
 * Checks the step from a written note to its sound and its names. A stave position counts diatonic
 * steps from the middle line; the clef says which pitch that line has, the key or an accidental
 * alters it, two offsets are added, and the sum is clamped to the MIDI range 0 to 127 at the very
 * end. The remaining tests cover letters, accidental and drum names, and the semitone ratio table,
 * which has to be filled before it is read.
 */
#include "model/pitch.h"

#include "services/strings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace sv;

TEST(Pitch, StavePositionsUnderEachClef)
{
    // Position 0 is B, 71, under clef 0 and D, 50, under clef 1. Steps are diatonic: -1 under clef
    // 0 is A, 69, two semitones down. Seven steps make an octave of 12, and codes without a pitch
    // of their own count like clef 0.
    struct { int8_t p; uint8_t clef; float midi; } cases[] = {
        {-6, 0, 60}, {0, 0, 71}, {0, 1, 50}, {0, 2, 60}, {0, 3, 57},
        {7, 0, 83}, {-7, 0, 59}, {1, 0, 72}, {-1, 0, 69}, {-14, 0, 47},
        {6, 1, 60}, {-6, 1, 40}, {-1, 2, 59}, {4, 3, 64},
        {0, 4, 71}, {0, 5, 71}, {-6, 7, 60}, {0, 99, 71}};
    for (auto c : cases) {
        EXPECT_FLOAT_EQ(pitchtomidinote(c.p, c.clef, 0, 0, 0, 0), c.midi)
            << "p " << int(c.p) << " clef " << int(c.clef);
    }
}

TEST(Pitch, KeySignaturesAndAccidentals)
{
    EXPECT_FLOAT_EQ(pitchtomidinote(-3, 0, 1, 0, 0, 0), 66);    // F sharp in G major
    EXPECT_FLOAT_EQ(pitchtomidinote(-3, 0, 1, 16, 0, 0), 65);   // natural wins over the key
    EXPECT_FLOAT_EQ(pitchtomidinote(-6, 0, 1, 0, 0, 0), 60);    // C not in one sharp
    EXPECT_FLOAT_EQ(pitchtomidinote(-6, 0, 2, 0, 0, 0), 61);
    EXPECT_FLOAT_EQ(pitchtomidinote(0, 0, -1, 0, 0, 0), 70);    // B flat
    EXPECT_FLOAT_EQ(pitchtomidinote(-4, 0, -1, 0, 0, 0), 64);   // E needs two flats
    EXPECT_FLOAT_EQ(pitchtomidinote(-4, 0, -2, 0, 0, 0), 63);
    EXPECT_FLOAT_EQ(pitchtomidinote(0, 0, 7, 0, 0, 0), 72);     // B sharp in seven sharps
    EXPECT_FLOAT_EQ(pitchtomidinote(-3, 0, -7, 0, 0, 0), 64);   // F flat in seven flats
    EXPECT_FLOAT_EQ(pitchtomidinote(0, 1, 2, 0, 0, 0), 50);     // bass middle line D
    EXPECT_FLOAT_EQ(pitchtomidinote(-1, 1, 2, 0, 0, 0), 49);    // bass C sharp
    EXPECT_FLOAT_EQ(pitchtomidinote(-3, 4, 7, 0, 0, 0), 65);    // no clef: the key has no letter

    // In three sharps this C would sound as 61 without an accidental. Every nonzero kind switches
    // the key off, even kinds that alter nothing such as 1 or 255, which is why those give 60. The
    // fractions are quarter tones.
    struct { uint8_t kind; float midi; } kinds[] = {
        {12, 58.5f}, {13, 59.5f}, {14, 58}, {15, 59}, {16, 60}, {17, 61}, {18, 62},
        {19, 60.5f}, {20, 61.5f}, {1, 60}, {11, 60}, {21, 60}, {255, 60}};
    for (auto k : kinds) {
        EXPECT_FLOAT_EQ(pitchtomidinote(-6, 0, 3, k.kind, 0, 0), k.midi) << int(k.kind);
    }
}

TEST(Pitch, OffsetsAndClamping)
{
    // The last two arguments are simply added: 60 - 2 - 12 = 46 in the next line.
    EXPECT_FLOAT_EQ(pitchtomidinote(-6, 0, 0, 0, 12, 0), 72);
    EXPECT_FLOAT_EQ(pitchtomidinote(-6, 0, 0, 0, -2, -12), 46);
    EXPECT_FLOAT_EQ(pitchtomidinote(60, 0, 0, 0, 0, 0), 127);   // 71 + 8 octaves + 6
    EXPECT_FLOAT_EQ(pitchtomidinote(35, 0, 0, 0, 0, 0), 127);   // exactly 131
    EXPECT_FLOAT_EQ(pitchtomidinote(28, 0, 0, 18, 0, 0), 121);
    EXPECT_FLOAT_EQ(pitchtomidinote(28, 0, 0, 0, 127, 127), 127);
    EXPECT_FLOAT_EQ(pitchtomidinote(-42, 0, 0, 0, 0, 0), 0);    // 71 - 72 below zero
    EXPECT_FLOAT_EQ(pitchtomidinote(-41, 0, 0, 0, 0, 0), 0);    // exactly 0
    EXPECT_FLOAT_EQ(pitchtomidinote(-41, 0, 0, 17, 0, 0), 1);
    // The position alone gives -1 and the accidental adds 2. Clamping before the accidental would
    // give 2 instead of 1.
    EXPECT_FLOAT_EQ(pitchtomidinote(-42, 0, 0, 18, 0, 0), 1);   // clamps only at the end
    EXPECT_FLOAT_EQ(pitchtomidinote(-6, 0, 0, 0, -128, -128), 0);
    // Far below the stave the result keeps falling and clamps; it never
    // reads outside the octave tables.
    for (int p = -128; p <= -43; ++p) {
        EXPECT_FLOAT_EQ(pitchtomidinote(static_cast<int8_t>(p), 0, 0, 0, 0, 0), 0) << p;
    }
    // Octaves are rounded down so that the remaining steps are never negative: -128 is 19 octaves
    // down and 5 steps up, and those 5 steps are worth 8 semitones.
    EXPECT_FLOAT_EQ(pitchtomidinote(-128, 0, 0, 0, 127, 127), 105);   // 71 - 19 * 12 + 8 + 254
    EXPECT_FLOAT_EQ(pitchtomidinote(-56, 0, 0, 0, 100, 0), 71 - 96 + 100);
    // One step above -56 is still counted from the same octave, eight down, plus the semitone from
    // B to C.
    EXPECT_FLOAT_EQ(pitchtomidinote(-55, 0, 0, 0, 100, 0), 71 - 96 + 1 + 100);
}

TEST(Pitch, NoteLetters)
{
    // The clef comes first here, the reverse of pitchtomidinote. Clef 4 has no letters at all,
    // while clef 5 is read like clef 0.
    EXPECT_EQ(noteletter(1, 0), 'D');
    EXPECT_EQ(noteletter(4, 0), '?');
    EXPECT_EQ(noteletter(4, -30), '?');
    EXPECT_EQ(noteletter(0, 0), 'B');
    EXPECT_EQ(noteletter(0, -6), 'C');
    EXPECT_EQ(noteletter(0, -3), 'F');
    EXPECT_EQ(noteletter(2, 0), 'C');
    EXPECT_EQ(noteletter(3, 0), 'A');
    EXPECT_EQ(noteletter(0, 7), 'B');
    EXPECT_EQ(noteletter(0, -128), 'G');   // 18 octaves and two steps below the middle line
    EXPECT_EQ(noteletter(0, -128), noteletter(0, -128 + 7 * 18));
    EXPECT_EQ(noteletter(5, 1), 'C');
}

TEST(Pitch, AccidentalNames)
{
    // The fractions are single bytes in the Windows character set. The space after each ends the
    // hex escape. The numbers do not follow pitch: 3 is a quarter tone and 4 three quarters.
    EXPECT_EQ(accidentalname(-4), "\xBE tone flat");
    EXPECT_EQ(accidentalname(-3), "\xBC tone flat");
    EXPECT_EQ(accidentalname(-2), "Double flat");
    EXPECT_EQ(accidentalname(-1), "Flat");
    EXPECT_EQ(accidentalname(0), "Natural");
    EXPECT_EQ(accidentalname(1), "Sharp");
    EXPECT_EQ(accidentalname(2), "Double sharp");
    EXPECT_EQ(accidentalname(3), "\xBC tone sharp");
    EXPECT_EQ(accidentalname(4), "\xBE tone sharp");
    EXPECT_EQ(accidentalname(127), "No accidental");
    EXPECT_EQ(accidentalname(5), "???");
    EXPECT_EQ(accidentalname(-5), "???");
}

TEST(Pitch, DrumSoundNames)
{
    EXPECT_EQ(drumsoundname(35), "Acoustic bass drum");
    EXPECT_EQ(drumsoundname(0), "Not defined");
    EXPECT_EQ(drumsoundname(27), "High Q");
    EXPECT_EQ(drumsoundname(48), "Hi-Mid tom");
    EXPECT_EQ(drumsoundname(87), "Open surdo");
    // Numbers from 1 to 127 without a name of their own get a numbered text, 0 is "Not defined",
    // and from 128 on the result is empty.
    EXPECT_EQ(drumsoundname(20), "MIDI drum kit sound 20");
    EXPECT_EQ(drumsoundname(1), "MIDI drum kit sound 1");
    EXPECT_EQ(drumsoundname(88), "MIDI drum kit sound 88");
    EXPECT_EQ(drumsoundname(127), "MIDI drum kit sound 127");
    EXPECT_EQ(drumsoundname(128), "");
    EXPECT_EQ(drumsoundname(200), "");
    for (int n = 27; n <= 87; ++n) EXPECT_TRUE(hasstr(6200 + n)) << n;
}

TEST(Pitch, SemitoneRatiosAndNearEquality)
{
    initsemitoneratios();
    EXPECT_EQ(semitoneratios[0], 1.0);
    EXPECT_NEAR(semitoneratios[7], 1.4983070768766815, 1e-12);
    // One more semitone above the last entry must complete the octave, a ratio of 2.
    EXPECT_NEAR(semitoneratios[11] * std::pow(2.0, 1.0 / 12.0), 2.0, 1e-12);
    // The two cases enclose the tolerance between 5e-7 and 2e-6.
    EXPECT_TRUE(nearlyequal(1.0, 1.0 + 5e-7));
    EXPECT_FALSE(nearlyequal(1.0, 1.0 + 2e-6));
}

} // namespace
