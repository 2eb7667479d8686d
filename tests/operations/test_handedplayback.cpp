// Swing, chord spelling and the grace-note places work on the score they
// are handed: a second score in memory is read and changed while the open
// one, built differently, stays as it was.
#include "operations/playbackprep.h"
#include "operations/playinchords.h"
#include "operations/swing.h"

#include "model/compact.h"
#include "../model/scorebuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace sv;

namespace {

constexpr uint16_t ratio(int low, int high) { return uint16_t(low | high << 8); }

class Handedplayback : public svtest::ScoreTest {
protected:
    // Beamed quavers at the x values on stave s of score.
    static std::vector<int> beamed(Tstaverecord &st, std::vector<int> xs)
    {
        std::vector<int> k;
        for (int x : xs) {
            addnote(st, x, 0, 4);
            k.push_back(st.nobj);
        }
        for (std::size_t i = 0; i + 1 < k.size(); ++i) {
            st.objects[k[i]].note.b_rt = uint8_t(k[i + 1]);
            st.objects[k[i + 1]].note.b_lf = uint8_t(k[i]);
        }
        return k;
    }

    // Stave 1 "Sax" joined to stave 2 "Bass" in one system, stave 3 "Sax"
    // alone; every stave holds a beamed pair at x 100 and 150, stave 2's
    // after a grace note at x 80 (object 1).
    static std::unique_ptr<Tscore> otherscore()
    {
        auto score = std::make_unique<Tscore>();
        for (uint16_t s = 1; s <= 3; ++s) {
            score->staves[s] = newstaverecord();
            Tstaverecord &r = *score->staves[s];
            r.sy = 100 * s;
            r.maxx = 900;
            r.lines = 5;
            r.join = s == 1;
            r.sname = s == 2 ? "Bass" : "Sax";
            if (s == 2) addnote(r, 80, 2, 4).note.nsize = 1;
            beamed(r, {100, 150});
        }
        score->stavecount = 3;
        return score;
    }
};

TEST_F(Handedplayback, OperationsReadAndChangeOnlyTheScoreTheyAreGiven)
{
    // The open score: one stave "Sax" with a single crotchet and no pair.
    Tstaverecord &open = addstave();
    open.sname = "Sax";
    addnote(open, 100, 0, 3);
    const Tstaverecord before = open;

    const auto other = otherscore();
    Tscore &o = *other;
    const auto dm = [&](uint16_t s, int k) { return o.staves[s]->objects[k].note.dm; };
    const std::vector<svtest::Scorecase> cases = {
        {"a pair of the given score is swingable; the open stave has none",
         [&] {
             EXPECT_TRUE(isswingablenote(o, 1, 1));
             EXPECT_TRUE(startsbeamedpair(o, 1, 1, 4));
             EXPECT_FALSE(isswingablenote(score, 1, 1));
         }},
        {"swinging a stave sets the ratios of the given score's pair",
         [&] {
             swingstave(o, 3, 4, 67, false);
             EXPECT_EQ(dm(3, 1), ratio(3, 4));
             EXPECT_EQ(dm(3, 2), ratio(3, 2));
             EXPECT_EQ(dm(1, 1), 0) << "another stave is left alone";
         }},
        {"the whole system follows the given score's join flags",
         [&] {
             swingstave(o, 1, 4, 25, true);
             EXPECT_EQ(dm(1, 1), ratio(2, 1));
             EXPECT_EQ(dm(2, 2), ratio(2, 1));
             EXPECT_EQ(dm(3, 1), ratio(3, 4)) << "the next system keeps its own";
         }},
        {"by name walks the given score's names",
         [&] {
             swingbyname(o, "Sax", 4, 75);
             EXPECT_EQ(dm(1, 1), ratio(2, 3));
             EXPECT_EQ(dm(3, 1), ratio(2, 3));
             EXPECT_EQ(dm(2, 2), ratio(2, 1)) << "Bass is not Sax";
         }},
        {"a grace note's place is found on the given stave",
         [&] {
             std::vector<Tgraceplace> places;
             gathergraceplaces(o, 2, places);
             ASSERT_EQ(places.size(), 1u);
             EXPECT_EQ(places[0].k, 1);
             EXPECT_EQ(places[0].note, 2);
             EXPECT_EQ(places[0].offset, -20);
             places.clear();
             gathergraceplaces(score, 1, places);
             EXPECT_TRUE(places.empty()) << "the open stave has no grace";
         }},
        {"the stem direction is read from the given stave's notes",
         [&] {
             o.staves[2]->objects[2].note.p = -8;
             o.staves[2]->objects[3].note.p = -6;
             EXPECT_EQ(chordstemdirection(o, 2, {2, 3}), playinstemup) << "low notes, stem up";
             EXPECT_EQ(chordstemdirection(score, 1, {1}), playinstemdown) << "the open crotchet on the middle line";
         }},
    };
    svtest::runcases(cases);

    ASSERT_EQ(score.stavecount, 1);
    const Tstaverecord &after = *score.staves[1];
    EXPECT_EQ(after.sname.str(), "Sax");
    EXPECT_EQ(after.nobj, before.nobj);
    EXPECT_EQ(after.objects[1].note.dm, 0);
}

} // namespace
