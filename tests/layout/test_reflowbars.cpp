/*
 * Builds small staves by hand and checks what the reflow reads from them before any bar is moved:
 * where bars begin and end, what they weigh, how much ink they hold and how far an opening
 * reaches. It also checks changes to single staves: doubled keys merged, staves squeezed to a new
 * right end, a fresh opening written. Objects are checked by slot number, counted from 1 in the
 * order they were added, so adding one in the middle shifts the expected numbers after it.
 */
#include "layout/reflowbars.h"
#include "layout/barqueries.h"
#include "layout/inkcolumns.h"
#include "layout/layouthooks.h"
#include "services/debugletters.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/presets.h"
#include "../model/scorebuilder.h"

#include <array>

namespace {

using namespace sv;

// Text and barlines are left out, so neither adds to the ink that the collected bars are compared
// with.
const Tkindset barkinds = kindset({okclef, okkeysig, oktimesig, oknote, okaccidental, okarpeggiando});

// The helpers return references into the stave's slots, which stay valid while more objects are
// added, so a test may go on setting fields later.
class Reflowbars : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.platewidth = 1000;
    }
    Tobjectrecord &barline(Tstaverecord &st, int x, uint8_t btyp = 0)
    {
        Tobjectrecord &o = add(st, okbarline, x, st.sy);
        o.barline.btyp = btyp;
        return o;
    }
    Tobjectrecord &opening(Tstaverecord &st, bool marked = true)
    {
        Tobjectrecord &c = add(st, okclef, 20, st.sy);
        if (marked) c.gaset |= galinestart;
        Tobjectrecord &k = add(st, okkeysig, 45, st.sy);
        k.keysig.ks = 2;
        if (marked) k.gaset |= galinestart;
        return k;
    }
};

TEST_F(Reflowbars, ThreeBarSystemAgreesWithOccupiedColumns)
{
    // True joins the stave to the next, so a and b form one system of two staves.
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    // Left unmarked: the collector marks the stave's opening itself.
    opening(a, false);
    opening(b, false);
    addnote(a, 100, 0);
    addnote(a, 140, 2);
    // The trailing numbers are slots: the clef and key take 1 and 2, the two notes 3 and 4.
    barline(a, 200);                 // 5
    addnote(a, 250, 0, 2);
    barline(a, 400, 3);              // 7
    addnote(a, 450, 1);
    Tobjectrecord &t = add(a, oktext, 460, a.sy - 30);
    t.text.link = 10;
    Tobjectrecord &piece = add(a, oktext, 0, a.sy - 30);
    piece.text.tatt = tacontinuation;
    addnote(a, 500, 1);
    barline(a, 700, 2);              // 12
    addnote(b, 300, -2);
    addnote(b, 600, -3);

    Tbarinfoarray bars;
    // Asked about stave 2, the collector still names stave 1, the first of the system, as the
    // source. Entry 0 of the array is no bar, so three bars need four entries.
    ASSERT_EQ(collectbars(score, session, 2, bars, false), 3);
    ASSERT_EQ(bars.size(), 4u);
    // The first bar starts where the music does, after the opening; each later one starts a column
    // past the barline before it, as 200 gives 201.
    const int32_t starts[] = {0, firstmusicx(score, 1, 2), 201, 401};
    const int32_t ends[] = {0, 200, 400, 700};
    const uint8_t firsts[] = {0, 1, 6, 8}, lines[] = {0, 5, 7, 12}, types[] = {0, 0, 3, 2};
    // Only the upper stave is counted: bar 2 has one note here although stave b has another at
    // 300.
    const int32_t notes[] = {0, 2, 1, 2};
    // Barlines count; the opening's two marked objects and the text piece weigh nothing.
    const int8_t weights[] = {0, 3, 2, 5};
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE(m);
        const Tbarinfo &bi = bars[m];
        EXPECT_EQ(bi.barstart, starts[m]);
        EXPECT_EQ(bi.barend, ends[m]);
        EXPECT_EQ(bi.firstobject, firsts[m]);
        EXPECT_EQ(bi.barlineobject, lines[m]);
        EXPECT_EQ(bi.barlinetype, types[m]);
        EXPECT_EQ(bi.notecount, notes[m]);
        EXPECT_EQ(bi.weight, weights[m]);
        EXPECT_EQ(bi.sourcestave, 1);
        EXPECT_EQ(bi.targetstave, 0);
        EXPECT_EQ(bi.restsonly, 0);
        int32_t count = 0;
        occupiedcolumnsshared(score, session, 1, 2, bi.barstart, bi.barend, barkinds, count, false);
        EXPECT_GT(count, 0);
        EXPECT_EQ(bi.inkwidth, count);
        EXPECT_EQ(bi.freewidth, bi.barend - bi.barstart - count);
    }
    // The second stave's notes add ink to bars 2 and 3.
    int32_t alone = 0;
    occupiedcolumnsshared(score, session, 1, 1, bars[2].barstart, bars[2].barend, barkinds, alone, false);
    EXPECT_GT(bars[2].inkwidth, alone);
    EXPECT_TRUE(b.objects[1].gaset & galinestart);
    EXPECT_TRUE(b.objects[2].gaset & galinestart);
}

TEST_F(Reflowbars, SystemWithoutBarlinesHasNoBars)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    // Five stale entries go in, to show that the array is cut back to entry 0 even when no bar is
    // found.
    Tbarinfoarray bars(5);
    EXPECT_EQ(collectbars(score, session, 1, bars, true), 0);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].barend, 0);
    EXPECT_EQ(collectbars(score, session, 9, bars, true), 0);
}

// A bar of 130 short notes weighs more than a byte holds.
TEST_F(Reflowbars, AHeavyBarWeighsAllItsObjects)
{
    Tstaverecord &a = addstave();
    // The last note lies at 20 + 129 x 5 = 665, before the barline. With the barline the bar
    // weighs 131, past the 127 of a signed byte.
    for (int i = 0; i < 130; ++i) addnote(a, 20 + i * 5, 0);
    barline(a, 900);
    Tbarinfoarray bars;
    ASSERT_EQ(collectbars(score, session, 1, bars, false), 1);
    EXPECT_EQ(bars[1].weight, 131);
}

TEST_F(Reflowbars, DuplicateOpeningKeysMerge)
{
    Tstaverecord &a = addstave();
    add(a, okclef, 20, a.sy);
    Tobjectrecord &old = add(a, okkeysig, 40, a.sy);
    old.keysig.ks = -1;
    Tobjectrecord &fresh = add(a, okkeysig, 70, a.sy);
    fresh.keysig.ks = 3;
    addnote(a, 120, 0);
    Tobjectrecord &same = add(a, okkeysig, 300, a.sy);
    same.keysig.ks = 3;
    Tobjectrecord &other = add(a, okkeysig, 500, a.sy);
    other.keysig.ks = 1;
    Tobjectrecord &doubled = add(a, okkeysig, 530, a.sy);
    doubled.keysig.ks = 1;
    addnote(a, 600, 0);
    EXPECT_EQ(mergeopeningkeysignatures(score, 1), 1);
    // The later key wins and takes the earlier one's place: ks 3 moves from 70 to 40. The emptied
    // slot stays, so the slot numbers after it hold.
    EXPECT_EQ(a.objects[2].typ, oknothing);
    EXPECT_EQ(a.objects[3].typ, okkeysig);
    EXPECT_EQ(a.objects[3].x, 40);
    // The key restated after music stays; the one doubled with nothing
    // between goes.
    EXPECT_EQ(a.objects[5].typ, okkeysig);
    EXPECT_EQ(a.objects[6].typ, okkeysig);
    EXPECT_EQ(a.objects[7].typ, oknothing);
}

TEST_F(Reflowbars, OpeningEnd)
{
    Tstaverecord &a = addstave();
    add(a, okclef, 20, a.sy);
    Tobjectrecord &k = add(a, okkeysig, 45, a.sy);
    k.keysig.ks = 2;
    Tobjectrecord &t = add(a, oktimesig, 80, a.sy);
    t.timesig.top = 3;
    t.timesig.bot = 4;
    addnote(a, 150, 0);
    // Without a barline the largest end of the opening signatures holds.
    EXPECT_EQ(openingend(a, 10), 80 + 20);

    Tstaverecord &b = addstave();
    add(b, okclef, 20, b.sy);
    addnote(b, 100, 0);
    // No barline: the largest end of the opening signatures.
    EXPECT_EQ(openingend(b, 10), 40);
    Tstaverecord &c = addstave();
    addnote(c, 100, 0);
    // With neither signature nor barline the end is the first note less the gap: 100 - 10.
    EXPECT_EQ(openingend(c, 10), 90);
    Tstaverecord &d = addstave();
    add(d, okclef, 20, d.sy);
    add(d, okbarline, 60, d.sy);
    const int32_t w = symbolwidth(barlinesymbol(d.objects[2].barline, d.lines, true));
    EXPECT_EQ(openingend(d, 7), 60 + w + 7);
    // The furthest of the four staves decides: a gives 100, b 40, c 90, d its barline's right edge
    // plus 10.
    EXPECT_EQ(systemopeningend(score, 1, 4, 10), std::max<int32_t>(100, 60 + w + 10));

    // With the debug letter H a blue mark shows the place.
    struct Lines : Tlayouthooks {
        std::vector<std::array<int32_t, 6>> drawn;
        void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t t, uint32_t c) override
        {
            drawn.push_back({x1, y1, x2, y2, t, int32_t(c)});
        }
    } lines;
    installlayouthooks(&lines);
    setdebuglettersfromtext("H");
    openingend(d, 7);
    // The letter and the hooks are reset before the assertions, since a failed ASSERT leaves the
    // test at once and lines is a local.
    setdebuglettersfromtext("");
    installlayouthooks(nullptr);
    ASSERT_EQ(lines.drawn.size(), 1u);
    EXPECT_EQ(lines.drawn[0], (std::array<int32_t, 6>{60 + w + 7, d.sy - 32, 60 + w + 7, d.sy + 32, 2, 0xFF0000}));
}

TEST_F(Reflowbars, SqueezeKeepsGlyphWidths)
{
    Tstaverecord &a = addstave();
    a.minx = 10;
    addnote(a, 100, 0);
    addnote(a, 300, 0);
    // The hairpin spans 100 to 300 rightwards and the line the same stretch leftwards, so both
    // must follow the two notes.
    Tobjectrecord &hp = add(a, okhairpin, 100, a.sy + 40);
    hp.hairpin.hwid = 200;
    Tobjectrecord &ln = add(a, okline, 300, a.sy + 40);
    ln.line.relx = -200;
    barline(a, 500);
    Tobjectrecord &fixed = add(a, oktext, 400, a.sy - 40);
    fixed.text.tatt = taimmobile;

    // Unchanged right end: nothing moves.
    squeezestaves(score, 1, 1, 500, 500);
    EXPECT_EQ(a.objects[1].x, 100);
    EXPECT_EQ(a.objects[2].x, 300);
    EXPECT_EQ(a.objects[5].x, 500);

    squeezestaves(score, 1, 1, 500, 300);
    const int32_t x1 = a.objects[1].x, x2 = a.objects[2].x;
    EXPECT_LT(x1, 100);
    EXPECT_LT(x2, 300);
    EXPECT_EQ(a.objects[5].x, 300);
    EXPECT_EQ(a.objects[3].x, x1);
    EXPECT_EQ(a.objects[3].hairpin.hwid, x2 - x1);
    EXPECT_EQ(a.objects[4].x, x2);
    EXPECT_EQ(a.objects[4].line.relx, x1 - x2);
    // Immobile text keeps its place, even past the new right end at 300.
    EXPECT_EQ(a.objects[6].x, 400);
    // A head keeps its ink: its left edge moves with the white space only.
    int32_t left, right;
    noteextent(a.objects[1].note, false, left, right);
    EXPECT_GT(right - left, 0);
    EXPECT_LT(300 - x2, 200);
}

TEST_F(Reflowbars, OpeningBuiltForANewStave)
{
    Tstaverecord &src = addstave();
    src.minx = 30;
    Tobjectrecord &mark = add(src, oksymbol, 500, src.sy - 40);
    mark.gaset |= gareplicatable;
    addnote(src, 600, 0);

    Tclefdata bass{};
    bass.clef = 1;
    bass.csize = 1;
    struct Case { int32_t key; uint32_t time; int objects; };
    // Key 100 means that no key is written, while key 0 still makes a signature object. A time
    // with a zero byte, as 0 or 0x0003, writes none.
    for (const Case &c : {Case{0, 0x0404, 3}, Case{100, 0x0803, 2}, Case{-3, 0, 2}, Case{100, 0x0003, 1}}) {
        SCOPED_TRACE(c.key);
        Tstaverecord r;
        initstaverecord(r);
        r.sy = 400;
        r.minx = 10;
        r.lines = 5;
        const int32_t x = addclefkeytime(score, r, bass, c.key, c.time, 1, 0);
        ASSERT_EQ(r.nobj, c.objects);
        EXPECT_EQ(r.objects[1].typ, okclef);
        // This is minx 10 plus 20. The size is reset: csize goes in as 1 and comes out 0.
        EXPECT_EQ(r.objects[1].x, 30);
        EXPECT_EQ(r.objects[1].clef.clef, 1);
        EXPECT_EQ(r.objects[1].clef.csize, 0);
        int32_t last = r.objects[1].x;
        for (int i = 1; i <= r.nobj; ++i) {
            EXPECT_EQ(r.objects[i].y, 400);
            EXPECT_GE(r.objects[i].x, last);
            last = r.objects[i].x;
        }
        if (c.key == 0) {
            EXPECT_EQ(r.objects[2].typ, okkeysig);
            EXPECT_EQ(r.objects[2].keysig.ks, 0);
            EXPECT_EQ(r.objects[3].typ, oktimesig);
            EXPECT_EQ(r.objects[3].timesig.top, 4);
            EXPECT_EQ(r.objects[3].sy, 12);
        }
        if (c.key == 100 && c.objects == 2) {
            EXPECT_EQ(r.objects[2].typ, oktimesig);
        }
        EXPECT_GE(x, last);
        // Holds just when x is not less than the opening's end.
        EXPECT_EQ(x, std::max(x, openingend(r, 10)));
    }
    // Replicatable objects of the source come along, moved by the staves' difference.
    Tstaverecord r;
    initstaverecord(r);
    r.sy = 400;
    r.minx = 10;
    addclefkeytime(score, r, bass, 2, 0x0404, 0, 1);
    ASSERT_EQ(r.nobj, 4);
    EXPECT_EQ(r.objects[4].typ, oksymbol);
    // 500 moves by the difference in minx, 10 - 30, to 480; the height keeps its 40 above the
    // stave. The unflagged note is not copied.
    EXPECT_EQ(r.objects[4].x, 480);
    EXPECT_EQ(r.objects[4].y, 360);
}

} // namespace
