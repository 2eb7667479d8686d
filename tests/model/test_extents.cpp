/*
 * Checks how far a stave reaches up and down once its objects are counted in. Tests build staves
 * with the shared score builder, run the extent computation over them and compare miny and maxy
 * with offsets worked out by hand from the stave's sy. Since y grows downwards, miny is the upper
 * reach and maxy the lower. The table tests start each row from a reset score and read a zero
 * offset as "no change from the empty stave". Later tests cover text measured against a real
 * canvas, curves, the ends of the y range and the tidying done by updatestave.
 */
#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/presets.h"
#include "model/textmeasure.h"
#include "model/session.h"
#include "platform/canvas.h"
#include "scorebuilder.h"

#include <gtest/gtest.h>

#include <set>

using namespace sv;

namespace {

// The helpers give the baseline the other tests build on: without objects a stave spans sy - 38 to
// sy + 23. An object shows in maxy or miny only when it passes one of these two bounds, which is
// why many cases place it 60 or 80 away from sy.
class Extents : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
    }
    // Extents of an empty stave at this y: the stave glyphs' boxes.
    static int32_t emptymax(int32_t sy) { return sy + 55 - 32; }
    static int32_t emptymin(int32_t sy) { return sy - 6 - 32; }
};

TEST_F(Extents, EmptyStaveReachesItsStaveGlyphs)
{
    Tstaverecord &st = addstave();
    computestaveextents(score, st);
    EXPECT_EQ(st.maxy, emptymax(st.sy));
    EXPECT_EQ(st.miny, emptymin(st.sy));
}

// A step of position is half a line space and positive positions go up, so p = -3 at spacing 8
// lands 12 below sy. On the small stave the same three steps give 7 in both directions: the half
// unit is cut towards zero, not rounded down, or one side would come out as 8.
TEST_F(Extents, NotesAndAccidentalsSitOnTheirPositions)
{
    Tstaverecord &normal = addstave();
    Tstaverecord &small = addstave();
    small.size = 1;
    addnote(normal, 100, -3);
    addnote(normal, 200, 3);
    add(normal, okaccidental, 300).acc.ap = -3;
    // The clef starts at y 999 so that the check below proves the computation overwrites its y
    // with the stave's sy, rather than finding it already right.
    add(normal, okclef, 20, 999).clef.clef = cleftreble;
    addnote(small, 100, 3);
    addnote(small, 200, -3);
    computestaveextents(score, normal);
    computestaveextents(score, small);
    EXPECT_EQ(normal.objects[1].y, normal.sy + 12);
    EXPECT_EQ(normal.objects[2].y, normal.sy - 12);
    EXPECT_EQ(normal.objects[3].y, normal.sy + 12);
    EXPECT_EQ(normal.objects[4].y, normal.sy);
    EXPECT_EQ(small.objects[1].y, small.sy - 7);
    EXPECT_EQ(small.objects[2].y, small.sy + 7);
}

TEST_F(Extents, GlyphsNotesAndShapesWiden)
{
    struct Case {
        const char *what;
        void (*build)(Tstaverecord &st);
        // Zero can serve as the marker for an untouched bound because no row expects a bound to
        // fall exactly on sy; a new row that did would need another marker.
        int32_t maxy, miny;   // relative to sy; 0 keeps the empty stave's value
    };
    const Case cases[] = {
        {"treble clef glyph", [](Tstaverecord &st) { Tobjectrecord &c = add(st, okclef, 20); c.clef.clef = cleftreble; c.sy = 3; },
         -32 + 61 + 2, 0},
        {"unbeamed note stem down", [](Tstaverecord &st) { addnote(st, 100, 0).note.s = 1; }, 28, 0},
        {"unbeamed note stem up", [](Tstaverecord &st) { addnote(st, 100, 4).note.s = 0; }, 0, -16 - 28},
        {"beamed quaver stem down", [](Tstaverecord &st) {
             // Position -4 puts the head 16 below sy, and a quaver's downward stem adds 22, so
             // maxy becomes sy + 38. The link b_rt alone makes the note count as beamed; there is
             // no second object behind it.
             Tobjectrecord &n = addnote(st, 100, -4, 4);
             n.note.s = 1;
             n.note.b_rt = 2;
         }, 16 + 22, 0},
        {"beamed quaver to a beam end", [](Tstaverecord &st) {
             // With a beam end placed, its y replaces the stem length worked out from the
             // duration: the reach is the full 40 down to fby, not the 22 a quaver would have by
             // itself.
             Tobjectrecord &n = addnote(st, 100, 0, 4);
             n.note.b_lf = 2;
             n.note.fbx = 150;
             n.note.fby = st.sy + 40;
         }, 40, 0},
        {"tempo mark", [](Tstaverecord &st) { add(st, oktempo, 100, st.sy + 30); }, 45, 0},
        {"hairpin", [](Tstaverecord &st) {
             Tobjectrecord &h = add(st, okhairpin, 100, st.sy + 30);
             h.hairpin.hwid = 50;
             h.hairpin.high = -6;
             h.hairpin.deep = 2;
         }, 38, 0},
        {"arpeggiando", [](Tstaverecord &st) { add(st, okarpeggiando, 100, st.sy + 10).arpeggio.ntw = 8; }, 0, 10 - 64},
        {"line with a downward leg", [](Tstaverecord &st) {
             // The three parts add up downwards: 20 for the anchor, 5 for the slope of the line
             // and 4 for the leg at its end, which gives 29.
             Tobjectrecord &l = add(st, okline, 100, st.sy + 20);
             l.line.rely = 5;
             l.line.leg = 4;
             l.line.legdir = 1;
         }, 29, 0},
        {"draw object of type 2", [](Tstaverecord &st) {
             // For this type p1y works as a reach to either side of the anchor: 20 above sy - 30
             // is sy - 50. The lower side, sy - 10, stays inside the empty stave's bounds and
             // leaves maxy alone.
             Tobjectrecord &d = add(st, okdrawobject, 100, st.sy - 30);
             d.draw.dtyp = 2;
             d.draw.p1y = 20;
         }, 0, -50},
        {"two sharps", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy).keysig.ks = 2; }, 0, 0},
        {"seven flats on the middle line", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy).keysig.ks = -7; },
         37 + 20, 0},
        {"seven flats placed high", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy - 60).keysig.ks = -7; },
         0, -60 + 19 - 20},
    };
    for (const Case &c : cases) {
        // Extents only widen past the stave's own glyphs, so a case must not inherit objects from
        // the one before. The reset also ends the life of the earlier stave, hence a new reference
        // in each pass.
        sv::resetscore(doc, session);
        Tstaverecord &st = addstave();
        c.build(st);
        computestaveextents(score, st);
        EXPECT_EQ(st.maxy, c.maxy ? st.sy + c.maxy : emptymax(st.sy)) << c.what;
        EXPECT_EQ(st.miny, c.miny ? st.sy + c.miny : emptymin(st.sy)) << c.what;
    }
}

// Each glyph-drawn kind reaches as far as its own glyph's box, wherever it
// stands: below the stave it lowers nothing and raises maxy, above it the
// reverse.
TEST_F(Extents, GlyphKindsReachTheirGlyphBoxes)
{
    // Symbol is the index into glyphoffsets and glyphboxes, so the expected reach comes from the
    // same tables that describe the glyph instead of from fixed numbers.
    struct Case {
        const char *what;
        uint8_t kind, symbol;
    };
    const Case cases[] = {
        {"rest", oknote, 25},
        {"accidental", okaccidental, 46},
        {"symbol", oksymbol, 166},
        {"dynamic mark", okdynamic, 141},
    };
    for (const Case &c : cases)
        for (const int dy : {80, -80}) {
            sv::resetscore(doc, session);
            Tstaverecord &st = addstave();
            Tobjectrecord &o = add(st, c.kind, 100, st.sy + dy);
            // This sy is the object's glyph number, not a y coordinate like the stave's field of
            // the same name.
            o.sy = c.symbol;
            // A rest gets its y from its position, so the y given to add is not enough. For dy =
            // 80 the position is -20, and twenty half spaces of 4 put it 80 below sy again.
            if (c.kind == oknote) {
                o.note.rest = true;
                o.note.s = 0;
                o.note.p = int8_t(-dy / 4);   // spacing 8: half a space a step
            }
            if (c.kind == okaccidental) o.acc.ap = int8_t(-dy / 4);
            computestaveextents(score, st);
            // The box checks below are worked out from o.y, so they mean something only if the
            // object really stands at the intended height; a mismatch ends the test here.
            ASSERT_EQ(o.y, st.sy + dy) << c.what;
            // Top edge of the glyph's cell: the object's y moved by the glyph's own offset and
            // raised by 32, the same 32 that appears in the empty stave's bounds. The box is then
            // widened by 2 at the bottom and 1 at the top.
            const int32_t cell = o.y + glyphoffsets[c.symbol].y - 32;
            if (dy > 0) {
                EXPECT_EQ(st.maxy, cell + glyphboxes[c.symbol].bottom + 2) << c.what;
                EXPECT_EQ(st.miny, emptymin(st.sy)) << c.what;
            } else {
                EXPECT_EQ(st.miny, cell + glyphboxes[c.symbol].top - 1) << c.what;
                EXPECT_EQ(st.maxy, emptymax(st.sy)) << c.what;
            }
        }
}

// A beamed note reaches by its beam: the length c of its stem by duration,
// head size and stave size, or the beam end once layout has placed it.
TEST_F(Extents, BeamedNotesReachByTheirStems)
{
    // A row gives the note's duration, head size, stave size and stem (0 up, 1 down), then u and
    // w, the signed offsets from the note's y to its upper and lower reach. Zero in u or w is a
    // real value here: a beamed crotchet still reaches its own y, which at sy + 80 lies past the
    // empty stave's bound.
    struct Case {
        const char *what;
        uint8_t d, nsize, stavesize, stem;
        int beamend;     // fby - y, 0 when no beam end is placed
        int u, w;
    };
    const Case cases[] = {
        {"quaver stem down", 4, 0, 0, 1, 0, -3, 18 + 4},
        {"quaver stem up", 4, 0, 0, 0, 0, -18 - 4, 3},
        {"small semiquaver stem down", 5, 1, 0, 1, 0, -3, 17 + 4},
        {"small semiquaver stem up", 5, 1, 0, 0, 0, -17 - 4, 3},
        {"small semiquaver on a small stave", 5, 1, 1, 0, 0, -23 - 4, 3},
        {"semiquaver on a small stave", 5, 0, 1, 1, 0, -3, 23 + 4},
        {"beamed crotchet", 3, 0, 0, 1, 0, 0, 0},
        {"beamed minim stem up", 2, 0, 0, 0, 0, 0, 0},
        {"beam end above", 4, 0, 0, 0, -30, -30, 3},
        {"beam end below", 4, 0, 0, 1, 25, -3, 25},
        {"beam end at the head", 4, 0, 0, 1, 1, -3, 3},
    };
    for (const Case &c : cases)
        for (const int p : {-20, 20}) {
            sv::resetscore(doc, session);
            Tstaverecord &st = addstave();
            st.size = c.stavesize;
            Tobjectrecord &n = addnote(st, 100, p, c.d);
            n.note.s = c.stem;
            n.note.nsize = c.nsize;
            // Any nonzero link marks the note as beamed. No object 2 exists on this stave, so the
            // reach has to come from this note's own fields.
            n.note.b_rt = 2;
            // Twenty steps clear the stave at both sizes: at spacing 8 the head stands 80 from sy,
            // and at the small stave's 5 it stands 50 away, still beyond the 38 of the upper
            // bound.
            const int32_t y = st.sy - linespacing[c.stavesize] * p / 2;
            // The beam end is given relative to the head. The last row, only 1 below it, expects 3
            // both ways: the head's own reach of 3 remains the least, however near the beam end
            // comes.
            if (c.beamend) {
                n.note.fbx = 150;
                n.note.fby = y + c.beamend;
            }
            computestaveextents(score, st);
            ASSERT_EQ(n.y, y) << c.what;
            // Far below the stave the lower reach shows, far above the upper.
            if (p < 0) EXPECT_EQ(st.maxy, y + c.w) << c.what;
            else EXPECT_EQ(st.miny, y + c.u) << c.what;
        }
}

// An unbeamed note reaches a space on its head's side and three and a half
// on its stem's; without a stem a space either way; an automatic stem not
// yet settled adds nothing.
TEST_F(Extents, UnbeamedNotesReachByTheirStemSide)
{
    struct Case {
        uint8_t stem;
        int above, below;   // in eighths of a space
    };
    // The stem values run 0 up, 1 down, 2 none and 3 automatic. Zeros in the last row mean that
    // the stave keeps its empty bounds, though the note stands well outside them.
    const Case cases[] = {{0, 28, 8}, {1, 8, 28}, {2, 8, 8}, {3, 0, 0}};
    for (const Case &c : cases)
        for (const uint8_t size : {0, 1})
            for (const int p : {-20, 20}) {
                sv::resetscore(doc, session);
                Tstaverecord &st = addstave();
                st.size = size;
                Tobjectrecord &n = addnote(st, 100, p, 3);
                n.note.s = c.stem;
                computestaveextents(score, st);
                // The eighths are multiplied before dividing, so the remainder is dropped once at
                // the end: on the small stave 28 * 5 / 8 gives 17, on the normal one 28 * 8 / 8
                // gives 28.
                const int spacing = linespacing[size];
                const std::string what = "stem " + std::to_string(c.stem) + " size " + std::to_string(size);
                if (p < 0) EXPECT_EQ(st.maxy, c.below ? n.y + c.below * spacing / 8 : emptymax(st.sy)) << what;
                else EXPECT_EQ(st.miny, c.above ? n.y - c.above * spacing / 8 : emptymin(st.sy)) << what;
            }
}

// Key signatures of three or more reach up; only more than six flats reach
// down. Lines with a leg, draw objects by type; a text's continuation piece
// adds nothing.
TEST_F(Extents, KeySignaturesLinesAndDrawObjects)
{
    // Pairs of rows sit on either side of a limit. Two flats at sy - 60 change nothing while three
    // reach sy - 61, and six flats at sy + 60 change nothing while seven reach sy + 117.
    struct Case {
        const char *what;
        void (*build)(Tstaverecord &st);
        int32_t maxy, miny;   // relative to sy; 0 keeps the empty stave's value
    };
    const Case cases[] = {
        {"three sharps high", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy - 60).keysig.ks = 3; }, 0, -60 + 19 - 20},
        {"three flats high", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy - 60).keysig.ks = -3; }, 0, -60 + 19 - 20},
        {"two flats high", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy - 60).keysig.ks = -2; }, 0, 0},
        {"six flats low", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy + 60).keysig.ks = -6; }, 0, 0},
        {"seven flats low", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy + 60).keysig.ks = -7; }, 60 + 37 + 20, 0},
        {"seven sharps low", [](Tstaverecord &st) { add(st, okkeysig, 50, st.sy + 60).keysig.ks = 7; }, 0, 0},
        {"line with an upward leg", [](Tstaverecord &st) {
             Tobjectrecord &l = add(st, okline, 100, st.sy - 60);
             l.line.rely = -5;
             l.line.leg = 4;
             l.line.legdir = 2;
         }, 0, -69},
        {"line with an upward leg going down", [](Tstaverecord &st) {
             // The leg turns back up from the line's lower end: it spans 65 to 61, so the end of
             // the line, not the leg, sets maxy.
             Tobjectrecord &l = add(st, okline, 100, st.sy + 60);
             l.line.rely = 5;
             l.line.leg = 4;
             l.line.legdir = 2;
         }, 65, 0},
        {"draw object of type 0", [](Tstaverecord &st) {
             Tobjectrecord &d = add(st, okdrawobject, 100, st.sy + 60);
             d.draw.dtyp = 0;
             d.draw.p1x = 10;
         }, 70, 0},
        {"draw object of type 1", [](Tstaverecord &st) {
             Tobjectrecord &d = add(st, okdrawobject, 100, st.sy - 60);
             d.draw.dtyp = 1;
             d.draw.p1x = 10;
         }, 0, -70},
        {"draw object of type 3 drawn upwards", [](Tstaverecord &st) {
             // Drawn from sy + 60 up to sy + 40, the object's lowest point is its anchor, so a
             // negative p1y must not pull maxy up.
             Tobjectrecord &d = add(st, okdrawobject, 100, st.sy + 60);
             d.draw.dtyp = 3;
             d.draw.p1y = -20;
         }, 60, 0},
        {"continuation piece of a full text", [](Tstaverecord &st) {
             Tobjectrecord &f = add(st, okfulltext, 0, st.sy + 60);
             f.ftext.fstr = "words";
             f.ftext.fatt = tacontinuation;
         }, 0, 0},
        {"draw object of type 4", [](Tstaverecord &st) {
             // Both sizes are set and the anchor lies outside the stave, so unchanged bounds show
             // that this type is left out altogether, not merely that it has no size.
             Tobjectrecord &d = add(st, okdrawobject, 100, st.sy + 60);
             d.draw.dtyp = 4;
             d.draw.p1x = 10;
             d.draw.p1y = 10;
         }, 0, 0},
    };
    for (const Case &c : cases) {
        sv::resetscore(doc, session);
        Tstaverecord &st = addstave();
        c.build(st);
        computestaveextents(score, st);
        EXPECT_EQ(st.maxy, c.maxy ? st.sy + c.maxy : emptymax(st.sy)) << c.what;
        EXPECT_EQ(st.miny, c.miny ? st.sy + c.miny : emptymin(st.sy)) << c.what;
    }
}

TEST_F(Extents, TextsAreMeasuredInTheirScoreFont)
{
    score.scorefonts[1] = Tscorefont{true, "Arial", 30, 0, 0, 0};
    score.scorefonts[2] = Tscorefont{true, "Arial", 10, 0, 0, 0};
    Bitmap bitmap(10, 10);
    Font font;
    font.name = "Arial";
    font.size = 30;
    bitmap.canvas().font = font;
    // The expected height is taken from a canvas at run time, because font metrics differ between
    // machines and a fixed pixel count would not hold everywhere.
    const int bigheight = bitmap.canvas().TextHeight("Mg");
    ASSERT_GT(bigheight, 20);
    EXPECT_EQ(scoretextheight(score, 1, "Mg"), bigheight);
    EXPECT_LT(scoretextheight(score, 2, "Mg"), bigheight);

    // A text hangs down from its y, so its lower reach is y plus the font's height. The piece
    // stands much lower, at sy + 400, and would set maxy if it were counted.
    Tstaverecord &st = addstave();
    Tobjectrecord &t = add(st, oktext, 100, st.sy + 100);
    t.text.font = 1;
    t.text.text = "x";
    Tobjectrecord &piece = add(st, oktext, 0, st.sy + 400);   // a continuation piece adds nothing
    piece.text.font = 1;
    piece.text.tatt = tacontinuation;
    computestaveextents(score, st);
    EXPECT_EQ(st.maxy, st.sy + 100 + bigheight);

    Tstaverecord &full = addstave();
    // A full text above the stave reaches up to exactly its y, with no margin. Its small font
    // keeps the lower edge well above sy + 23, so maxy stays that of the empty stave.
    Tobjectrecord &f = add(full, okfulltext, 100, full.sy - 80);
    f.ftext.ffnt = 2;
    f.ftext.fstr = "words";
    computestaveextents(score, full);
    EXPECT_EQ(full.miny, full.sy - 80);
    EXPECT_EQ(full.maxy, emptymax(full.sy));

    // Older texts carry a font number and a counted text of their own.
    Tstaverecord &old = addstave();
    Tobjectrecord &ot = add(old, okoldtext, 100, old.sy + 100);
    // The payload holds the font number, then the length, then that many characters with no
    // terminator; the length byte is what ends the text.
    ot.payload[0] = 1;
    ot.payload[1] = 2;
    ot.payload[2] = 'H';
    ot.payload[3] = 'i';
    computestaveextents(score, old);
    EXPECT_EQ(old.maxy, old.sy + 100 + scoretextheight(score, 1, "Hi"));
    // Height belongs to the font and not to the letters, so "Hi" measures the same as "Mg".
    EXPECT_EQ(scoretextheight(score, 1, "Hi"), bigheight);
}

// One font number measured again after its table entry changes, and
// numbers of different fonts in turn: each height and width is the one a
// canvas measures in that font at that moment, however often the same text
// was measured before in another font.
TEST_F(Extents, TextMeasuresFollowTheFontTableAsItChanges)
{
    struct Tentry {
        uint8_t number;
        Tscorefont font;
    };
    // The order matters: number 1 changes size, number 2 then takes a turn with the size number 1
    // had before, and number 1 comes back unchanged. A measure remembered by number alone, or by
    // text alone, would fail in one of these steps.
    const Tentry entries[] = {
        {1, {true, "Arial", 10, 0, 0, 0}},
        {1, {true, "Arial", 30, 0, 0, 0}},
        {2, {true, "Arial", 10, 0, 0, 0}},
        {1, {true, "Arial", 30, 0, 0, 0}},
        {1, {true, "Arial", 30, 0, 0, 2}},   // the symbol character set draws other glyphs
        {1, {true, "Courier New", 30, fontbold, 0, 0}},
        {1, {true, "Arial", 18, fontitalic, 0, 0}},
        {1, {true, "Arial", 18, fontbold, 0, 0}},
        {1, {false, "Arial", 40, 0, 0, 0}},   // unassigned: the score font measures
    };
    // Entry 0 is the score font, used for an unassigned number. Its size of 24 differs from the 40
    // in the unassigned row, so measuring with the wrong one would show.
    score.scorefonts[0] = Tscorefont{true, "Arial", 24, 0, 0, 0};
    std::set<int> heights;
    for (const Tentry &e : entries) {
        score.scorefonts[e.number] = e.font;
        Bitmap bitmap(10, 10);
        bitmap.canvas().font = scorefontfont(e.font.assigned ? e.font : score.scorefonts[0]);
        const int height = bitmap.canvas().TextHeight("Mg");
        EXPECT_EQ(scoretextheight(score, e.number, "Mg"), height) << e.font.name << " " << e.font.size;
        heights.insert(height);
        // Each text is measured twice so that a remembered width is checked as well as a fresh
        // one; the empty text covers the case without any letters.
        for (const char *text : {"Mg", "poco a poco", ""})
            for (int again = 0; again < 2; ++again)
                EXPECT_EQ(scoretextwidth(score, e.number, text), bitmap.canvas().TextWidth(QString::fromLatin1(text)))
                    << e.font.name << " " << e.font.size << " " << int(e.font.style) << " " << int(e.font.charset)
                    << " \"" << text << "\"";
    }
    // Guards the test itself: if the machine drew every entry in one fallback size, the
    // comparisons above would pass without proving that the font was changed.
    EXPECT_GE(heights.size(), 4u);
}

TEST_F(Extents, CurvesWidenToTheirDrawnReach)
{
    Tstaverecord &st = addstave();
    // A straight curve (no end slopes) of depth 3.
    Tobjectrecord &a = add(st, okcurve, 100, st.sy - 50);
    Tobjectrecord &b = add(st, okcurve, 200, st.sy - 40);
    a.curve.cdep = 3;
    a.curve.c_rt = 2;
    b.curve.c_lf = 1;
    computestaveextents(score, st);
    // cminy and cmaxy are kept on the first anchor, relative to the stave's sy. The curve reaches
    // 7 above its higher anchor, from -50 to -57, and 10 below its lower one, from -40 to -30.
    EXPECT_EQ(st.objects[1].curve.cminy, -57);
    EXPECT_EQ(st.objects[1].curve.cmaxy, -30);
    EXPECT_EQ(st.miny, st.sy - 57);

    // An arch through three points peaks at its middle point.
    Tstaverecord &arch = addstave();
    Tobjectrecord &p = add(arch, okcurve, 100, arch.sy - 60);
    Tobjectrecord &q = add(arch, okcurve, 150, arch.sy - 90);
    Tobjectrecord &r = add(arch, okcurve, 200, arch.sy - 60);
    // The links hold object numbers and run both ways, 1 to 2 to 3. The reach covers the whole
    // chain, so the first anchor carries -97, which is 7 above the middle anchor at -90.
    p.curve.cdep = 2;
    p.curve.c_rt = 2;
    q.curve.c_lf = 1;
    q.curve.c_rt = 3;
    r.curve.c_lf = 2;
    computestaveextents(score, arch);
    EXPECT_EQ(arch.objects[1].curve.cminy, -97);
    EXPECT_EQ(arch.miny, arch.sy - 97);

    // Anchors whose links run in a circle are measured once.
    Tstaverecord &loop = addstave();
    Tobjectrecord &u = add(loop, okcurve, 100, loop.sy - 70);
    Tobjectrecord &v = add(loop, okcurve, 300, loop.sy - 70);
    // Each anchor names the other as its right neighbour and neither has a left one, so the chain
    // has no beginning and no end. Following the links until a zero would never stop.
    u.curve.c_rt = 2;
    v.curve.c_rt = 1;
    computestaveextents(score, loop);
    EXPECT_EQ(loop.miny, loop.sy - 77);
}

TEST_F(Extents, StavesAtTheEdgeOfTheRangeStayThere)
{
    // A stave at either end of the y range: what lies beyond the edge is
    // held at the edge instead of coming round from the other end.
    for (const int32_t sy : {INT32_MAX, INT32_MIN}) {
        sv::resetscore(doc, session);
        Tstaverecord &st = addstave();
        st.sy = sy;
        // Position 8 or -8 would place the head 32 beyond the edge, outside what an int32_t can
        // hold. The sign is chosen so that the step always leads outwards.
        addnote(st, 100, sy > 0 ? -8 : 8);
        add(st, okaccidental, 150).acc.ap = sy > 0 ? -8 : 8;
        add(st, okclef, 20).clef.clef = cleftreble;
        computestaveextents(score, st);
        EXPECT_EQ(st.objects[1].y, sy) << sy;
        EXPECT_EQ(st.objects[2].y, sy) << sy;
        EXPECT_EQ(st.objects[3].y, sy) << sy;
        // If a sum came round from the other end, the two bounds would change places; this order
        // check catches that also on the inner side, whose exact value is not tested.
        EXPECT_LE(st.miny, st.maxy) << sy;
        EXPECT_EQ(sy > 0 ? st.maxy : st.miny, sy) << sy;
    }
}

TEST_F(Extents, UpdatestaveTidiesAndDefaultsTheLowerVoice)
{
    // A lower voice without a value takes the upper one's (5, 0 gives 5). One of its own is kept
    // only beside a nonzero upper value: 5, 7 stays 7, but 0, 7 becomes 0.
    struct { uint8_t midiU, midiD, wantD; } cases[] = {{5, 0, 5}, {0, 7, 0}, {5, 7, 7}};
    for (auto c : cases) {
        sv::resetscore(doc, session);
        addstave(true);
        Tstaverecord &second = addstave();
        second.midiU = c.midiU;
        second.midiD = c.midiD;
        // The barline goes in before the note, so once it is dropped the note must move from slot
        // 2 to slot 1, where the checks below look for it.
        add(second, okbarline, 400);
        addnote(second, 300, -3);
        session.currentstave = 2;
        links.statuslines = 0;
        updatestave(score, session, 2);
        EXPECT_EQ(second.midiD, c.wantD) << int(c.midiU) << " " << int(c.midiD);
        EXPECT_EQ(second.midiU, c.midiU);
        ASSERT_EQ(second.nobj, 1);                       // barlines belong to the first stave
        EXPECT_EQ(second.objects[1].y, second.sy + 12);
        EXPECT_GE(links.statuslines, 1);
    }
}

TEST_F(Extents, UpdatestaveRefreshesTheStatusLineOnlyForTheCursorStave)
{
    addstave(true);
    addstave();
    // The refreshes caused by compaction are counted first and used as the baseline, so the test
    // pins down only the one extra refresh that updatestave adds when the cursor is on the stave
    // it tidies.
    for (const uint16_t cursor : {1, 2}) {
        session.currentstave = cursor;
        // Compaction refreshes it by itself; the tidy-up adds one more.
        links.statuslines = 0;
        compactstave(score, session, 2, true);
        const int bycompaction = links.statuslines;
        links.statuslines = 0;
        updatestave(score, session, 2);
        EXPECT_EQ(links.statuslines, bycompaction + (cursor == 2 ? 1 : 0)) << cursor;
    }
}

} // namespace
