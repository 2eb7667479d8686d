#include "layout/barqueries.h"
#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/presets.h"
#include "services/debugletters.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"

#include <climits>
#include <iterator>
#include <random>

namespace {

using namespace sv;

struct Recordedline {
    int32_t x1, y1, x2, y2, thickness;
    uint32_t colour;
};
struct Recordinglayouthooks : Tlayouthooks {
    std::vector<Recordedline> lines;
    void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t t, uint32_t c) override
    {
        lines.push_back({x1, y1, x2, y2, t, c});
    }
};

class Barqueries : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        debugoptions.reset();
    }
    void TearDown() override
    {
        debugoptions.reset();
        installlayouthooks(nullptr);
        ScoreTest::TearDown();
    }
    static Tobjectrecord &barline(Tstaverecord &st, int x, uint8_t btyp = 0)
    {
        Tobjectrecord &o = add(st, okbarline, x, st.sy);
        o.barline.btyp = btyp;
        return o;
    }
    static Tobjectrecord &clef(Tstaverecord &st, int x)
    {
        Tobjectrecord &o = add(st, okclef, x, st.sy);
        o.clef.clef = cleftreble;
        return o;
    }
    static int32_t clefright(const Tobjectrecord &c) { return glyphboxes[clefsymbolnumber(c.clef)].right; }
};

TEST_F(Barqueries, MusicStartOfAStaveStartingWithABarline)
{
    Tstaverecord &st = addstave();
    st.minx = 200;   // the barline wins whatever the left end is
    barline(st, 50);
    clef(st, 60);
    addnote(st, 100, 0);
    bool flag = false;
    EXPECT_EQ(recordmusicstart(st, flag), 50);
    EXPECT_TRUE(flag);
}

TEST_F(Barqueries, MusicStartAfterAClefAlone)
{
    Tstaverecord &st = addstave();
    const Tobjectrecord &c = clef(st, 20);
    bool flag = true;
    const int32_t want = std::max<int32_t>(st.minx, 20 + clefright(c) - 21) + 40;
    EXPECT_EQ(recordmusicstart(st, flag), want);
    EXPECT_FALSE(flag);
    st.minx = 300;
    EXPECT_EQ(musicstart(score, 1, flag), 340);
    EXPECT_EQ(musicstartx(score, 1), 340);
}

TEST_F(Barqueries, MusicStartMeetsTheFirstNoteHalfWay)
{
    Tstaverecord &st = addstave();
    const Tobjectrecord &c = clef(st, 15);
    addnote(st, 60, 0);
    bool flag;
    // After the clef: max(10, 15 + right - 21) + 20; the note pulls it to
    // the middle of (60 - 5) and the clef's end 15 + 10.
    const int32_t afterclef = std::max<int32_t>(10, 15 + clefright(c) - 21) + 20;
    EXPECT_EQ(recordmusicstart(st, flag), std::min<int32_t>(afterclef, (55 + 25) / 2));
}

TEST_F(Barqueries, MusicStartStopsAfterClefKeyAndTime)
{
    Tstaverecord &st = addstave();
    const Tobjectrecord &c = clef(st, 15);
    add(st, okkeysig, 40, st.sy).keysig.ks = 2;
    Tobjectrecord &t = add(st, oktimesig, 90, st.sy);
    t.timesig.top = 3;
    t.timesig.bot = 4;
    addnote(st, 130, 0);
    int32_t want = std::max<int32_t>(10, 15 + clefright(c) - 21) + 20;
    want = std::max<int32_t>(want, 40 + keywidth(2)) + 20;
    want = std::max<int32_t>(want, 100);
    bool flag;
    EXPECT_EQ(recordmusicstart(st, flag), want);
}

TEST_F(Barqueries, DebugLetterHMarksTheMusicStart)
{
    Recordinglayouthooks hooks;
    installlayouthooks(&hooks);
    Tstaverecord &st = addstave();
    clef(st, 20);
    bool flag;
    const int32_t x = recordmusicstart(st, flag);
    EXPECT_TRUE(hooks.lines.empty());
    setdebuglettersfromtext("h");
    recordmusicstart(st, flag);
    ASSERT_EQ(hooks.lines.size(), 1u);
    const Recordedline &l = hooks.lines[0];
    EXPECT_EQ(l.x1, x);
    EXPECT_EQ(l.x2, x);
    EXPECT_EQ(l.y1, st.sy - 32);
    EXPECT_EQ(l.y2, st.sy + 32);
    EXPECT_EQ(l.thickness, 2);
    EXPECT_EQ(l.colour, 0xFF0000u);
}

TEST_F(Barqueries, BarlineLookups)
{
    Tstaverecord &st = addstave();
    clef(st, 20);
    addnote(st, 60, 0);
    barline(st, 100, 0);          // 3
    addnote(st, 130, 0);
    barline(st, 200, 3);          // 5
    barline(st, 300, 2);          // 6
    addnote(st, 350, 0);
    EXPECT_EQ(finalbarlineindex(score, 1), 0);   // a note after the last barline
    barline(st, 400, 1);          // 8
    EXPECT_EQ(finalbarlineindex(score, 1), 8);

    EXPECT_EQ(barlinebefore(score, 1, 250), 200);
    EXPECT_EQ(barlinebefore(score, 1, 200), 200);
    EXPECT_EQ(barlinebefore(score, 1, 99), musicstartx(score, 1));
    EXPECT_EQ(nextbarlineafter(score, 1, 3), 200);
    EXPECT_EQ(nextbarlineafter(score, 1, 8), st.maxx);
    EXPECT_EQ(nextbarlineoftype(score, 1, 101, allbarlinetypes), 200);
    EXPECT_EQ(nextbarlineoftype(score, 1, 0, 1u << 1), 400);
    EXPECT_EQ(nextbarlineoftype(score, 1, 0, 1u << 7), st.maxx);
    EXPECT_EQ(nextrepeatbarlinetype(score, 1, 0), 3);
    EXPECT_EQ(nextrepeatbarlinetype(score, 1, 201), 2);
    EXPECT_EQ(nextrepeatbarlinetype(score, 1, 301), 9);
    EXPECT_EQ(barlinetypebefore(score, 1, 350), 2);
    EXPECT_EQ(barlinetypebefore(score, 1, 99), 9);
    EXPECT_EQ(firstbarlinex(score, 1), 100);

    std::array<int32_t, 256> list;
    int32_t count = 0;
    barlinepositions(score, 1, list, count);
    // The first note stands before the first barline: its bar starts 15 before it.
    ASSERT_EQ(count, 5);
    EXPECT_EQ(list[0], 45);
    EXPECT_EQ(list[1], 100);
    EXPECT_EQ(list[4], 400);
}

TEST_F(Barqueries, BarlinePositionsWithoutBarlinesOrNotes)
{
    Tstaverecord &st = addstave();
    addnote(st, 60, 0);
    std::array<int32_t, 256> list;
    int32_t count = 0;
    barlinepositions(score, 1, list, count);
    ASSERT_EQ(count, 1);
    EXPECT_LE(list[0], st.maxx);

    Tstaverecord &empty = addstave();
    barline(empty, 100);
    barlinepositions(score, 2, list, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], 100);
    EXPECT_EQ(firstnotexinsystem(score, 2), INT32_MAX);
    EXPECT_EQ(firstbarlinex(score, 2), 100);
}

TEST_F(Barqueries, ClefEndAndKeySignatureEnd)
{
    Tstaverecord &st = addstave();
    clef(st, 10);
    add(st, oksymbol, 35);
    clef(st, 40);                 // beyond the first object past x 30
    EXPECT_EQ(clefend(score, 1), 20);
    EXPECT_EQ(keysignatureend(score, 1), 0);
    add(st, okkeysig, 60, st.sy).keysig.ks = -3;
    EXPECT_EQ(keysignatureend(score, 1), 60 + keywidth(uint8_t(-3)));
    Tstaverecord &bare = addstave();
    add(bare, oksymbol, 5);
    EXPECT_EQ(clefend(score, 2), 0);
}

TEST_F(Barqueries, SystemMusicStart)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    clef(a, 20);
    clef(b, 20);
    EXPECT_EQ(firstnotexinsystem(score, 2), INT32_MAX);
    EXPECT_EQ(systemmusicstart(score, 2), firstmusicx(score, 1, 2));
    addnote(a, 90, 0);
    addnote(b, 70, 0);
    EXPECT_EQ(firstnotexinsystem(score, 1), 70);
    EXPECT_EQ(systemmusicstart(score, 2), 70);
}

TEST_F(Barqueries, FirstMusicXOfARun)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    barline(a, 30);
    addnote(a, 80, 0);
    addnote(b, 80, 0);
    bool flag = false;
    const int32_t bar = firstofkinds(score, 1, 2, kindbit(okbarline));
    EXPECT_EQ(bar, objectrightx(score, 1, 1, false));
    EXPECT_EQ(firstmusicxflag(score, 1, 2, flag), bar);
    EXPECT_TRUE(flag);

    // No barline: the time signature's right edge + 10 when it comes before the music.
    initobjectrecord(a.objects[1]);
    Tobjectrecord &t = a.objects[1];
    initobjectkind(t, oktimesig);
    t.x = 30;
    t.timesig.top = 4;
    t.timesig.bot = 4;
    EXPECT_EQ(firstmusicxflag(score, 1, 2, flag), objectrightx(score, 1, 1, false) + 10);
    EXPECT_FALSE(flag);

    // Only music: 20 before the first note's right edge.
    initobjectrecord(a.objects[1]);
    const int32_t other = firstofkinds(score, 1, 2, kindbit(oknote));
    EXPECT_EQ(firstmusicx(score, 1, 2), std::max(other - 20, 0));
    Tstaverecord &c = addstave();
    add(c, oksymbol, 50);
    EXPECT_EQ(firstmusicx(score, 3, 3), 0);
}

TEST_F(Barqueries, ClearMusicStartMovesObjectsPastIt)
{
    Tstaverecord &st = addstave();
    clef(st, 20);
    add(st, oksymbol, 30);
    add(st, oktempo, 35);
    addnote(st, 150, 0);
    const int32_t m = firstmusicx(score, 1, 1);
    ASSERT_GT(m, 35);
    EXPECT_GE(clearmusicstart(score, 1), 2);
    EXPECT_EQ(st.objects[2].x, m + 1);
    EXPECT_EQ(st.objects[3].x, m + 1);
}

} // namespace

// However a chord moves its heads to the left (seconds on a down stem, two
// whole-note voices in unison, voices that clash), no note's right edge lies
// 40 or more left of its x: the search for a system's first music passes
// over notes further right than that without laying out their chords.
TEST_F(Barqueries, NoNoteEndsFarLeftOfItsX)
{
    Tstaverecord &a = addstave();
    struct Tcase {
        int8_t p1;
        uint8_t s1, d1;
        int8_t p2;
        uint8_t s2, d2, dots, head;
    };
    const Tcase cases[] = {
        {0, 1, 3, 1, 1, 3, 0, 0}, // a second on a down stem
        {0, 1, 0, 1, 1, 0, 3, 0}, // dotted breves a second apart
        {0, 1, 1, 0, 0, 1, 0, 0}, // semibreves in unison, two voices
        {0, 1, 2, 1, 0, 3, 2, 0}, // voices a step apart
        {0, 1, 0, 1, 1, 0, 3, 5}, // wide heads
        {2, 1, 4, 3, 1, 4, 1, 1},
    };
    int x = 100;
    for (const Tcase &c : cases) {
        for (int which = 0; which < 2; ++which) {
            Tobjectrecord &o = addnote(a, x, which ? c.p2 : c.p1, which ? c.d2 : c.d1);
            o.note.s = which ? c.s2 : c.s1;
            o.note.dots = c.dots;
            o.note.head = c.head;
        }
        x += 100;
    }
    int32_t furthestleft = INT32_MAX;
    for (int k = 1; k <= lastobject(a); ++k) {
        const int32_t reach = objectrightx(score, 1, k, false) - a.objects[k].x;
        EXPECT_GT(reach, -40) << "note " << k;
        furthestleft = std::min(furthestleft, reach);
    }
    // The table does move heads left of their notes.
    EXPECT_LT(furthestleft, 0);
}

// The head a second moves left of a down stem may end before the first
// note of an earlier stave: it is the first music, though its note stands
// further right.
TEST_F(Barqueries, AHeadMovedLeftOnALaterStaveComesFirst)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    addnote(a, 100, 4).note.s = 1;
    addnote(b, 115, 0).note.s = 1;
    addnote(b, 115, 1).note.s = 1;
    const int32_t moved = objectrightx(score, 2, 1, false);
    ASSERT_LT(moved, objectrightx(score, 1, 1, false));
    EXPECT_EQ(firstofkinds(score, 1, 2, kindbit(oknote)), moved);
}

namespace {

// The music start as five separate searches, one a kind set: the oracle
// for the single walk firstmusicxflag makes.
int32_t firstmusicxbysearches(const Tscore &score, uint16_t first, uint16_t last, bool &barlinefirst)
{
    const int32_t bar = firstofkinds(score, first, last, kindbit(okbarline));
    int32_t clef = firstofkinds(score, first, last, kindbit(okclef));
    int32_t key = firstofkinds(score, first, last, kindbit(okkeysig));
    int32_t time = firstofkinds(score, first, last, kindbit(oktimesig));
    const int32_t other = firstofkinds(score, first, last, kindbit(oknote) | kindbit(okaccidental) | kindbit(okarpeggiando));
    barlinefirst = bar != INT32_MAX && other > bar;
    if (barlinefirst) return bar;
    if (clef > other) clef = INT32_MAX;
    if (key > other) key = INT32_MAX;
    if (time > other) time = INT32_MAX;
    if (time != INT32_MAX) return time + 10;
    if (key != INT32_MAX) return key + 10;
    if (clef != INT32_MAX) return clef + 10;
    if (other == INT32_MAX) return 0;
    return std::max(other - 20, 0);
}

} // namespace

// Systems of one to three staves holding openings, barlines, notes (chords
// among them, heads moved left), accidentals, arpeggios, multi-bar rests
// and objects that never count, in any order: an object that does not beat
// the minimum so far lets a later one of its kind on the same stave try.
TEST_F(Barqueries, FirstMusicXAgreesWithASearchPerKind)
{
    std::mt19937 random(20261216);
    auto pick = [&random](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    const uint8_t kinds[] = {okclef, okkeysig, oktimesig, okbarline, oknote, oknote, oknote, okaccidental,
                             okarpeggiando, oksymbol, oksymbol, oktext};
    bool sawbarlinefirst = false, sawopening = false, sawmusiconly = false;
    for (int c = 0; c < 400; ++c) {
        const uint16_t first = uint16_t(score.stavecount + 1);
        const int staves = pick(1, 3);
        for (int t = 0; t < staves; ++t) {
            Tstaverecord &st = addstave(t + 1 < staves);
            const int n = pick(0, 12);
            for (int k = 0; k < n; ++k) {
                const uint8_t kind = kinds[pick(0, int(std::size(kinds)) - 1)];
                const int x = pick(0, 300);
                if (kind == oknote) {
                    Tobjectrecord &o = addnote(st, x, pick(-8, 8), uint8_t(pick(0, 7)));
                    o.note.s = uint8_t(pick(0, 1));
                    o.note.dots = uint8_t(pick(0, 2));
                    o.note.rest = pick(0, 5) == 0;
                    // Another note of the chord, often a second away.
                    if (pick(0, 2) == 0) {
                        Tobjectrecord &b = addnote(st, x, o.note.p + pick(0, 1), o.note.d);
                        b.note.s = o.note.s;
                    }
                    continue;
                }
                Tobjectrecord &o = add(st, kind, x, st.sy);
                if (kind == okclef) o.clef.clef = uint8_t(pick(0, 2));
                if (kind == okkeysig) o.keysig.ks = int8_t(pick(-7, 7));
                if (kind == oktimesig) {
                    o.timesig.top = uint8_t(pick(2, 12));
                    o.timesig.bot = uint8_t(pick(0, 1) ? 4 : 8);
                }
                if (kind == oksymbol) o.sy = pick(0, 1) ? 137 : 30;
            }
        }
        const uint16_t last = uint16_t(score.stavecount);
        bool expectedflag = false, flag = !expectedflag;
        const int32_t expected = firstmusicxbysearches(score, first, last, expectedflag);
        EXPECT_EQ(firstmusicxflag(score, first, last, flag), expected) << "case " << c;
        EXPECT_EQ(flag, expectedflag) << "case " << c;
        sawbarlinefirst |= expectedflag;
        sawopening |= !expectedflag && expected > 0 && firstofkinds(score, first, last, kindbit(okclef)) != INT32_MAX;
        sawmusiconly |= expected == 0;
    }
    // The table reaches each way the start is found.
    EXPECT_TRUE(sawbarlinefirst);
    EXPECT_TRUE(sawopening);
    EXPECT_TRUE(sawmusiconly);
}
