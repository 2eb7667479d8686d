/*
 * Checks the conversions between pitch numbers and what a player reads: note names, staff steps
 * with their accidentals, and strings and frets on a TAB stave. The first tests call plain
 * functions with tables of values. The TabStrings fixture adds a guitar stave, on which fret and
 * pitch must convert both ways and a height must find its nearest string line.
 */
#include "../support/scoretest.h"
#include "scorefixture.h"

#include "operations/pitchnames.h"

namespace {
using PitchNames = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

TEST_F(PitchNames, SharpsAndTheOneFlat)
{
    EXPECT_EQ(pitchname(70), std::string("B\x1D"));
    EXPECT_EQ(pitchname(61), std::string("C\x1B"));
    EXPECT_EQ(pitchname(72), "C");
    EXPECT_EQ(pitchname(66), std::string("F\x1B"));
    EXPECT_EQ(pitchname(0), "C");
    EXPECT_EQ(pitchname(127), "G");
    // The name depends on the pitch modulo 12, brought into 0 to 11: -2 gives 10, as 70 does.
    EXPECT_EQ(pitchname(-2), std::string("B\x1D"));
}

TEST_F(PitchNames, StaffStepsByClef)
{
    // Steps count from the middle line, upwards positive. In the treble clef that line is 71, so
    // 60 lies six steps below it; 58 is spelled as B flat, one step further down with accidental
    // -1.
    struct Case {
        int pitch;
        uint8_t clef;
        int step, accidental;
    } cases[] = {
        {60, cleftreble, -6, 0}, {60, clefbass, 6, 0},    {60, clefalto, 0, 0},
        {60, cleftenor, 2, 0},   {58, cleftreble, -7, -1}, {61, cleftreble, -6, 1},
        {71, cleftreble, 0, 0},  {72, cleftreble, 1, 0},  {43, clefbass, -4, 0},
        {60, clefperc1, 0, 0},   {64, clefnone, 2, 0},
    };
    for (const Case &c : cases) {
        // 99 is no expected result, so an output left unwritten shows up.
        int step = 99, accidental = 99;
        pitchtostaffstep(c.pitch, c.clef, step, accidental);
        EXPECT_EQ(step, c.step) << c.pitch << " clef " << int(c.clef);
        EXPECT_EQ(accidental, c.accidental) << c.pitch << " clef " << int(c.clef);
    }
}

TEST_F(PitchNames, StringCountStopsAtTheFirstGap)
{
    const uint8_t guitar[12] = {40, 45, 50, 55, 59, 64};
    // The zero in third place ends the count at 2, though more strings follow. The full array has
    // no zero and ends at its size, 12.
    const uint8_t gap[12] = {40, 45, 0, 55, 59, 64};
    uint8_t full[12];
    std::fill(std::begin(full), std::end(full), 30);
    const uint8_t none[12] = {};
    EXPECT_EQ(stringcount(guitar), 6);
    EXPECT_EQ(stringcount(gap), 2);
    EXPECT_EQ(stringcount(full), 12);
    EXPECT_EQ(stringcount(none), 0);
}

class TabStrings : public ScoreFixture {
protected:
    Tstaverecord &tab(uint8_t lines)
    {
        Tstaverecord &r = stave(200);
        r.stype = 3;
        r.lines = lines;
        r.tabsize = 0;     // 12 units between strings
        // The top line lies 24 above the stave's own height: 200 - 24 = 176.
        r.linetop = -24;
        const uint8_t guitar[6] = {40, 45, 50, 55, 59, 64};
        std::copy(std::begin(guitar), std::end(guitar), r.tabp);
        return r;
    }
};

TEST_F(TabStrings, FretsAndPitchesWithTheCapo)
{
    // An ordinary stave takes number 1, so the TAB stave is number 2 below.
    stave(100);
    Tstaverecord &r = tab(6);
    EXPECT_EQ(fretnumber(score, 2, 1, 43), 3);
    EXPECT_EQ(fretnumber(score, 2, 6, 64), 0);
    // 44 lies below the open string's 45, so it cannot be played there.
    EXPECT_EQ(fretnumber(score, 2, 2, 44), -1);
    EXPECT_EQ(tabstringpitch(score, 2, 1, 3), 43);
    EXPECT_EQ(fretnumber(score, 1, 1, 43), -1);     // not a TAB stave
    EXPECT_EQ(tabstringpitch(score, 1, 1, 3), 0);
    // Strings count from 1 to at most 12, so 13 and 0 both give pitch 0.
    EXPECT_EQ(tabstringpitch(score, 2, 13, 3), 0);
    EXPECT_EQ(tabstringpitch(score, 2, 0, 3), 0);
    // With a capo the fret counts from the capo, and the two agree.
    r.capo = 2;
    // The open string's 59 plus capo 2 plus fret 1 makes 62.
    EXPECT_EQ(tabstringpitch(score, 2, 5, 1), 62);
    EXPECT_EQ(fretnumber(score, 2, 5, 62), 1);
    for (int k = 1; k <= 6; ++k)
        for (int fret = 0; fret <= 12; ++fret) EXPECT_EQ(fretnumber(score, 2, k, tabstringpitch(score, 2, k, fret)), fret);
}

TEST_F(TabStrings, NearestStringLine)
{
    tab(6);        // lines at 176, 188, 200, 212, 224, 236
    int string = 0;
    EXPECT_EQ(nearesttabstring(score, 1, 175, string), 176);
    EXPECT_EQ(string, 6);                 // the top line is the highest string
    // 205 is 5 from the line at 200 and 7 from the one at 212. Lines count downwards from string
    // 6, so the third line is string 4.
    EXPECT_EQ(nearesttabstring(score, 1, 205, string), 200);
    EXPECT_EQ(string, 4);
    EXPECT_EQ(nearesttabstring(score, 1, 206, string), 200);   // a tie: the upper line wins
    EXPECT_EQ(nearesttabstring(score, 1, 207, string), 212);
    EXPECT_EQ(string, 3);
    // A height beyond the last line still gets that line.
    EXPECT_EQ(nearesttabstring(score, 1, 400, string), 236);
    EXPECT_EQ(string, 1);

    Tstaverecord &one = tab(1);
    // With one line, or on a stave that is not TAB, the height comes back unchanged and string is
    // not written; 77 makes that visible.
    string = 77;
    EXPECT_EQ(nearesttabstring(score, 2, 300, string), 300);
    EXPECT_EQ(string, 77);
    one.stype = 0;
    one.lines = 5;
    EXPECT_EQ(nearesttabstring(score, 2, 213, string), 213);
    EXPECT_EQ(string, 77);
}

} // namespace
