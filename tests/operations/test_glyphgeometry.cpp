/*
 * Checks the geometry of symbols and a few small lookups on symbols, dynamics and texts. A
 * symbol's box and offset come from global tables. Its bounds are measured from the symbol's own
 * cell origin, its centre from the fixed point 20, 31. The tests overwrite entries of those
 * tables, so the fixture reloads the presets before and after each one.
 */
#include "operations/glyphgeometry.h"

#include "model/presets.h"

#include <gtest/gtest.h>

namespace {

using namespace sv;

class GlyphGeometry : public ::testing::Test {
protected:
    void SetUp() override { initpresets(); }
    void TearDown() override { initpresets(); }
};

TEST_F(GlyphGeometry, CentreUsesTheFixedOriginBoundsTheCellOrigin)
{
    // Symbol 82 (swung rhythm) sits at origin x 43 in its cell.
    symbolboxes[82] = Tglyphbox{5, 30, 10, 41};
    symboloffsets[82] = Tglyphpoint{3, -2};
    // The box is given as left, right, top, bottom, so its middle is (5 + 30) / 2 = 17 and (10 +
    // 41) / 2 = 25, and the centre comes to (0, -8). The bounds subtract 43 instead of 20 and run
    // from -35 to -10 across.
    EXPECT_EQ(symbolglyphcentre(82), QPoint(17 + 3 - 20, 25 - 2 - 31));
    const QRect b = symbolglyphbounds(82);
    EXPECT_EQ(b.left(), 5 + 3 - 43);
    EXPECT_EQ(b.top(), 10 - 2 - 31);
    EXPECT_EQ(b.right(), 30 + 3 - 43);
    EXPECT_EQ(b.bottom(), 41 - 2 - 31);

    symbolboxes[70] = symbolboxes[82];
    symboloffsets[70] = symboloffsets[82];
    // Symbol 70 has its cell origin at x 20, so the same box now starts at -12 instead of -35,
    // while the centre is unchanged.
    EXPECT_EQ(symbolglyphbounds(70).left(), 5 + 3 - 20);
    EXPECT_EQ(symbolglyphcentre(70), symbolglyphcentre(82));
}

TEST_F(GlyphGeometry, CentreHalvesTowardZero)
{
    symbolboxes[10] = Tglyphbox{-7, 0, -3, 0};
    symboloffsets[10] = Tglyphpoint{0, 0};
    // (-7 + 0) / 2 = -3 and (-3 + 0) / 2 = -1, not -4 and -2.
    EXPECT_EQ(symbolglyphcentre(10), QPoint(-3 - 20, -1 - 31));
}

// The inverted long mordent is the upper mordent's wave drawn longer: the
// same height on the stave, more turns.
TEST_F(GlyphGeometry, TheLongMordentIsTheMordentsWaveDrawnLonger)
{
    const Tglyphbox upper = symbolboxes[129], longer = symbolboxes[161];
    EXPECT_EQ(longer.top, upper.top);
    EXPECT_EQ(longer.bottom, upper.bottom);
    EXPECT_GT(longer.right - longer.left, upper.right - upper.left);
}

TEST(SymbolOrigins, StartUpValues)
{
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(symbolorigins[n].spare1, 0);
        EXPECT_EQ(symbolorigins[n].spare2, 0);
        EXPECT_EQ(symbolorigins[n].y, 31);
        EXPECT_EQ(symbolorigins[n].x, n >= 81 && n <= 83 ? 43 : 20) << n;
    }
}

TEST(Dynamics, StepsUpAndDownAndStopAtTheEnds)
{
    // The softest and loudest steps lie outside the run 138 to 143, so stepping cannot be plain
    // adding or subtracting: 138 goes down to 159 and 143 goes up to 160. Numbers that are not
    // dynamics come back unchanged.
    const uint8_t order[] = {159, 138, 139, 140, 141, 142, 143, 160};
    for (int k = 0; k + 1 < 8; ++k) {
        EXPECT_EQ(louderdynamic(order[k]), order[k + 1]);
        EXPECT_EQ(softerdynamic(order[k + 1]), order[k]);
    }
    EXPECT_EQ(louderdynamic(160), 160);
    EXPECT_EQ(softerdynamic(159), 159);
    EXPECT_EQ(louderdynamic(65), 65);
    EXPECT_EQ(softerdynamic(144), 144);

    Tobjectrecord o;
    initobjectkind(o, oksymbol);
    o.sy = 141;
    EXPECT_TRUE(isdynamicsymbol(o));
    o.sy = 144;
    EXPECT_FALSE(isdynamicsymbol(o));
    initobjectkind(o, oktext);
    // The number is set again after the kind changes, so the false result is due to the object
    // being a text and not to a lost number.
    o.sy = 141;
    EXPECT_FALSE(isdynamicsymbol(o));
}

TEST(SymbolNames, InternalNameFromTheBitmapName)
{
    initpresets();
    EXPECT_EQ(symbolbitmapname(1), "bmTCLEF");
    EXPECT_EQ(symbolinternalname(1), "sytclef");
    for (int n = 0; n < 256; ++n) {
        // Dropping two characters throws if a name is shorter than that, so all 256 entries need a
        // name of at least two characters.
        std::string expected = symbolbitmapname(uint8_t(n)).substr(2);
        for (char &c : expected) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(symbolinternalname(uint8_t(n)), "sy" + expected);
    }
}

TEST(FullTexts, MelismaOnlyOnFullTexts)
{
    Tobjectrecord o;
    initobjectkind(o, okfulltext);
    EXPECT_FALSE(isfulltextwithmelisma(o));
    o.ftext.fmel = 1;
    EXPECT_TRUE(isfulltextwithmelisma(o));
    // Only a positive fmel counts, and a plain text never does, even with a positive emel.
    o.ftext.fmel = -3;
    EXPECT_FALSE(isfulltextwithmelisma(o));
    initobjectkind(o, oktext);
    o.text.emel = 5;
    EXPECT_FALSE(isfulltextwithmelisma(o));
}

} // namespace
