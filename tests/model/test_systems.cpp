/*
 * Checks how staves are grouped into systems, braces, bar-through groups and pages, and how staves
 * and their objects move vertically. A test describes its staves as a list of flags and page
 * numbers, build turns that into a new score, and the queries are compared with extents worked out
 * by hand. The join, brace and bthru flags each tie a stave to the one below it, so an upward walk
 * reads the flag of the stave above. Messages shown during a query are collected in the fixture,
 * where the page tests count them.
 */
#include "../support/scoretest.h"
#include "model/common.h"
#include "model/systems.h"
#include "services/mydialoglib.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sv;

// The defaults describe a stave that is a system of its own on page 1, so a test writes just the
// flags it needs.
struct Stavespec {
    bool join = false;
    bool brace = false;
    bool bthru = false;
    uint16_t page = 1;
};

class Systems : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks ui;

    void SetUp() override { resetscore(doc, session); }
    void TearDown() override { resetscore(doc, session); }

    // Entry i of the list becomes stave i + 1, because stave 0 is created first. The score is
    // reset on each call, so one test can build several in turn.
    void build(const std::vector<Stavespec> &spec)
    {
        resetscore(doc, session);
        createstavezero(score);
        for (const Stavespec &s : spec) {
            Tstaverecord *r = appendstave(score);
            r->join = s.join;
            r->brace = s.brace;
            r->bthru = s.bthru;
            r->pagen = s.page;
        }
    }
};

struct Extent {
    uint16_t s, first, last;
};

TEST_F(Systems, SystemExtentClampsAndStopsAtTheTableEnds)
{
    // Systems 1..3 and 4; stave 5 has join set although it is the last stave.
    build({{.join = true}, {.join = true}, {}, {}, {.join = true}});
    // Stave 0 is answered as stave 1, and numbers past the end as stave 5. 65535 is the largest
    // uint16_t, where a step to s + 1 kept in that type would wrap to 0.
    const Extent cases[] = {{0, 1, 3}, {1, 1, 3}, {2, 1, 3}, {3, 1, 3}, {4, 4, 4}, {5, 5, 5}, {10, 5, 5}, {65535, 5, 5}};
    for (const Extent &c : cases) {
        uint16_t first = 0, last = 0;
        const int32_t n = systemextent(score, c.s, first, last);
        EXPECT_EQ(first, c.first) << c.s;
        EXPECT_EQ(last, c.last) << c.s;
        EXPECT_EQ(n, c.last - c.first + 1) << c.s;
    }
    EXPECT_EQ(firststaveofsystem(score, 2), 1);
    EXPECT_EQ(laststaveofsystem(score, 2), 3);
    EXPECT_EQ(systemstavecount(score, 2), 3);
    EXPECT_EQ(positioninsystem(score, 3), 3);
    EXPECT_EQ(positioninsystem(score, 4), 1);
    EXPECT_TRUE(isfirstofsystem(score, 0));
    EXPECT_TRUE(isfirstofsystem(score, 1));
    EXPECT_FALSE(isfirstofsystem(score, 3));
    EXPECT_TRUE(isfirstofsystem(score, 4));
    EXPECT_TRUE(islastofsystem(score, 3));
    // This follows the join flag, which is set on stave 5, although the extent of that system does
    // end there.
    EXPECT_FALSE(islastofsystem(score, 5));
    EXPECT_EQ(countsystems(score, 1, 3), 1);
    // The systems are 1 to 3, 4, and 5. A range that starts inside a system counts it, so 2 to 4
    // gives 2, and a reversed range still gives 1.
    EXPECT_EQ(countsystems(score, 1, 5), 3);
    EXPECT_EQ(countsystems(score, 2, 4), 2);
    EXPECT_EQ(countsystems(score, 4, 3), 1);
}

TEST_F(Systems, EmptyScoreGivesStaveOne)
{
    build({});
    // The 9s show that both results are written even when the score has no stave to report.
    uint16_t first = 9, last = 9;
    EXPECT_EQ(systemextent(score, 7, first, last), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    stavegroupextent(score, 3, first, last, true, true);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
}

TEST_F(Systems, SystemHeightSpansFirstToLastStave)
{
    build({{.join = true}, {}});
    score.staves[1]->miny = 40;
    score.staves[2]->maxy = 170;
    // From the top of stave 1 to the bottom of stave 2: 170 - 40 = 130.
    EXPECT_EQ(systemheight(score, 2), 130);
}

TEST_F(Systems, GroupWalksFollowTheirFlags)
{
    // One system of four staves joined 1-4; bar-through on 1..3, brace on 1.
    build({{.join = true, .brace = true, .bthru = true},
           {.join = true, .bthru = true},
           {.join = true, .bthru = true},
           {}});
    uint16_t first, last;
    // Upward the group walk follows the brace flag, downward the asked one.
    stavegroupextent(score, 2, first, last, true, false);
    // Stave 1 has the brace that leads up from stave 2. Downward, bar-through on 2 and 3 leads to
    // stave 4.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    stavegroupextent(score, 3, first, last, true, false);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4);
    stavegroupextent(score, 2, first, last, false, true);
    EXPECT_EQ(first, 1);
    // The last argument asks for the brace instead, and stave 2 has none, so the downward walk
    // ends at once.
    EXPECT_EQ(last, 2);
    stavegroupextent(score, 3, first, last, false, false);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);

    // These two follow a single flag in both directions, so bar-through reaches up to stave 1
    // where the group walk from stave 3 stopped at 3.
    barthruextent(score, 3, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    braceextent(score, 2, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    braceextent(score, 4, first, last);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4);
    // True asks about the brace and false about bar-through. Stave 3 is not braced to stave 2 but
    // is tied to it by bar-through, so its two answers differ.
    EXPECT_TRUE(isgroupstart(score, 1, false));
    EXPECT_FALSE(isgroupstart(score, 2, true));
    EXPECT_TRUE(isgroupstart(score, 3, true));
    EXPECT_FALSE(isgroupstart(score, 3, false));
}

TEST_F(Systems, GroupWithoutBraceWalksDownByBarThrough)
{
    // Staves 1..3 of a four-stave system have bar-through, none a brace.
    build({{.join = true, .bthru = true}, {.join = true, .bthru = true}, {.join = true, .bthru = true}, {}});
    uint16_t first, last;
    stavegroupextent(score, 2, first, last, true, false);
    // Bar-through on stave 1 does not pull it in, since the upward walk looks for a brace.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
}

TEST_F(Systems, GroupStopsAtItsSystemButPlainWalksDoNot)
{
    // Stave 2 ends system 1 yet carries bar-through and brace into system 2.
    build({{.join = true, .bthru = true}, {.brace = true, .bthru = true}, {.join = true}, {}});
    uint16_t first, last;
    stavegroupextent(score, 2, first, last, true, false);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    stavegroupextent(score, 3, first, last, false, true);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
    barthruextent(score, 2, first, last);
    // The plain walk ignores the end of the system: bar-through on stave 2 carries it on to stave
    // 3, which has none itself.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    stavegroupextent(score, 0, first, last, true, false);
    // Stave 0 is taken as stave 1, whose group then ends with its system at stave 2.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
}

TEST_F(Systems, PagesOfAFourPageScore)
{
    build({{.page = 1}, {.page = 1}, {.page = 2}, {.page = 2}, {.page = 3}, {.page = 4}});
    EXPECT_EQ(firststaveonpage(score, 0), 0);
    EXPECT_EQ(laststaveonpage(score, 0), 0);
    EXPECT_EQ(firststaveonpage(score, 1), 1);
    EXPECT_EQ(laststaveonpage(score, 1), 2);
    EXPECT_EQ(firststaveonpage(score, 2), 3);
    EXPECT_EQ(laststaveonpage(score, 2), 4);
    EXPECT_EQ(stavesonpage(score, 2), 2);
    EXPECT_EQ(firststaveonpage(score, 4), 6);
    EXPECT_EQ(laststaveonpage(score, 4), 6);
    // Page 0 is answered with 0 for both ends and no message, unlike a missing page such as 9
    // below.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(isfirstonpage(score, 3));
    EXPECT_FALSE(isfirstonpage(score, 4));
    EXPECT_TRUE(islastonpage(score, 4));
    EXPECT_TRUE(islastonpage(score, 6));
    EXPECT_FALSE(islastonpage(score, 1));

    EXPECT_EQ(firststaveonpage(score, 9), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Problem with firststaveonpage 9");
    EXPECT_EQ(ui.messages[0].buttons, mbok);
    // For a page that does not exist the first stave is 0 but the last is the final stave of the
    // score, so the pair is no usable range.
    EXPECT_EQ(laststaveonpage(score, 9), 6);
}

TEST_F(Systems, PageHelpersAtTheScoreStart)
{
    build({{.page = 2}, {.page = 3}});
    // No stave is on page 1 here, yet both ends answer stave 1.
    EXPECT_EQ(laststaveonpage(score, 1), 1);
    EXPECT_EQ(firststaveonpage(score, 1), 1);

    // A single stave counts as on page 1, the page it holds left as it is.
    for (const uint16_t held : {0, 3}) {
        build({{.page = held}});
        EXPECT_EQ(firststaveonpage(score, 1), 1) << held;
        EXPECT_EQ(stavesonpage(score, 1), 1) << held;
        EXPECT_EQ(score.staves[1]->pagen, held);
        EXPECT_TRUE(ui.messages.empty());
    }
    // The single stave stands in for page 1 alone; page 2 gives 0 and the first message of this
    // test.
    EXPECT_EQ(firststaveonpage(score, 2), 0);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(Systems, VerticalMovesKeepUncomputedNotePointsAtZero)
{
    build({{}});
    Tstaverecord &st = *score.staves[1];
    st.sy = 100;
    st.miny = 80;
    st.maxy = 130;
    st.nobj = 3;
    initobjectkind(st.objects[1], oknote);
    st.objects[1].y = 100;
    st.objects[1].note.stemstarty = 90;
    // 0 marks a point not computed yet. Moving it along would turn it into 10, which looks like a
    // real position.
    st.objects[1].note.stemendy = 0;
    st.objects[1].note.fby = 70;
    initobjectkind(st.objects[2], oknote);
    st.objects[2].note.rest = true;
    st.objects[2].y = 104;
    st.objects[2].note.stemstarty = 50;
    initobjectkind(st.objects[3], oktext);
    st.objects[3].y = -5;

    // With false as last argument the extents stay put, so miny is still 80 while sy goes to 110.
    shiftstaverecord(st, 10, false);
    EXPECT_EQ(st.sy, 110);
    EXPECT_EQ(st.miny, 80);
    EXPECT_EQ(st.objects[1].y, 110);
    EXPECT_EQ(st.objects[1].note.stemstarty, 100);
    EXPECT_EQ(st.objects[1].note.stemendy, 0);
    EXPECT_EQ(st.objects[1].note.fby, 80);
    EXPECT_EQ(st.objects[2].y, 114);
    // The stem point of a rest is left alone even when it is not 0; its y does move.
    EXPECT_EQ(st.objects[2].note.stemstarty, 50);
    EXPECT_EQ(st.objects[3].y, 5);

    setstavey(score, 1, 200);
    // The move is 200 - 110 = 90 and this time takes the extents along: miny 80 to 170, maxy 130
    // to 220.
    EXPECT_EQ(st.sy, 200);
    EXPECT_EQ(st.miny, 170);
    EXPECT_EQ(st.maxy, 220);
    EXPECT_EQ(st.objects[1].y, 200);
}

TEST_F(Systems, VerticalMovesCarryEveryCachedNotePoint)
{
    // Two staves of one system: only the moved stave's notes follow.
    build({{.join = true}, {}});
    struct Cached {
        const char *name;
        // A pointer to member lets one loop put each cached point through the same moves, so a
        // newly added point needs just one more row in the table.
        int32_t Tnotedata::*field;
    };
    const Cached cached[] = {{"stem start", &Tnotedata::stemstarty},
                             {"stem end", &Tnotedata::stemendy},
                             {"beam end", &Tnotedata::fby},
                             {"dots", &Tnotedata::doty},
                             {"beam line", &Tnotedata::beamliney}};
    for (const Cached &c : cached) {
        for (int s = 1; s <= 2; ++s) {
            Tstaverecord &st = *score.staves[s];
            st.nobj = 2;
            for (int k = 1; k <= 2; ++k) {
                initobjectkind(st.objects[k], oknote);
                st.objects[k].y = 100 * s;
            }
            // Gives 93 on stave 1 and 193 on stave 2. The shift of 15 turns 193 into 208 and must
            // leave 93 as it is.
            st.objects[1].note.*c.field = 100 * s - 7;
            st.objects[2].note.*c.field = 0;   // not computed yet
        }
        shiftstave(score, 2, 15);
        EXPECT_EQ(score.staves[2]->objects[1].note.*c.field, 208) << c.name;
        EXPECT_EQ(score.staves[2]->objects[2].note.*c.field, 0) << c.name;
        EXPECT_EQ(score.staves[1]->objects[1].note.*c.field, 93) << c.name;

        // A copy, so moving the single object by -3 to 90 leaves the record in the score
        // untouched.
        Tobjectrecord single = score.staves[1]->objects[1];
        shiftobjecty(single, -3);
        EXPECT_EQ(single.note.*c.field, 90) << c.name;
    }
}

TEST_F(Systems, PlaceStaveRunMovesByTheFirstStavesTop)
{
    build({{.join = true, .page = 1}, {.page = 1}, {.page = 1}});
    for (int s = 1; s <= 3; ++s) {
        score.staves[s]->sy = 100 * s;
        score.staves[s]->miny = 100 * s - 20;
        score.staves[s]->maxy = 100 * s + 20;
    }
    // The top of stave 1 goes from 80 to 50, so both staves of the run move by -30: stave 2 gets
    // sy 170 and maxy 190. Stave 3 is outside the run and keeps its page.
    EXPECT_TRUE(placestaverun(score, 1, 2, 2, 300, 50));
    EXPECT_EQ(score.staves[1]->pagen, 2);
    EXPECT_EQ(score.staves[2]->pagen, 2);
    EXPECT_EQ(score.staves[3]->pagen, 1);
    EXPECT_EQ(score.staves[1]->miny, 50);
    EXPECT_EQ(score.staves[2]->sy, 170);
    EXPECT_EQ(score.staves[2]->maxy, 190);
    // The run already starts at 50, so its bottom stays at 190, one more than the limit of 189.
    EXPECT_FALSE(placestaverun(score, 1, 2, 2, 189, 50));
}

} // namespace
