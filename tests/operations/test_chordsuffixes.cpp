#include "operations/chordsuffixes.h"

#include <gtest/gtest.h>

using namespace sv;

TEST(Chordsuffixes, RootsSuffixesAndBasses)
{
    struct Case {
        std::string text;
        bool known;
        int root, bass;
        std::array<int8_t, 8> intervals;
    } cases[] = {
        {"C", true, 48, 0, {4, 7, 12}},
        {"Cm7", true, 48, 0, {3, 7, 10}},
        {"B", true, 47, 0, {4, 7, 12}},
        {"B7", true, 59, 0, {4, 7, 10}},
        {"Bbmaj7", true, 46, 0, {4, 7, 11}},
        {"F#m", true, 54, 0, {3, 7, 12}},
        {"C5", true, 36, 0, {7}},
        {"C/E", true, 48, 40, {4, 7, 12}},
        {"C/Eb", true, 48, 0, {4, 7, 12}},
        {"cm", false, 0, 0, {}},
        {"H", false, 0, 0, {}},
        {"Cmaj", false, 48, 0, {}},
        {"", false, 0, 0, {}},
    };
    for (const Case &c : cases) {
        uint8_t root = 1, bass = 1;
        std::array<int8_t, 8> intervals{};
        EXPECT_EQ(chordsuffixtable(c.text, root, bass, intervals), c.known) << c.text;
        EXPECT_EQ(root, c.root) << c.text;
        EXPECT_EQ(bass, c.bass) << c.text;
        EXPECT_EQ(intervals, c.intervals) << c.text;
    }
}
