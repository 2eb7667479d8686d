// The bar queries, style checks, picking and stave-start marks work on the
// score they are handed: a second score in memory is read and changed while
// the open one, built differently, stays as it was.
#include "layout/barmoves.h"
#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "layout/objectextents.h"
#include "layout/objectreport.h"
#include "layout/stylechecks.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"

#include "../model/scorebuilder.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace sv;

namespace {

class Handedlayoutscore : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
    }

    static Tobjectrecord &barline(Tstaverecord &st, int x)
    {
        Tobjectrecord &o = add(st, okbarline, x, st.sy);
        o.barline.btyp = 0;
        return o;
    }

    // Two staves, each alone in its system. Stave 1 opens with a barline at
    // x 12 and has barlines at 300 and 600 around a crotchet at 400; stave 2
    // holds a note at 100, a barline at 500 and a key signature after it,
    // and shows its curve anchors.
    static std::unique_ptr<Tscore> otherscore()
    {
        auto score = svtest::heldscore(2);
        Tstaverecord &first = *score->staves[1];
        barline(first, 12);
        barline(first, 300);
        addnote(first, 400, 0);
        barline(first, 600);
        Tstaverecord &second = *score->staves[2];
        addnote(second, 100, 0);
        barline(second, 500);
        add(second, okkeysig, 520, second.sy).keysig.ks = 2;
        second.curveoption = true;
        add(second, okcurve, 700, second.sy);
        return score;
    }
};

TEST_F(Handedlayoutscore, QueriesAndChangesReachOnlyTheScoreTheyAreGiven)
{
    // The open score: one stave opening with a note, a barline at 800 and a
    // curve whose anchors it does not show.
    Tstaverecord &open = addstave();
    addnote(open, 50, 2);
    barline(open, 800);
    add(open, okcurve, 700, open.sy);
    const Tstaverecord before = open;

    const auto other = otherscore();
    Tscore &o = *other;
    const std::vector<svtest::Scorecase> cases = {
        {"the barline positions are the given stave's",
         [&] {
             std::array<int32_t, 256> list{};
             int32_t count = 0;
             barlinepositions(o, 1, list, count);
             ASSERT_EQ(count, 3);
             EXPECT_EQ(list[0], 12);
             EXPECT_EQ(list[1], 300);
             EXPECT_EQ(list[2], 600);
             EXPECT_EQ(barlinebefore(o, 1, 450), 300);
         }},
        {"a barline at the start and an empty bar are found on the given score",
         [&] {
             EXPECT_TRUE(barlineatstart(o, 1));
             EXPECT_FALSE(barlineatstart(o, 2));
             EXPECT_TRUE(hasemptybar(o, 1)) << "12 to 300 holds nothing";
             EXPECT_FALSE(barlineatstart(score, 1)) << "the open stave opens with a note";
         }},
        {"how a stave ends is read from the given score",
         [&] {
             EXPECT_TRUE(endswithbarline(o, 1));
             EXPECT_TRUE(endswithkeysignature(o, 2));
             EXPECT_FALSE(endswithkeysignature(score, 1));
         }},
        {"picking looks at the stave asked for, not the cursor's",
         [&] {
             EXPECT_EQ(pickobject(o, 2, {520, 200}, true), 3);
             EXPECT_EQ(pickobject(o, 1, {400, 100}, true), 3);
             const Tobjectrecord &curve = o.staves[2]->objects[4];
             EXPECT_EQ(pickdistance(o, 2, {700, 200}, curve), 0) << "stave 2 shows its anchors";
             EXPECT_EQ(pickdistance(o, 1, {700, 200}, curve), INT32_MAX) << "stave 1 does not";
         }},
        {"the report describes the given score's object",
         [&] {
             const std::string text = describeobject(o, 2, 3);
             EXPECT_NE(text.find("object 3"), std::string::npos) << text;
             EXPECT_NE(text, describeobject(score, 1, 3));
         }},
        {"an opening barline is added to the given stave",
         [&] {
             const int n = o.staves[2]->nobj;
             addopeningbarline(o, 2, 2);
             ASSERT_EQ(o.staves[2]->nobj, n + 1);
             EXPECT_EQ(o.staves[2]->objects[n + 1].typ, okbarline);
             EXPECT_LT(o.staves[2]->objects[n + 1].x, 100) << "before the first note";
         }},
    };
    for (const svtest::Scorecase &c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
        ASSERT_EQ(score.stavecount, 1);
        ASSERT_EQ(open.nobj, before.nobj) << "the open score is left alone";
        for (int k = 1; k <= open.nobj; ++k)
            EXPECT_EQ(std::memcmp(&open.objects[k], &before.objects[k], sizeof(Tobjectrecord)), 0) << k;
    }
}

} // namespace
