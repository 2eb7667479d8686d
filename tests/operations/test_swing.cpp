/*
 * Checks swing playback ratios and the inversion of curves. A swing percentage is the share of a
 * beamed pair that its first note gets, and the second gets the rest. Each share becomes a ratio
 * in the note's dm field, where 0 means unchanged length. The tests build beamed groups with
 * explicit left and right links, apply swing by stave, system or name, and read dm back by stave
 * and object number. The fixture opens an undo journal, so a swing can also be taken back as one
 * step.
 */
#include "../support/scoretest.h"
#include "operations/swing.h"

#include "layout/undorestore.h"
#include "model/undo.h"
#include "../model/scorebuilder.h"
#include "../support/savedstaves.h"

#include <gtest/gtest.h>

namespace {
using Swingratio = svtest::Scoretest;
} // namespace

using namespace sv;

namespace {

// Packs two small numbers into dm, the divisor in the low byte and the multiplier in the high
// byte. A note then lasts high / low of its value, so ratio(3, 4) means 4/3.
constexpr uint16_t ratio(int low, int high) { return uint16_t(low | high << 8); }

class Swing : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        // The depth is set after the reset and before the journal opens, so the tests can record
        // steps.
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        // The journal is emptied while the document's score still exists, before the base class
        // takes it down.
        resetundo(doc);
        ScoreTest::TearDown();
    }
    // Notes of duration d at the x values, beamed together left to right.
    static std::vector<int> beamed(Tstaverecord &st, std::vector<int> xs, uint8_t d = 4, int p = 0)
    {
        // New notes go to the end of the stave, so the count right after adding is the index of
        // the note.
        std::vector<int> k;
        for (int x : xs) {
            addnote(st, x, p, d);
            k.push_back(st.nobj);
        }
        // Writing i + 1 < size keeps an empty list from wrapping round, as size - 1 would. The
        // outer ends get no link, which is how a group's first and last notes are recognised.
        for (std::size_t i = 0; i + 1 < k.size(); ++i) {
            st.objects[k[i]].note.b_rt = uint8_t(k[i + 1]);
            st.objects[k[i + 1]].note.b_lf = uint8_t(k[i]);
        }
        return k;
    }
    uint16_t dm(int s, int k) { return score.staves[s]->objects[k].note.dm; }
};

} // namespace

TEST_F(Swingratio, ByPercentage)
{
    // The length factor is p / 50, since 50 is an even pair. So 75 gives 3/2, stored as ratio(2,
    // 3), and 25 gives 1/2. The rounded thirds 33 and 67 become exact 2/3 and 4/3. Other values
    // such as 55 stay unreduced as 55 / 50.
    const std::pair<int, uint16_t> cases[] = {{25, ratio(2, 1)}, {33, ratio(3, 2)}, {40, ratio(5, 4)}, {50, 0},
                                              {60, ratio(5, 6)}, {67, ratio(3, 4)}, {75, ratio(2, 3)},
                                              {55, ratio(50, 55)}};
    for (auto [p, r] : cases) EXPECT_EQ(swingratio(p), r) << p;
}

TEST_F(Swing, PairsOfBeamedQuaversAndNothingElse)
{
    Tstaverecord &st = addstave();
    const std::vector<int> pair = beamed(st, {100, 150});
    addnote(st, 100, -3, 4); // a chord note of the pair's first chord, same stem
    const int chordnote = st.nobj;
    const std::vector<int> three = beamed(st, {300, 350, 400});
    std::vector<int> mixed = beamed(st, {500, 550});
    // One note of this pair becomes shorter, so its two values differ and it must not swing.
    st.objects[mixed[1]].note.d = 5;
    const std::vector<int> crotchets = beamed(st, {700, 750}, 3);
    Tstaverecord &other = addstave();
    beamed(other, {100, 150});

    // Taken before the undo step and the change, as the state that undo has to reproduce exactly.
    const std::vector<std::string> before = svtest::savedstaves(score);
    undosavestave(doc, 1, uoinplace); // the step the command records
    // The arguments are stave, note value, percentage and whether the whole system follows. At 67
    // the second note gets 100 - 67 = 33, hence its 2/3.
    swingstave(score, 1, 4, 67, false);
    EXPECT_EQ(dm(1, pair[0]), ratio(3, 4)) << "the first lasts 4/3 of its value";
    EXPECT_EQ(dm(1, pair[1]), ratio(3, 2)) << "the second 2/3";
    // The chord note has no beam link of its own. It takes the ratio of the beamed note at the
    // same x, or the chord would sound apart.
    EXPECT_EQ(dm(1, chordnote), ratio(3, 4));
    for (int k : three) EXPECT_EQ(dm(1, k), 0);
    for (int k : mixed) EXPECT_EQ(dm(1, k), 0);
    for (int k : crotchets) EXPECT_EQ(dm(1, k), 0);
    const std::vector<std::string> after = svtest::savedstaves(score);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]) << "another stave is left alone";
    undolaststep(doc, session);
    EXPECT_EQ(svtest::savedstaves(score), before) << "one step takes it back";

    // The same stave with value 3 now reaches the crotchets: 60 / 50 = 6/5 and 40 / 50 = 4/5.
    swingstave(score, 1, 3, 60, false);
    EXPECT_EQ(dm(1, crotchets[0]), ratio(5, 6));
    EXPECT_EQ(dm(1, crotchets[1]), ratio(5, 4));
    swingstave(score, 1, 3, 50, false);
    EXPECT_EQ(dm(1, crotchets[0]), 0) << "50 clears the ratio";
    EXPECT_EQ(dm(1, crotchets[1]), 0);
}

TEST_F(Swing, ByNameAndByWholeSystem)
{
    for (int i = 0; i < 4; ++i) {
        // Only the first stave is joined to the next, so the systems are 1..2, 3 and 4.
        Tstaverecord &st = addstave(i == 0);
        st.sname = i == 1 ? "Bass" : "Sax";
        beamed(st, {100, 150});
    }
    score.staves[4]->sname = "sax";
    swingbyname(score, "Sax", 4, 75);
    EXPECT_EQ(dm(1, 1), ratio(2, 3));
    EXPECT_EQ(dm(3, 2), ratio(2, 1));
    EXPECT_EQ(dm(2, 1), 0);
    EXPECT_EQ(dm(4, 1), 0) << "names match exactly";
    // Starting from stave 1 with the system flag also changes stave 2, whatever its name. The new
    // percentage replaces the ratio set by name.
    swingstave(score, 1, 4, 25, true);
    EXPECT_EQ(dm(2, 1), ratio(2, 1));
    EXPECT_EQ(dm(3, 1), ratio(2, 3)) << "the next system is not touched";
}

TEST_F(Swing, SwingableNotes)
{
    Tstaverecord &st = addstave();
    const std::vector<int> pair = beamed(st, {100, 150});
    const std::vector<int> dotted = beamed(st, {200, 250});
    // A single dot rules out both notes of the pair, since the two would no longer be equal in
    // length.
    st.objects[dotted[0]].note.dots = 1;
    const std::vector<int> three = beamed(st, {300, 350, 400});
    addnote(st, 500, 0, 4);
    const int single = st.nobj;
    EXPECT_TRUE(isswingablenote(score, 1, pair[0]));
    EXPECT_TRUE(isswingablenote(score, 1, pair[1]));
    EXPECT_FALSE(isswingablenote(score, 1, dotted[0]));
    EXPECT_FALSE(isswingablenote(score, 1, dotted[1]));
    for (int k : three) EXPECT_FALSE(isswingablenote(score, 1, k));
    EXPECT_FALSE(isswingablenote(score, 1, single));
}

TEST_F(Swing, CurveInversionMirrorsTheInnerAnchors)
{
    struct Case {
        std::vector<std::pair<int, int>> anchors;
        std::vector<int> after;
    };
    // Inner anchors are mirrored in the straight line between the end anchors: new y = 2 * line -
    // y. In the second case the line at x 30 is 112, so 90 becomes 224 - 90 = 134. At x 60 it is
    // 124, so 95 becomes 153. Two anchors have nothing between them, and when the ends share one x
    // there is no slope to use, so y stays.
    const Case cases[] = {
        {{{0, 100}, {50, 80}, {100, 100}}, {100, 120, 100}},
        {{{0, 100}, {30, 90}, {60, 95}, {100, 140}}, {100, 134, 153, 140}},
        {{{0, 100}, {100, 80}}, {100, 80}},
        {{{50, 100}, {50, 80}, {50, 60}}, {100, 80, 60}},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty score. Stave zero has to exist first, so that the added
        // stave gets number 1.
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave();
        for (auto [x, y] : c.anchors) add(st, okcurve, x, y);
        for (int k = 1; k < st.nobj; ++k) {
            st.objects[k].curve.c_rt = uint8_t(k + 1);
            st.objects[k + 1].curve.c_lf = uint8_t(k);
        }
        // Object 2 is given, not the first anchor, so the function has to find the ends through
        // the links.
        invertcurve(score, session, 1, 2);
        std::vector<int> ys;
        for (int k = 1; k <= st.nobj; ++k) ys.push_back(st.objects[k].y);
        EXPECT_EQ(ys, c.after);
    }
}
