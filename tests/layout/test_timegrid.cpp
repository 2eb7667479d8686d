// The time grid: onsets that the rows of a group agree on, expected barline
// times, and the two-part marks of a stave's notes.
#include "model/timegrid.h"

#include "layout/barlengthcheck.h"
#include "model/barerrors.h"
#include "../model/scorebuilder.h"

#include <map>
#include <vector>

using namespace sv;

namespace {

class Timegrid : public svtest::ScoreTest {
protected:
    std::vector<double> barlinetimes() const
    {
        std::vector<double> times;
        for (const Ttimegridevent &e : timegridevents)
            if (e.kind == gridbarline) times.push_back(e.time);
        return times;
    }
    bool grid(uint16_t first, uint16_t last)
    {
        resettimegrid();
        collectsystemevents(score, first, last, 0xFFFF, false);
        aligneventtimes(first, last);
        return computebartimes(score, first, last, 0);
    }
    // Onset of the first timed event at x.
    double onsetat(int x) const
    {
        for (const Ttimegridevent &e : timegridevents)
            if (e.x == x && e.kind == gridtimed) return e.time;
        return -1;
    }
    static void timesig(Tstaverecord &st, int x, int top, int bottom)
    {
        Tobjectrecord &t = add(st, oktimesig, x, st.sy);
        t.timesig.top = uint8_t(top);
        t.timesig.bot = uint8_t(bottom);
    }
};

TEST_F(Timegrid, BarlinesFallWhereTheSignatureOrFourFourPutsThem)
{
    struct Case {
        int top, bottom;          // 0: no time signature anywhere
        std::vector<int> bars;    // crotchets a bar; -1 a multi-bar rest symbol
        std::vector<double> times;
        bool governed;
    };
    const Case cases[] = {
        {0, 0, {4, 4, 4}, {4, 8}, false},
        {0, 0, {3, 4, 4}, {3, 7}, false},          // an upbeat in the first system
        {3, 4, {3, -1, 3, 3}, {3, 6, 9}, true},     // the rest counts one 3/4 bar
        {6, 8, {3, 3, -1}, {3, 6}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << "/" << c.bottom << " bars " << c.bars.size());
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &st = addstave();
        st.pagen = 1;
        int x = 20;
        if (c.top) timesig(st, x, c.top, c.bottom);
        for (size_t b = 0; b < c.bars.size(); ++b) {
            if (c.bars[b] < 0) {
                add(st, oksymbol, x += 20, st.sy).sy = 137;
            } else {
                for (int n = 0; n < c.bars[b]; ++n) addnote(st, x += 20, 0, 3).note.s = 0;
            }
            if (b + 1 < c.bars.size()) add(st, okbarline, x += 20, st.sy);
        }
        EXPECT_EQ(grid(1, 1), c.governed);
        EXPECT_EQ(barlinetimes(), c.times);
        bool aborted = false;
        EXPECT_EQ(checkbarlengths(score, session, 1, 1, true, aborted, false, 0xFFFF, false), 0);
    }
}

TEST_F(Timegrid, APositionTheLowerRowReachesLaterMovesLaterWithAllAfterIt)
{
    Tstaverecord &upper = addstave(true);
    Tstaverecord &lower = addstave();
    upper.pagen = lower.pagen = 1;
    addnote(upper, 40, 0, 3).note.s = 0;
    addnote(upper, 80, 0, 3).note.s = 0;
    addnote(upper, 100, 0, 3).note.s = 0;
    addnote(lower, 40, 0, 2).note.s = 0;   // a minim
    addnote(lower, 80, 0, 3).note.s = 0;
    grid(1, 2);
    EXPECT_DOUBLE_EQ(onsetat(40), 0.0);
    EXPECT_DOUBLE_EQ(onsetat(80), 2.0);
    EXPECT_DOUBLE_EQ(onsetat(100), 3.0);
    // Every event at one x has the one time.
    std::map<int, double> seen;
    for (const Ttimegridevent &e : timegridevents) {
        if (e.kind != gridtimed) continue;
        auto [it, added] = seen.emplace(e.x, e.time);
        if (!added) EXPECT_DOUBLE_EQ(it->second, e.time) << e.x;
    }
}

TEST_F(Timegrid, LowerPartNotesTakeTheSecondRowUntilBothClocksRunOut)
{
    Tstaverecord &st = addstave();
    st.pagen = 1;
    struct Note {
        int x, d, stem, p;
        uint8_t row;
        bool twopart;
    };
    const Note notes[] = {
        {40, 2, 0, 4, 1, true},    // upper minim against
        {40, 3, 1, -4, 2, true},   // two lower crotchets
        {60, 3, 1, -4, 2, true},
        {80, 3, 0, 4, 1, false},   // both clocks out: one part again
        {100, 3, 1, -4, 1, false},
    };
    for (const Note &n : notes) addnote(st, n.x, n.p, uint8_t(n.d)).note.s = uint8_t(n.stem);
    resettimegrid();
    collectstaveevents(score, 1);
    for (int k = 1; k <= st.nobj; ++k) {
        SCOPED_TRACE(k);
        const Tgridmark mark = gridmark(1, k);
        EXPECT_EQ(mark.row, notes[k - 1].row);
        EXPECT_EQ(mark.twopart, notes[k - 1].twopart);
    }
    // The stave collection leaves the list unsorted and without an end marker.
    ASSERT_EQ(timegridevents.size(), 5u);
    EXPECT_NE(timegridevents.back().kind, gridend);
}

// A grace note of the lower part takes no time: the two parts still run out
// together, and the note after the passage belongs to both parts again.
TEST_F(Timegrid, AGraceNoteInTheLowerPartLeavesThePartClocksAsTheyWere)
{
    Tstaverecord &st = addstave();
    st.pagen = 1;
    struct Note {
        int x, d, stem, p, size;
        uint8_t row;
        bool twopart;
    };
    const Note notes[] = {
        {40, 2, 0, 4, 0, 1, true},    // upper minim against
        {40, 3, 1, -4, 0, 2, true},   // lower crotchet,
        {55, 4, 1, -3, 1, 2, true},   // a grace,
        {60, 3, 1, -4, 0, 2, true},   // and the lower crotchet it leads to
        {80, 3, 0, 4, 0, 1, false},
        {100, 3, 1, -4, 0, 1, false},
    };
    for (const Note &n : notes) {
        Tobjectrecord &o = addnote(st, n.x, n.p, uint8_t(n.d));
        o.note.s = uint8_t(n.stem);
        o.note.nsize = uint8_t(n.size);
    }
    resettimegrid();
    collectstaveevents(score, 1);
    for (int k = 1; k <= st.nobj; ++k) {
        SCOPED_TRACE(k);
        const Tgridmark mark = gridmark(1, k);
        EXPECT_EQ(mark.row, notes[k - 1].row);
        EXPECT_EQ(mark.twopart, notes[k - 1].twopart);
    }
}

// Collecting a system for a check leaves its staves as they were: a rest of
// the lower part beside the upper part's whole note keeps its stored part
// byte, and the whole note its stem, while the grid still times the bar.
TEST_F(Timegrid, CollectingASystemLeavesItsStavesAsTheyWere)
{
    Tstaverecord &st = addstave();
    st.pagen = 1;
    timesig(st, 20, 4, 4);
    for (const int x : {40, 60, 80, 100}) {
        addnote(st, x, 3, 3).note.s = 0;
        addnote(st, x, -3, 3).note.s = 1;
    }
    add(st, okbarline, 120, st.sy);
    addnote(st, 140, 4, 1).note.s = 1;   // the upper part's whole note, stem byte down
    Tobjectrecord &rest = addnote(st, 140, -4, 1);
    rest.note.rest = true;
    rest.note.s = 0;
    add(st, okbarline, 200, st.sy);
    const Tstaverecord before = st;
    grid(1, 1);
    for (int k = 1; k <= st.nobj; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(st.objects[k].note.s, before.objects[k].note.s);
    }
    EXPECT_EQ(barlinetimes(), (std::vector<double>{4, 8}));
}

TEST_F(Timegrid, GraceNotesCountForTheStaveButNotForTheSystem)
{
    Tstaverecord &st = addstave();
    st.pagen = 1;
    addnote(st, 40, 0, 3).note.s = 0;
    addnote(st, 60, 0, 4).note.nsize = 1;   // a grace-size quaver
    addnote(st, 80, 0, 3).note.s = 0;
    auto timed = [] {
        int n = 0;
        for (const Ttimegridevent &e : timegridevents) n += e.kind == gridtimed;
        return n;
    };
    resettimegrid();
    collectstaveevents(score, 1);
    EXPECT_EQ(timed(), 3);
    resettimegrid();
    collectsystemevents(score, 1, 1, 0xFFFF, false);
    EXPECT_EQ(timed(), 2);
    EXPECT_EQ(timegridevents.back().kind, gridend);
    EXPECT_EQ(timegridevents.back().x, 100);
    cleartimegrid();
    EXPECT_TRUE(timegridevents.empty());
}

} // namespace
