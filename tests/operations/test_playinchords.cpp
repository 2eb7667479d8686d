#include "operations/playinchords.h"

#include "../model/scorebuilder.h"

#include <gtest/gtest.h>

using namespace sv;

namespace {

Tpitchset pitches(std::initializer_list<int> list)
{
    Tpitchset set;
    for (int p : list) set.set(std::size_t(p));
    return set;
}

struct Entered {
    int p;
    int stem;
    int accidental; // 127 none
};

bool operator==(const Entered &a, const Entered &b)
{
    return a.p == b.p && a.stem == b.stem && a.accidental == b.accidental;
}

class Playin : public svtest::ScoreTest {
protected:
    // A treble stave with a clef and a key signature of ks.
    Tstaverecord &stave(int8_t ks = 0, bool joinnext = false)
    {
        Tstaverecord &st = addstave(joinnext);
        add(st, okclef, 20, st.sy).clef.clef = 0;
        if (ks) add(st, okkeysig, 40, st.sy).keysig.ks = ks;
        return st;
    }
    // The notes at x from low to high position, each with its accidental.
    static std::vector<Entered> notes(const Tstaverecord &st, int x)
    {
        std::vector<Entered> v;
        for (int k = 1; k <= st.nobj; ++k) {
            const Tobjectrecord &o = st.objects[k];
            if (o.typ != oknote || o.x != x) continue;
            const int a = o.note.nalink ? st.objects[o.note.nalink].acc.atyp : 127;
            v.push_back({o.note.p, o.note.s, a});
        }
        std::stable_sort(v.begin(), v.end(), [](const Entered &a, const Entered &b) { return a.p < b.p; });
        return v;
    }
    static int count(const Tstaverecord &st, uint8_t kind)
    {
        int n = 0;
        for (int k = 1; k <= st.nobj; ++k) n += st.objects[k].typ == kind;
        return n;
    }
};

} // namespace

TEST_F(Playin, SpellingByKeyAndBar)
{
    struct Case {
        const char *what;
        int8_t key;
        bool sharpfinbar; // a sharp on the top line's F earlier in the bar
        int pitch, position, accidental;
    };
    const Case cases[] = {
        {"C sharp in C major: middle C with a sharp", 0, false, 61, -6, 1},
        {"C sharp in F major: D with a flat", -1, false, 61, -5, -1},
        {"middle C in C major needs nothing", 0, false, 60, -6, 127},
        {"F in G major needs a natural", 1, false, 65, -3, 0},
        {"F sharp after a sharp in the bar needs nothing", 0, true, 78, 4, 127},
        {"F natural after a sharp in the bar needs a natural", 0, true, 77, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore();
        createstavezero();
        Tstaverecord &st = stave(c.key);
        if (c.sharpfinbar) {
            Tobjectrecord &a = add(st, okaccidental, 100, st.sy - 16);
            a.acc.ap = 4;
            a.acc.atyp = 1;
        }
        int position = 99;
        int8_t accidental = 99;
        ASSERT_TRUE(spellmidipitch(c.pitch, 1, 200, 0, c.key, position, accidental));
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(accidental, c.accidental);
    }
}

TEST_F(Playin, ABarlineOrKeySignatureEndsTheBarsAccidentals)
{
    Tstaverecord &st = stave();
    Tobjectrecord &a = add(st, okaccidental, 100, st.sy - 16);
    a.acc.ap = 4;
    a.acc.atyp = 1;
    add(st, okbarline, 150, st.sy);
    int position;
    int8_t accidental;
    ASSERT_TRUE(spellmidipitch(78, 1, 200, 0, 0, position, accidental));
    EXPECT_EQ(accidental, 1);
    ASSERT_TRUE(spellmidipitch(78, 1, 120, 0, 0, position, accidental)) << "left of the barline";
    EXPECT_EQ(accidental, 127);
}

TEST_F(Playin, StemSettings)
{
    struct Case {
        const char *what;
        std::initializer_list<int> held;
        uint8_t setting;
        std::vector<Entered> expected;
    };
    const Case cases[] = {
        {"two as parts", {60, 64}, psparts, {{-6, 1, 127}, {-4, 0, 127}}},
        {"four as parts: lower half down", {60, 64, 67, 72}, psparts,
         {{-6, 1, 127}, {-4, 1, 127}, {-2, 0, 127}, {1, 0, 127}}},
        {"up", {60, 64}, psup, {{-6, 0, 127}, {-4, 0, 127}}},
        {"mostly above the middle line: down", {74, 77, 79}, psbyposition, {{2, 1, 127}, {4, 1, 127}, {5, 1, 127}}},
        {"mostly below: up", {57, 60, 64}, psbyposition, {{-8, 0, 127}, {-6, 0, 127}, {-4, 0, 127}}},
        {"balanced, as many above as below: down", {67, 74}, psbyposition, {{-2, 1, 127}, {2, 1, 127}}},
        {"one position on the middle line: down", {71}, psbyposition, {{0, 1, 127}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore();
        createstavezero();
        stave();
        enterchordnotes(1, 300, pitches(c.held), c.setting, 4);
        EXPECT_EQ(notes(*staves[1], 300), c.expected);
    }
}

TEST_F(Playin, OnePitchAsPartsGivesTwoVoicesAndOneSign)
{
    Tstaverecord &st = stave();
    enterchordnotes(1, 300, pitches({61}), psparts, 4);
    const std::vector<Entered> v = notes(st, 300);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].p, -6);
    EXPECT_EQ(v[1].p, -6);
    EXPECT_EQ(v[0].stem + v[1].stem, 1) << "one up, one down";
    EXPECT_EQ(count(st, okaccidental), 1);
    EXPECT_TRUE(v[0].accidental == 1 || v[1].accidental == 1);
}

TEST_F(Playin, HymnChordsShareTheJoinedPair)
{
    struct Case {
        const char *what;
        std::initializer_list<int> held;
        int staves;
    };
    const Case cases[] = {
        {"four voices", {48, 55, 64, 72}, 2},
        {"three: the top note doubled above", {48, 55, 64}, 2},
        {"two around middle C", {55, 64}, 2},
        {"five stay on the upper stave", {48, 52, 55, 60, 64}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore();
        createstavezero();
        stave(0, true);
        Tstaverecord &bass = stave();
        bass.objects[1].clef.clef = 1;
        EXPECT_EQ(splitchordtostaves(1, 300, pitches(c.held), pshymn, 3), c.staves);
        if (c.staves == 1) {
            EXPECT_EQ(count(*staves[1], oknote), 5);
            EXPECT_EQ(count(*staves[2], oknote), 0);
            for (const Entered &e : notes(*staves[1], 300)) EXPECT_EQ(e.stem, pshymn);
            continue;
        }
        const std::vector<Entered> up = notes(*staves[1], 300), low = notes(*staves[2], 300);
        if (c.held.size() == 4) {
            ASSERT_EQ(up.size(), 2u);
            EXPECT_EQ(up[0].stem, 1) << "alto down";
            EXPECT_EQ(up[1].stem, 0) << "soprano up";
            ASSERT_EQ(low.size(), 2u);
            EXPECT_EQ(low[0].stem, 1) << "bass down";
            EXPECT_EQ(low[1].stem, 0) << "tenor up";
        } else if (c.held.size() == 3) {
            ASSERT_EQ(up.size(), 2u);
            EXPECT_EQ(up[0].p, up[1].p) << "the top note as two voices";
            EXPECT_EQ(low.size(), 2u);
        } else {
            // Each part is one pitch, entered as two voices.
            EXPECT_EQ(up, (std::vector<Entered>{{-4, 0, 127}, {-4, 1, 127}})) << "64 goes up";
            ASSERT_EQ(low.size(), 2u) << "55 goes down";
            EXPECT_EQ(low[0].p, low[1].p);
        }
    }
}

TEST_F(Playin, OnlyNormalStavesAndOnlyWhileThereIsRoom)
{
    Tstaverecord &tab = stave();
    tab.stype = 2;
    enterchordnotes(1, 300, pitches({60, 64}), psup, 3);
    EXPECT_EQ(count(tab, oknote), 0);

    Tstaverecord &full = stave();
    for (int k = 1; full.nobj < maxobjects - 2; ++k) add(full, oksymbol, 4 * k, full.sy).sy = 20;
    enterchordnotes(2, 300, pitches({60, 61, 64}), psup, 3);
    EXPECT_EQ(full.nobj, maxobjects - 1) << "C fits; C sharp needs two slots and the chord stops";
    EXPECT_EQ(count(full, oknote), 1);
    EXPECT_EQ(count(full, okaccidental), 0);
    EXPECT_EQ(highestpitches(pitches({0, 10, 20, 30}), 2), pitches({20, 30}));
    EXPECT_EQ(highestpitches(pitches({0, 10}), 3), pitches({10}));
}
