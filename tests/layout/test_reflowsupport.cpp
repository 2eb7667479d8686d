#include "layout/reflowsupport.h"
#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "model/compact.h"
#include "model/objectpoints.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/session.h"
#include "operations/curves.h"
#include "operations/queries.h"
#include "services/mydialoglib.h"
#include "../model/scorebuilder.h"
#include "../support/stavebytes.h"

#include <cstring>
#include <random>

namespace {

using namespace sv;

class Reflowsupport : public svtest::ScoreTest {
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
    Tobjectrecord &anchor(Tstaverecord &st, int x, int y, int left, int right)
    {
        Tobjectrecord &o = add(st, okcurve, x, y);
        o.curve.c_lf = uint8_t(left);
        o.curve.c_rt = uint8_t(right);
        return o;
    }
    static std::vector<std::pair<int32_t, int32_t>> chain(const Tstaverecord &r)
    {
        std::vector<std::pair<int32_t, int32_t>> pts;
        int start = 0;
        for (int i = 1; i <= r.nobj; ++i)
            if (r.objects[i].typ == okcurve && r.objects[i].curve.c_lf == 0) {
                EXPECT_EQ(start, 0) << "more than one chain";
                start = i;
            }
        for (int k = start; k > 0 && pts.size() < 50; k = r.objects[k].curve.c_rt)
            pts.emplace_back(r.objects[k].x, r.objects[k].y);
        return pts;
    }
    static int count(const Tstaverecord &r, uint8_t kind)
    {
        int n = 0;
        for (int i = 1; i <= r.nobj; ++i) n += r.objects[i].typ == kind;
        return n;
    }
    static bool samestave(const Tstaverecord &a, const Tstaverecord &b)
    {
        return svtest::stavebytes(a) == svtest::stavebytes(b);
    }
    // A tie turned into a curve: an arc of three anchors over its notes.
    static void tiesasarcs()
    {
        settiegeometry([](const Tscore &sc, const Tsession &, uint16_t s, int left, int right, bool, Tcurvepoint(&p)[3]) {
            const Tstaverecord &r = *sc.staves[s];
            p[0] = {r.objects[left].x, r.objects[left].y - 10};
            p[1] = {(r.objects[left].x + r.objects[right].x) / 2, r.objects[left].y - 20};
            p[2] = {r.objects[right].x, r.objects[right].y - 10};
            return true;
        });
    }
};

TEST_F(Reflowsupport, NaturalSpline)
{
    EXPECT_EQ(splinevalue({{10, 7}}, 50), 7);
    EXPECT_EQ(splinevalue({{0, 3}, {10, 8}}, 2), 5);   // mean, truncated
    // Points on a line give the line.
    const std::vector<std::pair<int32_t, int32_t>> line = {{0, 0}, {10, 20}, {30, 60}, {40, 80}};
    for (int x : {5, 15, 25, 35}) EXPECT_EQ(splinevalue(line, x), 2 * x) << x;
    // Through the points, and the natural spline's known middle values:
    // (0,0) (10,10) (20,0) has y = 1.5x - 0.005x^3 on the first segment.
    const std::vector<std::pair<int32_t, int32_t>> arch = {{0, 0}, {10, 10}, {20, 0}};
    EXPECT_EQ(splinevalue(arch, 10), 10);
    EXPECT_EQ(splinevalue(arch, 4), 6);    // 6 - 0.32 = 5.68
    EXPECT_EQ(splinevalue(arch, 16), 6);
}

TEST_F(Reflowsupport, CurveOverThreeBarsCutAndRejoined)
{
    Tstaverecord &a = addstave();
    addnote(a, 60, 0);
    anchor(a, 100, 50, 0, 3);      // 2
    anchor(a, 300, 30, 2, 4);      // 3
    anchor(a, 500, 50, 3, 0);      // 4
    barline(a, 200);
    barline(a, 400);
    barline(a, 700);
    const auto before = chain(a);

    cutspanningobjects(score, session, 1, 1);
    // Three pieces, each within one bar, every cut point on the spline.
    int starts = 0;
    for (int i = 1; i <= a.nobj; ++i) {
        const Tobjectrecord &o = a.objects[i];
        if (o.typ != okcurve) continue;
        if (o.curve.c_lf == 0) ++starts;
        const int r = o.curve.c_rt;
        if (r) {
            const int lo = std::min<int>(o.x, a.objects[r].x), hi = std::max<int>(o.x, a.objects[r].x);
            for (int bx : {200, 400}) EXPECT_FALSE(lo < bx && bx <= hi) << o.x << ".." << a.objects[r].x;
        }
        if (o.x == 200 || o.x == 201) {
            EXPECT_EQ(o.y, splinevalue(before, 200));
        }
    }
    EXPECT_EQ(starts, 3);

    rejoinspanningobjects(score, session, 1, 1);
    EXPECT_EQ(chain(a), before);
    EXPECT_EQ(count(a, okcurve), 3);
}

// A piece left with two anchors gets one between them, on the curve as it
// was before the cut (the spline through all three), not on the piece.
TEST_F(Reflowsupport, AMiddleAnchorFollowsTheUncutCurve)
{
    Tstaverecord &a = addstave();
    anchor(a, 100, 50, 0, 2);      // 1
    anchor(a, 300, 10, 1, 3);      // 2
    anchor(a, 500, 50, 2, 0);      // 3
    EXPECT_EQ(cutcurvesatbarlines(score, 1, {400}), 2);
    const std::vector<std::pair<int32_t, int32_t>> uncut{{100, 50}, {300, 10}, {500, 50}};
    const int32_t y = splinevalue(uncut, 450);
    // The piece's own two anchors would put it at their mean.
    ASSERT_NE(y, (splinevalue(uncut, 400) + 50) / 2);
    int middles = 0;
    for (int i = 1; i <= a.nobj; ++i) {
        const Tobjectrecord &o = a.objects[i];
        if (o.typ != okcurve || !o.curve.cmark) continue;
        ++middles;
        EXPECT_EQ(o.x, 450);
        EXPECT_EQ(o.y, y);
    }
    EXPECT_EQ(middles, 1);
}

// Turning ties into curves and numbering curves, lines and hairpins in one
// walk of each stave leaves the staves as the turn of every stave's ties
// followed by the three numberings over the range: random staves with
// ties across barlines and not, curve chains whole, looped and broken, and
// numbers left over from before.
TEST_F(Reflowsupport, TiesAndNumbersAsTheSeparatePasses)
{
    tiesasarcs();
    std::mt19937 random(31);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    for (int s = 1; s <= 4; ++s) addstave(s % 2 == 1);
    bool turned = false;
    int reached[3] = {};
    for (int trial = 0; trial < 80; ++trial) {
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            Tstaverecord &st = *score.staves[s];
            st.objects.clear();
            st.nobj = 0;
            barline(st, 200);
            barline(st, 400);
            for (int k = pick(30); k > 0; --k) {
                const int x = 20 + pick(560);
                switch (pick(5)) {
                case 0: {
                    // Two notes tied, a tie of one pitch or of two.
                    const int a = st.nobj + 1;
                    addnote(st, x, pick(3)).note.t_rt = uint8_t(a + 1);
                    addnote(st, x + 20 + pick(200), pick(3)).note.t_lf = uint8_t(a);
                    break;
                }
                case 1: {
                    // A chain of up to four anchors, now and then looped back
                    // or with a link to a slot that is no anchor.
                    const int a = st.nobj + 1, n = 1 + pick(4);
                    for (int i = 0; i < n; ++i) {
                        Tobjectrecord &o = anchor(st, x + 40 * i, 50, i ? a + i - 1 : 0, i + 1 < n ? a + i + 1 : 0);
                        o.curve.cid = uint16_t(pick(9));
                    }
                    if (pick(6) == 0) st.objects[a + n - 1].curve.c_rt = uint8_t(a);
                    if (pick(6) == 0) st.objects[a].curve.c_lf = uint8_t(1 + pick(st.nobj));
                    break;
                }
                case 2: add(st, okline, x, 300).line.lid = uint16_t(pick(9)); break;
                case 3: add(st, okhairpin, x, 320).hairpin.hid = uint16_t(pick(9)); break;
                default: addnote(st, x, pick(5)); break;
                }
            }
        }
        const uint16_t first = uint16_t(1 + trial % 2), last = uint16_t(3 + trial % 3);
        std::vector<Tstaverecord> before;
        for (uint32_t s = 1; s <= score.stavecount; ++s) before.push_back(*score.staves[s]);
        int curvesbefore = 0;
        for (uint32_t s = 1; s <= score.stavecount; ++s) curvesbefore += count(*score.staves[s], okcurve);

        for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) tiestocurves(score, session, uint16_t(s), true);
        numbercurves(score, first, last);
        numberlines(score, first, last);
        numberhairpins(score, first, last);
        std::vector<Tstaverecord> expected;
        for (uint32_t s = 1; s <= score.stavecount; ++s) expected.push_back(*score.staves[s]);
        int curvesafter = 0;
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            const Tstaverecord &r = *score.staves[s];
            curvesafter += count(r, okcurve);
            for (int i = 1; i <= r.nobj; ++i) {
                const Tobjectrecord &o = r.objects[i];
                if (o.typ == okcurve) reached[0] = std::max<int>(reached[0], o.curve.cid);
                if (o.typ == okline) reached[1] = std::max<int>(reached[1], o.line.lid);
                if (o.typ == okhairpin) reached[2] = std::max<int>(reached[2], o.hairpin.hid);
            }
        }
        turned = turned || curvesafter > curvesbefore;

        for (uint32_t s = 1; s <= score.stavecount; ++s) *score.staves[s] = before[s - 1];
        tiesandnumbers(score, session, first, last);
        for (uint32_t s = 1; s <= score.stavecount; ++s)
            EXPECT_TRUE(samestave(*score.staves[s], expected[s - 1])) << "trial " << trial << ", stave " << s;
    }
    settiegeometry(nullptr);
    // The table reached what it is there for: ties turned, and numbers
    // counted on over several staves.
    EXPECT_TRUE(turned);
    for (int kind = 0; kind < 3; ++kind) EXPECT_GT(reached[kind], 10) << kind;
}

// One walk from each stave's end finds what the separate lookups find:
// random staves of clefs (some of kind none), keys, times and notes in any
// order, or none of them.
TEST_F(Reflowsupport, StaveEndsAsTheLookupsFindThem)
{
    std::mt19937 random(12);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    for (int s = 1; s <= 6; ++s) addstave();
    for (int trial = 0; trial < 60; ++trial) {
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            Tstaverecord &st = *score.staves[s];
            st.objects.clear();
            st.nobj = 0;
            for (int k = pick(trial % 3 ? 40 : 4); k > 0; --k) {
                const int x = 20 + pick(900);
                switch (pick(4)) {
                case 0: add(st, okclef, x, st.sy).clef.clef = uint8_t(pick(6)); break;
                case 1: add(st, okkeysig, x, st.sy).keysig.ks = int8_t(pick(15) - 7); break;
                case 2: {
                    Tobjectrecord &o = add(st, oktimesig, x, st.sy);
                    o.timesig.top = uint8_t(pick(3) * 2);
                    o.timesig.bot = uint8_t(4 << pick(2));
                    o.timesig.spec = uint8_t(pick(3) == 0);
                    break;
                }
                default: addnote(st, x, pick(5)); break;
                }
            }
        }
        const uint16_t last = uint16_t(1 + trial % 6);
        const std::vector<Tstaveends> ends = staveends(score, last);
        ASSERT_EQ(ends.size(), size_t(last) + 1);
        for (uint16_t s = 1; s <= last; ++s) {
            EXPECT_EQ(ends[s].clef, lastclef(score, s).clef) << "trial " << trial << ", stave " << s;
            EXPECT_EQ(ends[s].key, lastkeysig(score, s)) << "trial " << trial << ", stave " << s;
            EXPECT_EQ(ends[s].time, timesigbefore(score, s, 0, 0, INT32_MAX)) << "trial " << trial << ", stave " << s;
        }
    }
}

TEST_F(Reflowsupport, LinesAndHairpinsCutAndRejoined)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &right = add(a, okline, 150, 300);
    right.line.relx = 100;
    right.line.rely = 20;
    right.line.wend = 0x06;
    Tobjectrecord &left = add(a, okline, 260, 340);   // stored from its right end
    left.line.relx = -120;
    left.line.rely = -30;
    Tobjectrecord &hp = add(a, okhairpin, 160, 320);
    hp.hairpin.hwid = 250;
    Tobjectrecord &back = add(a, okhairpin, 420, 330); // drawn leftwards over both barlines
    back.hairpin.hwid = -300;
    Tobjectrecord &ends = add(a, okline, 100, 360);   // ends on the barline: not cut
    ends.line.relx = 100;
    barline(a, 200);
    barline(a, 400);

    cutspanningobjects(score, session, 1, 1);
    EXPECT_EQ(count(a, okline), 5);
    EXPECT_EQ(count(a, okhairpin), 6);   // both hairpins cross both barlines
    for (int i = 1; i <= a.nobj; ++i) {
        const Tobjectrecord &o = a.objects[i];
        if (o.typ == okline && o.x == 150) {
            EXPECT_EQ(o.line.relx, 50);
            EXPECT_EQ(o.line.rely, 10);
            EXPECT_EQ(o.line.wend, 0x02);
        }
    }

    rejoinspanningobjects(score, session, 1, 1);
    ASSERT_EQ(count(a, okline), 3);
    ASSERT_EQ(count(a, okhairpin), 2);
    struct Want { uint8_t kind; int x, y, w, h; };
    const Want wants[] = {
        {okline, 150, 300, 100, 20}, {okline, 140, 310, 120, 30}, {okline, 100, 360, 100, 0},
        {okhairpin, 160, 320, 250, 0}, {okhairpin, 120, 330, 300, 0},
    };
    for (const Want &w : wants) {
        bool found = false;
        for (int i = 1; i <= a.nobj; ++i) {
            const Tobjectrecord &o = a.objects[i];
            if (o.typ != w.kind || o.y != w.y) continue;
            found = true;
            if (w.kind == okline) {
                EXPECT_EQ(o.x, w.x);
                EXPECT_EQ(o.line.relx, w.w);
                EXPECT_EQ(o.line.rely, w.h);
            } else {
                // Same end points, whichever end is stored.
                EXPECT_EQ(std::min<int>(o.x, o.x + o.hairpin.hwid), w.x) << w.y;
                EXPECT_EQ(std::abs(o.hairpin.hwid), w.w) << w.y;
            }
        }
        EXPECT_TRUE(found) << w.y;
    }
    for (int i = 1; i <= a.nobj; ++i)
        if (a.objects[i].typ == okline && a.objects[i].y == 300) {
            EXPECT_EQ(a.objects[i].line.wend, 0x06);
        }
}

// Voice over piano, a slur in the piano over the voice's barline: joined
// again after the cut, a slur drawn as a curve stays one, also from a note
// to the same pitch two notes on (a tie there would join the two notes
// into one); a slur held as a link between two notes goes back to that link.
TEST_F(Reflowsupport, JoiningMakesTiesOnlyOfWhatWereTies)
{
    tiesasarcs();
    struct Case {
        const char *name;
        int from, to;
        bool drawn;
    };
    const Case cases[] = {
        {"drawn, one pitch with a note between", 0, 0, true},
        {"drawn, two pitches", 0, 2, true},
        {"held as a link, two pitches", 0, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &voice = addstave(true);
        addnote(voice, 250, 1);
        barline(voice, 300);
        addnote(voice, 350, 1);
        barline(voice, 600);
        Tstaverecord &piano = addstave();
        addnote(piano, 250, c.from);   // 1
        addnote(piano, 320, -1);       // 2
        addnote(piano, 380, c.to);     // 3
        if (c.drawn) {
            anchor(piano, 250, piano.sy - 5, 0, 5);     // 4
            anchor(piano, 315, piano.sy - 25, 4, 6);    // 5
            anchor(piano, 380, piano.sy - 5, 5, 0);     // 6
        } else {
            piano.objects[1].note.t_rt = 3;
            piano.objects[3].note.t_lf = 1;
        }
        const auto before = c.drawn ? chain(piano) : std::vector<std::pair<int32_t, int32_t>>{};

        cutspanningobjects(score, session, 1, 2);
        int pieces = 0;
        for (int i = 1; i <= piano.nobj; ++i)
            pieces += piano.objects[i].typ == okcurve && piano.objects[i].curve.c_lf == 0;
        ASSERT_EQ(pieces, 2) << "cut at the voice's barline";

        rejoinspanningobjects(score, session, 1, 2);
        int first = 0, last = 0;
        for (int i = 1; i <= piano.nobj; ++i) {
            if (piano.objects[i].typ != oknote) continue;
            if (piano.objects[i].x == 250) first = i;
            if (piano.objects[i].x == 380) last = i;
        }
        ASSERT_TRUE(first && last);
        if (c.drawn) {
            EXPECT_EQ(chain(piano), before);
            for (int i = 1; i <= piano.nobj; ++i) {
                if (piano.objects[i].typ != oknote) continue;
                EXPECT_EQ(piano.objects[i].note.t_rt, 0) << "note at " << piano.objects[i].x;
                EXPECT_EQ(piano.objects[i].note.t_lf, 0) << "note at " << piano.objects[i].x;
            }
        } else {
            EXPECT_EQ(count(piano, okcurve), 0);
            EXPECT_EQ(piano.objects[first].note.t_rt, last);
            EXPECT_EQ(piano.objects[last].note.t_lf, first);
        }
        for (int i = 1; i <= piano.nobj; ++i)
            if (piano.objects[i].typ == okcurve) EXPECT_EQ(piano.objects[i].curve.cmark, 0) << "no work mark left";
    }
    settiegeometry(nullptr);
}

TEST_F(Reflowsupport, DoubleRepeatSplitsAcrossSystems)
{
    Tstaverecord &a = addstave();
    add(a, okclef, 20, a.sy);
    addnote(a, 100, 0);
    barline(a, 500, 4);
    Tstaverecord &b = addstave();
    add(b, okclef, 20, b.sy);
    addnote(b, 100, 0);
    barline(b, 300, 3);
    Tobjectrecord &t = add(b, oktext, 350, b.sy - 20);
    t.text.tatt = 0;
    barline(b, 400, 2);
    addnote(b, 450, 0);
    barline(b, 900, 4);   // last system: stays

    EXPECT_EQ(fixrepeatbarlines(score, session, 1, 2), 1);
    EXPECT_EQ(a.objects[3].barline.btyp, 3);
    // The start repeat stands at the music start, in x order.
    int prev = -1000;
    std::vector<uint8_t> codes;
    for (int i = 1; i <= b.nobj; ++i) {
        EXPECT_GE(b.objects[i].x, prev);
        prev = b.objects[i].x;
        if (b.objects[i].typ == okbarline) codes.push_back(b.objects[i].barline.btyp);
    }
    // End repeat and start repeat with only a text between merged into one double repeat.
    EXPECT_EQ(codes, (std::vector<uint8_t>{2, 4, 4}));
    // The first note clears the start repeat's dots (11 units right of it).
    int repeat = 0, note = 0;
    for (int i = 1; i <= b.nobj; ++i) {
        if (!repeat && b.objects[i].typ == okbarline) repeat = i;
        if (!note && b.objects[i].typ == oknote) note = i;
    }
    ASSERT_TRUE(repeat && note);
    EXPECT_EQ(b.objects[repeat].barline.btyp, 2);
    EXPECT_GE(b.objects[note].x - 5, b.objects[repeat].x + 11 + 6);
}

TEST_F(Reflowsupport, AStartRepeatMovedToTheNextSystemClearsItsFirstNote)
{
    Tstaverecord &a = addstave(true);
    addnote(a, 100, 0);
    barline(a, 500, 2);
    Tstaverecord &a2 = addstave();
    addnote(a2, 100, 0);
    Tstaverecord &b = addstave(true);
    add(b, okclef, 20, b.sy);
    addnote(b, 60, 0);
    addnote(b, 100, 0);
    barline(b, 900, 0);
    Tstaverecord &b2 = addstave();
    add(b2, okclef, 20, b2.sy);
    addnote(b2, 60, 0);
    fixrepeatbarlines(score, session, 1, 4);
    int repeat = 0;
    for (int i = 1; i <= b.nobj; ++i)
        if (b.objects[i].typ == okbarline && b.objects[i].barline.btyp == 2) repeat = i;
    ASSERT_TRUE(repeat);
    const int32_t dots = b.objects[repeat].x + 11;
    for (const Tstaverecord *r : {&b, &b2})
        for (int i = 1; i <= r->nobj; ++i)
            if (r->objects[i].typ == oknote) EXPECT_GE(r->objects[i].x - 5, dots + 6) << "note " << i;
    EXPECT_LT(b.objects[repeat].x, 60) << "the repeat stands where the music began";
}

TEST_F(Reflowsupport, KeyChangeBetweenRepeatsFollowsTheMergedBarline)
{
    Tstaverecord &a = addstave();
    add(a, okclef, 20, a.sy);
    addnote(a, 100, 0);
    barline(a, 300, 3);
    add(a, okkeysig, 320, a.sy).keysig.ks = 2;
    barline(a, 360, 2);
    addnote(a, 400, 0);
    barline(a, 900, 0);
    EXPECT_EQ(fixrepeatbarlines(score, session, 1, 1), 0);
    ASSERT_EQ(count(a, okbarline), 2);
    EXPECT_EQ(a.objects[3].typ, okbarline);
    EXPECT_EQ(a.objects[3].barline.btyp, 4);
    EXPECT_EQ(a.objects[3].x, 300);
    EXPECT_EQ(a.objects[4].typ, okkeysig);
}

// Two barlines with nothing between them on the voice still close a bar
// when the piano below plays in it; with nothing on either stave they are
// one barline standing twice.
TEST_F(Reflowsupport, AnEmptyVoiceBarOverThePianoKeepsItsBarlines)
{
    Tstaverecord &voice = addstave(true);
    Tstaverecord &piano = addstave();
    addnote(voice, 100, 0);
    addnote(piano, 100, 0);
    barline(voice, 200);
    addnote(piano, 250, 0);
    barline(voice, 300);
    addnote(piano, 400, 0);
    barline(voice, 500, 3);
    barline(voice, 510, 2);
    addnote(voice, 600, 0);
    addnote(piano, 600, 0);
    EXPECT_EQ(fixrepeatbarlines(score, session, 1, 2), 0);
    std::vector<std::pair<int, int>> barlines;
    for (int k = 1; k <= voice.nobj; ++k)
        if (voice.objects[k].typ == okbarline) barlines.emplace_back(voice.objects[k].x, voice.objects[k].barline.btyp);
    EXPECT_EQ(barlines, (std::vector<std::pair<int, int>>{{200, 0}, {300, 0}, {505, 4}}));
}

TEST_F(Reflowsupport, StartRepeatMovesToNextSystem)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    barline(a, 500, 2);
    Tstaverecord &b = addstave();
    add(b, okclef, 20, b.sy);
    barline(b, 60, 0);
    addnote(b, 100, 0);
    barline(b, 900, 0);
    EXPECT_EQ(fixrepeatbarlines(score, session, 1, 2), 0);
    ASSERT_EQ(count(a, okbarline), 1);
    EXPECT_EQ(a.objects[2].barline.btyp, 0);
    EXPECT_EQ(b.objects[2].typ, okbarline);
    EXPECT_EQ(b.objects[2].barline.btyp, 2);
}

// Voice and piano in three systems, a start repeat closing the first: it
// moves to the start of the second, and the first still ends with a
// barline where it stood, so the bars keep their numbers.
TEST_F(Reflowsupport, AStartRepeatMovedOnLeavesItsSystemClosed)
{
    for (int sys = 0; sys < 3; ++sys) {
        Tstaverecord &voice = addstave(true);
        add(voice, okclef, 20, voice.sy);
        Tstaverecord &piano = addstave();
        add(piano, okclef, 20, piano.sy);
        for (int b = 0; b < 2; ++b) {
            addnote(voice, 100 + b * 300, 0);
            addnote(piano, 100 + b * 300, -2);
            barline(voice, 300 + b * 300, sys == 0 && b == 1 ? 2 : 0);
        }
    }
    refreshbarnumbers(score, session);
    const uint16_t second = score.staves[3]->sbarn, third = score.staves[5]->sbarn;
    ASSERT_EQ(third, second + 2);

    EXPECT_EQ(fixrepeatbarlines(score, session, 1, 6), 0);
    const Tstaverecord &first = *score.staves[1], &next = *score.staves[3];
    EXPECT_EQ(count(first, okbarline), 2);
    EXPECT_EQ(first.objects[first.nobj].typ, okbarline);
    EXPECT_EQ(first.objects[first.nobj].x, 600);
    EXPECT_EQ(first.objects[first.nobj].barline.btyp, 0);
    int repeat = 0;
    for (int i = 1; i <= next.nobj && !repeat; ++i)
        if (next.objects[i].typ == okbarline) repeat = i;
    ASSERT_TRUE(repeat);
    EXPECT_EQ(next.objects[repeat].barline.btyp, 2);
    EXPECT_LT(next.objects[repeat].x, 100) << "before the second system's music";

    refreshbarnumbers(score, session);
    EXPECT_EQ(score.staves[3]->sbarn, second);
    EXPECT_EQ(score.staves[5]->sbarn, third);
}

class Courtesy : public Reflowsupport {
protected:
    // Two systems of two staves; stave 3 opens in D major.
    void build()
    {
        for (int i = 0; i < 4; ++i) {
            Tstaverecord &st = addstave(i % 2 == 0);
            add(st, okclef, 20, st.sy);
            if (i >= 2) {
                Tobjectrecord &k = add(st, okkeysig, 40, st.sy);
                k.keysig.ks = i == 2 ? 2 : 0;
            }
            addnote(st, 100, 0);
            addnote(st, 600, 0);
            if (i % 2 == 0) barline(st, 900, 0);
        }
    }
};

TEST_F(Courtesy, DecliningLeavesScoreUnchanged)
{
    build();
    std::vector<std::unique_ptr<Tstaverecord>> copies;
    for (int s = 1; s <= 4; ++s) copies.push_back(std::make_unique<Tstaverecord>(*score.staves[s]));
    links.answers.push_back(mrno);
    EXPECT_EQ(checksystemchanges(doc, session, 1, 4, true), 1);
    ASSERT_EQ(links.messages.size(), 1u);
    const std::string &text = links.messages[0].text;
    EXPECT_NE(text.find("KEY SIGNATURE changes"), std::string::npos);
    EXPECT_NE(text.find("eg stave 1 to 3."), std::string::npos);
    EXPECT_EQ(text.find("CLEF"), std::string::npos);
    EXPECT_NE(text.find("Would you like me to fix this first?"), std::string::npos);
    EXPECT_EQ(links.messages[0].heading, "Reflow");
    for (int s = 1; s <= 4; ++s) EXPECT_TRUE(samestave(*score.staves[s], *copies[s - 1])) << s;
}

TEST_F(Courtesy, RepairAddsKeyBeforeFinalBarline)
{
    build();
    EXPECT_EQ(checksystemchanges(doc, session, 1, 4, false), 2);
    EXPECT_TRUE(links.messages.empty());
    // The music squeezed left; the courtesy key follows the final barline,
    // which becomes a double bar, and still ends within the stave.
    const Tstaverecord &r = *score.staves[1];
    ASSERT_EQ(r.objects[r.nobj].typ, okkeysig);
    EXPECT_EQ(r.objects[r.nobj].keysig.ks, 2);
    ASSERT_EQ(r.objects[r.nobj - 1].typ, okbarline);
    EXPECT_EQ(r.objects[r.nobj - 1].barline.btyp, 1);
    EXPECT_LT(r.objects[r.nobj - 1].x, 900);
    EXPECT_LT(r.objects[r.nobj].x, 900);
    EXPECT_EQ(lastkeysig(score, 2), 0);   // the second stave keeps its key
    EXPECT_EQ(checksystemchanges(doc, session, 1, 4, true), 0);
}

TEST_F(Reflowsupport, SystemShapeChecks)
{
    Tstaverecord &a = addstave(true);
    a.sname = "Violin";
    Tstaverecord &b = addstave();
    b.sname = "Cello";
    Tstaverecord &c = addstave(true);
    c.sname = " violin";
    Tstaverecord &d = addstave();
    d.sname = "CELLO";
    EXPECT_TRUE(samesystemsizes(score, 1, 4));
    EXPECT_TRUE(samestavenames(score, 1, 4));
    d.sname = "Viola";
    EXPECT_FALSE(samestavenames(score, 1, 4));
    c.join = false;
    EXPECT_FALSE(samesystemsizes(score, 1, 4));

    uint16_t st;
    uint8_t kind;
    int32_t obj;
    EXPECT_EQ(findofflimitsobject(score, 1, 4, st, kind, obj), 0);
    EXPECT_EQ(kind, oknothing);
    addnote(b, 1003, 0);
    EXPECT_EQ(findofflimitsobject(score, 1, 4, st, kind, obj), 1);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(kind, oknote);
    add(a, okclef, 5, a.sy);
    EXPECT_EQ(findofflimitsobject(score, 1, 4, st, kind, obj), -1);
    EXPECT_EQ(st, 1);
}

TEST_F(Reflowsupport, ClosingBarlines)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0);
    barline(a, 500);
    EXPECT_FALSE(needsclosingbarline(score, 1));
    addnote(a, 700, 0);
    EXPECT_TRUE(needsclosingbarline(score, 1));
    addclosingbarline(score, 1);
    EXPECT_EQ(lastbarlinex(score, 1), 1000);
    EXPECT_EQ(removeclosingbarlines(score, session, 1, 1), 1);
    EXPECT_EQ(lastbarlinex(score, 1), 500);
}

} // namespace

namespace {

using namespace sv;

class Justifyifful : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.platewidth = 1200;
        Tstaverecord &a = addstave(true);
        Tstaverecord &b = addstave();
        add(a, okclef, 20, a.sy);
        addnote(a, 100, 0);
        addnote(a, 300, 0);
        add(a, okbarline, 500, a.sy);
        addnote(b, 200, 0);
    }
};

TEST_F(Justifyifful, SpreadsSqueezesOrLeavesBySize)
{
    // Too short for the fraction: nothing changes, not even the right ends.
    justifyifful(doc, session, 1, 1000, 0.75);
    EXPECT_EQ(score.staves[1]->objects[4].x, 500);
    EXPECT_EQ(score.staves[2]->maxx, 1000);

    // Full enough and short of the width: spread out to it.
    justifyifful(doc, session, 1, 600, 0.75);
    EXPECT_EQ(score.staves[1]->maxx, 600);
    EXPECT_EQ(score.staves[2]->maxx, 600);
    EXPECT_GT(score.staves[1]->objects[4].x, 500);
    EXPECT_LE(score.staves[1]->objects[4].x, 600);
    EXPECT_EQ(score.staves[1]->objects[1].x, 20) << "the opening stays";

    // Beyond the width: squeezed into it, order kept.
    const int32_t before = score.staves[1]->objects[4].x;
    justifyifful(doc, session, 2, 400, 0);
    EXPECT_EQ(score.staves[1]->maxx, 400);
    EXPECT_LT(score.staves[1]->objects[4].x, before);
    EXPECT_LE(score.staves[1]->objects[4].x, 400);
    EXPECT_LT(score.staves[1]->objects[2].x, score.staves[1]->objects[3].x);
    EXPECT_LT(score.staves[1]->objects[3].x, score.staves[1]->objects[4].x);
}

TEST_F(Justifyifful, AnOpenLastBarIsSqueezedWithTheRest)
{
    // Notes after the last barline, past the width.
    Tstaverecord &a = *score.staves[1];
    addnote(a, 620, 1);
    addnote(a, 700, 2);
    justifyifful(doc, session, 1, 450, 0);
    EXPECT_EQ(a.maxx, 450);
    int32_t previous = INT32_MIN;
    for (int k = 1; k <= a.nobj; ++k) {
        EXPECT_LE(a.objects[k].x, 450) << k;
        EXPECT_GT(a.objects[k].x, previous) << k;
        previous = a.objects[k].x;
    }
}

TEST_F(Justifyifful, NoWidthAnywhereDoesNothing)
{
    score.staves[1]->maxx = 0;
    justifyifful(doc, session, 1, 0, 0);
    EXPECT_EQ(score.staves[1]->objects[4].x, 500);
    EXPECT_EQ(score.staves[2]->maxx, 1000);
}

} // namespace

namespace {

using namespace sv;

TEST_F(Justifyifful, MarksBeforeTheMusicJoinTheFirstBar)
{
    Tstaverecord &a = *score.staves[1];
    const int32_t start = firstmusicx(score, 1, 2);
    ASSERT_GT(start, 30);
    add(a, oksymbol, 25, a.sy);                             // 5: moves
    add(a, oktext, 25, a.sy);                               // 6: simple texts stay
    add(a, okhairpin, 15, a.sy).hairpin.hwid = 10;          // 7: ends before: ends at the start
    add(a, okline, 20, a.sy).line.relx = 200;               // 8: reaches into the music: moves
    add(a, okfulltext, 5, a.sy);                            // 9: at or left of the left end: stays
    add(a, okdrawobject, 400, a.sy);                        // 10: in the music: stays
    EXPECT_EQ(pullintofirstbar(score, 1), 3);
    EXPECT_EQ(a.objects[5].x, start + 1);
    EXPECT_EQ(a.objects[6].x, 25);
    EXPECT_EQ(a.objects[7].x, start - 10);
    EXPECT_EQ(a.objects[8].x, start + 1);
    EXPECT_EQ(a.objects[9].x, 5);
    EXPECT_EQ(a.objects[10].x, 400);
    EXPECT_EQ(a.objects[2].x, 100) << "notes are not marks";
}

// With the music start given, a pull says when it moved what that start
// counts: a multi-bar rest (symbol 137) does, another symbol does not, and
// neither does one left where it was.
TEST_F(Justifyifful, APulledMultiBarRestMovesTheMusicStart)
{
    const int32_t start = firstmusicx(score, 1, 2);
    ASSERT_GT(start, 30);
    const struct {
        uint8_t sy;
        int x;
        bool moved;
    } cases[] = {{137, 25, true}, {60, 25, false}, {137, 400, false}};
    for (const auto &c : cases) {
        Tstaverecord &a = *score.staves[1];
        Tobjectrecord &o = add(a, oksymbol, c.x, a.sy);
        o.sy = c.sy;
        const int k = a.nobj;
        bool startmoved = !c.moved;
        EXPECT_EQ(pullintofirstbar(score, 1, start, startmoved), c.x < start ? 1 : 0) << int(c.sy);
        EXPECT_EQ(startmoved, c.moved) << int(c.sy) << " at " << c.x;
        EXPECT_EQ(a.objects[k].x, c.x < start ? start + 1 : c.x);
        initobjectrecord(a.objects[k]);
    }
}

// A chord name before the first note is heard with that note; put at the
// music start it would stand over the note after, so it stays and travels
// with its bar. Other texts there, and a name before the opening, go in.
TEST_F(Justifyifful, AChordNameBeforeTheMusicKeepsItsNote)
{
    Tstaverecord &a = *score.staves[1];
    add(a, okkeysig, 45, a.sy).keysig.ks = 3;
    Tobjectrecord &time = add(a, oktimesig, 75, a.sy);
    time.timesig.top = 3;
    time.timesig.bot = 4;
    compactstave(score, session, 1, true);
    const int32_t start = firstmusicx(score, 1, 2);
    ASSERT_GT(start, 75);
    ASSERT_LT(start, 100);
    addnote(a, 130, 1);
    auto text = [&](int x, uint8_t flags) {
        Tobjectrecord &t = add(a, okfulltext, x, a.sy - 40);
        t.ftext.fstr = "Am7";
        t.ftext.fatt = flags;
        return int(a.nobj);
    };
    const int name = text(60, tatransposable);
    const int plain = text(60, 0);
    const int early = text(15, tatransposable);
    const int first = chordnamenote(score, 1, name);
    ASSERT_EQ(a.objects[first].x, 100);
    EXPECT_EQ(pullintofirstbar(score, 1), 2);
    EXPECT_EQ(a.objects[name].x, 60);
    EXPECT_EQ(chordnamenote(score, 1, name), first);
    EXPECT_EQ(a.objects[plain].x, start + 1);
    EXPECT_EQ(a.objects[early].x, start + 1);
}

} // namespace
