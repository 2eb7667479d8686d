// String names of TAB staves, ledger lines on hidden staves and the numbers
// over a system's barlines, and the barline's parts between the staves.
#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/presets.h"
#include "operations/tabstaves.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "render/tiedraw.h"
#include "renderfixture.h"
#include "services/programstate.h"

#include <set>

using namespace sv;
using sv::test::RenderTest;

namespace {

class RenderAudit : public RenderTest {
protected:
    Tstaverecord &st(int s = 1) { return *score.staves[s]; }
    static std::set<uint32_t> colours(Bitmap &b, QRect r)
    {
        std::set<uint32_t> c;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (b.canvas().pixel(x, y) != 0xFFFFFF) c.insert(b.canvas().pixel(x, y));
        return c;
    }
};

// Six strings tuned from the bottom: the names run from the top line down
// in the reverse order of the tuning, so one string's sharp or flat shows
// at that string's own line (lines at 76, 88, ... 136).
TEST_F(RenderAudit, StringNamesRunFromTheTopLineDown)
{
    const uint8_t plain[6] = {40, 45, 50, 55, 59, 64};
    const struct {
        int string; // 0 the bottom string
        uint8_t pitch;
        int line; // 1 the top line
    } cases[] = {{0, 42, 6}, {5, 70, 1}, {2, 49, 4}};
    resettabstaves();
    st().minx = 10;
    st().maxx = 200;
    st().stype = 4;
    st().lines = 6;
    st().tabsize = 0;
    layoutstavelines(score, 1);
    for (const auto &c : cases) {
        std::copy(plain, plain + 6, st().tabp);
        fill(page, 0xFFFFFF);
        drawstavelines(score, session, st(), 0);
        const QImage before = page.image().copy();
        st().tabp[c.string] = c.pitch;
        fill(page, 0xFFFFFF);
        drawstavelines(score, session, st(), 0);
        long sum = 0, n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.image().pixel(x, y) != before.pixel(x, y)) {
                    sum += y;
                    ++n;
                }
        ASSERT_GT(n, 0) << c.string;
        const int nearest = int((sum / n - 76 + 6) / 12) + 1;
        EXPECT_EQ(nearest, c.line) << "string " << c.string;
    }
}

// A note two ledger lines above the stave: the lines show on a visible
// stave, in the Invisible colour on a hidden stave on screen, and not at all
// on a hidden stave's printed page.
TEST_F(RenderAudit, LedgerLinesOfAHiddenStaveStayOffThePrint)
{
    const struct {
        bool hidden, printed;
        std::set<uint32_t> ink;
    } cases[] = {
        {false, false, {0}},
        {true, false, {invisiblecolour}},
        {false, true, {0}},
        {true, true, {}},
    };
    for (const auto &c : cases) {
        fill(page, 0xFFFFFF);
        fill(print, 0xFFFFFF);
        rendertobitmap = c.printed;
        st().invisible = c.hidden;
        Tnotedata n{};
        n.p = 8;
        n.d = 3;
        drawnotebody(score, session, 1, n, 100, 50, 68, 0, 0, Tink{0, false}, c.hidden);
        EXPECT_EQ(colours(c.printed ? print : page, c.printed ? QRect(100, 150, 60, 120) : QRect(30, 50, 40, 40)),
                  c.ink)
            << c.hidden << c.printed;
    }
}

// A system of three staves (a voice over a piano's two); numbers stand
// about two spaces above each stave's top line.
class BarNumbers : public RenderAudit {
protected:
    static constexpr int ys[3] = {60, 120, 180};
    void SetUp() override
    {
        RenderAudit::SetUp();
        Tstaverecord *second = appendstave(score);
        Tstaverecord *third = appendstave(score);
        st(1).sy = ys[0];
        second->sy = ys[1];
        third->sy = ys[2];
        second->lines = third->lines = 5;
        st(1).join = second->join = true;
        score.scoreoptions.barnumtype = 3;
    }
    // The staves (1 to 3) with ink in the number's place, and its colours.
    std::set<int> numbered(std::set<uint32_t> &inks)
    {
        std::set<int> staves;
        for (int s = 1; s <= 3; ++s) {
            const std::set<uint32_t> c = colours(page, QRect(125, ys[s - 1] - 40, 50, 23));
            if (c.empty()) continue;
            staves.insert(s);
            inks.insert(c.begin(), c.end());
        }
        return staves;
    }
};

TEST_F(BarNumbers, ShownByTheBarlineTheStaveAndTheScoreOption)
{
    const struct {
        const char *name;
        bool show;
        uint16_t fbn, bn;
        std::set<int> showbn;
        uint8_t barnumtype;
        std::set<int> expect;
        std::set<uint32_t> ink;
    } cases[] = {
        {"shown on every stave", true, 0, 5, {1, 2, 3}, 3, {1, 2, 3}, {0}},
        {"only staves that show numbers", true, 0, 5, {2}, 3, {2}, {0}},
        {"not shown", false, 0, 5, {1, 2, 3}, 3, {}, {}},
        {"bar 1", true, 0, 1, {1, 2, 3}, 3, {}, {}},
        {"uncounted", true, 0, 0, {1, 2, 3}, 3, {}, {}},
        {"numbers not above barlines", true, 0, 5, {1, 2, 3}, 2, {}, {}},
        {"forced: first stave only, navy", false, 9, 9, {}, 3, {1}, {0x800000}},
        {"forced bar 1", false, 1, 1, {}, 3, {}, {}},
    };
    for (const auto &c : cases) {
        fill(page, 0xFFFFFF);
        score.scoreoptions.barnumtype = c.barnumtype;
        for (int s = 1; s <= 3; ++s) st(s).showbn = c.showbn.count(s) != 0;
        Tbarlinedata b{};
        b.show = c.show;
        b.fbn = c.fbn;
        b.bn = c.bn;
        drawbarline(score, 1, b, 150, Tink{inkcolour, false});
        std::set<uint32_t> inks;
        EXPECT_EQ(numbered(inks), c.expect) << c.name;
        EXPECT_EQ(inks, c.ink) << c.name;
    }
}

// A boxed number is raised by 3 and framed a space wider on each side; the
// box comes only with a number.
TEST_F(BarNumbers, BoxedNumbersAreFramedAndRaised)
{
    st(1).showbn = true;
    Tbarlinedata b{};
    b.show = true;
    b.bn = 7;
    drawbarnumber(score, 1, 150, b, Tink{inkcolour, false});
    const QRect plain = inkbox(page);
    fill(page, 0xFFFFFF);
    score.scoreoptions.boxedbarnums = true;
    drawbarnumber(score, 1, 150, b, Tink{inkcolour, false});
    const QRect boxed = inkbox(page);
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_LE(boxed.top(), plain.top() - 3);
    // The box's foot stays clear of the top line (44) the barline starts from.
    EXPECT_LE(boxed.bottom(), ys[0] - 18);
    EXPECT_LT(boxed.left(), plain.left() - 1);
    EXPECT_GT(boxed.right(), plain.right() + 1);
    fill(page, 0xFFFFFF);
    b.bn = 1;
    drawbarnumber(score, 1, 150, b, Tink{inkcolour, false});
    EXPECT_TRUE(inkbox(page).isEmpty());
}

// Numbers above barlines take the score's bar-number font, the one Bar
// Maintenance chooses, as the numbers at a system's start do.
TEST_F(BarNumbers, NumbersTakeTheScoresBarNumberFont)
{
    st(1).showbn = true;
    Tbarlinedata b{};
    b.show = true;
    b.bn = 48;
    std::vector<int> heights;
    for (const int size : {10, 24}) {
        fill(page, 0xFFFFFF);
        score.scoreoptions.scorefont = Tscorefont{true, "Times New Roman", size, 0, 0, 1};
        drawbarnumber(score, 1, 150, b, Tink{inkcolour, false});
        const QRect box = inkbox(page);
        ASSERT_FALSE(box.isEmpty()) << size;
        heights.push_back(box.height());
    }
    EXPECT_GT(heights[1], heights[0] * 3 / 2) << "the larger font draws a larger number";
}

// The printed page shows each stave's number where the screen shows it, at
// three times the scale and below the bitmap's top offset.
TEST_F(BarNumbers, PrintedNumbersStandWhereTheScreenShowsThem)
{
    Tbarlinedata b{};
    b.show = true;
    b.bn = 12;
    for (int s = 1; s <= 3; ++s) st(s).showbn = true;
    for (const bool boxed : {false, true}) {
        score.scoreoptions.boxedbarnums = boxed;
        for (int s = 1; s <= 3; ++s) {
            for (const int offset : {0, 24}) {
                rendertobitmap = false;
                fill(page, 0xFFFFFF);
                drawbarnumber(score, uint16_t(s), 150, b, Tink{inkcolour, false});
                const QRect shown = inkbox(page);
                fill(print, 0xFFFFFF);
                startrendering(offset);
                drawbarnumber(score, uint16_t(s), 150, b, Tink{inkcolour, false});
                rendertobitmap = false;
                const QRect printed = inkbox(print);
                ASSERT_FALSE(shown.isEmpty());
                ASSERT_FALSE(printed.isEmpty()) << s << " " << offset << " " << boxed;
                EXPECT_NEAR(printed.center().x(), 3 * shown.center().x(), 6) << s << " " << offset << " " << boxed;
                EXPECT_NEAR(printed.bottom(), 3 * shown.bottom() + offset, 9) << s << " " << offset << " " << boxed;
            }
        }
    }
}

// Dotted, double-dotted and half barlines on a small stave between normal
// ones keep within its lines, on screen and in print; on the normal staves
// the dotted ones run from the top line to the bottom line.
TEST_F(BarNumbers, DottedAndHalfBarlinesKeepToTheirStave)
{
    st(2).size = 1;
    const int small = stavespacing(score, 2), normal = stavespacing(score, 1);
    ASSERT_LT(small, normal);
    for (const uint8_t type : {6, 7, 8}) {
        for (const bool printed : {false, true}) {
            Tbarlinedata b{};
            b.btyp = type;
            rendertobitmap = false;
            fill(page, 0xFFFFFF);
            fill(print, 0xFFFFFF);
            if (printed) startrendering();
            drawbarline(score, 1, b, 150, Tink{inkcolour, false});
            rendertobitmap = false;
            Bitmap &target = printed ? print : page;
            const int k = printed ? 3 : 1;
            for (int s = 1; s <= 3; ++s) {
                const int h = s == 2 ? small : normal;
                const QRect band = QRect(k * 130, k * (ys[s - 1] - 2 * h - 8), k * 40, k * (4 * h + 16))
                                       .intersected(QRect(0, 0, target.width(), target.height()));
                QRect ink;
                for (int y = band.top(); y <= band.bottom(); ++y)
                    for (int x = band.left(); x <= band.right(); ++x)
                        if (target.canvas().pixel(x, y) != 0xFFFFFF) ink = ink.united(QRect(x, y, 1, 1));
                const std::string what = std::to_string(type) + " " + std::to_string(printed) + " " + std::to_string(s);
                ASSERT_FALSE(ink.isEmpty()) << what;
                EXPECT_GE(ink.top(), k * (ys[s - 1] - 2 * h) - k) << what;
                EXPECT_LE(ink.bottom(), k * (ys[s - 1] + 2 * h) + k) << what;
                if (type != 8) {
                    EXPECT_LE(ink.top(), k * (ys[s - 1] - 2 * h + 4)) << what;
                    EXPECT_GE(ink.bottom(), k * (ys[s - 1] + 2 * h - 4)) << what;
                }
            }
        }
    }
}

// A single barline through a barline-through pair of staves, drawn in xor:
// in the ink colour its silver gap part runs through the upper stave too and
// changes what the stroke alone shows there; in the edit colour it stays
// between the staves.
TEST_F(BarNumbers, GapPartsSpanByTheColourGiven)
{
    const QRect upper(140, ys[0] - 10, 20, 20), between(140, ys[0] + 20, 20, 20);
    const struct {
        uint32_t colour;
        bool throughupper;
    } cases[] = {{inkcolour, true}, {editcolour, false}};
    Tbarlinedata b{};
    for (const auto &c : cases) {
        st(1).bthru = false;
        fill(page, 0xFFFFFF);
        drawbarline(score, 1, b, 150, Tink{c.colour, true});
        const QImage alone = page.image().copy(upper);
        EXPECT_TRUE(colours(page, between).empty()) << c.colour;
        st(1).bthru = true;
        fill(page, 0xFFFFFF);
        drawbarline(score, 1, b, 150, Tink{c.colour, true});
        EXPECT_EQ(page.image().copy(upper) != alone, c.throughupper) << c.colour;
        EXPECT_EQ(colours(page, between), std::set<uint32_t>{0xC0C0C0}) << c.colour;
    }
}

// Printed single barlines on one-line staves: the half facing a stave
// joined by barline-through is left to the gap part; a stave with both
// neighbours joined so gets none.
TEST_F(BarNumbers, PrintedOneLineStavesDrawTheHalfAwayFromTheGap)
{
    for (int s = 1; s <= 3; ++s) st(s).lines = 1;
    st(1).bthru = st(2).bthru = true;
    startrendering();
    const struct {
        int stave;
        bool above, below;
    } cases[] = {{1, false, true}, {2, false, false}, {3, true, false}};
    for (const auto &c : cases) {
        fill(print, 0xFFFFFF);
        fillrenderbarline(score, uint16_t(c.stave), 150, 3);
        const int line = 3 * ys[c.stave - 1];
        const QRect box = inkbox(print);
        EXPECT_EQ(!box.isEmpty() && box.top() < line - 10, c.above) << c.stave;
        EXPECT_EQ(!box.isEmpty() && box.bottom() > line + 10, c.below) << c.stave;
        EXPECT_EQ(box.isEmpty(), !c.above && !c.below) << c.stave;
    }
}

} // namespace

namespace {

class TwoNotes : public RenderAudit {
protected:
    int addnote(int x, int p, uint8_t stem)
    {
        Tobjectrecord &o = st().objects[++st().nobj];
        initobjectkind(o, oknote);
        o.x = int16_t(x);
        o.y = st().sy - 4 * p;
        o.note.p = int8_t(p);
        o.note.d = 4;
        o.note.s = stem;
        o.note.naccid = int8_t(naccidnone);
        return st().nobj;
    }
    // The runs of ink down the page's column x.
    int bandsacross(int x)
    {
        int bands = 0;
        bool inside = false;
        for (int y = 0; y < page.height(); ++y) {
            const bool ink = page.canvas().pixel(x, y) != 0xFFFFFF;
            bands += ink && !inside;
            inside = ink;
        }
        return bands;
    }
};

// Two quavers beamed together, slurred on their stems' side: the slur's ends
// stand clear of the beam where it meets each stem (above it over up stems,
// below it under down stems), whatever the stems' own unbeamed ends are.
TEST_F(TwoNotes, ASlurOnTheBeamSideClearsTheBeam)
{
    const struct {
        int p1, p2;
        uint8_t stem;
        bool over, flat;
    } cases[] = {
        {-2, 2, 0, true, false}, // rising, stems up, slur over
        {2, -2, 0, true, false}, // falling
        {-2, 1, 0, true, true},  // a flat beam
        {3, -1, 1, false, false}, // stems down, slur under
        {-1, 3, 1, false, false},
    };
    for (const auto &c : cases) {
        st().nobj = 0;
        const int l = addnote(60, c.p1, c.stem), r = addnote(110, c.p2, c.stem);
        st().objects[l].note.b_rt = uint8_t(r);
        st().objects[r].note.b_lf = uint8_t(l);
        st().objects[l].note.flatb = c.flat;
        st().objects[l].note.t_rt = uint8_t(r);
        st().objects[r].note.t_lf = uint8_t(l);
        st().objects[r].note.t_ov = c.over;
        const Tpagelayout laid = layouttie(score, session, 1, l, r, c.over);
        Tcurvepoint pts[3];
        tiepoints(laid.score(), session, 1, l, r, c.over, false, pts);
        const Tnotedata &a = laid.score().staves[1]->objects[l].note, &b = laid.score().staves[1]->objects[r].note;
        // The beam band of a quaver: 4 rows ending on the beam line.
        for (const auto &[end, n] : {std::pair{pts[0], a}, std::pair{pts[2], b}}) {
            EXPECT_EQ(end.x, n.beamlinex) << c.p1 << " " << c.p2;
            if (c.over) EXPECT_LT(end.y, n.beamliney - 3) << c.p1 << " " << c.p2 << " above the beam";
            else EXPECT_GT(end.y, n.beamliney) << c.p1 << " " << c.p2 << " below the beam";
            EXPECT_LE(std::abs(end.y - n.beamliney), 10) << c.p1 << " " << c.p2 << " near the beam";
        }
    }
}

} // namespace

namespace {

// Two minims joined by a beamed tremolo: the strokes between their stems
// show whether the tremolo's flag and count stand on the second note only
// (as the tremolo-beam command leaves them) or on both (as the note
// attributes dialog leaves them).
TEST_F(TwoNotes, BeamedTremoloDrawsItsStrokesWhicheverNoteHoldsTheCount)
{
    const struct {
        const char *name;
        bool firstflag;
        uint8_t firstbars, bars;
        uint8_t stem;
    } cases[] = {
        {"second note only, stems up", false, 0, 2, 0},
        {"second note only, stems down", false, 0, 3, 1},
        {"both notes", true, 3, 3, 0},
    };
    for (const auto &c : cases) {
        st().nobj = 0;
        fill(page, 0xFFFFFF);
        const int l = addnote(60, 0, c.stem), r = addnote(140, 0, c.stem);
        for (int k : {l, r}) st().objects[k].note.d = 2;
        Tnotedata &a = st().objects[l].note, &b = st().objects[r].note;
        a.b_rt = uint8_t(r);
        b.b_lf = uint8_t(l);
        a.btrem = c.firstflag;
        a.tbars = c.firstbars;
        b.btrem = true;
        b.tbars = c.bars;
        const Tpagelayout laid = layoutstave(score, session, 1);
        for (int k : {l, r}) drawobject(laid.score(), session, 1, k, Tink{inkcolour, false}, false, false);
        // Bands crossing the column halfway between the stems.
        EXPECT_EQ(bandsacross(100), c.bars) << c.name;
    }
}

} // namespace

namespace {

// The window draws one object from a layout of that object alone (a note
// picked, a selection let go): the second note of a tremolo between two
// crotchets still finds where its partner's stem ends, and every stroke
// stays between the two stems, whichever stave the partner stands on.
TEST_F(TwoNotes, ATremoloDrawnFromItsSecondNoteAloneStaysBetweenTheStems)
{
    Tstaverecord *below = appendstave(score);
    below->sy = 160;
    below->lines = 5;
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "partner on the stave above" : "one stave");
        st().nobj = 0;
        below->nobj = 0;
        fill(page, 0xFFFFFF);
        const int l = addnote(60, 0, 1);
        const uint16_t ls = across ? uint16_t(2) : uint16_t(1);
        Tstaverecord &other = st(ls);
        Tobjectrecord &second = other.objects[++other.nobj];
        second = st().objects[l];
        second.x = 140;
        second.y = other.sy;
        const int r = other.nobj;
        for (Tobjectrecord *o : {&st().objects[l], &second}) {
            o->note.d = 3;
            o->note.validated = false;
            o->note.stemendx = o->note.stemendy = 0;
        }
        Tnotedata &a = st().objects[l].note, &b = second.note;
        a.b_rt = uint8_t(r);
        b.b_lf = uint8_t(l);
        a.bodn = b.b_bup = across;
        b.btrem = true;
        b.tbars = 2;
        const Tpagelayout laid = layoutobject(score, session, ls, r);
        drawobject(laid.score(), session, ls, r, Tink{inkcolour, false}, false, false);
        EXPECT_EQ(bandsacross(100), 2) << "two strokes between the stems";
        // Nothing reaches the page's corner or the left of the first note.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < 50; ++x) ASSERT_EQ(page.canvas().pixel(x, y), 0xFFFFFFu) << x << "," << y;
    }
}

// A stem tremolo on a beamed quaver: its first stroke stands one beam pitch
// (thickness and gap, 6) beyond the beam line, where a second beam would
// stand, whichever way the stems go.
TEST_F(TwoNotes, StemTremoloOnABeamedNoteKeepsTheBeamsPitch)
{
    for (uint8_t stem : {uint8_t(0), uint8_t(1)}) {
        st().nobj = 0;
        fill(page, 0xFFFFFF);
        const int p = stem == 0 ? -2 : 2;
        const int l = addnote(60, p, stem), r = addnote(120, p, stem);
        st().objects[l].note.b_rt = uint8_t(r);
        st().objects[r].note.b_lf = uint8_t(l);
        st().objects[l].note.strem = true;
        st().objects[l].note.tbars = 2; // one stroke past the quaver's beam
        const Tpagelayout laid = layoutstave(score, session, 1);
        for (int k : {l, r}) drawobject(laid.score(), session, 1, k, Tink{inkcolour, false}, false, false);
        const Tnotedata &n = laid.score().staves[1]->objects[l].note;
        // The runs of ink down the stroke's middle column: the beam's and the stroke's.
        std::vector<std::pair<int, int>> runs;
        for (int y = 0; y < page.height(); ++y)
            if (page.canvas().pixel(n.beamlinex + 1, y) != 0xFFFFFF) {
                if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
                else runs.push_back({y, y});
            }
        // The stroke is the run next to the beam's on the heads' side.
        size_t beam = 0;
        while (beam < runs.size() && runs[beam].second < n.beamliney - 1) ++beam;
        const size_t next = stem == 0 ? beam + 1 : beam - 1;
        ASSERT_TRUE(beam < runs.size() && next < runs.size()) << int(stem);
        const auto &stroke = runs[next];
        EXPECT_EQ((stroke.first + stroke.second) / 2, n.beamliney + (stem == 0 ? 6 : -6 - 2 - 2)) << int(stem);
    }
}

} // namespace

namespace {

// A beamed tremolo between a note of a piano's right hand and one of its
// left hand: the second note is found on the stave below, and the strokes
// cross the gap between the staves.
TEST_F(TwoNotes, BeamedTremoloAcrossTwoStaves)
{
    Tstaverecord *lower = appendstave(score);
    st().sy = 50;
    lower->sy = 150;
    lower->lines = 5;
    st().join = true;
    const struct {
        const char *name;
        int upperx, lowerx;
    } cases[] = {{"upper first", 60, 140}, {"lower first", 140, 60}};
    for (const auto &c : cases) {
        fill(page, 0xFFFFFF);
        st().nobj = lower->nobj = 0;
        const int u = addnote(c.upperx, -4, 1);
        Tobjectrecord &lo = lower->objects[++lower->nobj];
        initobjectkind(lo, oknote);
        lo.x = int16_t(c.lowerx);
        lo.note.p = 4;
        lo.y = lower->sy - 16;
        lo.note.s = 0;
        lo.note.naccid = int8_t(naccidnone);
        Tnotedata &a = st().objects[u].note, &b = lo.note;
        a.d = b.d = 2;
        const bool upperfirst = c.upperx < c.lowerx;
        Tnotedata &first = upperfirst ? a : b, &second = upperfirst ? b : a;
        first.b_rt = 1;
        second.b_lf = 1;
        first.bodn = upperfirst;
        first.boup = !upperfirst;
        second.b_bup = upperfirst;
        second.b_bdn = !upperfirst;
        second.btrem = true;
        second.tbars = 2;
        const Tpagelayout laid = layoutstaves(score, session, 1, 2);
        drawobject(laid.score(), session, 1, u, Tink{inkcolour, false}, false, false);
        drawobject(laid.score(), session, 2, 1, Tink{inkcolour, false}, false, false);
        EXPECT_EQ(bandsacross(100), 2) << c.name;
    }
}

} // namespace

namespace {

// Two semibreves in a beamed tremolo: the strokes stand between the heads,
// their stack centred on the heads' height.
TEST_F(TwoNotes, SemibreveTremoloStrokesCentreOnTheHeads)
{
    const struct {
        uint8_t bars, stem;
    } cases[] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 1}};
    for (const auto &c : cases) {
        st().nobj = 0;
        fill(page, 0xFFFFFF);
        const int l = addnote(60, -1, c.stem), r = addnote(150, -1, c.stem);
        for (int k : {l, r}) st().objects[k].note.d = 1;
        st().objects[l].note.b_rt = uint8_t(r);
        st().objects[r].note.b_lf = uint8_t(l);
        st().objects[r].note.btrem = true;
        st().objects[r].note.tbars = c.bars;
        const Tpagelayout laid = layoutstave(score, session, 1);
        for (int k : {l, r}) drawobject(laid.score(), session, 1, k, Tink{inkcolour, false}, false, false);
        int bands = 0, first = -1, last = -1;
        for (int y = 0; y < page.height(); ++y)
            if (page.canvas().pixel(105, y) != 0xFFFFFF) {
                bands += y != last + 1;
                if (first < 0) first = y;
                last = y;
            }
        EXPECT_EQ(bands, c.bars) << int(c.bars) << " " << int(c.stem);
        EXPECT_LE(std::abs((first + last) / 2 - st().objects[l].y), 1) << int(c.bars) << " " << int(c.stem);
    }
}

} // namespace

namespace {

// With the debug letter E the beam drawing marks the stems' ends at the beam
// with cyan discs (the beam line points' orange ones lie under them).
TEST_F(TwoNotes, BeamDebugMarksTakeTheirColours)
{
    const int l = addnote(60, -2, 0), r = addnote(120, -2, 0);
    st().objects[l].note.b_rt = uint8_t(r);
    st().objects[r].note.b_lf = uint8_t(l);
    const Tpagelayout laid = layoutstave(score, session, 1);
    setdebugoption('E', true);
    drawobject(laid.score(), session, 1, r, Tink{inkcolour, false}, false, false);
    setdebugoption('E', false);
    const Tnotedata &n = laid.score().staves[1]->objects[l].note;
    const std::set<uint32_t> marks = colours(page, QRect(n.beamlinex - 10, n.beamliney - 10, 21, 21));
    EXPECT_EQ(marks.count(0xFFFF00u), 1u);
    EXPECT_EQ(marks.count(0x00FFFFu), 0u);
}

} // namespace

namespace {

// A crotchet chord of three with the stems up, each note drawn alone: the
// top note draws the whole stem, the bottom note a stem from its head to the
// top head, the middle note none.
TEST_F(TwoNotes, AChordOfThreeDrawsItsStemOnce)
{
    const int low = addnote(100, -4, 0), mid = addnote(100, -2, 0), top = addnote(100, 0, 0);
    for (int k : {low, mid, top}) st().objects[k].note.d = 3;
    const Tpagelayout laid = layoutstave(score, session, 1);
    const Tstaverecord &r = *laid.score().staves[1];
    const struct {
        int note;
        int from, to; // the stem's ink above the note's head, by y
    } cases[] = {
        {top, r.objects[top].note.stemendy, r.objects[top].y - 6},
        {low, r.objects[top].y, r.objects[low].y - 6},
        {mid, 0, -1},
    };
    for (const auto &c : cases) {
        fill(page, 0xFFFFFF);
        drawobject(laid.score(), session, 1, c.note, Tink{inkcolour, false}, false, false);
        const Tnotedata &n = r.objects[c.note].note;
        int first = -1, last = -1;
        for (int y = 0; y < r.objects[c.note].y - 6; ++y)
            if (page.canvas().pixel(n.stemstartx, y) != 0xFFFFFF) {
                if (first < 0) first = y;
                last = y;
            }
        if (c.to < c.from) {
            EXPECT_EQ(first, -1) << c.note;
            continue;
        }
        EXPECT_LE(std::abs(first - c.from), 1) << c.note;
        EXPECT_EQ(last, c.to - 1) << c.note;
    }
}

} // namespace

namespace {

// The beamed tremolo's strokes are inset from each stem by 8 along their
// slope, the rise rounded halves to even: crotchets 80 apart whose stems end
// 5 apart (slope 1/16) rise half a unit over the inset, which rounds to
// nothing.
TEST_F(TwoNotes, BeamedTremoloInsetRoundsHalvesToEven)
{
    const int l = addnote(60, 0, 0), r = addnote(140, 2, 0);
    Tnotedata &a = st().objects[l].note, &b = st().objects[r].note;
    a.d = b.d = 3;
    a.b_rt = uint8_t(r);
    b.b_lf = uint8_t(l);
    b.btrem = true;
    b.tbars = 1;
    const Tpagelayout laid = layoutstave(score, session, 1);
    const Tnotedata &n = laid.score().staves[1]->objects[l].note, &m = laid.score().staves[1]->objects[r].note;
    ASSERT_EQ(std::abs(m.stemendy - n.stemendy) * 16, m.stemendx - n.stemendx) << "a slope of 1/16";
    drawobject(laid.score(), session, 1, r, Tink{inkcolour, false}, false, false);
    // Next to the stroke's left end (its last pixel is not drawn): the stem
    // end less 1, the first offset 2 down.
    const int x = n.stemendx + 8 + 2, y = n.stemendy - 1 + 2;
    int top = -1;
    for (int k = y - 4; k <= y + 4 && top < 0; ++k)
        if (page.canvas().pixel(x, k) != 0xFFFFFF) top = k;
    EXPECT_EQ(top, y - 1);
}

} // namespace
