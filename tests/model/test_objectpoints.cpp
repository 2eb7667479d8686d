// Reference points, redraw areas, curve ranges, volta brackets and
// multi-bar rest counts.
#include "model/objectpoints.h"
#include "model/extents.h"
#include "model/presets.h"
#include "model/staves.h"
#include "services/mydialoglib.h"
#include "scorebuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace sv;

struct Windowlinks : svtest::Recordinglinks {
    int32_t page = 1;
    int32_t height = 700;
    int32_t currentpage() override { return page; }
    int32_t scorewindowheight() override { return height; }
};

// The base fixture is set up first and torn down last. The hooks receive the address of the member
// window, so it must live as long as the test body. userlevel is a global that RedrawRectangles
// raises to 3, and TearDown puts it back to 1 for whichever test runs next.
class ObjectPoints : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        installuihooks(&window);
        userlevel = 1;
        score.scoreoptions.platewidth = 800;
        score.scoreoptions.plateheight = 1000;
    }
    void TearDown() override
    {
        userlevel = 1;
        ScoreTest::TearDown();
    }
    Windowlinks window;
};

TEST_F(ObjectPoints, ReferencePointsByKind)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &rest = addnote(st, 100, 0);
    // Objects are numbered from 1 in the order they are added, and the calls below use those
    // numbers, so inserting one here shifts every later call.
    rest.note.rest = true;
    Tobjectrecord &note = addnote(st, 200, 2);
    // The head is placed 9 to the right of the note's own x, which shows that the reference point
    // follows headx (209) and not x (200).
    note.note.headx = 209;
    Tobjectrecord &line = add(st, okline, 300, 50);
    // Odd and negative on purpose: -41 / 2 is -20 in C++, while rounding down would give -21 and a
    // point at 279. The other half is 21 / 2 = 10, so y becomes 50 + 10 = 60.
    line.line.relx = -41;
    line.line.rely = 21;
    Tobjectrecord &arp = add(st, okarpeggiando, 400, 120);
    arp.arpeggio.ntw = 5;
    Tobjectrecord &shape = add(st, okdrawobject, 500, 60);
    shape.draw.dtyp = 3;
    shape.draw.p1x = 31;
    shape.draw.p1y = -11;
    Tobjectrecord &odd = add(st, okdrawobject, 600, 60);
    odd.draw.dtyp = 9;
    Tobjectrecord &sym = add(st, oksymbol, 700, 90);
    sym.sy = 71;
    Tobjectrecord &acc = add(st, okaccidental, 50, 80);
    acc.sy = 29;

    Tpagepoint p;
    objectreferencepoint(score, 1, 1, p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    objectreferencepoint(score, 1, 2, p);
    EXPECT_EQ(p.x, 209);
    objectreferencepoint(score, 1, 3, p);
    EXPECT_EQ(p.x, 300 - 20); // halves toward zero
    EXPECT_EQ(p.y, 60);
    objectreferencepoint(score, 1, 4, p);
    // The point lies 12 above the object's own y of 120, at 108.
    EXPECT_EQ(p.y, 120 - (8 * 3) / 2);
    objectreferencepoint(score, 1, 5, p);
    // The middle of the shape again with halves toward zero: 500 + 31 / 2 = 515 and 60 - 11 / 2 =
    // 55.
    EXPECT_EQ(p.x, 515);
    EXPECT_EQ(p.y, 55);
    // The point is preloaded with a value no object here yields, so an untouched result can be
    // told from a computed one.
    p = {-7, -7};
    objectreferencepoint(score, 1, 6, p);
    EXPECT_EQ(p.x, -7) << "an unknown shape leaves the point alone";
    objectreferencepoint(score, 1, 7, p);
    const Tglyphbox &b = glyphboxes[71];
    // The glyph's cell starts 20 left of and 31 above the symbol's position. The middle of its box
    // is added to that corner, then the drawing offset in both directions.
    EXPECT_EQ(p.x, 700 - 20 + (b.left + b.right) / 2 + glyphoffsets[71].x);
    EXPECT_EQ(p.y, 90 - 31 + (b.top + b.bottom) / 2 + glyphoffsets[71].y);
    objectreferencepoint(score, 1, 8, p);
    const Tglyphbox &a = glyphboxes[29];
    EXPECT_EQ(p.x, 50 - 24 + (a.left + a.right) / 2 + glyphoffsets[29].x);
    EXPECT_EQ(p.y, 80 - 31 + (a.top + a.bottom) / 2) << "an accidental takes only the x of its offset";
}

TEST_F(ObjectPoints, KeySignaturesAndTextsStandAtTheirMiddles)
{
    score.scorefonts[1] = {true, "Liberation Sans", 12, 0, 0, 1};
    Tstaverecord &st = addstave();
    // One key with sharps and one with flats. The negative value reaches keywidth as an unsigned
    // byte, 251 for -5, so the cases below cast it in the same way.
    for (int8_t ks : {3, -5}) add(st, okkeysig, 120, 100).keysig.ks = ks;
    Tobjectrecord &plain = add(st, oktext, 200, 40);
    plain.text.text = "Allegro";
    plain.text.font = 1;
    Tobjectrecord &lyric = add(st, okfulltext, 300, 140);
    lyric.ftext.fstr = "love";
    lyric.ftext.ffnt = 1;
    lyric.ftext.fmel = 30;
    Tobjectrecord &word = add(st, okfulltext, 400, 140);
    word.ftext.fstr = "love";
    word.ftext.ffnt = 1;
    const int32_t w = textwidth(score, 1, 3), h = textheight(score, 1, 3);
    // With a width or height of 1 the half would be 0 and a middle could not be told from a left
    // or top edge, so the test stops here if the font gives no usable size.
    ASSERT_GT(w, 1);
    ASSERT_GT(h, 1);

    const Tglyphbox &sharp = glyphboxes[46];
    const struct {
        int k;
        int32_t x, y;
    } cases[] = {
        {1, 120 - 20 + sharp.left + glyphoffsets[46].x + keywidth(3) / 2, 100},
        {2, 120 - 20 + sharp.left + glyphoffsets[46].x + keywidth(uint8_t(-5)) / 2, 100},
        {3, 200 + w / 2, 40 + h / 2},
        {4, 300, 140 + textheight(score, 1, 4) / 2}, // a lyric with a melisma: its left end
        {5, 400 + textwidth(score, 1, 5) / 2, 140 + textheight(score, 1, 5) / 2},
    };
    for (const auto &c : cases) {
        // Starts from a value outside all the cases, so a kind that writes nothing fails instead
        // of passing on the previous result.
        Tpagepoint p{-1, -1};
        objectreferencepoint(score, 1, c.k, p);
        EXPECT_EQ(p.x, c.x) << c.k;
        EXPECT_EQ(p.y, c.y) << c.k;
    }
}

TEST_F(ObjectPoints, KeyAndTimeSignatureWidths)
{
    // No key takes the same room as one accidental. The next two lines fit one glyph plus 8 for
    // each further flat (2 * 8 = 16) and 10 for each further sharp (3 * 10 = 30).
    EXPECT_EQ(keywidth(0), keywidth(1));
    EXPECT_EQ(keywidth(uint8_t(-3)), symbolwidth(44) + 16);
    EXPECT_EQ(keywidth(4), symbolwidth(46) + 30);
    // The upper figure is in the low byte and the lower figure in the next one. Two digits in
    // either of them double the width, as 12 over 8 and 3 over 16 show. A value in the top byte
    // selects a sign with the width of symbol 19 instead.
    EXPECT_EQ(timesigwidth(4 | 4 << 8), symbolwidth(16));
    EXPECT_EQ(timesigwidth(12 | 8 << 8), 2 * symbolwidth(16));
    EXPECT_EQ(timesigwidth(3 | 16 << 8), 2 * symbolwidth(16));
    EXPECT_EQ(timesigwidth(1u << 24), symbolwidth(19));
    EXPECT_EQ(timesigwidth(2u << 24), symbolwidth(19));
}

TEST_F(ObjectPoints, RedrawRectangles)
{
    addstave();
    Tstaverecord &st = addstave();
    addstave();
    // The rectangles are asked for on the page the window reports as current, which is 1.
    for (int s = 1; s <= 3; ++s) score.staves[s]->pagen = 1;
    Tobjectrecord &a = addnote(st, 100, 0);
    Tobjectrecord &b = addnote(st, 160, 0);
    // The two notes name each other by object number as beam partners, 1 to the right and 2 to the
    // left.
    a.note.b_rt = 2;
    b.note.b_lf = 1;
    addnote(st, 300, 0);
    add(st, okclef, 20);

    Tpagerect r;
    noteredrawrect(score, 2, 1, {100, 0}, r);
    // Note 1 has no partner on its left, and its right side stops 10 short of the partner at 160.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 150) << "with the pointer at the note the plain partner span";
    EXPECT_EQ(r.bottom, 696);
    noteredrawrect(score, 2, 2, {165, 0}, r);
    // The pointer is 5 to the right of the note at 160, and the span moves with it: partner at
    // 100, plus 10, plus 5.
    EXPECT_EQ(r.left, 115);
    EXPECT_EQ(r.right, 995);
    objectredrawrect(score, 2, 3, {0, 0}, r);
    EXPECT_EQ(r.left, 10) << "an unbeamed note: the stave's span";
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 1000);
    objectredrawrect(score, 2, 4, {0, 0}, r);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.bottom, 300);
    // The right edge is 5 less than the plate width of 800. At user level 3 the height opens from
    // the range 100 to 300 to the whole plate, ending 5 short of 1000.
    EXPECT_EQ(r.right, 795);
    userlevel = 3;
    objectredrawrect(score, 2, 4, {0, 0}, r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 995);
}

TEST_F(ObjectPoints, CurvesInRangeAndTheirFirstAnchor)
{
    Tstaverecord &st = addstave();
    for (int x : {10, 50, 90}) add(st, okcurve, x);
    // Links the three curves into one chain, 1 to 2 to 3, with each link stored on both sides.
    st.objects[1].curve.c_rt = 2;
    st.objects[2].curve.c_lf = 1;
    st.objects[2].curve.c_rt = 3;
    st.objects[3].curve.c_lf = 2;
    addnote(st, 40, 0);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(objectwithinx(score, 1, k, 0, 100)) << k;
        // Curves 1 and 2 stand at 10 and 50, inside the range, but their chain reaches 90. A chain
        // counts as inside only as a whole, so all three are refused, while the unlinked note at
        // 40 is judged alone.
        EXPECT_FALSE(objectwithinx(score, 1, k, 0, 60)) << k;
    }
    EXPECT_TRUE(objectwithinx(score, 1, 4, 0, 60));
    // Walks the left links from 3 over 2 to 1. A first anchor is its own answer, and an object
    // that is no curve gives 0.
    EXPECT_EQ(firstcurveanchor(score, 1, 3), 1);
    EXPECT_EQ(firstcurveanchor(score, 1, 1), 1);
    EXPECT_EQ(firstcurveanchor(score, 1, 4), 0);
    // A chain that loops back still ends.
    st.objects[1].curve.c_lf = 3;
    EXPECT_TRUE(objectwithinx(score, 1, 2, 0, 100));
    // In a loop no anchor is truly the first, so the test asks only that the walk ends on some
    // curve.
    EXPECT_NE(firstcurveanchor(score, 1, 2), 0);
}

TEST_F(ObjectPoints, VoltaBracketStart)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &l = add(st, okline, 100, 40);
    l.line.relx = -40;
    l.line.legdir = 1;
    l.line.wend = 4;
    // The start is the left end of the line, here 100 - 40 = 60.
    EXPECT_EQ(voltabracketstart(score, 1, 1), 60);
    l.line.wend = 2;
    // Which wend is accepted depends on the direction: 4 goes with a line running left, 2 with one
    // running right. The wrong pairing gives -1.
    EXPECT_EQ(voltabracketstart(score, 1, 1), -1);
    l.line.relx = 40;
    EXPECT_EQ(voltabracketstart(score, 1, 1), 100);
    // A slope of 2 already disqualifies the line. It is set back to 0 afterwards so that legdir
    // alone causes the last refusal.
    l.line.rely = 2;
    EXPECT_EQ(voltabracketstart(score, 1, 1), -1);
    l.line.rely = 0;
    l.line.legdir = 3;
    EXPECT_EQ(voltabracketstart(score, 1, 1), -1);
}

TEST_F(ObjectPoints, MultiRestCountsFromFiguresAbove)
{
    EXPECT_EQ(digitsymbolvalue(18), 16);
    EXPECT_EQ(digitsymbolvalue(181), 1);
    EXPECT_EQ(digitsymbolvalue(199), 9);
    // 179 and 180 lie between two runs of figures, and a symbol that is no figure has the value 0.
    EXPECT_FALSE(isdigitsymbol(179));
    EXPECT_FALSE(isdigitsymbol(180));
    EXPECT_EQ(digitsymbolvalue(179), 0);

    Tstaverecord &st = addstave();
    Tobjectrecord &cached = add(st, oksymbol, 100, 100);
    cached.sy = 137;
    // spare holds the count once it is known. A nonzero value is returned at once, so the "12"
    // above the rest is neither read nor removed.
    cached.spare = 8;
    Tobjectrecord &twelve = add(st, oktext, 105, 80);
    twelve.text.text = "12";
    EXPECT_EQ(multirestbars(score, 1, 1), 8);
    EXPECT_EQ(st.objects[2].typ, oktext) << "a cached count touches nothing";
    st.objects[1].spare = 0;
    // Read only, the count is the same and nothing is cleared or cached.
    EXPECT_EQ(multirestcount(score, 1, 1), 12);
    EXPECT_EQ(st.objects[2].typ, oktext);
    EXPECT_EQ(st.objects[1].spare, 0);
    // Unlike multirestcount, this call consumes the text it read and stores 12 in spare. The slot
    // becomes oknothing, so the numbers of the other objects stay valid.
    EXPECT_EQ(multirestbars(score, 1, 1), 12);
    EXPECT_EQ(st.objects[2].typ, oknothing);
    EXPECT_EQ(st.objects[1].spare, 12);

    // Digit symbols: the rightmost is read first and is the most significant.
    Tstaverecord &s2 = addstave();
    Tobjectrecord &rest = add(s2, oksymbol, 300, 200);
    rest.sy = 137;
    add(s2, oksymbol, 295, 190).sy = 10; // 2
    add(s2, oksymbol, 305, 190).sy = 11; // 3
    Tobjectrecord &word = add(s2, oktext, 300, 185);
    word.text.text = "rit.";
    add(s2, oksymbol, 300, 250).sy = 12; // below the stave: left alone
    // The 3 at x 305 is read before the 2 at x 295 and counts as tens: 3 * 10 + 2 = 32.
    EXPECT_EQ(multirestcount(score, 2, 1), 32);
    EXPECT_EQ(s2.objects[2].typ, oksymbol);
    EXPECT_EQ(multirestbars(score, 2, 1), 32);
    EXPECT_EQ(s2.objects[2].typ, oknothing);
    EXPECT_EQ(s2.objects[3].typ, oknothing);
    EXPECT_EQ(s2.objects[4].typ, oktext) << "a text that is no count is never lost";
    EXPECT_EQ(s2.objects[4].text.text.view(), "rit.");
    EXPECT_EQ(s2.objects[5].typ, oksymbol);

    Tstaverecord &s3 = addstave();
    add(s3, oksymbol, 300, 300).sy = 137;
    // With no figure above, the rest counts as one bar, and multirestbars caches that 1 too.
    EXPECT_EQ(multirestcount(score, 3, 1), 1);
    EXPECT_EQ(multirestbars(score, 3, 1), 1);
    EXPECT_EQ(s3.objects[1].spare, 1);
}

TEST_F(ObjectPoints, TextMeasuresFollowTheChain)
{
    score.scorefonts[1] = {true, "Liberation Sans", 12, 0, 0, 1};
    Tstaverecord &st = addstave();
    Tobjectrecord &head = add(st, oktext, 100, 50);
    head.text.text = "abcdefghij";
    head.text.font = 1;
    head.text.link = 2;
    Tobjectrecord &piece = add(st, oktext, 100, 50);
    // The control character is appended separately because it cannot be typed in the literal. The
    // raw text keeps it, while measuring replaces 29 by "d" and 30 by "i".
    piece.text.text = std::string("k") + char(29);
    piece.text.tatt = tacontinuation;
    EXPECT_EQ(rawobjecttext(score, 1, 1), std::string("abcdefghijk") + char(29));
    EXPECT_EQ(measuretext(rawobjecttext(score, 1, 1)), "abcdefghijkd");
    EXPECT_EQ(measuretext(std::string(1, char(30))), "i");
    EXPECT_EQ(textwidth(score, 1, 1), scoretextwidth(score, 1, "abcdefghijkd"));
    EXPECT_GT(textwidth(score, 1, 1), scoretextwidth(score, 1, "abcdefghij"));
    EXPECT_GT(textheight(score, 1, 1), 0);
    // A piece linking back to the head does not run on forever.
    piece.text.link = 1;
    // Still ten characters from the head and two from the piece: the walk stops on returning to
    // the head. Object 3 does not exist and gives an empty text.
    EXPECT_EQ(rawobjecttext(score, 1, 1).size(), 12u);
    EXPECT_EQ(rawobjecttext(score, 1, 3), "");
}

} // namespace
