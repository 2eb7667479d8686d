/*
 * Checks the layout operations that squeeze, shift, clamp, move and copy the objects of a stave,
 * and the one that inserts key signatures. The tests build a small score through the fixture, call
 * an operation with stave and object numbers, then read the stave records back. Staves and objects
 * are numbered from 1, and a stave's live objects are 1 to nobj. Refusals are observed through the
 * return value and, for moves, also through the messages collected in links.
 */
#include "layout/stavecontents.h"

#include "model/stavelookups.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"

#include <gtest/gtest.h>

using namespace sv;

namespace {

class Stavecontents : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. The message tests compare wording literally, so terminology
        // is reset for each test.
        ScoreTest::SetUp();
        resetterminology();
    }
    // Staves on the given pages, each its own system.
    void staveson(std::initializer_list<int> pages)
    {
        for (int p : pages) addstave().pagen = uint16_t(p);
    }
    static int count(const Tstaverecord &st, uint8_t kind)
    {
        int n = 0;
        for (int k = 1; k <= st.nobj; ++k) n += st.objects[k].typ == kind;
        return n;
    }
    static void fill(Tstaverecord &st)
    {
        // The loop is bounded by nobj, not k, so it tops up a stave that already holds objects and
        // ends only because add raises nobj.
        for (int k = 1; st.nobj < maxobjects; ++k) add(st, oksymbol, 3 * k, st.sy).sy = 20;
    }
    static void curve(Tstaverecord &st, std::initializer_list<int> xs)
    {
        // Takes the index the first new point will get, which relies on add appending at the end.
        const int first = st.nobj + 1;
        for (int x : xs) add(st, okcurve, x, st.sy - 20);
        // Links neighbours both ways by object index and stops one short, since k + 1 must exist.
        // The outer links of the two end points are not written here. Indexes must fit in uint8_t.
        for (int k = first; k < st.nobj; ++k) {
            st.objects[k].curve.c_rt = uint8_t(k + 1);
            st.objects[k + 1].curve.c_lf = uint8_t(k);
        }
    }
};

} // namespace

TEST_F(Stavecontents, SqueezePressesTheObjectsRightOfA)
{
    Tstaverecord &st = addstave();
    st.maxx = 1000;
    const int xs[] = {50, 101, 550, 1000};
    for (int x : xs) add(st, oksymbol, x, st.sy).sy = 20;
    Tobjectrecord &fixed = add(st, okfulltext, 600, st.sy);
    fixed.ftext.fatt = taimmobile;
    // Positions right of a are scaled towards maxx, which stays put: 101 becomes 1000 - 899 x
    // 890/900, about 111. The object at 50 lies left of a, and the immobile text keeps 600.
    squeezeobjects(score, 1, 100, 110);
    std::vector<int> after;
    for (int k = 1; k <= st.nobj; ++k) after.push_back(st.objects[k].x);
    // 550: 1000 - 450 x 890/900 = 555; just right of a goes to about b.
    EXPECT_EQ(after, (std::vector<int>{50, 111, 555, 1000, 600}));
    squeezeobjects(score, 1, 1000, 500);
    EXPECT_EQ(st.objects[3].x, 555) << "a at the right end changes nothing";
}

TEST_F(Stavecontents, MovesStayOnThePage)
{
    staveson({1, 1, 2});
    add(*score.staves[2], oksymbol, 300, 240).sy = 20;
    EXPECT_FALSE(moveobjectstostave(score, session, 2, 1, 1)) << "the next stave is on the next page";
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].text, "Target stave is not on this page.\r\rObject not moved.");
    EXPECT_EQ(score.staves[2]->nobj, 1);

    EXPECT_TRUE(moveobjectstostave(score, session, 2, 1, -1));
    EXPECT_EQ(score.staves[2]->nobj, 0);
    ASSERT_EQ(score.staves[1]->nobj, 1);
    EXPECT_EQ(score.staves[1]->objects[1].x, 300);
    EXPECT_EQ(score.staves[1]->objects[1].y, 240) << "drawn where it was";
    EXPECT_FALSE(moveobjectstostave(score, session, 1, 1, -1)) << "nothing above the first stave";
}

TEST_F(Stavecontents, AFullTargetRefusesButACurveStillAnswersTrue)
{
    staveson({1, 1});
    add(*score.staves[1], oksymbol, 300, 100).sy = 20;
    curve(*score.staves[1], {400, 450, 500});
    fill(*score.staves[2]);
    EXPECT_FALSE(moveobjectstostave(score, session, 1, 1, 1));
    // Object 3 is the middle point of the curve held in objects 2 to 4. The answer is true
    // although nothing moves, so true alone does not prove a move.
    EXPECT_TRUE(moveobjectstostave(score, session, 1, 3, 1));
    ASSERT_EQ(links.messages.size(), 2u);
    for (const auto &m : links.messages) {
        EXPECT_EQ(m.heading, "Stave full");
        EXPECT_EQ(m.text, "Too many objects on target stave\r\rObject not moved.");
    }
    EXPECT_EQ(score.staves[1]->nobj, 4);
}

TEST_F(Stavecontents, ACurveMovesWhole)
{
    staveson({1, 1});
    add(*score.staves[2], oksymbol, 100, 200).sy = 20;
    curve(*score.staves[1], {400, 450, 500, 550});
    EXPECT_EQ(curveanchorcount(score, 1, 3), 4);
    EXPECT_TRUE(moveobjectstostave(score, session, 1, 2, 1));
    EXPECT_EQ(score.staves[1]->nobj, 0);
    const Tstaverecord &t = *score.staves[2];
    ASSERT_EQ(count(t, okcurve), 4);
    int first = 0;
    // The head is found by its zero left link rather than by a fixed index, because stave 2
    // already held an object and the links must match the new numbering.
    for (int k = 1; k <= t.nobj; ++k)
        if (t.objects[k].typ == okcurve && t.objects[k].curve.c_lf == 0) first = k;
    ASSERT_NE(first, 0);
    std::vector<int> xs;
    for (int k = first; k; k = t.objects[k].curve.c_rt) xs.push_back(t.objects[k].x);
    EXPECT_EQ(xs, (std::vector<int>{400, 450, 500, 550}));
}

TEST_F(Stavecontents, AnEmptyKeySignatureAfterTheClefOfEveryStaveOfTheSystem)
{
    for (int i = 0; i < 2; ++i) {
        Tstaverecord &st = addstave(i == 0);
        add(st, okclef, 20, st.sy).clef.clef = 0;
        addnote(st, 60, 0);
    }
    EXPECT_TRUE(addkeysignatureatstart(score, session, 1));
    EXPECT_TRUE(addkeysignatureatstart(score, session, 2));
    // A repeat call is refused, so the count below stays at one signature per stave.
    EXPECT_FALSE(addkeysignatureatstart(score, session, 1)) << "the system has one now";
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE(s);
        const Tstaverecord &st = *score.staves[s];
        ASSERT_EQ(count(st, okkeysig), 1);
        for (int k = 1; k <= st.nobj; ++k) {
            const Tobjectrecord &o = st.objects[k];
            if (o.typ == okkeysig) {
                EXPECT_EQ(o.sy, 44);
                EXPECT_EQ(o.keysig.ks, 0);
                EXPECT_EQ(o.y, st.sy);
            }
            if (o.typ == oknote) EXPECT_GT(o.x, 60) << "room was made";
        }
    }
    Tstaverecord &full = addstave();
    fill(full);
    EXPECT_FALSE(addkeysignatureatstart(score, session, 3));
}

TEST_F(Stavecontents, SidewaysShiftsAndTheRightClamp)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &n = addnote(st, 200, 0);
    n.note.stemendx = 205;
    n.note.fbx = 0;
    setstaveleft(score, 1, 40);
    EXPECT_EQ(st.minx, 40);
    EXPECT_EQ(st.maxx, 1000);
    EXPECT_EQ(st.objects[1].x, 230);
    // Stem end moves by the same 30 as the note, 205 to 235, while an fbx of 0 stays 0 instead of
    // becoming 30.
    EXPECT_EQ(st.objects[1].note.stemendx, 235);
    EXPECT_EQ(st.objects[1].note.fbx, 0);

    addstave().maxx = 800;
    int32_t widest = 0;
    clampstaveright(score, 1, 2, 2000, widest);
    EXPECT_EQ(widest, 1000);
    EXPECT_EQ(score.staves[2]->maxx, 800);
    // The result is worked out afresh, falling from 1000 to 900. Only staves beyond the limit are
    // cut, so 800 stays.
    clampstaveright(score, 1, 2, 900, widest);
    EXPECT_EQ(widest, 900);
    EXPECT_EQ(score.staves[1]->maxx, 900);
    EXPECT_EQ(score.staves[2]->maxx, 800);
}

TEST_F(Stavecontents, ReplicatableObjectsCopiedIntoANewStave)
{
    staveson({1, 1});
    Tstaverecord &a = *score.staves[1], &b = *score.staves[2];
    b.minx = 30;
    Tobjectrecord &t1 = add(a, okfulltext, 100, a.sy - 30);
    t1.gaset = gareplicatable;
    t1.ftext.fstr = "Andante";
    t1.ftext.flink = 2;
    Tobjectrecord &t2 = add(a, okfulltext, 150, a.sy - 30);
    t2.gaset = gareplicatable;
    t2.ftext.fatt = 0x80; // a continuation piece
    add(a, oksymbol, 200, a.sy).gaset = gareplicatable;
    add(a, oksymbol, 250, a.sy).sy = 20; // not replicatable
    Tobjectset skip;
    // The set holds object indexes of the source stave, so this excludes the symbol at 200 even
    // though it is replicatable.
    skip.set(3);
    copyreplicatableobjects(score, 1, 2, skip);
    ASSERT_EQ(b.nobj, 2);
    EXPECT_EQ(b.objects[1].typ, okfulltext);
    // x shifts by the difference between the left edges, here 20, and y keeps its distance from
    // the stave's own sy. The flink of 2 is cleared in the copy.
    EXPECT_EQ(b.objects[1].x, 120);
    EXPECT_EQ(b.objects[1].y, b.sy - 30);
    EXPECT_EQ(b.objects[1].ftext.flink, 0);
    // The continuation piece still takes a slot, but as oknothing. The skipped and the
    // non-replicatable symbols take none, hence two objects.
    EXPECT_EQ(b.objects[2].typ, oknothing);
}
