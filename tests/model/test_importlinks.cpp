/*
 * Checks the calls that link notes by ties and beams, turn chains of curve anchors into ties, find
 * notes near a point and pack bytes. Each test builds one stave, runs a call on it and reads back
 * the link fields in its records. A link is the index of another object on the same stave, counted
 * from 1, with 0 for no link. The order in which a test adds its objects therefore fixes the
 * indexes it expects.
 */
#include "model/importlinks.h"

#include "scorebuilder.h"
#include "../support/stavebytes.h"

namespace {

using namespace sv;

class Importlinks : public svtest::ScoreTest {
protected:
    // A note at x whose y is its stave position's line (4 units a step).
    sv::Tobjectrecord &pitched(sv::Tstaverecord &st, int x, int p, bool rest = false)
    {
        sv::Tobjectrecord &o = addnote(st, x, p);
        // Position 2 gives sy - 8 and position -1 gives sy + 4, so a higher position has a smaller
        // y.
        o.y = st.sy - 4 * p;
        o.note.rest = rest;
        return o;
    }
    // A curve through the points, anchors appended in order.
    void curve(sv::Tstaverecord &st, std::initializer_list<QPoint> points)
    {
        // Index 0 stands for no anchor yet, so the first anchor gets no left link and the last no
        // right one.
        int previous = 0;
        for (QPoint p : points) {
            add(st, okcurve, p.x(), p.y());
            // The anchor just added is the last object, so nobj is its index. The links are single
            // bytes, so a test stave must stay below 256 objects.
            const int k = st.nobj;
            if (previous) {
                st.objects[previous].curve.c_rt = uint8_t(k);
                st.objects[k].curve.c_lf = uint8_t(previous);
            }
            previous = k;
        }
    }
};

TEST_F(Importlinks, TieGoesUnderNotesAboveTheMiddleLineAndOverOthers)
{
    Tstaverecord &st = addstave();
    pitched(st, 100, 2);
    pitched(st, 200, 3);
    pitched(st, 300, 0);
    pitched(st, 400, 1);
    pitched(st, 500, 1, true);
    // Positions 2 and 3 give a tie under the notes, positions 0 and 1 below give one over them.
    // The side is read from the right-hand note.
    tienotes(st, 1, 2);
    EXPECT_EQ(st.objects[1].note.t_rt, 2);
    EXPECT_EQ(st.objects[2].note.t_lf, 1);
    EXPECT_FALSE(st.objects[2].note.t_ov);
    tienotes(st, 3, 4);
    EXPECT_TRUE(st.objects[4].note.t_ov);
    // A rest takes no tie.
    tienotes(st, 4, 5);
    EXPECT_EQ(st.objects[4].note.t_rt, 0);
    EXPECT_EQ(st.objects[5].note.t_lf, 0);
}

TEST_F(Importlinks, BeamNeedsTwoNotes)
{
    Tstaverecord &st = addstave();
    pitched(st, 100, 0);
    pitched(st, 200, 0);
    pitched(st, 300, 0, true);
    add(st, okclef, 400);
    EXPECT_TRUE(beamnotes(score, 1, 1, 2));
    EXPECT_EQ(st.objects[1].note.b_rt, 2);
    EXPECT_EQ(st.objects[2].note.b_lf, 1);
    // A copy of the whole stave, so that a refused beam can be shown to change no byte of it.
    const Tstaverecord before = st;
    // The refused pairs in turn: a note with a rest, a rest back to an earlier note, a note with a
    // clef, and an index beyond the four objects.
    EXPECT_FALSE(beamnotes(score, 1, 2, 3));
    EXPECT_FALSE(beamnotes(score, 1, 3, 1));
    EXPECT_FALSE(beamnotes(score, 1, 2, 4));
    EXPECT_FALSE(beamnotes(score, 1, 2, 9));
    EXPECT_TRUE(svtest::stavebytes(before) == svtest::stavebytes(st));
}

TEST_F(Importlinks, CurvesBetweenEqualPositionsBecomeTies)
{
    Tstaverecord &st = addstave();
    pitched(st, 100, 2);               // 1: rising curve to 2
    pitched(st, 200, 2);               // 2
    pitched(st, 300, 2);               // 3: curve to 4, another position
    pitched(st, 400, 3);               // 4
    pitched(st, 500, -1);              // 5: falling curve to 7 over a note at -1
    pitched(st, 600, -1);              // 6
    pitched(st, 700, -1);              // 7
    // The middle anchor has the smaller y, so this curve rises. Its ends lie 2 units inside the
    // notes, so they are matched by nearness and not by equal x.
    curve(st, {{102, 92}, {150, 80}, {198, 92}});
    curve(st, {{302, 92}, {398, 88}});
    curve(st, {{502, 104}, {600, 120}, {698, 104}});
    EXPECT_EQ(curvestoties(score, session, 1), 1);
    // The stave was tidied: the tie's anchors are gone, the others stay.
    int anchors = 0;
    int first = 0, second = 0;
    // The notes are found again by x, because tidying the stave may change the indexes they were
    // added with.
    for (int k = 1; k <= st.nobj; ++k) {
        const Tobjectrecord &o = st.objects[k];
        if (o.typ == okcurve) ++anchors;
        if (o.typ == oknote && o.x == 100) first = k;
        if (o.typ == oknote && o.x == 200) second = k;
    }
    // The curves had 3 + 2 + 3 = 8 anchors, and the one that became a tie took 3 with it.
    EXPECT_EQ(anchors, 5);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(st.objects[first].note.t_rt, second);
    EXPECT_EQ(st.objects[second].note.t_lf, first);
    // At position 2 tienotes would put the tie under, so the side here comes from the curve's own
    // bend.
    EXPECT_TRUE(st.objects[second].note.t_ov);
    for (int k = 1; k <= st.nobj; ++k) {
        if (st.objects[k].typ != oknote || st.objects[k].x < 300) continue;
        EXPECT_EQ(st.objects[k].note.t_rt, 0) << k;
    }
}

TEST_F(Importlinks, FallingCurveGivesATieUnder)
{
    Tstaverecord &st = addstave();
    pitched(st, 100, -1);
    pitched(st, 200, -1);
    // The middle anchor at 116 lies below the ends at 104, so the tie goes under.
    curve(st, {{100, 104}, {150, 116}, {200, 104}});
    EXPECT_EQ(curvestoties(score, session, 1), 1);
    EXPECT_EQ(st.nobj, 2);
    EXPECT_FALSE(st.objects[2].note.t_ov);
    // The first call removed the anchors, so a second finds nothing to convert.
    EXPECT_EQ(curvestoties(score, session, 1), 0);
}

TEST_F(Importlinks, NotesNearAPoint)
{
    Tstaverecord &st = addstave();
    pitched(st, 95, 0);
    pitched(st, 100, 2);
    pitched(st, 105, 0, true);
    pitched(st, 111, 0);
    pitched(st, 90, 0);       // after an object further right: not looked at
    Tobjectset near;
    notesnearpoint(score, 1, QPoint(100, 100), 10, near);
    // The rest at x 105 is within reach but does not count, and the note at 111 is 11 units off.
    EXPECT_EQ(near.count(), 2u);
    EXPECT_TRUE(near.test(1) && near.test(2));
    EXPECT_EQ(notenearpoint(score, 1, QPoint(100, 100), 10), 1);
    // The optional last argument asks for a stave position as well; with no such note in reach the
    // answer is 0.
    EXPECT_EQ(notenearpoint(score, 1, QPoint(100, 100), 10, int8_t(2)), 2);
    EXPECT_EQ(notenearpoint(score, 1, QPoint(100, 100), 10, int8_t(5)), 0);
    EXPECT_TRUE(hasnotewithposition(score, 1, 1, 5, 2));
    EXPECT_FALSE(hasnotewithposition(score, 1, 3, 5, 2));
    // A range that runs backwards is empty, although object 2 itself has position 2.
    EXPECT_FALSE(hasnotewithposition(score, 1, 2, 1, 2));
}

TEST_F(Importlinks, PackFourBytes)
{
    // The first argument is the lowest byte: 3 + (4 << 8) + (1 << 16) gives 0x00010403.
    EXPECT_EQ(packfourbytes(3, 4, 1, 0), 0x00010403u);
    EXPECT_EQ(packfourbytes(0xFF, 0, 0, 0x80), 0x800000FFu);
}

} // namespace
