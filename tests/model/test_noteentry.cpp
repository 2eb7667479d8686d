// The arithmetic of keyboard entry: letters to steps, length stepping,
// the advance after a stored object and the cycles of the pending keys.
#include "../support/scoretest.h"
#include "model/noteentry.h"

#include "model/common.h"
#include "model/presets.h"

#include <gtest/gtest.h>

namespace {
using Noteentry = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

TEST_F(Noteentry, LetterGoesToTheNearestStepOfItsClef)
{
    resetscore(doc, session);
    initscoreoptions(score.scoreoptions);
    struct Case {
        uint8_t clef;
        char letter;
        int8_t reference;
        int lines;
        int8_t step;
    };
    // Steps count from the middle line, 0, and a letter recurs every 7 steps. Treble E lies at 3
    // and -4, so from 0 it goes to 3. Treble G lies at -16 and -23, and from -20 the lower is
    // nearer, by 3 against 4.
    const Case cases[] = {
        {cleftreble, 'E', 0, 5, 3},  {cleftreble, 'D', 3, 5, 2},   {cleftreble, 'C', -2, 5, 1},
        {cleftreble, 'B', 0, 5, 0},  {clefbass, 'D', 0, 5, 0},     {clefalto, 'C', 0, 5, 0},
        {cleftenor, 'A', 0, 5, 0},   {cleftreble, 'A', 20, 5, 20}, {cleftreble, 'G', -20, 5, -23},
        {cleftreble, 'F', 4, 1, 4},  {clefperc1, 'B', 0, 5, 0},    {cleftreble, 'F', 0, 5, -3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nearestnotestep(score, c.clef, c.letter, c.reference, c.lines), c.step)
            << c.letter << " near " << int(c.reference) << " clef " << int(c.clef);
    // A fixed octave for B..F; A and G still follow the reference.
    score.scoreoptions.spin = 1;
    // The F nearest to 20 would be 18, and there is a C at -20 itself, but with spin set they stay
    // at 4 and 1. G still moves, to 19.
    EXPECT_EQ(nearestnotestep(score, cleftreble, 'F', 20, 5), 4);
    EXPECT_EQ(nearestnotestep(score, cleftreble, 'C', -20, 5), 1);
    EXPECT_EQ(nearestnotestep(score, cleftreble, 'G', 20, 5), 19);
    score.scoreoptions.spin = 0;
}

TEST_F(Noteentry, DurationsStepAndWrap)
{
    EXPECT_EQ(stepduration(3, true), 4);
    // The codes 0 to 7 form a ring, so a step past either end lands on the other.
    EXPECT_EQ(stepduration(7, true), 0);
    EXPECT_EQ(stepduration(0, false), 7);
    EXPECT_EQ(stepduration(4, false), 3);
}

TEST_F(Noteentry, AdvanceAfterNotesSignaturesAndSymbols)
{
    initpresets();
    Tobjectrecord o{};
    initobjectkind(o, oknote);
    o.note.d = 3;
    // Set along with d because the advance also draws on the glyph's width; changing one without
    // the other would mix two durations.
    o.sy = noteglyphs[3][0][0];
    EXPECT_EQ(advancewidth(o, 3, 3), 26);
    o.note.dots = 1;
    EXPECT_EQ(advancewidth(o, 3, 3), 35) << "26 x 1.35 = 35.1";
    o.note.dots = 2;
    EXPECT_EQ(advancewidth(o, 3, 3), 44) << "26 x 1.7 = 44.2";
    o.note.dots = 0;
    o.note.nsize = 1;
    EXPECT_EQ(advancewidth(o, 3, 3), 10);
    o.note.nsize = 0;
    o.note.d = 2; // longer than the pulse: twice the base less the glyph
    o.sy = noteglyphs[2][0][0];
    EXPECT_EQ(advancewidth(o, 3, 1), 30 - symbolwidth(o.sy));
    o.note.d = 4;
    o.sy = noteglyphs[4][0][0];
    EXPECT_EQ(advancewidth(o, 3, 5), (symbolwidth(o.sy) + 51) / 2 - 1);

    Tobjectrecord k{};
    initobjectkind(k, okkeysig);
    k.keysig.ks = -3;
    EXPECT_EQ(advancewidth(k, 3, 2), 24 + 11);
    Tobjectrecord c{};
    initobjectkind(c, okclef);
    c.sy = 3;
    EXPECT_EQ(advancewidth(c, 3, 3), 24);
    c.sy = 7;
    EXPECT_EQ(advancewidth(c, 3, 3), 20);
    Tobjectrecord b{};
    initobjectkind(b, okbarline);
    // The three barlines differ only in their glyph, and that alone changes the advance.
    b.sy = 39;
    EXPECT_EQ(advancewidth(b, 3, 4), 20);
    b.sy = 12;
    EXPECT_EQ(advancewidth(b, 3, 4), 47);
    b.sy = 100;
    EXPECT_EQ(advancewidth(b, 3, 4), 40);
    EXPECT_EQ(spacingstep(1), 12);
    EXPECT_EQ(spacingstep(5), 60);
}

TEST_F(Noteentry, PendingKeyCycles)
{
    auto run = [](auto next, uint8_t start, int n) {
        std::vector<int> seen;
        uint8_t v = start;
        // Stores the value after each step, not the start, so a list ending in 0 has come full
        // circle.
        for (int i = 0; i < n; ++i) seen.push_back(v = next(v));
        return seen;
    };
    // Both keys follow the ring 1, 4, 2, 5, 3, 6 but enter it at different places: '>' goes in at
    // 2 and drops to 0 after 4, '-' goes in at 1 and drops to 0 after 6.
    EXPECT_EQ(run([](uint8_t v) { return nextpendingaccent(v, '>'); }, 0, 7),
              (std::vector<int>{2, 5, 3, 6, 1, 4, 0}));
    EXPECT_EQ(run([](uint8_t v) { return nextpendingaccent(v, '-'); }, 0, 7),
              (std::vector<int>{1, 4, 2, 5, 3, 6, 0}));
    EXPECT_EQ(run([](uint8_t v) { return nextpendingstaccato(v); }, 0, 5), (std::vector<int>{1, 3, 2, 4, 0}));
    EXPECT_EQ(run([](uint8_t v) { return nextdots(v, false); }, 0, 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(run([](uint8_t v) { return nextdots(v, true); }, 0, 4), (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(Noteentry, QuarterTonesAndAccidentalGlyphs)
{
    int8_t code = 0;
    std::vector<int> flatward;
    // Stepping down from 0 enters at -3 and then circles through -4, 4, 3 and -3 without returning
    // to 0. Stepping up runs the same ring the other way.
    for (int i = 0; i < 5; ++i) flatward.push_back(code = quartertonestep(code, -1));
    EXPECT_EQ(flatward, (std::vector<int>{-3, -4, 4, 3, -3}));
    std::vector<int> sharpward;
    code = 1;
    for (int i = 0; i < 5; ++i) sharpward.push_back(code = quartertonestep(code, 1));
    EXPECT_EQ(sharpward, (std::vector<int>{3, 4, -4, -3, 3}));
    EXPECT_EQ(accidentalcodeglyph(-4), 118);
    EXPECT_EQ(accidentalcodeglyph(0), 48);
    EXPECT_EQ(accidentalcodeglyph(4), 229);
    // 5 lies just past the last code, 4, and so has no glyph.
    EXPECT_EQ(accidentalcodeglyph(5), nosymbol);
}

} // namespace
