/*
 * Builds small scores stave by stave and checks how notes, rests and barlines turn into columns
 * that carry a time in crotchets. The fixture's helpers place the records, buildperformancecolumns
 * fills the fixture's timing table, and columns() reduces that table to pairs for comparison. One
 * test walks the events directly to compare voices. The last test needs no score and holds the
 * run-wise sort against std::stable_sort.
 */
#include "operations/performancetiming.h"
#include "operations/playbackprep.h"
#include "../model/scorebuilder.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace sv;

class Performancetiming : public svtest::ScoreTest {
protected:
    // A build replaces what the table held, so a test reads its columns before it builds again.
    Tperformancecolumns timing;
    static Tobjectrecord &note(Tstaverecord &st, int x, uint8_t d, uint8_t stem = 0)
    {
        // The stem also picks the position handed to addnote, -2 for stem 0 and 2 otherwise, so
        // notes of two voices at one x differ in both.
        Tobjectrecord &o = addnote(st, x, stem == 0 ? -2 : 2, d);
        o.note.s = stem;
        return o;
    }
    static Tobjectrecord &barline(Tstaverecord &st, int x)
    {
        return add(st, okbarline, x, st.sy);
    }
    static void timesig(Tstaverecord &st, int x, uint8_t top, uint8_t bot)
    {
        Tobjectrecord &t = add(st, oktimesig, x, st.sy);
        t.timesig.top = top;
        t.timesig.bot = bot;
    }
    // (x mod 10000, time) of every column.
    std::vector<std::pair<int, double>> columns() const
    {
        // Entries run from 1 to count. The key is 10000 times the system plus x, so the remainder
        // drops the system: 20050 gives 50.
        std::vector<std::pair<int, double>> v;
        for (int k = 1; k <= timing.count; ++k)
            v.push_back({timing[k].xkey % 10000, timing[k].time});
        return v;
    }
    using Columns = std::vector<std::pair<int, double>>;
};

TEST_F(Performancetiming, StavesShareColumnsWithinTheProximity)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    note(a, 50, 3);
    note(a, 80, 3);
    note(b, 52, 2);       // a minim two units right of the first crotchet
    note(b, 110, 3);
    Ttimingoptions o;
    // The minim at 52 lies 2 units from 50, within 5, so it joins the first column, which then
    // holds the lengths 1 and 2.
    o.proximity = 5;
    ASSERT_TRUE(buildperformancecolumns(score, session, 1, 2, o, timing));
    EXPECT_EQ(columns(), (Columns{{50, 0}, {80, 1}, {110, 2}}));
    EXPECT_DOUBLE_EQ(timing[1].shortest, 1);
    EXPECT_DOUBLE_EQ(timing[1].longest, 2);
    // With no proximity 52 becomes a column of its own, giving 50, 52, 80 and 110; the two notes
    // at 110 still share one.
    o.proximity = 0;
    ASSERT_TRUE(buildperformancecolumns(score, session, 1, 2, o, timing));
    EXPECT_EQ(timing.count, 4);
}

TEST_F(Performancetiming, TwoVoicesOfOneStave)
{
    Tstaverecord &a = addstave();
    note(a, 50, 2, 1);    // minim, stem down
    note(a, 50, 3, 0);    // crotchet, stem up
    note(a, 80, 3, 0);
    note(a, 110, 3, 0);
    // The minim lasts from 0 to 2 while the other voice moves on at 1, so the longer note must not
    // delay the column at 80.
    ASSERT_TRUE(buildperformancecolumns(score, session, 1, 1, {}, timing));
    EXPECT_EQ(columns(), (Columns{{50, 0}, {80, 1}, {110, 2}}));
}

TEST_F(Performancetiming, BarRestsKeepTheirBarsTime)
{
    Tstaverecord &a = addstave();
    // A 6/8 bar lasts 6 * 4 / 8 = 3 crotchets, which replaces the 4 that note code 1 would
    // otherwise give the rest at 60.
    timesig(a, 20, 6, 8);
    Tobjectrecord &rest = note(a, 60, 1);
    rest.note.rest = true;                // a full-bar rest in 6/8: 3 crotchets
    barline(a, 100);
    barline(a, 200);                      // an empty bar
    note(a, 220, 3);
    Tobjectrecord &multi = add(a, oksymbol, 260, a.sy);
    multi.sy = 137;
    // The number of bars the rest stands for, which counts unless onebarmultirests is set.
    multi.spare = 4;
    note(a, 300, 3);
    ASSERT_TRUE(buildperformancecolumns(score, session, 1, 1, {}, timing));
    // 60: 0; the empty bar's rest halfway at 150: 3; 220: 6; the 4-bar rest: 7; 300: 7 + 12.
    EXPECT_EQ(columns(), (Columns{{60, 0}, {150, 3}, {220, 6}, {260, 7}, {300, 19}}));
    // Columns 1 and 3 open a bar, column 3 being the first after the barline at 200; column 4
    // stands later in the same bar.
    EXPECT_EQ(timing[1].flag, 1);
    EXPECT_EQ(timing[3].flag, 1);
    EXPECT_EQ(timing[4].flag, 0);

    Ttimingoptions one;
    // The rest now lasts a single bar, so the last note falls at 7 + 3 = 10 instead of 19.
    one.onebarmultirests = true;
    ASSERT_TRUE(buildperformancecolumns(score, session, 1, 1, one, timing));
    EXPECT_DOUBLE_EQ(timing[5].time, 10);
}

TEST_F(Performancetiming, SmallNotesOnlyWhenAsked)
{
    Tstaverecord &a = addstave();
    note(a, 40, 4).note.nsize = 1;        // a small quaver
    note(a, 60, 3);
    note(a, 90, 3);
    // By default the small quaver makes no column and takes no time, so the note at 60 starts at
    // 0.
    ASSERT_TRUE(buildperformancecolumns(score, session, 1, 1, {}, timing));
    EXPECT_EQ(columns(), (Columns{{60, 0}, {90, 1}}));
    Ttimingoptions grace;
    // Counted as an ordinary note, the quaver takes its 0.5 and moves both later columns by that
    // much.
    grace.graceasnormal = true;
    ASSERT_TRUE(buildperformancecolumns(score, session, 1, 1, grace, timing));
    EXPECT_EQ(columns(), (Columns{{40, 0}, {60, 0.5}, {90, 1.5}}));

    // The table still holds three columns from the build above, so the count of 0 shows that a
    // build without notes also empties it.
    resetscore(doc, session);
    createstavezero(score);
    addstave();
    EXPECT_FALSE(buildperformancecolumns(score, session, 1, 1, {}, timing));
    EXPECT_EQ(timing.count, 0);
}

// A grace note of the lower part standing where the upper part rests is no
// second part sounding there: the notes after it keep the voices they have
// without it.
TEST_F(Performancetiming, AGraceAtTheOtherPartsRestLeavesTheVoicesAfterIt)
{
    Tstaverecord &a = addstave();
    note(a, 50, 3, 0).note.rest = true;
    Tobjectrecord &grace = note(a, 50, 4, 1);
    grace.note.nsize = 1;
    note(a, 60, 2, 1);
    note(a, 80, 3, 0);
    note(a, 110, 3, 0);
    note(a, 110, 2, 1);
    note(a, 140, 3, 0);
    // (x, voice) of every event but the grace's, in the walk's order.
    const auto voices = [&] {
        std::vector<Ttimedevent> events;
        // Made anew on each call, so that the second walk starts from the score with the grace's
        // type changed.
        const Tplaystaves live(score, session);
        walkperformanceevents(live, 1, 1, Ttimingoptions{}, events);
        std::vector<std::pair<int, int>> v;
        for (const Ttimedevent &e : events)
            if (a.objects[e.object].typ == oknote && a.objects[e.object].note.nsize == 0)
                v.emplace_back(e.key % 10000, e.voice);
        return v;
    };
    const std::vector<std::pair<int, int>> withgrace = voices();
    // Changing the type leaves the record in its place, so the other notes keep their indexes.
    grace.typ = oknothing;
    const std::vector<std::pair<int, int>> without = voices();
    // Seven records were placed and the grace is filtered out, which leaves six, the rest among
    // them. The check keeps two empty lists from passing as equal.
    ASSERT_EQ(without.size(), 6u);
    EXPECT_EQ(withgrace, without);
}

TEST_F(Performancetiming, SystemsFollowOneAnother)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    note(a, 50, 2);
    note(b, 50, 3);
    note(b, 80, 3);
    ASSERT_TRUE(buildperformancecolumns(score, session, 1, 2, {}, timing));
    ASSERT_EQ(timing.count, 3);
    // Both staves have a note at x 50, but the key carries the system, so they stay separate
    // columns. The second system starts at 2, when the first one's minim ends.
    EXPECT_EQ(timing[1].xkey, 10050);
    EXPECT_EQ(timing[2].xkey, 20050);
    EXPECT_DOUBLE_EQ(timing[2].time, 2);
    EXPECT_DOUBLE_EQ(timing[3].time, 3);
}

// Sorting a run at a time gives the stable sort's order: runs that follow
// in order, runs out of order, and an order the runs do not follow.
TEST(Sortstableinruns, GivesTheStableSortsOrder)
{
    struct Item {
        // made is the item's place before sorting; it tells items with equal keys apart and so
        // shows whether their order was kept.
        int run, key, made;
    };
    std::mt19937 random(11);
    const auto bykey = [](const Item &a, const Item &b) { return a.run != b.run ? a.run < b.run : a.key < b.key; };
    const auto bykeyonly = [](const Item &a, const Item &b) { return a.key < b.key; };
    struct Case {
        const char *name;
        bool runsinorder;
        bool orderfollowsruns;
    };
    for (const Case c : {Case{"in order", true, true}, Case{"runs out of order", false, true},
                         Case{"order apart from runs", true, false}}) {
        std::vector<Item> items;
        for (int i = 0; i < 3000; ++i) {
            // A run is 100 items long and stays in one piece. As 7 and 30 share no factor, the
            // second formula visits the 30 runs once each, in the order 0, 7, 14, 21, 28, 5 and so
            // on.
            const int run = c.runsinorder ? i / 100 : (i / 100 * 7) % 30;
            // Twenty possible keys among the 100 items of a run force ties, without which
            // stability would not be tested.
            items.push_back({run, int(random() % 20), i});
        }
        std::vector<Item> expected = items;
        const auto run = [](const Item &e) { return e.run; };
        if (c.orderfollowsruns) {
            std::stable_sort(expected.begin(), expected.end(), bykey);
            sortstableinruns(items.begin(), items.end(), run, bykey);
        } else {
            std::stable_sort(expected.begin(), expected.end(), bykeyonly);
            // This order ignores the runs, so sorting each run and joining them would not do; the
            // result must still match a stable sort of the whole.
            sortstableinruns(items.begin(), items.end(), run, bykeyonly);
        }
        for (size_t i = 0; i < items.size(); ++i) ASSERT_EQ(items[i].made, expected[i].made) << c.name << " at " << i;
    }
}

} // namespace
