// A page holding one object of every drawn kind, rendered into the page
// bitmap and compared pixel for pixel with a committed picture. The picture
// changes only on purpose: tests/render/reference/regenerate.sh rewrites it.
#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/chordlayout.h"
#include "render/objectdraw.h"
#include "renderfixture.h"
#include "../support/stavebytes.h"
#include "render/curvedraw.h"

#include <QImage>

#include <cstdlib>
#include <optional>

using namespace sv;
using sv::test::RenderTest;

namespace {

class ReferencePage : public RenderTest {
protected:
    Tstaverecord &st() { return *score.staves[1]; }
    // Appends to stave 1 and returns the new record for the caller to fill in. The count goes up
    // before it is used as an index, so the first object is number 1 and 0 is free to mean "no
    // object" in links and searches.
    Tobjectrecord &add(uint8_t kind, int x, int y)
    {
        Tobjectrecord &o = st().objects[++st().nobj];
        initobjectkind(o, kind);
        o.x = int16_t(x);
        o.y = y;
        return o;
    }
    // Returns the object's number, not the record, because ties, beams and accidentals link notes
    // by number. Each step of p moves the note 4 units up the page, as y grows downwards: p = 8
    // stands 32 above the stave's sy, p = -1 stands 4 below it.
    int note(int x, int p, uint8_t d, uint8_t stem)
    {
        Tobjectrecord &o = add(oknote, x, st().sy - 4 * p);
        o.note.p = int8_t(p);
        o.note.d = d;
        o.note.s = stem;
        o.note.naccid = int8_t(naccidnone);
        return st().nobj;
    }
    // Fills stave 1 from left to right, with lines, shapes and the curve in rows below it. It
    // appends without resetting nobj, so a second call in one test would add everything twice. The
    // picture depends on each value here: a changed position or kind needs the picture rewritten.
    void buildpage()
    {
        Tstaverecord &r = st();
        r.minx = 5;
        r.maxx = 295;
        r.pagen = 1;
        add(okclef, 15, 100).clef.clef = 0;
        add(okkeysig, 35, 100).keysig.ks = 2;
        Tobjectrecord &t = add(oktimesig, 55, 92);
        t.timesig.top = 3;
        t.timesig.bot = 4;
        add(okcommontime, 70, 92).sy = 0;
        // A dotted quaver with a flag and a stem tremolo, tied to a crotchet.
        const int q = note(90, -1, 4, 0);
        st().objects[q].note.dots = 1;
        st().objects[q].note.strem = true;
        st().objects[q].note.tbars = 2;
        const int c = note(120, -1, 3, 0);
        // A tie is stored at both ends, the left note naming the right one and the right one
        // naming it back; the beam below is linked in the same way.
        st().objects[q].note.t_rt = uint8_t(c);
        st().objects[c].note.t_lf = uint8_t(q);
        add(okbarline, 135, 100);
        // Two beamed semiquavers, a high note with ledger lines and an accent.
        const int b1 = note(150, 2, 5, 1), b2 = note(165, 0, 5, 1);
        st().objects[b1].note.b_rt = uint8_t(b2);
        st().objects[b2].note.b_lf = uint8_t(b1);
        const int hi = note(185, 8, 3, 1);
        st().objects[hi].note.emp = 1;
        Tobjectrecord &rest = add(oknote, 205, 100);
        rest.note.rest = true;
        rest.note.d = 3;
        rest.note.naccid = int8_t(naccidnone);
        Tobjectrecord &acc = add(okaccidental, 222, 100);
        acc.acc.ap = 1;
        acc.acc.atyp = 1;
        const int n = note(230, 1, 2, 0);
        // The accidental was added just before this note, so it is number nobj - 1. Another object
        // added between the two would make the link point at the wrong record.
        st().objects[n].note.nalink = uint8_t(st().nobj - 1);
        Tobjectrecord &sym = add(oksymbol, 250, 70);
        sym.sy = 137;
        Tobjectrecord &fermata = add(oksymbol, 270, 70);
        fermata.sy = 25;
        fermata.symbol.rep = 1;
        fermata.symbol.repx = 8;
        Tobjectrecord &line = add(okline, 20, 140);
        line.line.relx = 60;
        line.line.rely = 0;
        line.line.ldep = 1;
        line.line.leg = 6;
        line.line.legdir = 1;
        line.line.wend = 6;
        Tobjectrecord &dashed = add(okline, 90, 140);
        dashed.line.relx = 50;
        dashed.line.rely = 10;
        dashed.line.ltyp = 1;
        dashed.line.ldep = 1;
        Tobjectrecord &pin = add(okhairpin, 160, 145);
        pin.hairpin.hwid = 50;
        pin.hairpin.high = 5;
        pin.hairpin.deep = 1;
        Tobjectrecord &box = add(okdrawobject, 230, 135);
        box.draw.dtyp = shaperectangle;
        box.draw.p1x = 30;
        box.draw.p1y = 15;
        // A curve of three anchors.
        const int a1 = st().nobj + 1;
        for (int k = 0; k < 3; ++k) {
            Tobjectrecord &a = add(okcurve, 30 + 40 * k, k == 1 ? 160 : 172);
            a.curve.cdep = 3;
            a.curve.cgrad = 90;
            a.curve.c_lf = uint8_t(k ? a1 + k - 1 : 0);
            a.curve.c_rt = uint8_t(k < 2 ? a1 + k + 1 : 0);
        }
        Tobjectrecord &arp = add(okarpeggiando, 245, 100);
        arp.arpeggio.ntw = 3;
        arp.arpeggio.aup = true;
        Tobjectrecord &hidden = add(oksymbol, 200, 170);
        hidden.sy = 25;
        hidden.gaset = gainvisible;
    }
};

TEST_F(ReferencePage, OneObjectOfEveryKindMatchesThePicture)
{
    buildpage();
    // Comes before the layout, so that both the layout and the drawing run in print mode and the
    // ink lands in the print bitmap.
    startrendering();
    layoutpage(score, 1);
    const Tpagelayout laid = layoutpage(score, session, 1);
    drawpageobjects(laid.score(), session, 1);
    const QImage got = print.image().convertToFormat(QImage::Format_RGB32);
    const QString file = QStringLiteral(SV_SOURCE_DIR "/tests/render/reference/everykind.png");
    // The variable only has to be set, whatever its value. The run then counts as skipped, not
    // passed, since nothing was compared.
    if (std::getenv("SV_REGENERATE_REFERENCE")) {
        ASSERT_TRUE(got.save(file, "PNG"));
        GTEST_SKIP() << "reference picture rewritten: " << file.toStdString();
    }
    const QImage want = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(want.isNull()) << "missing " << file.toStdString();
    // Must stop the test on a mismatch, because the loop below reads the wanted picture with the
    // drawn one's width and height.
    ASSERT_EQ(want.size(), got.size());
    int differ = 0;
    // The mask drops the top byte, so only red, green and blue count.
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) differ += (got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0) << "pixels differ from " << file.toStdString();
}

// Drawing only reads the score: what it draws from is laid out before, on
// the screen and for print alike, and the layout step writes what drawing
// itself once wrote.
TEST_F(ReferencePage, DrawingLeavesTheScoreAsItsLayoutLeftIt)
{
    buildpage();
    // buildpage() hands back no numbers, so the objects are found by kind. The curve keeps its
    // first anchor, the one whose reach is checked further down.
    int rest = 0, curve = 0, multirest = 0;
    for (int i = 1; i <= st().nobj; ++i) {
        const Tobjectrecord &o = st().objects[i];
        if (o.typ == oknote && o.note.rest) rest = i;
        if (o.typ == okcurve && !curve) curve = i;
        if (o.typ == oksymbol && o.sy == 137) multirest = i;
    }
    ASSERT_TRUE(rest && curve && multirest);
    Tobjectrecord &tempo = add(oktempo, 150, 40);
    tempo.tempo.tdur = 3;
    tempo.tempo.tbpm = 96;
    const int tempomark = st().nobj;
    // A digit by the multi-bar rest gives its count; the rest keeps no
    // magnification.
    st().objects[multirest].omag = 50;
    add(oksymbol, 252, 90).sy = 247;
    const int digit = st().nobj;
    std::optional<Tpagelayout> screen;
    // The screen pass has to come first: startrendering() switches to print and nothing in the
    // loop switches back.
    for (const bool print : {false, true}) {
        if (print) startrendering();
        layoutpage(score, 1);
        // Taken after the layout made in the score itself, so a difference found below can only
        // come from the separate layout or from drawing it.
        const std::vector<uint8_t> kept = svtest::stavebytes(st());
        Tpagelayout laid = layoutpage(score, session, 1);
        const std::vector<uint8_t> before = svtest::stavebytes(*laid.score().staves[1]);
        drawpageobjects(laid.score(), session, 1);
        EXPECT_EQ(svtest::stavebytes(*laid.score().staves[1]), before) << (print ? "print" : "screen");
        EXPECT_EQ(svtest::stavebytes(st()), kept) << (print ? "print" : "screen") << ": the score is not laid out";
        // Only the screen's layout is kept for the checks after the loop. The move comes last
        // because laid must not be read after it.
        if (!print) screen.emplace(std::move(laid));
    }
    // Numbers found in the score are used on the laid out stave too, which relies on the layout
    // keeping every object in its place; the digit that is taken into the count changes its kind
    // but stays in the list.
    const Tstaverecord &r = *screen->score().staves[1];
    EXPECT_EQ(r.objects[multirest].spare, 3);
    EXPECT_NE(r.objects[digit].typ, oksymbol) << "the digit is taken into the count";
    EXPECT_EQ(r.objects[multirest].omag, 0);
    EXPECT_EQ(r.objects[rest].sy, 52) << "a crotchet rest's glyph";
    EXPECT_EQ(r.objects[tempomark].extleft, -(symbolwidth(90) + 10));
    EXPECT_GT(r.objects[tempomark].extright, 10);
    for (int i = 1; i <= r.nobj; ++i)
        if (r.objects[i].typ == oknote && !r.objects[i].note.rest) EXPECT_TRUE(r.objects[i].note.validated) << i;
    // The curve's reach is the one of its anchors as the screen paints them.
    const Tcurvepointi points[3] = {{30, 172}, {70, 160}, {110, 172}};
    int32_t lowest = 0, highest = 0;
    screencurvereach(points, 3, 3, false, 90, 90, lowest, highest);
    // The reach is kept relative to the stave, with a margin of 7 on both sides, hence the
    // subtraction of sy from page heights.
    EXPECT_EQ(r.objects[curve].curve.cminy, lowest - 7 - r.sy);
    EXPECT_EQ(r.objects[curve].curve.cmaxy, highest + 7 - r.sy);
    // Each object alone, a note with its chord laid out afresh.
    rendertobitmap = false;
    for (int i = 1; i <= st().nobj; ++i) {
        // Copied afresh for each object, so a failure names the object whose layout or drawing
        // wrote to the score, not a later one.
        const std::vector<uint8_t> kept = svtest::stavebytes(st());
        const Tpagelayout alone = layoutobjectorchord(score, session, 1, i);
        const std::vector<uint8_t> before = svtest::stavebytes(*alone.score().staves[1]);
        drawobjectorchord(alone.score(), session, 1, i, editcolour, false);
        EXPECT_EQ(svtest::stavebytes(*alone.score().staves[1]), before) << "object " << i;
        EXPECT_EQ(svtest::stavebytes(st()), kept) << "object " << i << ": the score is not laid out";
    }
}

} // namespace
