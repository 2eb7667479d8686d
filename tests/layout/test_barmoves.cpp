#include "layout/barmoves.h"
#include "layout/bartools.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Barmoves : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        debugoptions.reset();
        resetbartools();
    }
    void TearDown() override
    {
        ScoreTest::TearDown();
    }
    // Every note that follows a barline stands the same distance after it.
    static bool evenbars(uint16_t s)
    {
        const Tstaverecord &r = *staves[s];
        std::vector<int> gaps;
        int bar = -1;
        for (int i = 1; i <= r.nobj; ++i) {
            if (r.objects[i].typ == okbarline) bar = r.objects[i].x;
            else if (r.objects[i].typ == oknote && bar >= 0) gaps.push_back(r.objects[i].x - bar), bar = -1;
        }
        return gaps.size() >= 1 && std::count(gaps.begin(), gaps.end(), gaps[0]) == std::ptrdiff_t(gaps.size());
    }
    static Tobjectrecord &barline(Tstaverecord &st, int x, uint8_t btyp = 0)
    {
        Tobjectrecord &o = add(st, okbarline, x, st.sy);
        o.barline.btyp = btyp;
        return o;
    }
    static Tobjectrecord &clef(Tstaverecord &st, int x, uint8_t code)
    {
        Tobjectrecord &o = add(st, okclef, x, st.sy);
        o.clef.clef = code;
        return o;
    }
    static Tobjectrecord &key(Tstaverecord &st, int x, int8_t ks)
    {
        Tobjectrecord &o = add(st, okkeysig, x, st.sy);
        o.keysig.ks = ks;
        return o;
    }
    static std::vector<int> pitches(const Tstaverecord &st)
    {
        std::vector<std::pair<int, int>> v;
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == oknote) v.push_back({st.objects[i].x, st.objects[i].note.p});
        std::sort(v.begin(), v.end());
        std::vector<int> p;
        for (auto &e : v) p.push_back(e.second);
        return p;
    }
    // Two one-stave systems: the upper ends in bass clef and two sharps
    // with a repeat end, the lower opens in treble, no key, repeat start.
    void twosystems(uint8_t endtype = 3, uint8_t starttype = 2)
    {
        Tstaverecord &a = addstave();
        clef(a, 20, cleftreble);
        addnote(a, 100, 1);
        clef(a, 150, 1);
        key(a, 170, 2);
        barline(a, 200);
        addnote(a, 300, 2);
        barline(a, 400, endtype);
        Tstaverecord &b = addstave();
        clef(b, 20, cleftreble);
        key(b, 40, 0);
        barline(b, 60, starttype);
        addnote(b, 100, 3);
        barline(b, 200);
        addnote(b, 300, 4);
        barline(b, 400);
    }
};

TEST_F(Barmoves, CombinationTable)
{
    const struct { uint8_t own, removed, want; } cases[] = {
        {3, 2, 4}, {2, 3, 4}, {0, 8, 0}, {6, 8, 6}, {5, 2, 2}, {9, 9, 9}, {1, 6, 1}, {0, 3, 3},
    };
    for (const auto &c : cases) EXPECT_EQ(combinedbarlinetype(c.own, c.removed), c.want) << int(c.own) << "," << int(c.removed);
}

TEST_F(Barmoves, FirstBarUpOverRepeatEndAndStartGivesRepeatBoth)
{
    twosystems();
    const auto before = pitches(*staves[1]);
    movefirstbarup(2);
    const Tstaverecord &a = *staves[1];
    int both = 0;
    for (int i = 1; i <= a.nobj; ++i) both += a.objects[i].typ == okbarline && a.objects[i].barline.btyp == 4;
    EXPECT_EQ(both, 1);
    std::vector<int> want = before;
    want.push_back(3);
    EXPECT_EQ(pitches(a), want);
    EXPECT_EQ(pitches(*staves[2]), std::vector<int>{4});
    // The lower stave opens with the clef and key the upper one ends with.
    EXPECT_EQ(firstclef(2).clef, 1);
    EXPECT_EQ(stavekeysig(2), 2);
}

TEST_F(Barmoves, LastBarDownKeepsTheMusicAndRepairsTheOpening)
{
    twosystems(0, 0);
    movelastbardown(1);
    EXPECT_EQ(pitches(*staves[1]), std::vector<int>{1});
    EXPECT_EQ(pitches(*staves[2]), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(firstclef(2).clef, 1);
    EXPECT_EQ(stavekeysig(2), 2);
    EXPECT_TRUE(evenbars(2));   // respaced: every one-crotchet bar laid out alike
    EXPECT_EQ(staves[2]->maxx, 1000);   // the widening is taken back
}

TEST_F(Barmoves, TooFewBarlinesShowTheProblem)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 1);
    Tstaverecord &b = addstave();
    addnote(b, 100, 2);
    barline(b, 200);
    movelastbardown(1);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "Problem moving bar");
    EXPECT_EQ(links.messages[0].text, "No clearly defined bars found in this system - Move not performed");
    EXPECT_EQ(pitches(b), std::vector<int>{2});
    EXPECT_EQ(b.objects[1].x, 100);   // nothing respaced

    Tstaverecord &c = addstave();
    addnote(c, 100, 2);
    movefirstbarup(3);   // no barline: one entry
    EXPECT_EQ(links.messages.back().text, "No clear bars found in this system : move not performed");
}

TEST_F(Barmoves, EndsWithBarlineAndOpeningBarline)
{
    Tstaverecord &a = addstave();
    EXPECT_FALSE(endswithbarline(1));
    addnote(a, 100, 1);
    barline(a, 200);
    add(a, oktext, 210, a.sy);
    EXPECT_TRUE(endswithbarline(1));
    Tstaverecord &b = addstave();
    addnote(b, 100, 1);
    addopeningbarline(2, 2);
    ASSERT_EQ(b.nobj, 2);
    EXPECT_EQ(b.objects[2].typ, okbarline);
    EXPECT_EQ(b.objects[2].x, 30);   // music start at the left end: 30, and 70 before the note
}

} // namespace
