#include "layout/barmoves.h"
#include "documents/openscore.h"
#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "layout/bartools.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "barfixture.h"

#include <map>
#include <set>

namespace {

using namespace sv;

class Barmoves : public svtest::BarScoreTest {
protected:
    // Every note that follows a barline with no clef, key or time signature
    // between stands the same distance after it; at least two such bars.
    bool evenbars(uint16_t s)
    {
        const Tstaverecord &r = *score.staves[s];
        std::vector<int> gaps;
        int bar = -1;
        for (int i = 1; i <= r.nobj; ++i) {
            const uint8_t typ = r.objects[i].typ;
            if (typ == okbarline) bar = r.objects[i].x;
            else if (typ == okclef || typ == okkeysig || typ == oktimesig) bar = -1;
            else if (typ == oknote && bar >= 0) gaps.push_back(r.objects[i].x - bar), bar = -1;
        }
        return gaps.size() >= 2 && std::count(gaps.begin(), gaps.end(), gaps[0]) == std::ptrdiff_t(gaps.size());
    }
    static std::vector<uint8_t> kinds(const Tstaverecord &st)
    {
        std::vector<std::pair<int, uint8_t>> v;
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ != oknothing) v.push_back({st.objects[i].x, st.objects[i].typ});
        std::stable_sort(v.begin(), v.end(), [](auto &a, auto &b) { return a.first < b.first; });
        std::vector<uint8_t> k;
        for (auto &e : v) k.push_back(e.second);
        return k;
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
        addnote(b, 500, 5);
        barline(b, 600);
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
    const auto before = pitches(*score.staves[1]);
    movefirstbarup(doc, session, 2);
    const Tstaverecord &a = *score.staves[1];
    int both = 0;
    for (int i = 1; i <= a.nobj; ++i) both += a.objects[i].typ == okbarline && a.objects[i].barline.btyp == 4;
    EXPECT_EQ(both, 1);
    std::vector<int> want = before;
    want.push_back(3);
    EXPECT_EQ(pitches(a), want);
    EXPECT_EQ(pitches(*score.staves[2]), (std::vector<int>{4, 5}));
    // The moved bar keeps the treble clef and the key of no sharps it stood
    // under, so the upper stave now ends in them, and the lower stave keeps
    // its own opening: every note sounds as it did.
    EXPECT_EQ(lastclef(score, 1).clef, cleftreble);
    EXPECT_EQ(lastkeysig(score, 1), 0);
    EXPECT_EQ(firstclef(score, 2).clef, cleftreble);
    EXPECT_EQ(stavekeysig(score, 2), 0);
}

TEST_F(Barmoves, LastBarDownKeepsTheMusicAndRepairsTheOpening)
{
    twosystems(0, 0);
    movelastbardown(doc, session, 1);
    EXPECT_EQ(pitches(*score.staves[1]), std::vector<int>{1});
    EXPECT_EQ(pitches(*score.staves[2]), (std::vector<int>{2, 3, 4, 5}));
    // The moved bar opens the lower stave in the bass clef and two sharps it
    // stood under; the lower stave's own bars get their treble clef and key
    // of no sharps back after it.
    EXPECT_EQ(firstclef(score, 2).clef, 1);
    EXPECT_EQ(stavekeysig(score, 2), 2);
    int x3 = 0;
    for (int i = 1; i <= score.staves[2]->nobj; ++i)
        if (score.staves[2]->objects[i].typ == oknote && score.staves[2]->objects[i].note.p == 3) x3 = score.staves[2]->objects[i].x;
    EXPECT_EQ(clefat(score, 2, x3).clef, cleftreble);
    EXPECT_EQ(keysigat(score, 2, x3).ks, 0);
    const std::vector<uint8_t> k = kinds(*score.staves[2]);
    const auto bar = std::find(k.begin() + 3, k.end(), okbarline);
    ASSERT_NE(bar, k.end());
    EXPECT_EQ(std::count_if(bar + 1, bar + 3, [](uint8_t t) { return t == okclef || t == okkeysig; }), 2)
        << "the signs stand after the moved bar's barline";
    EXPECT_TRUE(evenbars(2));   // respaced: every plain one-crotchet bar laid out alike
    EXPECT_EQ(score.staves[2]->maxx, 1000);   // the widening is taken back
}

TEST_F(Barmoves, TooFewBarlinesShowTheProblem)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 1);
    Tstaverecord &b = addstave();
    addnote(b, 100, 2);
    barline(b, 200);
    movelastbardown(doc, session, 1);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "Scorevane");
    EXPECT_EQ(links.messages[0].heading, "Problem moving bar");
    EXPECT_EQ(links.messages[0].text, "No clearly defined bars found in this system - Move not performed");
    EXPECT_EQ(pitches(b), std::vector<int>{2});
    EXPECT_EQ(b.objects[1].x, 100);   // nothing respaced

    Tstaverecord &c = addstave();
    addnote(c, 100, 2);
    movefirstbarup(doc, session, 3);   // no barline: one entry
    EXPECT_EQ(links.messages.back().heading, "Problem moving bar");
    EXPECT_EQ(links.messages.back().text, "No clear bars found in this system : move not performed");

    language = 1;
    movelastbardown(doc, session, 1);
    language = 0;
    EXPECT_EQ(links.messages.back().heading, "Problem moving measure");
    EXPECT_EQ(links.messages.back().text, "No clearly defined measures found in this system - Move not performed");
}

// The upper system's only bar, opened by a repeat start, goes down with
// that barline; the lower system's music starts close after its key
// signature, which stays where it opens the system, before every note.
TEST_F(Barmoves, TheOnlyBarTakesItsRepeatStartAndTheKeyStaysFirst)
{
    Tstaverecord &a = addstave();
    clef(a, 20, cleftreble);
    key(a, 40, 2);
    barline(a, 60, 2);
    addnote(a, 100, 1);
    barline(a, 200);
    Tstaverecord &b = addstave();
    clef(b, 20, cleftreble);
    key(b, 40, 2);
    addnote(b, 50, 3);
    barline(b, 150);
    addnote(b, 250, 4);
    barline(b, 350);
    movelastbardown(doc, session, 1);
    EXPECT_TRUE(links.messages.empty());
    EXPECT_EQ(pitches(*score.staves[1]), std::vector<int>{});
    EXPECT_EQ(pitches(*score.staves[2]), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(kinds(*score.staves[1]), (std::vector<uint8_t>{okclef, okkeysig})) << "nothing left behind";
    const std::vector<uint8_t> lower = kinds(*score.staves[2]);
    ASSERT_GE(lower.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(lower.begin(), lower.begin() + 4),
              (std::vector<uint8_t>{okclef, okkeysig, okbarline, oknote}))
        << "the key opens the system, the repeat start opens the moved bar";
    int start = 0;
    for (int k = 1; k <= score.staves[2]->nobj; ++k)
        if (score.staves[2]->objects[k].typ == okbarline && score.staves[2]->objects[k].barline.btyp == 2) ++start;
    EXPECT_EQ(start, 1);
}

// The lower system changes key straight after its own key signature: the
// bar moved down goes in before the change, under the key it was written in.
TEST_F(Barmoves, TheBarMovedDownGoesBeforeAKeyChangeOpeningTheSystem)
{
    Tstaverecord &a = addstave();
    clef(a, 20, cleftreble);
    key(a, 40, -3);
    addnote(a, 100, 1);
    barline(a, 200);
    addnote(a, 300, 2);
    barline(a, 400);
    Tstaverecord &b = addstave();
    clef(b, 20, cleftreble);
    key(b, 40, -3);
    key(b, 70, 1);
    addnote(b, 120, 3);
    barline(b, 220);
    addnote(b, 320, 4);
    barline(b, 420);
    movelastbardown(doc, session, 1);
    EXPECT_TRUE(links.messages.empty());
    ASSERT_EQ(pitches(*score.staves[2]), (std::vector<int>{2, 3, 4}));
    std::map<int, int> x;
    for (int i = 1; i <= score.staves[2]->nobj; ++i)
        if (score.staves[2]->objects[i].typ == oknote) x[score.staves[2]->objects[i].note.p] = score.staves[2]->objects[i].x;
    EXPECT_EQ(keysigat(score, 2, x[2]).ks, -3) << "the moved bar stands after the key change";
    EXPECT_EQ(keysigat(score, 2, x[3]).ks, 1);
    EXPECT_EQ(stavekeysig(score, 2), -3);
    const std::vector<uint8_t> k = kinds(*score.staves[2]);
    EXPECT_EQ(std::vector<uint8_t>(k.begin(), k.begin() + 6),
              (std::vector<uint8_t>{okclef, okkeysig, oknote, okbarline, okkeysig, oknote}));
}

// Voice and piano; the lower system is a short last line left open, with
// no barline at all: the moved bar goes in before its music, every stave
// alike, a barline parts the two, and the line grows to hold them.
TEST_F(Barmoves, TheBarMovedDownIntoAnOpenLastLineGoesBeforeItsMusic)
{
    const std::vector<int> upper{0, 1, 2, 3, 4, 5, 6, 7}, lower{8, 7, 6, 5};
    for (int system = 0; system < 2; ++system)
        for (int stave = 0; stave < 2; ++stave) {
            Tstaverecord &r = addstave(stave == 0);
            clef(r, 20, stave == 0 ? cleftreble : 1);
            const std::vector<int> &p = system == 0 ? upper : lower;
            for (size_t n = 0; n < p.size(); ++n) {
                addnote(r, 100 + 50 * int(n) + (n >= 4 ? 50 : 0), p[n] - 10 * stave);
                if (stave == 0 && system == 0 && (n == 3 || n == 7)) barline(r, 300 + 250 * (n == 7));
            }
            if (system == 1) r.maxx = 300;   // a short last line
        }
    movelastbardown(doc, session, 1);
    EXPECT_GT(score.staves[3]->maxx, 300) << "the last line grows to take the bar";
    EXPECT_LE(score.staves[3]->maxx, 1000);
    EXPECT_TRUE(links.messages.empty());
    EXPECT_EQ(pitches(*score.staves[1]), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pitches(*score.staves[3]), (std::vector<int>{4, 5, 6, 7, 8, 7, 6, 5}));
    EXPECT_EQ(pitches(*score.staves[4]), (std::vector<int>{-6, -5, -4, -3, -2, -3, -4, -5}));
    for (uint16_t s : {3, 4}) {
        std::set<int> xs;
        int notes = 0;
        for (int i = 1; i <= score.staves[s]->nobj; ++i)
            if (score.staves[s]->objects[i].typ == oknote) xs.insert(score.staves[s]->objects[i].x), ++notes;
        EXPECT_EQ(int(xs.size()), notes) << "stave " << s << ": no note lands on another";
    }
    // In x order: the moved bar's four notes, a barline, the lower music.
    const std::vector<uint8_t> k = kinds(*score.staves[3]);
    const auto first = std::find(k.begin(), k.end(), oknote);
    ASSERT_GE(k.end() - first, 9);
    EXPECT_EQ(std::vector<uint8_t>(first, first + 6), (std::vector<uint8_t>{oknote, oknote, oknote, oknote, okbarline, oknote}));
}

TEST_F(Barmoves, EndsWithBarlineAndOpeningBarline)
{
    Tstaverecord &a = addstave();
    EXPECT_FALSE(endswithbarline(score, 1));
    addnote(a, 100, 1);
    barline(a, 200);
    add(a, oktext, 210, a.sy);
    EXPECT_TRUE(endswithbarline(score, 1));
    Tstaverecord &b = addstave();
    addnote(b, 100, 1);
    addopeningbarline(score, 2, 2);
    ASSERT_EQ(b.nobj, 2);
    EXPECT_EQ(b.objects[2].typ, okbarline);
    EXPECT_EQ(b.objects[2].x, 30);   // music start at the left end: 30, and 70 before the note
}

// Voice and piano in two systems of four bars, numbered from 1 with every
// fifth number above its barline: bar 5 opens the lower system, so its
// number shows there. A bar moved across the break changes which bar opens
// the lower system and which barline ends the upper one.
TEST_F(Barmoves, BarNumbersCountOnAcrossAMovedBar)
{
    struct Case {
        const char *name;
        bool down;
        uint16_t cursor;      // a piano stave of the system the bar leaves
        int upperlast;        // the number of the upper system's final barline
    };
    const Case cases[] = {{"last bar down", true, 2, 4}, {"first bar up", false, 5, 6}};
    for (const Case &c : cases) {
        resetscore(doc, session);
        ASSERT_TRUE(readscorefile(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq", false).ok);
        ASSERT_EQ(score.stavecount, 6);
        score.staves[1]->sbarn = 1;
        score.scoreoptions.barnumtype = 3;
        score.scoreoptions.barnumfreq = 5;
        refreshbarnumbers(score, session);
        ASSERT_EQ(score.staves[4]->sbarn, 5) << "the fixture as opened";
        ASSERT_TRUE(score.staves[4]->startnumbershown);

        ASSERT_TRUE(c.down ? movelastbardown(doc, session, c.cursor) : movefirstbarup(doc, session, c.cursor));
        const Tstaverecord &upper = *score.staves[1];
        const int fb = finalbarlineindex(score, 1);
        ASSERT_GT(fb, 0) << c.name;
        EXPECT_EQ(upper.objects[fb].barline.bn, c.upperlast) << c.name;
        for (uint16_t s = 4; s <= 6; ++s) EXPECT_EQ(score.staves[s]->sbarn, c.upperlast) << c.name << ", stave " << s;
        // Bar 5 now starts inside a system: its barline shows the number,
        // and the lower system opens on a number that does not.
        int shown = 0;
        for (uint16_t s : {1, 4})
            for (int i = 1; i <= score.staves[s]->nobj; ++i) {
                const Tobjectrecord &o = score.staves[s]->objects[i];
                if (o.typ != okbarline || o.barline.bn != 5) continue;
                EXPECT_TRUE(o.barline.show) << c.name;
                ++shown;
            }
        EXPECT_EQ(shown, 1) << c.name;
        EXPECT_FALSE(score.staves[4]->startnumbershown) << c.name;
    }
}

// A tie from the upper system's last note into the lower system's first bar,
// which repeats the tied pitch: moved up, the bar comes after the tied note,
// and the tie joins it to the bar's first note, not to the repeat.
TEST_F(Barmoves, ATieIntoTheMovedBarJoinsItsFirstNote)
{
    Tstaverecord &a = addstave(true);
    addnote(a, 100, 1);
    barline(a, 200);
    addnote(a, 300, 2, 1);   // tied on into the next system
    a.objects[a.nobj].note.t_rt = 255;
    barline(a, 400);
    Tstaverecord &a2 = addstave();
    addnote(a2, 100, -6);
    addnote(a2, 300, -5);
    Tstaverecord &b = addstave(true);
    addnote(b, 100, 2);
    b.objects[b.nobj].note.t_lf = 255;
    addnote(b, 150, 2);
    barline(b, 200);
    addnote(b, 300, 4);
    barline(b, 400);
    Tstaverecord &b2 = addstave();
    addnote(b2, 100, -4);
    addnote(b2, 300, -3);
    movefirstbarup(doc, session, 3);
    ASSERT_TRUE(links.messages.empty());
    const Tstaverecord &up = *score.staves[1];
    ASSERT_EQ(pitches(up), (std::vector<int>{1, 2, 2, 2}));
    std::vector<int> twos;   // the notes of position 2 in x order
    for (int i = 1; i <= up.nobj; ++i)
        if (up.objects[i].typ == oknote && up.objects[i].note.p == 2) twos.push_back(i);
    std::sort(twos.begin(), twos.end(), [&](int l, int r) { return up.objects[l].x < up.objects[r].x; });
    EXPECT_EQ(up.objects[twos[0]].note.t_rt, twos[1]);
    EXPECT_EQ(up.objects[twos[1]].note.t_lf, twos[0]);
    EXPECT_EQ(up.objects[twos[2]].note.t_rt, 0) << "nothing ties on into the lower system";
    EXPECT_EQ(pitches(*score.staves[2]), (std::vector<int>{-6, -5, -4}));
}

} // namespace
