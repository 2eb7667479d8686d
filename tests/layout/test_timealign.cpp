#include "documents/openscore.h"
#include "layout/barqueries.h"
#include "layout/objectextents.h"
#include "layout/timealign.h"
#include "model/stavelookups.h"
#include "../model/scorebuilder.h"

#include <algorithm>
#include <vector>

namespace {

using namespace sv;

class TimeAlign : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resettimealign();
    }
    void TearDown() override
    {
        resettimealign();
        ScoreTest::TearDown();
    }
    Tobjectrecord &note(Tstaverecord &st, int x, uint8_t d)
    {
        Tobjectrecord &o = addnote(st, x, 0, d);
        o.note.s = 0;
        return o;
    }
    std::vector<int32_t> notexs(uint16_t s)
    {
        std::vector<int32_t> v;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == oknote && !objectisfullbarrest(score, r.objects[k])) v.push_back(r.objects[k].x);
        return v;
    }
    std::vector<int32_t> barlinexs(uint16_t s)
    {
        std::vector<int32_t> v;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == okbarline) v.push_back(r.objects[k].x);
        return v;
    }
    int fullbarrests(uint16_t s)
    {
        int n = 0;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) n += objectisfullbarrest(score, r.objects[k]) ? 1 : 0;
        return n;
    }
};

// A hymn, two parts a stave, each lower part's notes a few units left of the
// upper part's (within the score's proximity, which plays them as one
// column): after the alignment every stave has one column for each time at
// which one of its parts starts a note.
TEST_F(TimeAlign, TwoPartsOfAStaveShareTheColumnsOfTheirTimes)
{
    ASSERT_TRUE(readscorefile(doc, session, SV_FIXTURES "/hymn-two-voices-a-stave-voltas-plain.svq", false).ok);
    timealign(score, session, 1, 3, 0);
    for (const uint16_t s : {1, 2}) {
        std::vector<int32_t> xs = notexs(s);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        EXPECT_EQ(xs.size(), 10u) << "stave " << s;
    }
}

// The hymn's last bar has a pause over its first chord, whose two parts'
// notes stand a few units apart, and the first notes of the two staves
// differ: the chords meet and the pause stays over them.
TEST_F(TimeAlign, APauseOverABarsFirstChordGoesWithIt)
{
    ASSERT_TRUE(readscorefile(doc, session, SV_FIXTURES "/hymn-two-voices-a-stave-voltas-plain.svq", false).ok);
    const Tstaverecord &r = *score.staves[1];
    auto pause = [&] {
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == oksymbol) return k;
        return 0;
    };
    const int before = pause();
    ASSERT_NE(before, 0);
    const int32_t x0 = r.objects[before].x;
    int32_t nearest = INT32_MAX;  // the pause's distance from its chord
    for (int k = 1; k <= lastobject(r); ++k)
        if (r.objects[k].typ == oknote && r.objects[k].x <= x0) nearest = std::min(nearest, x0 - r.objects[k].x);
    timealign(score, session, 1, 3, 0);
    const int k = pause();
    ASSERT_NE(k, 0);
    const int32_t x = r.objects[k].x;
    int32_t chord = INT32_MIN;
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == oknote && r.objects[i].x <= x) chord = std::max<int32_t>(chord, r.objects[i].x);
    EXPECT_NE(x, x0) << "the chord stayed: nothing to show";
    EXPECT_LE(x - chord, nearest + 4);
}

TEST_F(TimeAlign, OneStaveSystemOnlyGetsItsEmptyBarsFilled)
{
    Tstaverecord &a = addstave();
    note(a, 60, 2);
    note(a, 140, 2);
    add(a, okbarline, 240, a.sy);
    add(a, okbarline, 400, a.sy);
    EXPECT_TRUE(timealign(score, session, 1, 3, 0));
    EXPECT_EQ(notexs(1), (std::vector<int32_t>{60, 140}));
    EXPECT_EQ(barlinexs(1), (std::vector<int32_t>{240, 400}));
    EXPECT_EQ(fullbarrests(1), 1);
}

TEST_F(TimeAlign, CommonBeatsEndAtTheLeadersXAndBarlinesStay)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    for (int i = 0; i < 8; ++i) note(a, 60 + 20 * i, 4); // quavers lead
    add(a, okbarline, 240, a.sy);
    const int bx[] = {60, 105, 150, 195};
    for (int x : bx) note(b, x, 3);
    EXPECT_FALSE(timealign(score, session, 1, 3, 0));
    EXPECT_EQ(notexs(1), (std::vector<int32_t>{60, 80, 100, 120, 140, 160, 180, 200}));
    EXPECT_EQ(notexs(2), (std::vector<int32_t>{60, 100, 140, 180}));
    EXPECT_EQ(barlinexs(1), std::vector<int32_t>{240});
    EXPECT_TRUE(barlinexs(2).empty()); // the timing pass's borrowed barlines are gone
    EXPECT_EQ(gridx(1.0), 100);
    EXPECT_EQ(gridx(0.25), 0);
}

TEST_F(TimeAlign, ATimeTheLeaderLacksIsInterpolatedBetweenItsNeighbours)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    note(a, 60, 2);  // minim: times 0, 2, 3 lead by their span
    note(a, 140, 3);
    note(a, 180, 3);
    add(a, okbarline, 240, a.sy);
    note(b, 60, 3);
    Tobjectrecord &acc = add(b, okaccidental, 80, b.sy);
    Tobjectrecord &n = note(b, 90, 3); // time 1, between the leader's 60 and 140
    n.note.nalink = 2;
    (void)acc;
    EXPECT_FALSE(timealign(score, session, 1, 3, 0));
    EXPECT_EQ(notexs(1), (std::vector<int32_t>{60, 140, 180}));
    EXPECT_EQ(notexs(2), (std::vector<int32_t>{60, 100}));
    EXPECT_EQ(gridtime(1.0), 2); // sorted in among the leader's times
    EXPECT_EQ(gridinterval(1.5), (std::pair<int32_t, int32_t>{2, 3}));
    EXPECT_EQ(gridinterval(9.0), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(barlinexs(1), std::vector<int32_t>{240});
}

TEST_F(TimeAlign, ANoteLeftOutOfTheGridWithATimeOfItsOwnStays)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    for (int i = 0; i < 4; ++i) note(a, 60 + 40 * i, 3);
    add(a, okbarline, 240, a.sy);
    note(b, 60, 4);
    note(b, 75, 3); // time 0.5, which only playback's set holds
    b.chordobjectset[2] = true;
    EXPECT_FALSE(timealign(score, session, 1, 3, 0));
    EXPECT_EQ(gridtime(0.5), 0);
    EXPECT_EQ(notexs(2), (std::vector<int32_t>{60, 75}));
}

TEST_F(TimeAlign, FirstNotesOfABarMeetOnlyWhenTheyDiffer)
{
    struct Case { int ax, bx, want; };
    // The accidental in front of b's note keeps its distance and stands 15
    // clear of the barline, where a note alone would stand.
    const Case cases[] = {{160, 160, 160}, {160, 172, 127}};
    for (const Case &c : cases) {
        svtest::ScoreTest::TearDown();
        svtest::ScoreTest::SetUp();
        Tstaverecord &a = addstave(true);
        Tstaverecord &b = addstave();
        add(a, okbarline, 100, a.sy);
        note(a, c.ax, 3);
        note(a, 220, 3);
        add(a, okbarline, 300, a.sy);
        Tobjectrecord &acc = add(b, okaccidental, c.bx - 12, b.sy);
        note(b, c.bx, 3).note.nalink = 1;
        (void)acc;
        EXPECT_EQ(notepositioncount(score, 1, 100, 300), 2);
        EXPECT_EQ(firstnoteafter(score, 2, 100), c.bx);
        alignfirstnotes(score, 1, 2, 100, 300);
        EXPECT_EQ(score.staves[1]->objects[2].x, c.want);
        EXPECT_EQ(score.staves[2]->objects[2].x, c.want);
        EXPECT_EQ(score.staves[2]->objects[2].x - score.staves[2]->objects[1].x, 12); // the accidental keeps its distance
    }
}

// Two staves whose first notes of a bar differ, with grace notes and
// accidentals in front of one, or a change of key at the bar's start on
// both: the first notes meet at one x; what stands in front of a note goes
// with it and stays clear of the barline (15 units, as a note alone); a key
// change stays where it is with the notes clear of it; no first note passes
// the next note of its stave.
TEST_F(TimeAlign, FirstNotesOfABarTakeWhatStandsInFrontOfThemAlong)
{
    struct Case {
        const char *name;
        int ax, bx, bgrace, bacc, keyx, anext, want;
        bool roomy; // the notes in front keep 15 units from the barline
    };
    const Case cases[] = {
        {"grace and sharp in front of the later note", 140, 150, 118, 135, 0, 220, 147, true},
        {"the earlier note has what goes in front", 140, 127, 116, 120, 0, 220, 126, true},
        {"the other stave's next note comes first", 125, 150, 118, 135, 0, 140, 139, false},
        {"a change of key on both staves", 125, 160, 0, 0, 104, 220, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        svtest::ScoreTest::TearDown();
        SetUp();
        Tstaverecord &a = addstave(true);
        Tstaverecord &b = addstave();
        add(a, okbarline, 100, a.sy);
        int akey = 0, bkey = 0, grace = 0, acc = 0;
        if (c.keyx) {
            akey = a.nobj + 1;
            add(a, okkeysig, c.keyx, a.sy).keysig.ks = 4;
        }
        note(a, c.ax, 3);
        const int afirst = a.nobj;
        note(a, c.anext, 3);
        add(a, okbarline, 300, a.sy);
        if (c.keyx) {
            bkey = b.nobj + 1;
            add(b, okkeysig, c.keyx, b.sy).keysig.ks = 4;
        }
        if (c.bgrace) {
            grace = b.nobj + 1;
            note(b, c.bgrace, 4).note.nsize = 1;
        }
        if (c.bacc) {
            acc = b.nobj + 1;
            add(b, okaccidental, c.bacc, b.sy);
        }
        note(b, c.bx, 3).note.nalink = uint8_t(acc);
        const int bfirst = b.nobj;
        note(b, 250, 3);
        alignfirstnotes(score, 1, 2, 100, 300);
        const int32_t at = a.objects[afirst].x;
        EXPECT_EQ(b.objects[bfirst].x, at);
        if (c.want > 0) EXPECT_EQ(at, c.want);
        EXPECT_LT(at, c.anext);
        if (grace) EXPECT_EQ(b.objects[grace].x, c.bgrace + at - c.bx);
        if (acc) EXPECT_EQ(b.objects[acc].x, c.bacc + at - c.bx);
        if (c.roomy) EXPECT_GE(b.objects[grace ? grace : bfirst].x, 115);
        if (c.keyx) {
            EXPECT_EQ(a.objects[akey].x, c.keyx);
            EXPECT_EQ(b.objects[bkey].x, c.keyx);
            EXPECT_GE(at, objectrightx(score, 1, akey, false) + 15);
            EXPECT_LE(at, c.bx);
        }
    }
}

} // namespace
