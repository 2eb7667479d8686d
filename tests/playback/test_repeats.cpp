#include "playback/repeats.h"

#include <gtest/gtest.h>

using namespace sv;

TEST(Repeats, FaultsOfTheStructure)
{
    struct Case {
        std::vector<std::pair<Trepeatmark, uint16_t>> marks;
        int fault;
        uint16_t stave;
    } cases[] = {
        {{{repeatendmark, 1}}, 0, 1},                                   // repeats from the start
        {{{repeatstartmark, 1}, {repeatstartmark, 4}}, 2, 4},
        {{{voltamark, 1}, {repeatstartmark, 1}}, 3, 1},
        {{{repeatendmark, 1}, {repeatendmark, 4}}, 0, 4},                // AABB: B repeats from the first end
        {{{repeatstartmark, 1}, {repeatendmark, 1}, {repeatendmark, 4}}, 0, 4},
        {{{repeatendmark, 1}, {repeatbothmark, 4}, {repeatendmark, 4}}, 0, 4},
        {{{voltamark, 1}, {voltamark, 1}}, 1, 1},
        {{{repeatstartmark, 1}, {voltamark, 1}, {repeatendmark, 1}, {voltamark, 4}}, 0, 4},
        {{{repeatstartmark, 1}, {repeatbothmark, 1}, {repeatendmark, 4}}, 0, 4},
    };
    for (const Case &c : cases) {
        uint16_t stave = 0;
        EXPECT_EQ(findrepeatfault(c.marks, stave), c.fault);
        if (c.fault) {
            EXPECT_EQ(stave, c.stave);
        }
    }
}

namespace {

Trepeatitem note(double t) { return {t, false, false, false}; }
Trepeatitem start(double t) { return {t, true, false, false}; }
Trepeatitem end(double t) { return {t, true, false, true}; }
Trepeatitem volta(double t) { return {t, true, true, false}; }

std::vector<std::pair<size_t, double>> walk(std::vector<Trepeatitem> items)
{
    std::vector<std::pair<size_t, double>> v;
    for (const Tplaystep &s : repeatwalk(items)) v.push_back({s.index, s.offset});
    return v;
}

using Steps = std::vector<std::pair<size_t, double>>;

} // namespace

TEST(Repeats, EndWithoutStartRepeatsFromTheBeginning)
{
    EXPECT_EQ(walk({note(0), note(1), end(2), note(2)}),
              (Steps{{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST(Repeats, FirstAndSecondTimeBars)
{
    // A | B [1: C :| [2: D
    std::vector<Trepeatitem> items = {note(0), start(1), note(1), volta(2), note(2), end(3), volta(3), note(3)};
    EXPECT_EQ(walk(items), (Steps{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                  {2, 2}, {3, 2}, {6, 1}, {7, 1}}));
    // The second-time bar sounds one section, less the first-time bar, after it is written.
}

TEST(Repeats, ASecondEndRepeatsFromTheFirst)
{
    // A :| B :|  plays A A B B
    EXPECT_EQ(walk({note(0), end(1), note(1), end(2), note(2)}),
              (Steps{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {4, 2}}));
}

TEST(Repeats, AFirstTimeBarWithoutASecondIsLeftOutTheSecondTime)
{
    // A |: B [1: C :| D E  plays A B C B D E: the music after the repeat end is the second time
    std::vector<Trepeatitem> items = {note(0), start(1), note(1), volta(2), note(2), end(3), note(3), note(4)};
    EXPECT_EQ(walk(items), (Steps{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                  {2, 2}, {3, 2}, {6, 1}, {7, 1}}));
}

TEST(Repeats, ARepeatEndClosingTheSecondTimeBarEndsTheSection)
{
    // |: A [1: B :| [2: C :| D  plays A B A C D, and a later repeat end repeats from there
    std::vector<Trepeatitem> items = {start(0), note(0), volta(1), note(1), end(2), volta(2), note(2), end(3),
                                      note(3), end(4), note(4)};
    EXPECT_EQ(walk(items), (Steps{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 2}, {2, 2}, {5, 1}, {6, 1},
                                  {7, 1}, {8, 1}, {9, 1}, {8, 2}, {9, 2}, {10, 2}}));
}
