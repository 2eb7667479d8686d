/*
 * Checks small conversion helpers against fixed values, including an out-of-range duration code, a
 * set with leftover members and a page without usable width.
 */
#include "model/conversions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sv;

TEST(Conversions, DurationTicks)
{
    const int32_t expected[] = {2048, 1024, 512, 256, 128, 64, 32, 16, 1};
    for (uint8_t d = 0; d <= 8; ++d) EXPECT_EQ(durationticks(d), expected[d]) << int(d);
    // A code past the table gives 1 tick as well, the same as code 8.
    EXPECT_EQ(durationticks(200), 1);
}

TEST(Conversions, CharacterSets)
{
    Tcharbits set;
    // This leftover member must be gone afterwards: stringtoset replaces the contents, it does not
    // add to them.
    set.set('z');
    stringtoset("banana", set);
    EXPECT_EQ(settostring(set), "abn");
    Tcharbits all;
    all.set();
    const std::string s = settostring(all);
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.front(), '\0');
}

TEST(Conversions, ByteMappingsAndMillimetres)
{
    EXPECT_EQ(onetotwo(1), 2);
    EXPECT_EQ(onetotwo(2), 0);
    EXPECT_FALSE(isone(0));
    EXPECT_TRUE(isone(1));
    EXPECT_DOUBLE_EQ(inchestomm(1), 25.4);
}

TEST(Conversions, PageBitmapScale)
{
    Tpagesetup p{};
    p.width = 8.5;
    p.height = 11;
    p.leftm = p.rightm = 0.5;
    p.topm = p.botm = 1;
    p.headm = p.footm = 0.5;
    // usable 7.5 x 8 inches at 32 bits
    EXPECT_NEAR(pagebitmapscale(p, 32), std::sqrt(32 * 7.5 * 8 / 131072.0), 1e-12);
    // The side margins now take the whole width, 1 - 0.5 - 0.5 = 0, so the scale is exactly 0.
    p.width = 1;
    EXPECT_EQ(pagebitmapscale(p, 32), 0.0);
}
