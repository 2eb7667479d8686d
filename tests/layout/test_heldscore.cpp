// The layout routines work on the score they are handed: with the open
// score emptied, a score held elsewhere gives the answers the open one gave
// and takes the changes, and the open score stays empty.
#include "layout/pagination.h"
#include "layout/reflowbars.h"
#include "layout/reflowsupport.h"
#include "layout/timealign.h"
#include "model/presets.h"
#include "model/score.h"
#include "../model/scorebuilder.h"

#include <utility>
#include <vector>

namespace {

using namespace sv;

class Heldscore : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.platewidth = 1000;
        // Two systems: staves 1+2 joined, stave 3 alone.
        for (bool join : {true, false, false}) {
            Tstaverecord &st = addstave(join);
            st.pagen = 1;
            add(st, okclef, 20, st.sy);
            for (int x : {100, 200, 300}) addnote(st, x, 4);
        }
        for (int x : {150, 250}) add(*score.staves[1], okbarline, x, score.staves[1]->sy);
        add(*score.staves[3], okbarline, 180, score.staves[3]->sy);
    }

    // What the readers say of a score, through whichever form asks.
    template <typename Ask>
    static std::vector<int64_t> answers(Ask ask)
    {
        std::vector<int64_t> v;
        for (uint16_t s = 1; s <= 4; ++s) {
            const auto a = ask(s);
            v.insert(v.end(), a.begin(), a.end());
        }
        return v;
    }
};

TEST_F(Heldscore, ReadersAnswerForTheScoreTheyAreHanded)
{
    const auto open = answers([&](uint16_t s) {
        return std::vector<int64_t>{lastbarlinex(score, s),         needsclosingbarline(score, s), systemnumber(score, s),
                                    firststaveofsystemno(score, s), samesystemsizes(score, 1, s),  notepositioncount(score, s, 0, 1000),
                                    firstnoteafter(score, s, 100)};
    });
    Tscore held;
    std::swap(held, score);
    ASSERT_EQ(score.stavecount, 0);
    const auto heldanswers = answers([&](uint16_t s) {
        return std::vector<int64_t>{lastbarlinex(held, s),
                                    needsclosingbarline(held, s),
                                    systemnumber(held, s),
                                    firststaveofsystemno(held, s),
                                    samesystemsizes(held, 1, s),
                                    notepositioncount(held, s, 0, 1000),
                                    firstnoteafter(held, s, 100)};
    });
    EXPECT_EQ(heldanswers, open);
    // The open score's answers are those of no score at all.
    EXPECT_EQ(lastbarlinex(score, 1), 0);
    EXPECT_EQ(firststaveofsystemno(score, 2), 1);
}

TEST_F(Heldscore, EditsChangeTheHeldScoreOnly)
{
    Tscore held;
    std::swap(held, score);
    const int before = held.staves[3]->nobj;
    ASSERT_TRUE(needsclosingbarline(held, 3));
    addclosingbarline(held, 3);
    EXPECT_EQ(held.staves[3]->nobj, before + 1);
    EXPECT_EQ(held.staves[3]->objects[before + 1].typ, okbarline);
    EXPECT_FALSE(needsclosingbarline(held, 3));
    EXPECT_EQ(score.stavecount, 0);
    EXPECT_FALSE(score.staves[1]);
}

} // namespace
