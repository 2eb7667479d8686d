#include "../support/scoretest.h"
#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/chordlayout.h"
#include "model/session.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"
#include "renderfixture.h"

#include <functional>
#include <set>

namespace {
using NoteColour = svtest::Scoretest;
} // namespace

using namespace sv;
using sv::test::RenderTest;

namespace {

class NoteDraw : public RenderTest {
protected:
    Bitmap expect{300, 200};
    Tstaverecord &st() { return *score.staves[1]; }
    Tobjectrecord &addnote(int x, int p, uint8_t d = 3, uint8_t stem = 0)
    {
        Tobjectrecord &o = st().objects[++st().nobj];
        initobjectkind(o, oknote);
        o.x = int16_t(x);
        o.y = st().sy - 4 * p;
        o.note.p = int8_t(p);
        o.note.d = d;
        o.note.s = stem;
        o.note.naccid = int8_t(naccidnone);
        return o;
    }
    // The same drawing done on the expectation page.
    void onexpect(const std::function<void()> &draw)
    {
        setrendertargets(&expect.canvas(), &print.canvas(), &dib.canvas());
        draw();
        setrendertargets(&page.canvas(), &print.canvas(), &dib.canvas());
    }
    bool same() { return page.image() == expect.image(); }
    static std::set<int> columns(Bitmap &b, int y)
    {
        std::set<int> c;
        for (int x = 0; x < b.width(); ++x)
            if (b.canvas().pixel(x, y) != 0xFFFFFF) c.insert(x);
        return c;
    }
    static std::set<int> rows(Bitmap &b, int x)
    {
        std::set<int> r;
        for (int y = 0; y < b.height(); ++y)
            if (b.canvas().pixel(x, y) != 0xFFFFFF) r.insert(y);
        return r;
    }
    static std::set<int> span(int a, int b)
    {
        std::set<int> s;
        for (int i = a; i <= b; ++i) s.insert(i);
        return s;
    }
};

TEST_F(NoteDraw, LedgerLinesAboveAndBelow)
{
    struct Case {
        int p;
        uint8_t d, nsize;
        std::set<int> lines; // drawn rows at the note's x
        int halfwidth;
    };
    const Case cases[] = {
        {8, 3, 0, {67, 75}, 7},  // steps 6 and 8
        {7, 3, 0, {75}, 7},      // only 6
        {-8, 1, 0, {123, 131}, 9}, // semibreve: 18 wide
        {6, 3, 5, {75}, 5},      // grace note: 10 wide
        {-9, 0, 0, {123, 131}, 11},
        {4, 3, 0, {}, 7},
    };
    for (const Case &c : cases) {
        fill(page, 0xFFFFFF);
        Tnotedata n{};
        n.p = int8_t(c.p);
        n.d = c.d;
        n.nsize = c.nsize;
        drawnotebody(score, session, 1, n, 100, 150, 100 - 4 * c.p, 0, 0, Tink{0, false}, false);
        EXPECT_EQ(rows(page, 150), c.lines) << c.p;
        for (int y : c.lines) EXPECT_EQ(columns(page, y), span(150 - c.halfwidth + 1, 150 + c.halfwidth)) << c.p;
    }
    // Printed: a filled band three times as wide.
    startrendering();
    Tnotedata n{};
    n.p = 6;
    n.d = 3;
    drawnotebody(score, session, 1, n, 100, 50, 76, 0, 0, Tink{0, false}, false);
    const QRect box = inkbox(print);
    EXPECT_EQ(box.left(), 3 * 50 - 21 + 1);
    EXPECT_EQ(box.right(), 3 * 50 + 21 + 3);
    EXPECT_EQ(box.top(), 3 * 76 - 1);
    EXPECT_EQ(box.bottom(), 3 * 76);
}

TEST_F(NoteDraw, RestLedgerLinesAndItsGlyph)
{
    Tobjectrecord &r = addnote(150, 6, 1);
    r.note.rest = true;
    const Tpagelayout laid = layoutobject(score, session, 1, 1);
    drawrest(laid.score(), 1, 1, Tink{0, false});
    EXPECT_EQ(laid.score().staves[1]->objects[1].sy, 49);
    // The line it hangs from: step 8.
    onexpect([&] {
        drawglyph(49, 150, 76, Tink{0, false}, false, 1.0f);
        drawledgerline(score, 1, 100, 150, 7, 8, Tink{0, false});
    });
    EXPECT_TRUE(same());
    // A minim rest below the stave stands on a line at its own step.
    fill(page, 0xFFFFFF);
    fill(expect, 0xFFFFFF);
    r.note.d = 2;
    r.note.p = -6;
    r.y = 124;
    drawrest(layoutobject(score, session, 1, 1).score(), 1, 1, Tink{0, false});
    onexpect([&] {
        drawglyph(51, 150, 124, Tink{0, false}, false, 1.0f);
        drawledgerline(score, 1, 100, 150, 7, -6, Tink{0, false});
    });
    EXPECT_TRUE(same());
}

// Rests at the middle of a five-line stave (lines at 84, 92, 100, 108 and
// 116): the semibreve rest hangs from the second line from the top, the
// breve rest fills the space below that line, the minim rest sits on the
// middle line. On the print bitmap every unit is three pixels.
TEST_F(NoteDraw, LongRestsHangAndStandOnTheirLines)
{
    struct Case {
        uint8_t d;
        int top, bottom; // ink rows at 1x
    };
    for (const Case c : {Case{1, 92, 95}, Case{0, 92, 99}, Case{2, 96, 99}}) {
        for (const bool printed : {false, true}) {
            SCOPED_TRACE(std::to_string(c.d) + (printed ? " printed" : " on screen"));
            st().nobj = 0;
            Tobjectrecord &r = addnote(150, 0, c.d);
            r.note.rest = true;
            Bitmap &target = printed ? print : page;
            fill(target, 0xFFFFFF);
            if (printed) startrendering();
            drawrest(layoutobject(score, session, 1, 1).score(), 1, 1, Tink{0, false});
            rendertobitmap = false;
            const QRect box = inkbox(target);
            const int k = printed ? 3 : 1;
            ASSERT_FALSE(box.isEmpty());
            EXPECT_NEAR(box.top(), k * c.top, k) << "top";
            EXPECT_NEAR(box.bottom(), k * c.bottom + (k - 1), k) << "bottom";
        }
    }
}

// A flagged note is the crotchet of its place with a flag at the far end of
// its stem, whatever the stem's length: nothing more by the head (an up
// stem's flags stand right of the stem, a down stem's below the head).
TEST_F(NoteDraw, FlagsHangOnTheStemEndAlone)
{
    struct Case {
        int p;
        uint8_t stem;
    };
    // A plain stem, a long one below the stave, a short one, and stems down.
    for (const Case c : {Case{-4, 0}, Case{-11, 0}, Case{2, 0}, Case{4, 1}, Case{10, 1}})
        for (uint8_t d = 4; d <= 7; ++d)
            for (const bool printed : {false, true}) {
                SCOPED_TRACE("step " + std::to_string(c.p) + " length " + std::to_string(d) +
                             (printed ? " printed" : " on screen"));
                Bitmap &target = printed ? print : page;
                auto drawn = [&](uint8_t length) {
                    st().nobj = 0;
                    addnote(150, c.p, length, c.stem);
                    fill(target, 0xFFFFFF);
                    if (printed) startrendering();
                    drawobject(layoutobject(score, session, 1, 1).score(), session, 1, 1, Tink{0, false}, false, false);
                    rendertobitmap = false;
                    return target.image().copy();
                };
                const QImage crotchet = drawn(3), flagged = drawn(d);
                const int k = printed ? 3 : 1, y = k * (100 - 4 * c.p);
                const int stemx = k * st().objects[1].note.stemstartx;
                int flag = 0, nearhead = 0;
                for (int py = 0; py < crotchet.height(); ++py)
                    for (int px = 0; px < crotchet.width(); ++px) {
                        if (crotchet.pixel(px, py) == flagged.pixel(px, py)) continue;
                        ++flag;
                        // Three flags and more reach back to a down stem's head.
                        nearhead += c.stem == 0 ? px < stemx : d < 6 && py < y + 3 * k;
                    }
                EXPECT_GT(flag, 0) << "a flag is drawn";
                EXPECT_EQ(nearhead, 0) << "nothing added at the head";
            }
}

// A semibreve or breve shows on screen which way its stem would go, as a
// short stub in the stub colour, while the stub mark is set; a printed page
// and the Preview mode show none.
TEST_F(NoteDraw, StemStubsShowOnScreenOnlyWhileTheirMarkIsSet)
{
    struct Case {
        uint8_t marks;
        bool printed, preview, shown;
    } cases[] = {{255, false, false, true}, {2, false, false, true},   {0, false, false, false},
                 {253, false, false, false}, {255, true, false, false}, {255, false, true, false}};
    for (const Case c : cases)
        for (const uint8_t d : {0, 1})
            for (const uint8_t stem : {0, 1}) {
                SCOPED_TRACE("marks " + std::to_string(c.marks) + (c.printed ? " printed" : "") +
                             (c.preview ? " preview" : "") + " length " + std::to_string(d) + " stem " +
                             std::to_string(stem));
                Bitmap &target = c.printed ? print : page;
                auto drawn = [&](uint8_t marks) {
                    st().nobj = 0;
                    addnote(150, stem == 0 ? -2 : 4, d, stem);
                    fill(target, 0xFFFFFF);
                    screenmarks = marks;
                    session.editmode = c.preview ? empreview : 0;
                    if (c.printed) startrendering();
                    drawobject(layoutobject(score, session, 1, 1).score(), session, 1, 1, Tink{0, false}, false, false);
                    rendertobitmap = false;
                    screenmarks = 0;
                    session.editmode = 0;
                    return target.image().copy();
                };
                const QImage marked = drawn(c.marks), plain = drawn(0);
                int stub = 0, added = 0;
                for (int py = 0; py < marked.height(); ++py)
                    for (int px = 0; px < marked.width(); ++px) {
                        stub += (marked.pixel(px, py) & 0xFFFFFF) == stubcolour;
                        added += marked.pixel(px, py) != plain.pixel(px, py);
                    }
                if (c.shown) {
                    EXPECT_GE(stub, 12) << "a stub of some length in the stub colour";
                    EXPECT_EQ(stub, added) << "the stub is all the mark adds";
                } else {
                    EXPECT_EQ(added, 0) << "nothing shows the stem";
                }
            }
}

TEST_F(NoteDraw, HeadsByTypeAtTheLaidOutPlace)
{
    addnote(150, 1).note.s = 0;
    addnote(150, 0).note.s = 0;
    computechordstems(score, session, 1, 150, false);
    drawnotehead(score, 1, 1, Tink{0, false});
    onexpect([] { drawglyph(25, 159, 96, Tink{0, false}, false, 1.0f); }); // moved right by a head
    EXPECT_TRUE(same());

    // Triangle heads: the joining hairline only with an up stem.
    fill(page, 0xFFFFFF);
    st().nobj = 0;
    Tobjectrecord &t = addnote(150, 0, 3, 0);
    t.note.head = 9;
    computechordstems(score, session, 1, 150, false);
    drawnotehead(score, 1, 1, Tink{0, false});
    const int stemx = t.note.stemstartx;
    EXPECT_EQ(stemx, 155);
    EXPECT_EQ(page.canvas().pixel(stemx, 102), 0u);
    fill(page, 0xFFFFFF);
    t.note.s = 1;
    computechordstems(score, session, 1, 150, false);
    drawnotehead(score, 1, 1, Tink{0, false});
    EXPECT_EQ(columns(page, 103).count(t.note.stemstartx), 0u);
    // Type 4 draws nothing.
    fill(page, 0xFFFFFF);
    t.note.head = 4;
    drawnotehead(score, 1, 1, Tink{0, false});
    EXPECT_TRUE(inkbox(page).isEmpty());
}

// A head on a line straddles it evenly, on the screen and in print: the
// line's middle row within half a pixel of the head's (half a unit in print).
TEST_F(NoteDraw, HeadsOnALineAreCentredOnIt)
{
    struct Size {
        uint8_t d, nsize;
    };
    const Size sizes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 5}};
    for (const int size : {0, 1})
    for (const bool printed : {false, true}) {
        st().size = uint8_t(size);
        rendertobitmap = printed;
        Bitmap &b = printed ? print : page;
        for (const int p : {6, -6}) {
            for (const Size z : sizes) {
                fill(b, 0xFFFFFF);
                st().nobj = 0;
                Tobjectrecord &o = addnote(150, p, z.d, 2);
                o.note.nsize = z.nsize;
                o.note.headx = 150;
                drawnotehead(score, 1, 1, Tink{0, false});
                const QRect head = inkbox(b);
                ASSERT_FALSE(head.isEmpty());
                fill(b, 0xFFFFFF);
                drawledgerline(score, 1, 100, 150, 7, p, Tink{0, false});
                const QRect line = inkbox(b);
                const double off = (head.top() + head.bottom()) / 2.0 - (line.top() + line.bottom()) / 2.0;
                EXPECT_LE(std::abs(off), printed ? 1.5 : 0.5)
                    << (printed ? "print" : "screen") << " stave " << size << " p " << p << " d " << int(z.d) << " size " << int(z.nsize);
            }
        }
    }
}

// A cross head is an X the size of a crotchet's head, where that head
// stands: ink at its middle and corners, none half-way down its sides.
TEST_F(NoteDraw, CrossHeadIsAnXWhereTheHeadStands)
{
    Tobjectrecord &o = addnote(150, 0, 3, 0);
    computechordstems(score, session, 1, 150, false);
    startrendering();
    drawnotehead(score, 1, 1, Tink{0, false});
    const QRect plain = inkbox(print);
    for (const uint8_t d : {0, 1, 2, 3, 4}) {
        fill(print, 0xFFFFFF);
        o.note.head = 1;
        o.note.d = d;
        drawnotehead(score, 1, 1, Tink{0, false});
        const QRect x = inkbox(print);
        ASSERT_FALSE(x.isEmpty());
        EXPECT_LE(std::abs(x.width() - plain.width()), 9) << int(d);
        EXPECT_LE(std::abs(x.center().y() - plain.center().y()), 6) << int(d);
        const int mx = x.center().x(), my = x.center().y();
        auto inked = [&](int px, int py) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (print.canvas().pixel(px + dx, py + dy) != 0xFFFFFF) return true;
            return false;
        };
        EXPECT_TRUE(inked(mx, my)) << int(d);
        for (const QPoint c : {x.topLeft(), x.topRight(), x.bottomLeft(), x.bottomRight()})
            EXPECT_TRUE(inked(c.x() + (c.x() == x.left() ? 1 : -1), c.y() + (c.y() == x.top() ? 1 : -1))) << int(d);
        EXPECT_FALSE(inked(x.left() + 1, my)) << int(d);
        EXPECT_FALSE(inked(x.right() - 1, my)) << int(d);
    }
}

// Round and triangular heads on a small stave above a normal one are about
// one of its spaces tall, as the same heads are on the normal stave.
TEST_F(NoteDraw, ShapeHeadsFitASmallStavesSpaces)
{
    Tstaverecord *lower = appendstave(score);
    lower->sy = 170;
    lower->lines = 5;
    st().size = 1;
    startrendering();
    for (const uint8_t head : {6, 8, 9, 10}) {
        int tall[3] = {};
        for (const uint16_t s : {1, 2}) {
            Tstaverecord &r = *score.staves[s];
            r.nobj = 0;
            Tobjectrecord &o = r.objects[++r.nobj];
            initobjectkind(o, oknote);
            o.x = 150;
            o.y = r.sy;
            o.note.d = 3;
            o.note.s = 0;
            o.note.head = head;
            o.note.naccid = int8_t(naccidnone);
            computechordstems(score, session, s, 150, false);
            fill(print, 0xFFFFFF);
            drawnotehead(score, s, 1, Tink{0, false});
            const QRect ink = inkbox(print);
            ASSERT_FALSE(ink.isEmpty()) << int(head) << " " << s;
            tall[s] = ink.height();
        }
        const int smallspace = 3 * stavespacing(score, 1), normalspace = 3 * stavespacing(score, 2);
        EXPECT_LE(tall[1], smallspace + 9) << int(head);
        EXPECT_LE(tall[2], normalspace + 9) << int(head);
        EXPECT_LT(tall[1], tall[2]) << int(head);
    }
}

TEST_F(NoteDraw, StemsMeetTheirHeadsOnASmallStaveAboveANormalOne)
{
    // Stave 1 small, stave 2 normal below it.
    st().size = 1;
    Tstaverecord *lower = appendstave(score);
    lower->sy = 170;
    lower->lines = 5;
    struct Case {
        uint16_t stave;
        int p;
        uint8_t d, stem, nsize = 0;
    };
    // Full notes, small notes and grace notes (a grace crotchet has a small
    // head and a stem of its own).
    const Case cases[] = {{1, -1, 3, 0},    {1, 1, 3, 1},    {1, -2, 2, 0},    {1, 3, 2, 1},    {2, -1, 3, 0},
                          {2, 1, 3, 1},     {2, -2, 2, 0},   {2, 3, 2, 1},     {2, -1, 3, 0, 1}, {2, 1, 3, 1, 1},
                          {2, -1, 3, 0, 5}, {2, 1, 3, 1, 5}, {1, -1, 3, 0, 1}, {1, 1, 3, 1, 1},  {1, -1, 3, 0, 5},
                          {1, 1, 3, 1, 5}};
    Bitmap printhead{900, 600, true};
    for (const Case &c : cases)
        for (const bool printing : {false, true}) {
            for (uint16_t s : {1, 2}) score.staves[s]->nobj = 0;
            Tstaverecord &r = *score.staves[c.stave];
            Tobjectrecord &o = r.objects[++r.nobj];
            initobjectkind(o, oknote);
            o.x = 150;
            o.note.p = int8_t(c.p);
            o.note.d = c.d;
            o.note.s = c.stem;
            o.note.naccid = int8_t(naccidnone);
            o.note.nsize = c.nsize;
            Bitmap &whole = printing ? print : page;
            Bitmap &head = printing ? printhead : expect;
            fill(whole, 0xFFFFFF);
            fill(head, 0xFFFFFF);
            if (printing) startrendering();
            computechordstems(score, session, c.stave, 150, false);
            drawnote(score, session, c.stave, 1, Tink{0, false});
            setrendertargets(&expect.canvas(), &printhead.canvas(), &dib.canvas());
            drawnotehead(score, c.stave, 1, Tink{0, false});
            setrendertargets(&page.canvas(), &print.canvas(), &dib.canvas());
            rendertobitmap = false;
            const QRect box = inkbox(head);
            ASSERT_FALSE(box.isEmpty());
            // The stem: what the note draws well clear of its head.
            const bool up = c.stem == 0;
            std::set<int> stem;
            for (int y = 0; y < whole.height(); ++y)
                if (up ? y < box.top() - 2 : y > box.bottom() + 2)
                    for (int x : columns(whole, y)) stem.insert(x);
            const std::string what = "stave " + std::to_string(c.stave) + " step " + std::to_string(c.p) +
                                     " duration " + std::to_string(c.d) + " size " + std::to_string(c.nsize) +
                                     (up ? " up" : " down") + (printing ? " print" : " screen");
            ASSERT_FALSE(stem.empty()) << what;
            // An up stem stands at the head's right edge, a down stem at its
            // left: within a unit of it, neither standing apart nor cutting
            // through the head.
            const int unit = printing ? 3 : 1;
            const int edge = up ? box.right() : box.left();
            EXPECT_GE(edge, *stem.begin() - unit) << what;
            EXPECT_LE(edge, *stem.rbegin() + unit) << what;
            // Printed, no more than a hairline of paper between them.
            if (printing) EXPECT_LE(up ? *stem.begin() - edge : edge - *stem.rbegin(), 2) << what;
        }
}

// Printed, a flag grows out of its stem: where the flag joins the stem's end
// there is one stroke, not the stem with the flag's root beside it. A grace
// quaver's picture carries its own stem, which the stem drawn over it covers.
TEST_F(NoteDraw, PrintedFlagsGrowOutOfTheirStems)
{
    Tstaverecord *lower = appendstave(score);
    lower->sy = 170;
    lower->lines = 5;
    lower->size = 1;
    auto drawn = [&](uint16_t s, int p, uint8_t d, uint8_t stem, uint8_t nsize, bool headonly) {
        for (uint16_t t : {1, 2}) score.staves[t]->nobj = 0;
        Tstaverecord &r = *score.staves[s];
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectkind(o, oknote);
        o.x = 150;
        o.y = r.sy - 4 * p;
        o.note.p = int8_t(p);
        o.note.d = d;
        o.note.s = stem;
        o.note.nsize = nsize;
        o.note.naccid = int8_t(naccidnone);
        fill(print, 0xFFFFFF);
        startrendering();
        computechordstems(score, session, s, 150, false);
        if (headonly) drawnotehead(score, s, 1, Tink{0, false});
        else drawnote(score, session, s, 1, Tink{0, false});
        rendertobitmap = false;
        return print.image().copy();
    };
    auto ink = [](const QImage &i, int x, int y) {
        return x >= 0 && y >= 0 && x < i.width() && y < i.height() && (i.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    };
    for (uint16_t s : {1, 2})
        for (uint8_t nsize : {0, 1, 5})
            for (uint8_t stem : {0, 1})
                for (uint8_t d = 4; d <= 7; ++d) {
                    const int p = stem == 0 ? -2 : 4;
                    const std::string what = "stave " + std::to_string(s) + " size " + std::to_string(nsize) +
                                              (stem == 0 ? " up" : " down") + " duration " + std::to_string(d);
                    if (nsize == 5 && d == 4) {
                        // Whatever the stem adds joins the picture's own
                        // stroke in its row: no second line beside it.
                        const QImage glyph = drawn(s, p, d, stem, nsize, true), whole = drawn(s, p, d, stem, nsize, false);
                        // Along the stem, clear of where it meets the head
                        // and of its end.
                        const Tnotedata &n = score.staves[s]->objects[1].note;
                        const int from = 3 * std::min(n.stemstarty, n.stemendy) + 6;
                        const int to = 3 * std::max(n.stemstarty, n.stemendy) - 6;
                        int apart = 0;
                        for (int y = from; y <= to; ++y)
                            for (int x = 0; x < whole.width(); ++x) {
                                if (!ink(whole, x, y) || ink(whole, x - 1, y)) continue;
                                // A pixel of paper between them is a gap in the
                                // picture's own stroke, not a second line.
                                bool added = false, joined = ink(glyph, x - 2, y);
                                int e = x;
                                for (; ink(whole, e, y); ++e) {
                                    added |= !ink(glyph, e, y);
                                    joined |= ink(glyph, e, y);
                                }
                                joined |= ink(glyph, e + 1, y);
                                apart += added && !joined;
                            }
                        EXPECT_EQ(apart, 0) << what;
                        continue;
                    }
                    // The stem: the columns a crotchet inks away from its head.
                    const QImage head = drawn(s, p, 3, stem, nsize, true), crotchet = drawn(s, p, 3, stem, nsize, false);
                    int top = crotchet.height(), bottom = 0;
                    for (int y = 0; y < head.height(); ++y)
                        for (int x = 0; x < head.width(); ++x)
                            if (ink(head, x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
                    std::set<int> stemcolumns;
                    int end = stem == 0 ? crotchet.height() : 0;
                    for (int y = 0; y < crotchet.height(); ++y)
                        for (int x = 0; x < crotchet.width(); ++x)
                            if (ink(crotchet, x, y) && !ink(head, x, y) && (stem == 0 ? y < top - 2 : y > bottom + 2)) {
                                stemcolumns.insert(x);
                                end = stem == 0 ? std::min(end, y) : std::max(end, y);
                            }
                    ASSERT_FALSE(stemcolumns.empty()) << what;
                    const int left = *stemcolumns.begin(), right = *stemcolumns.rbegin();
                    const QImage flagged = drawn(s, p, d, stem, nsize, false);
                    // The rows of the flag's root, just inside the stem's end.
                    for (int k = 1; k <= 4; ++k) {
                        const int y = stem == 0 ? end + k : end - k;
                        int runs = 0;
                        bool onstem = false;
                        for (int x = left - 8; x <= right + 8; ++x) {
                            if (!ink(flagged, x, y)) continue;
                            if (!ink(flagged, x - 1, y)) ++runs;
                            onstem |= x >= left && x <= right;
                        }
                        EXPECT_EQ(runs, 1) << what << " row " << k << " inside the stem's end";
                        EXPECT_TRUE(onstem) << what << " row " << k;
                    }
                }
}

// Tremolo strokes through a stem stay on the stem as it is drawn: clear of
// the head, and no further than three units past the stem's end;
// on a small stave too, where the stem is drawn shorter.
TEST_F(NoteDraw, StemTremoloStrokesStayOnTheStemClearOfTheHead)
{
    struct Case {
        uint8_t size, nsize, d, bars;
    } cases[] = {{0, 0, 3, 1}, {0, 0, 3, 3}, {0, 0, 3, 4}, {0, 0, 2, 2}, {0, 0, 2, 3}, {0, 0, 4, 3},
                 {0, 1, 3, 2}, {0, 1, 3, 3}, {0, 1, 4, 3}, {1, 0, 3, 3}, {1, 0, 2, 2}, {1, 0, 4, 3},
                 {1, 1, 3, 3}, {1, 0, 1, 3}};
    for (const Case &c : cases)
        for (const uint8_t stem : {0, 1}) {
            const std::string what = "stave size " + std::to_string(c.size) + " note size " +
                                     std::to_string(c.nsize) + " duration " + std::to_string(c.d) + " strokes " +
                                     std::to_string(c.bars) + (stem == 0 ? " up" : " down");
            st().size = c.size;
            auto drawn = [&](bool strokes, bool headonly) {
                st().nobj = 0;
                Tobjectrecord &o = addnote(150, stem == 0 ? -2 : 4, c.d, stem);
                o.note.nsize = c.nsize;
                o.note.tbars = c.bars;
                o.note.strem = strokes;
                fill(page, 0xFFFFFF);
                computechordstems(score, session, 1, 150, false);
                if (headonly) drawnotehead(score, 1, 1, Tink{0, false});
                else drawnote(score, session, 1, 1, Tink{0, false});
                return page.image().copy();
            };
            const QImage head = drawn(false, true), plain = drawn(false, false), struck = drawn(true, false);
            QRect headbox;
            for (int y = 0; y < head.height(); ++y)
                for (int x = 0; x < head.width(); ++x)
                    if ((head.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) headbox |= QRect(x, y, 1, 1);
            // The stem's ends as drawn: on a small stave 5/8 as far from the
            // middle line.
            const Tnotedata &n = st().objects[1].note;
            auto drawny = [&](int32_t y) { return c.size ? st().sy + muldiv(y - st().sy, 5, 8) : y; };
            const int32_t end = c.d <= 1 ? drawny(n.stemstarty) + (stem == 0 ? -28 : 28) : drawny(n.stemendy);
            const int32_t top = std::min(end, headbox.top()), bottom = std::max(end, headbox.bottom());
            const int reach = 3;
            int strokes = 0, onhead = 0, beyond = 0;
            for (int y = 0; y < struck.height(); ++y)
                for (int x = 0; x < struck.width(); ++x) {
                    if (struck.pixel(x, y) == plain.pixel(x, y)) continue;
                    ++strokes;
                    onhead += headbox.contains(x, y);
                    beyond += y < top - reach || y > bottom + reach;
                }
            EXPECT_GT(strokes, 0) << what;
            EXPECT_EQ(onhead, 0) << what;
            EXPECT_EQ(beyond, 0) << what;
        }
}

// The strokes between two minims of a tremolo run between their stems as
// the stems are drawn, on a small stave as on a normal one.
TEST_F(NoteDraw, TremoloStrokesBetweenMinimsMeetTheirStems)
{
    for (const uint8_t size : {0, 1})
        for (const uint8_t stem : {0, 1}) {
            const std::string what = "stave size " + std::to_string(size) + (stem == 0 ? " up" : " down");
            st().size = size;
            auto drawn = [&](bool strokes) {
                st().nobj = 0;
                Tobjectrecord &a = addnote(120, stem == 0 ? -2 : 4, 2, stem);
                Tobjectrecord &b = addnote(180, stem == 0 ? 0 : 2, 2, stem);
                a.note.b_rt = 2;
                b.note.b_lf = 1;
                b.note.btrem = strokes;
                b.note.tbars = 3;
                fill(page, 0xFFFFFF);
                computechordstems(score, session, 1, 120, false);
                computechordstems(score, session, 1, 180, false);
                drawnote(score, session, 1, 2, Tink{0, false});
                return page.image().copy();
            };
            const QImage plain = drawn(false), struck = drawn(true);
            auto drawny = [&](int32_t y) { return size ? st().sy + muldiv(y - st().sy, 5, 8) : y; };
            int32_t top = 1000, bottom = -1000;
            for (int i : {1, 2}) {
                const Tnotedata &n = st().objects[i].note;
                for (int32_t y : {drawny(n.stemstarty), drawny(n.stemendy)}) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            int strokes = 0, beyond = 0;
            for (int y = 0; y < struck.height(); ++y)
                for (int x = 0; x < struck.width(); ++x) {
                    if (struck.pixel(x, y) == plain.pixel(x, y)) continue;
                    ++strokes;
                    beyond += y < top - 3 || y > bottom + 3;
                }
            EXPECT_GT(strokes, 0) << what;
            EXPECT_EQ(beyond, 0) << what;
        }
}

TEST_F(NoteDraw, SmallDoubleSharpIsTheLetterX)
{
    Taccidentaldata a{};
    a.atyp = 2;
    a.asz = 1;
    drawaccidentalobject(150, 100, 8, a, Tink{0, false});
    const QRect x = inkbox(page);
    onexpect([] { drawglyph(47, 149, 101, Tink{0, false}, false, 1.0f); });
    EXPECT_FALSE(same());
    EXPECT_FALSE(x.isEmpty());
    EXPECT_LT(x.right(), 150); // the letter stands left of the glyph's place
    // A normal flat is its glyph 3 units left.
    fill(page, 0xFFFFFF);
    fill(expect, 0xFFFFFF);
    a.atyp = -1;
    a.asz = 0;
    drawaccidentalobject(150, 100, 8, a, Tink{0, false});
    onexpect([] { drawglyph(44, 147, 100, Tink{0, false}, false, 1.0f); });
    EXPECT_TRUE(same());
}

// A small accidental at its note's place stands wholly left of the head,
// normal or small, on a normal and on a small stave, and no further off
// than the normal sign of its kind.
TEST_F(NoteDraw, SmallAccidentalsStandClearOfTheHead)
{
    startrendering();
    for (const uint8_t stavesize : {0, 1}) {
        st().size = stavesize;
        const int ld = stavespacing(score, 1);
        for (const uint8_t nsize : {0, 1}) {
            st().nobj = 0;
            Tobjectrecord &o = addnote(150, 1, 3, 1);
            o.note.nsize = nsize;
            computechordstems(score, session, 1, 150, false);
            fill(print, 0xFFFFFF);
            drawnotehead(score, 1, 1, Tink{0, false});
            const QRect head = inkbox(print);
            ASSERT_FALSE(head.isEmpty());
            for (const int8_t kind : {-2, -1, 0, 1, 2}) {
                Taccidentaldata a{};
                a.atyp = kind;
                a.ap = 1;
                auto drawn = [&](uint8_t asz) {
                    a.asz = asz;
                    fill(print, 0xFFFFFF);
                    drawaccidentalobject(150, stavescaley(score, st().sy - 4, 1), ld, a, Tink{0, false});
                    return inkbox(print);
                };
                const QRect normal = drawn(0), small = drawn(1);
                const std::string what = std::to_string(stavesize) + " " + std::to_string(nsize) + " " +
                                         std::to_string(kind);
                ASSERT_FALSE(small.isEmpty()) << what;
                EXPECT_LT(small.right(), head.left()) << what;
                EXPECT_GE(small.right(), normal.right() - 3) << what;
            }
        }
    }
}

// ---------------------------------------------------------------- articulations

TEST_F(NoteDraw, ArticulationsAtTheHead)
{
    struct Case {
        uint8_t emp, stac;
        int ey, sy; // offsets from the stem base y; 0 for no glyph
        int eglyph, sglyph;
    };
    const Case cases[] = {
        {1, 0, 12, 0, 77, -1},  // tenuto on the line below moves off it
        {0, 1, 0, 12, -1, 71},  // staccato dot the same
        {1, 1, 19, 12, 77, 71}, // both: the tenuto out by 4 + 3
        {3, 0, 16, 0, 221, -1}, // marcato at the lowest line
    };
    for (const Case &c : cases) {
        fill(page, 0xFFFFFF);
        fill(expect, 0xFFFFFF);
        st().nobj = 0;
        Tobjectrecord &o = addnote(150, 0, 3, 0);
        o.note.emp = c.emp;
        o.note.stac = c.stac;
        computechordstems(score, session, 1, 150, false);
        drawarticulations(o.note, 150, o.note.stemstarty, 100, 8, Tink{0, false});
        onexpect([&] {
            if (c.sglyph >= 0) drawglyph(c.sglyph, 150, 100 + c.sy, Tink{0, false}, false, 1.0f);
            if (c.eglyph >= 0) drawglyph(c.eglyph, 150, 100 + c.ey, Tink{0, false}, false, 1.0f);
        });
        EXPECT_TRUE(same()) << int(c.emp) << " " << int(c.stac);
    }
}

TEST_F(NoteDraw, ArticulationsAtTheTail)
{
    // An accent at the tail of a stem-down note ending inside the stave goes
    // one space below the lowest line.
    Tobjectrecord &o = addnote(150, 4, 3, 1);
    o.note.emp = 5;
    computechordstems(score, session, 1, 150, false);
    drawarticulations(o.note, 150, o.note.stemstarty, 100, 8, Tink{0, false});
    onexpect([&] { drawglyph(76, o.note.stemendx + 4, 124, Tink{0, false}, false, 1.0f); });
    EXPECT_TRUE(same());

    // A staccato at the tail of a beamed note sits at the beam stem end.
    fill(page, 0xFFFFFF);
    fill(expect, 0xFFFFFF);
    o.note.emp = 0;
    o.note.stac = 3;
    o.note.b_rt = 2;
    o.note.fbx = 160;
    o.note.fby = 150;
    drawarticulations(o.note, 150, o.note.stemstarty, 100, 8, Tink{0, false});
    onexpect([] { drawglyph(71, 159, 150 + 4 + 3, Tink{0, false}, false, 1.0f); });
    EXPECT_TRUE(same());

    // Only the chord's stem-end note draws tail marks.
    fill(page, 0xFFFFFF);
    o.note.stemendnote = false;
    drawarticulations(o.note, 150, o.note.stemstarty, 100, 8, Tink{0, false});
    EXPECT_TRUE(inkbox(page).isEmpty());
}

TEST_F(NoteDraw, WedgesPointAtTheirNote)
{
    // A wedge's narrow end faces the head or stem end it belongs to, on
    // screen and on the printed page, whichever side of the note it is on:
    // its wide end is the far one.
    struct Case {
        uint8_t stem, stac;
        bool above; // the mark stands above the note
    };
    const Case cases[] = {
        {0, 2, false}, // stem up, at the head: below
        {1, 2, true},  // stem down, at the head: above
        {0, 4, true},  // stem up, at the tail: above
        {1, 4, false}, // stem down, at the tail: below
    };
    // The row where the wedge is widest: its wide end.
    auto widestrow = [](Bitmap &b, const QRect &box) {
        int best = box.top(), most = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            int n = 0;
            for (int x = box.left(); x <= box.right(); ++x)
                if (b.canvas().pixel(x, y) != 0xFFFFFF) ++n;
            if (n > most) {
                most = n;
                best = y;
            }
        }
        return best;
    };
    for (bool printed : {false, true}) {
        for (const Case &c : cases) {
            Bitmap &target = printed ? print : page;
            fill(target, 0xFFFFFF);
            st().nobj = 0;
            Tobjectrecord &o = addnote(150, 1, 3, c.stem);
            o.note.stac = c.stac;
            computechordstems(score, session, 1, 150, false);
            rendertobitmap = printed;
            drawarticulations(o.note, 150, o.note.stemstarty, 100, 8, Tink{0, false});
            rendertobitmap = false;
            const QRect box = inkbox(target);
            const std::string what = std::string(printed ? "printed " : "screen ") + "stem " +
                                     std::to_string(c.stem) + " stac " + std::to_string(c.stac);
            ASSERT_FALSE(box.isEmpty()) << what;
            const int scale = printed ? 3 : 1;
            EXPECT_EQ(box.center().y() < scale * 96, c.above) << what;
            const bool wideendup = 2 * widestrow(target, box) < box.top() + box.bottom();
            EXPECT_EQ(wideendup, c.above) << what;
        }
    }
}

TEST_F(NoteDraw, MarcatoAtTheHeadStandsBeyondIt)
{
    // Inside the stave the mark stands on the outer line; on that line or
    // outside it, a step beyond the head, so that the head hides none of it.
    struct Case {
        int p;
        uint8_t stem;
    };
    const Case cases[] = {{0, 0}, {-3, 0}, {-4, 0}, {-6, 0}, {0, 1}, {3, 1}, {4, 1}, {6, 1}};
    for (const bool printed : {false, true})
        for (const Case &c : cases) {
            const std::string what = "step " + std::to_string(c.p) + " stem " + std::to_string(c.stem) +
                                     (printed ? " printed" : " on screen");
            Bitmap &target = printed ? print : page;
            auto drawn = [&](uint8_t emp, bool notetoo) {
                st().nobj = 0;
                addnote(150, c.p, 3, c.stem).note.emp = emp;
                fill(target, 0xFFFFFF);
                if (printed) startrendering();
                const Tpagelayout laid = layoutobject(score, session, 1, 1);
                const Tnotedata &n = laid.score().staves[1]->objects[1].note;
                if (notetoo) drawobject(laid.score(), session, 1, 1, Tink{0, false}, false, false);
                else drawarticulations(n, n.headx, n.stemstarty, 100, 8, Tink{0, false});
                rendertobitmap = false;
                return target.image().copy();
            };
            const QImage alone = drawn(3, false), bare = drawn(0, true), marked = drawn(3, true);
            int shown = 0;
            for (int y = 0; y < bare.height(); ++y)
                for (int x = 0; x < bare.width(); ++x) shown += bare.pixel(x, y) != marked.pixel(x, y);
            EXPECT_GT(shown, 0) << what;
            Bitmap markink(alone);
            const int k = printed ? 3 : 1, middle = inkbox(markink).center().y();
            const int head = k * (100 - 4 * c.p), outerline = k * (c.stem == 0 ? 116 : 84);
            if (c.stem == 0) {
                EXPECT_GE(middle, outerline - k) << what; // the ink's middle row rounds up
                EXPECT_GT(middle, head + 4 * k) << what;
            } else {
                EXPECT_LE(middle, outerline + k) << what;
                EXPECT_LT(middle, head - 4 * k) << what;
            }
        }
}

TEST_F(NoteDraw, StemlessNotesShowTheirMarksOnce)
{
    // A stemless note or chord shows its marks: those of the head below its
    // lowest note, those of the tail above its highest, each once, though
    // every note of the chord carries them; a stemless note still gets no
    // flag and no stem strokes.
    struct Case {
        std::vector<int> steps;
        uint8_t emp, stac;
        bool below;
    };
    const Case cases[] = {
        {{0}, 1, 1, true},
        {{-1}, 2, 0, true},
        {{1}, 4, 3, false},
        {{-2, 0, 2}, 1, 1, true},
        {{-2, 0, 2}, 0, 4, false},
        {{-3, 1}, 3, 0, true},
    };
    auto draw = [&](const Case &c, uint8_t emp, uint8_t stac, uint8_t d, uint8_t strokes = 0) {
        st().nobj = 0;
        Tobjectset chord;
        for (int p : c.steps) {
            Tobjectrecord &o = addnote(150, p, d, 2);
            o.note.emp = emp;
            o.note.stac = stac;
            o.note.strem = strokes != 0;
            o.note.tbars = strokes;
            chord.set(size_t(st().nobj));
        }
        fill(page, 0xFFFFFF);
        drawchordset(layoutchordset(score, session, 1, chord, 0).score(), session, 1, chord, 0, 0, 0);
        return page.image().copy();
    };
    for (const Case &c : cases) {
        std::string what = "steps";
        for (int p : c.steps) what += " " + std::to_string(p);
        what += " emp " + std::to_string(c.emp) + " stac " + std::to_string(c.stac);
        const QImage bare = draw(c, 0, 0, 3), marked = draw(c, c.emp, c.stac, 3);
        int added = 0, rowstop = 200, rowsbottom = 0;
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x) {
                if (bare.pixel(x, y) == marked.pixel(x, y)) continue;
                ++added;
                rowstop = std::min(rowstop, y);
                rowsbottom = std::max(rowsbottom, y);
            }
        EXPECT_GT(added, 0) << what;
        // Beyond the heads, on their side (a mark may touch a head's edge).
        Bitmap bareink(bare);
        const QRect heads = inkbox(bareink);
        if (c.below) EXPECT_GE(rowstop, heads.bottom()) << what;
        else EXPECT_LE(rowsbottom, heads.top()) << what;
        // Each mark once: the marks of a chord are those of its one note.
        if (c.steps.size() > 1) {
            const Case alone{{c.below ? c.steps.front() : c.steps.back()}, c.emp, c.stac, c.below};
            const QImage onebare = draw(alone, 0, 0, 3), onemarked = draw(alone, c.emp, c.stac, 3);
            int one = 0;
            for (int y = 0; y < onebare.height(); ++y)
                for (int x = 0; x < onebare.width(); ++x) one += onebare.pixel(x, y) != onemarked.pixel(x, y);
            EXPECT_EQ(added, one) << what;
        }
        EXPECT_TRUE(draw(c, 0, 0, 4) == bare) << what << ": a stemless quaver has no flag";
        EXPECT_TRUE(draw(c, 0, 0, 3, 2) == bare) << what << ": no stem for tremolo strokes";
    }
}

// ---------------------------------------------------------------- beams

class Beams : public NoteDraw {
protected:
    void beam(std::initializer_list<int> notes)
    {
        int prev = 0;
        for (int i : notes) {
            if (prev) {
                st().objects[prev].note.b_rt = uint8_t(i);
                st().objects[i].note.b_lf = uint8_t(prev);
            }
            prev = i;
        }
    }
};

TEST_F(Beams, EqualEndsGiveOneFlatBand)
{
    addnote(100, -2, 4);
    addnote(150, -2, 4);
    beam({1, 2});
    const Tpagelayout laid = layoutbeams(score, session, 1, 2);
    drawbeams(laid.score(), session, 1, 2, Tink{0, false});
    const Tnotedata &a = laid.score().staves[1]->objects[1].note, &b = laid.score().staves[1]->objects[2].note;
    const int y = a.beamliney;
    EXPECT_EQ(y, 108 - 28);
    EXPECT_EQ(b.beamliney, y);
    EXPECT_EQ(a.fby, y - 2);
    EXPECT_EQ(a.fbx, 105);
    EXPECT_EQ(rows(page, 130), span(y - 3, y));
    // The stems from the heads to the beam.
    EXPECT_EQ(page.canvas().pixel(105, 100), 0u);
    EXPECT_EQ(page.canvas().pixel(155, 100), 0u);
    EXPECT_EQ(a.s, 0);
}

TEST_F(Beams, SlopeIsHalvedAndClamped)
{
    struct Case {
        int p2;
        int rise;
    };
    // Stem ends 40 units apart over 50: 0.4; 60 apart: 0.6 clamped to 0.4.
    const Case cases[] = {{8, 20}, {13, 20}, {3, 10}};
    for (const Case &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord *s = appendstave(score);
        s->sy = 150;
        s->lines = 5;
        // Long unshortened stems keep the ends clear of the heads.
        for (int p : {-2, c.p2}) {
            Tobjectrecord &n = addnote(p == -2 ? 100 : 150, p, 4, 0);
            n.note.linc = 10;
            n.note.xautosh = true;
        }
        beam({1, 2});
        layoutbeamgroup(score, session, 1, 1);
        EXPECT_EQ(st().objects[1].note.stemendy - st().objects[2].note.stemendy, 4 * (c.p2 + 2)) << c.p2;
        EXPECT_EQ(st().objects[1].note.beamliney - st().objects[2].note.beamliney, c.rise) << c.p2;
    }
}

TEST_F(Beams, SlopedBandIsSolidOnScreenAndInPrint)
{
    struct Case {
        uint8_t size;
        int p1, p2;
    };
    // Rising and falling, shallow and clamped, on a normal and a small stave.
    const Case cases[] = {{0, -2, 8}, {0, 6, -1}, {0, -3, 0}, {1, -2, 8}, {1, 5, -2}};
    for (const Case &c : cases) {
        for (const bool printing : {false, true}) {
            resetscore(doc, session);
            createstavezero(score);
            Tstaverecord *s = appendstave(score);
            s->sy = 150;
            s->lines = 5;
            s->size = c.size;
            for (int p : {c.p1, c.p2}) {
                Tobjectrecord &n = addnote(p == c.p1 ? 100 : 150, p, 4, 0);
                n.note.linc = 10;
                n.note.xautosh = true;
            }
            beam({1, 2});
            Bitmap &target = printing ? print : page;
            fill(target, 0xFFFFFF);
            if (printing) startrendering();
            const Tpagelayout laid = layoutbeams(score, session, 1, 1);
            drawbeams(laid.score(), session, 1, 1, Tink{0, false});
            rendertobitmap = false;
            const int k = printing ? 3 : 1;
            const int left = k * laid.score().staves[1]->objects[1].note.stemstartx + 3 * k;
            const int right = k * laid.score().staves[1]->objects[2].note.stemstartx - 3 * k;
            const std::string what = "size " + std::to_string(c.size) + " steps " + std::to_string(c.p1) + " " +
                                     std::to_string(c.p2) + (printing ? " print" : " screen");
            // Between the stems only the band is drawn: each column one unbroken run.
            for (int x = left; x <= right; ++x) {
                const std::set<int> r = rows(target, x);
                ASSERT_FALSE(r.empty()) << what << " column " << x;
                EXPECT_EQ(r, span(*r.begin(), *r.rbegin())) << what << " column " << x;
            }
        }
    }
}

TEST_F(Beams, StubsPointTheRightWay)
{
    // Dotted quaver, semiquaver, quaver: the semiquaver's second beam is a
    // left stub.
    addnote(100, -2, 4).note.dots = 1;
    addnote(150, -2, 5);
    addnote(200, -2, 4);
    beam({1, 2, 3});
    const int y = [&] {
        const Tpagelayout laid = layoutbeams(score, session, 1, 1);
        drawbeams(laid.score(), session, 1, 1, Tink{0, false});
        return laid.score().staves[1]->objects[1].note.beamliney;
    }();
    const int second = y + 6; // level -1 below the principal beam
    std::set<int> expect = span(155 - 9, 155);
    expect.insert({105, 205}); // the two outer stems cross the row
    EXPECT_EQ(columns(page, second - 1), expect) << "a head wide, left of the stem";

    // Quaver, semiquaver, semiquaver with a single beam on the last: the
    // middle note's stub turns left; only the principal beam joins the last two.
    fill(page, 0xFFFFFF);
    st().objects[1].note.dots = 0;
    st().objects[3].note.d = 5;
    st().objects[3].note.singleb = true;
    drawbeams(layoutbeams(score, session, 1, 1).score(), session, 1, 1, Tink{0, false});
    std::set<int> c = columns(page, second - 1);
    EXPECT_TRUE(c.count(150));
    EXPECT_FALSE(c.count(170)) << "no second beam between the last two";
    EXPECT_TRUE(c.count(200));

    // Quaver and two semiquavers: one beam, then two; no stubs.
    fill(page, 0xFFFFFF);
    st().objects[3].note.singleb = false;
    drawbeams(layoutbeams(score, session, 1, 1).score(), session, 1, 1, Tink{0, false});
    c = columns(page, second - 1);
    EXPECT_FALSE(c.count(130));
    EXPECT_FALSE(c.count(146));
    EXPECT_TRUE(c.count(155));
    EXPECT_TRUE(c.count(170));
}

TEST_F(Beams, SmallStavesMoveStemsAsideAndScaleHeights)
{
    st().size = 1;
    addnote(100, -2, 4, 0);
    addnote(150, -2, 4, 1);
    beam({1, 2});
    layoutbeamgroup(score, session, 1, 1);
    const Tnotedata &up = st().objects[1].note, &down = st().objects[2].note;
    EXPECT_EQ(up.beamlinex, up.stemstartx - 2);
    EXPECT_EQ(down.beamlinex, down.stemstartx + 2);
    // With a small note in the group only the up stem moves.
    st().objects[2].note.nsize = 1;
    layoutbeamgroup(score, session, 1, 1);
    EXPECT_EQ(st().objects[1].note.beamlinex, st().objects[1].note.stemstartx - 2);
    EXPECT_EQ(st().objects[2].note.beamlinex, st().objects[2].note.stemstartx);
}

TEST_F(Beams, FlatBeamSpreadsAndSingleNotesDrawNothing)
{
    addnote(100, -2, 4);
    addnote(150, 3, 4);
    addnote(200, 0, 4).note.s = 0;
    beam({1, 2, 3});
    st().objects[2].note.flatb = true;
    layoutbeamgroup(score, session, 1, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(st().objects[i].note.flatb) << i;
    EXPECT_EQ(st().objects[1].note.beamliney, st().objects[3].note.beamliney);
    EXPECT_TRUE(inkbox(page).isEmpty()); // draw off

    Tobjectrecord &lone = addnote(250, 0, 4);
    const Tnotedata before = lone.note;
    drawbeams(layoutbeams(score, session, 1, 4).score(), session, 1, 4, Tink{0, false});
    EXPECT_TRUE(inkbox(page).isEmpty());
    EXPECT_EQ(std::memcmp(&before, &lone.note, sizeof before), 0);
}

TEST_F(Beams, LoopingLinksEndAndStavesAcrossSort)
{
    addnote(100, -2, 4);
    addnote(150, -2, 4);
    beam({1, 2});
    st().objects[1].note.b_lf = 2; // a damaged file: the chain loops
    st().objects[2].note.b_rt = 1;
    drawbeams(layoutbeams(score, session, 1, 1).score(), session, 1, 1, Tink{0, false});
    EXPECT_FALSE(inkbox(page).isEmpty());

    // Two staves: the lower note of the group comes first in the link order
    // but lies to the right; the layout sorts by x.
    fill(page, 0xFFFFFF);
    st().objects[1].note.b_lf = 0;
    st().objects[2].note.b_rt = 0;
    Tstaverecord *two = appendstave(score);
    two->sy = 160;
    Tobjectrecord &low = two->objects[++two->nobj];
    initobjectkind(low, oknote);
    low.x = 250;
    low.note.d = 4;
    low.note.p = 0;
    low.note.s = 0;
    low.y = 160;
    st().objects[2].note.b_rt = 1;
    st().objects[2].note.bodn = true;
    low.note.b_lf = 2;
    low.note.b_bup = true;
    layoutbeamgroup(score, session, 2, 1);
    EXPECT_EQ(two->objects[1].note.fbx, 255);
    EXPECT_NE(st().objects[1].note.fbx, 0);
}

} // namespace

namespace {

TEST_F(NoteColour, OnlyATupletMemberTakesTheModifiedNoteColour)
{
    struct Case {
        uint16_t dm;
        bool tuplet;
    } cases[] = {{0, false}, {1 | 1 << 8, false}, {3 | 2 << 8, true}, {2 | 3 << 8, true}, {5 | 5 << 8, false}};
    const uint32_t ink = inkcolour, mod = modnotecolour;
    inkcolour = 0x000000;
    modnotecolour = 0x0000FF;
    for (const Case c : cases) {
        Tnotedata n{};
        n.dm = c.dm;
        EXPECT_EQ(notedrawcolour(n, inkcolour), c.tuplet ? modnotecolour : inkcolour) << "ratio " << c.dm;
        EXPECT_EQ(notedrawcolour(n, 0x00FF00u), 0x00FF00u) << "a highlight keeps its colour";
    }
    inkcolour = ink;
    modnotecolour = mod;
}

} // namespace
