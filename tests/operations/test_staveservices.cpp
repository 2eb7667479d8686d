/*
 * Checks the services that work on whole staves: time bars, duplicate fermatas, clearing the space
 * before the music, curve flags, range queries and system edges. Tests build staves at known
 * heights and then compare coordinates or counts with values worked out by hand. Staves and
 * objects are both numbered from 1 in the order they are added, so an index in a check refers back
 * to the setup lines. Vertical positions grow downwards, so the highest point is the smallest y.
 */
#include "../support/scoretest.h"
#include "scorefixture.h"

#include "documents/fonttable.h"
#include "operations/staveservices.h"

namespace {
using DynamicsObjects = svtest::Scoretest;
using TextFlags = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

// The font table is emptied after the base setup, so a test that compares font numbers does not
// meet fonts added by an earlier one.
class StaveServices : public ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        resetfonttable();
    }
};

TEST_F(StaveServices, TimeBarOverTheHighestNote)
{
    Tstaverecord &r = stave(200);
    note(r, 100, 4).note.s = 0;        // y 184, stem up: 156
    note(r, 140, 8).note.s = 1;        // y 168, stem down: 162
    note(r, 300, 12).note.s = 0;       // outside the range
    // The highest point in the range is the stem top at 156, and the bar goes 5 above it, to 151.
    // It starts 2 inside the left end, at 92, and reaches 250, so relx is 250 - 92 = 158. The note
    // at 300 would be higher but lies outside.
    ASSERT_TRUE(maketimebar(score, 1, 90, 250, 10, "Arial", "1.", 1));
    ASSERT_EQ(r.nobj, 5);
    const Tobjectrecord &line = r.objects[4];
    EXPECT_EQ(line.typ, okline);
    EXPECT_EQ(line.x, 92);
    EXPECT_EQ(line.y, 151);
    EXPECT_EQ(line.line.relx, 158);
    EXPECT_EQ(line.line.rely, 0);
    EXPECT_EQ(line.line.ldep, 1);
    EXPECT_EQ(line.line.ltyp, 0);
    EXPECT_EQ(line.line.leg, 15);
    EXPECT_EQ(line.line.legdir, 1);
    EXPECT_EQ(line.line.wend, 6);
    // The text is a separate object stored right after its line, 4 further right and at the same
    // height.
    const Tobjectrecord &label = r.objects[5];
    EXPECT_EQ(label.typ, okfulltext);
    EXPECT_EQ(label.x, 96);
    EXPECT_EQ(label.y, 151);
    EXPECT_EQ(label.ttyp, 14);
    EXPECT_EQ(label.ftext.fstr, "1.");
    const Tscorefont &font = score.scorefonts[label.ftext.ffnt];
    EXPECT_EQ(font.name, "Arial");
    EXPECT_EQ(font.size, 10);
    EXPECT_EQ(font.style, 0);

    // Second time bar over empty bars: sy - 36 - 5; the same font again.
    ASSERT_TRUE(maketimebar(score, 1, 400, 500, 10, "Arial", std::string(90, 'x'), 2));
    EXPECT_EQ(r.objects[6].y, 200 - 41);
    // The last argument selects the shape of the right end: wend is 6 for the first, 2 for the
    // second and 0 for the third.
    EXPECT_EQ(r.objects[6].line.wend, 2);
    EXPECT_EQ(r.objects[7].ftext.ffnt, label.ftext.ffnt);
    EXPECT_EQ(r.objects[7].ftext.fstr.size(), 80u);
    ASSERT_TRUE(maketimebar(score, 1, 400, 500, 10, "Arial", "3.", 3));
    EXPECT_EQ(r.objects[8].line.wend, 0);
}

TEST_F(StaveServices, TimeBarNeedsRoomForTwo)
{
    Tstaverecord &r = stave(200);
    while (r.nobj < 249) add(r, oksymbol, 10, 200);
    // A time bar takes two places and a stave holds 250 objects. With 249 in use the call must
    // refuse before writing anything, or a line without its text would be left.
    EXPECT_FALSE(maketimebar(score, 1, 10, 100, 10, "Arial", "1.", 1));
    EXPECT_EQ(r.nobj, 249);
    // Lowering the count frees one place, so line and text fill the stave exactly.
    r.nobj = 248;
    EXPECT_TRUE(maketimebar(score, 1, 10, 100, 10, "Arial", "1.", 1));
    EXPECT_EQ(r.nobj, 250);
}

TEST_F(StaveServices, HighestPointOfRests)
{
    Tstaverecord &r = stave(200);
    note(r, 10, 0, true).y = 200;      // 184
    note(r, 20, 0, true).y = 150;      // 134
    // A rest reaches 16 above its y, here 184, but the result is never lower than 36 above the
    // stave: 200 - 36 = 164. An empty range gives the same value.
    EXPECT_EQ(highestnotepoint(r, 0, 15), 164);
    // The right end belongs to the range, so the rest at x 20 counts and 150 - 16 = 134 wins.
    EXPECT_EQ(highestnotepoint(r, 0, 20), 134);
    EXPECT_EQ(highestnotepoint(r, 21, 99), 164);
}

TEST_F(StaveServices, DuplicateFermatas)
{
    Tstaverecord &r = stave(200);
    symbol(r, 65, 100, 170);           // 1
    symbol(r, 66, 103, 230);           // 2: inverted, farther away below
    symbol(r, 65, 101, 120);           // 3: farthest from the stave
    symbol(r, 65, 300, 170);           // 4
    symbol(r, 65, 304, 170);           // 5: 4 units away: stays
    // Objects 1 to 3 lie within 3 units of each other and form one group. Object 3 is 80 from the
    // stave and survives, the nearer two are removed.
    EXPECT_EQ(deleteduplicatefermatas(score, 1), 2);
    // A removed fermata keeps its place as an empty object, so the numbers of the later objects,
    // and links that use them, stay valid.
    EXPECT_EQ(r.objects[1].typ, oknothing);
    EXPECT_EQ(r.objects[2].typ, oknothing);
    EXPECT_EQ(r.objects[3].sy, 65);
    EXPECT_EQ(r.objects[4].sy, 65);
    EXPECT_EQ(r.objects[5].sy, 65);
    EXPECT_EQ(r.nobj, 5);              // not compacted
    // Emptied places are not counted again, so a second run finds nothing.
    EXPECT_EQ(deleteduplicatefermatas(score, 1), 0);

    // Equal distances: the first stays.
    Tstaverecord &b = stave(400);
    symbol(b, 65, 10, 380);
    symbol(b, 65, 12, 420);
    EXPECT_EQ(deleteduplicatefermatas(score, 2), 1);
    EXPECT_EQ(b.objects[1].sy, 65);
    EXPECT_EQ(b.objects[2].typ, oknothing);
}

TEST_F(StaveServices, ObjectsLeaveTheAreaBeforeTheMusic)
{
    Tstaverecord &r = stave(200);
    r.minx = 20;
    add(r, okclef, 25);                                  // 1: not moved
    symbol(r, 70, 40, 200);                              // 2
    add(r, oktempo, 60);                                 // 3
    add(r, okline, 70).line.relx = 5;                    // 4: moved by step 1
    Tobjectrecord &cont = add(r, okfulltext, 75);        // 5: continuation: stays
    cont.ftext.fatt = tacontinuation;
    add(r, okhairpin, 81).hairpin.hwid = 10;             // 6: beyond the start: walk ends
    symbol(r, 70, 50, 200);                              // 7: after the end of the walk
    add(r, okline, 90).line.relx = -15;                  // 8: ends at 75
    // Objects 2, 3, 4 and 8 change, which makes four. The first three go to 81, just past the
    // start. Object 8 runs leftwards, so its left end decides: it moves to 95, and 95 - 15 = 80.
    EXPECT_EQ(clearmusicstartat(score, 1, 80), 3 + 1);
    EXPECT_EQ(r.objects[1].x, 25);
    EXPECT_EQ(r.objects[2].x, 81);
    EXPECT_EQ(r.objects[3].x, 81);
    EXPECT_EQ(r.objects[4].x, 81);
    EXPECT_EQ(r.objects[5].x, 75);
    EXPECT_EQ(r.objects[6].x, 81);
    // Stays at 50 although that is before the start, because the walk had already stopped at
    // object 6. Objects are expected in order of x.
    EXPECT_EQ(r.objects[7].x, 50);
    EXPECT_EQ(r.objects[8].x, 95);
}

TEST_F(StaveServices, GlobalCurves)
{
    Tstaverecord &r = stave(200);
    twocurves(r);
    // Only the middle anchor is marked. The flag has to spread both ways along the curve, to 1 and
    // 3, but not into the second curve.
    r.objects[2].gaset = gaglobal;
    propagatecurveglobal(r);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(r.objects[k].gaset & gaglobal) << k;
    for (int k = 4; k <= 5; ++k) EXPECT_FALSE(r.objects[k].gaset & gaglobal) << k;
}

TEST_F(StaveServices, RangeQueries)
{
    Tstaverecord &a = stave(100);
    Tstaverecord &b = stave(200);
    a.maxx = 700;
    b.maxx = 900;
    EXPECT_EQ(largestmaxx(score, 1, 2), 900);
    // A range that ends before it starts is empty and gives 0.
    EXPECT_EQ(largestmaxx(score, 2, 1), 0);
    setstavesmaxx(score, 1, 2, 650);
    EXPECT_EQ(a.maxx, 650);
    EXPECT_EQ(largestmaxx(score, 1, 2), 650);

    EXPECT_FALSE(anystavehasobjects(score, 1, 2));
    add(b, okdrawobject, 10);
    EXPECT_TRUE(anystavehasobjects(score, 1, 2));
    EXPECT_FALSE(anystavehasobjects(score, 1, 1));
    EXPECT_FALSE(whiteoutsexist(score, 1, 2));
    b.objects[1].draw.dwhite = true;
    EXPECT_TRUE(whiteoutsexist(score, 2, 2));
    EXPECT_FALSE(whiteoutsexist(score, 1, 1));
}

TEST_F(StaveServices, ClefBeforeX)
{
    Tstaverecord &r = stave(100);
    // Without an earlier clef the answer is treble.
    EXPECT_EQ(clefbeforex(score, 1, 500), cleftreble);
    add(r, okclef, 50).clef.clef = clefbass;
    add(r, okclef, 200).clef.clef = clefalto;
    // A clef counts only to the right of its own x: at 50 it does not apply yet, at 51 it does.
    // With several, the nearest one to the left wins.
    EXPECT_EQ(clefbeforex(score, 1, 50), cleftreble);
    EXPECT_EQ(clefbeforex(score, 1, 51), clefbass);
    EXPECT_EQ(clefbeforex(score, 1, 201), clefalto);
}

TEST_F(DynamicsObjects, NotesSymbolsAndHairpins)
{
    // Running through all kinds means that a newly added kind is expected not to be a dynamics
    // object until it is listed here.
    for (int kind = 0; kind < objectkindcount; ++kind) {
        Tobjectrecord o;
        initobjectkind(o, uint8_t(kind));
        const bool expected = kind == oknote || kind == oksymbol || kind == okhairpin || kind == okhairpinend;
        EXPECT_EQ(isdynamicsobject(o), expected) << kind;
    }
}

TEST_F(TextFlags, BitsMoveToTheirAttributePlaces)
{
    // The text flags and the general attributes use different bits, so they are translated one by
    // one. Boxed and continuation have no general counterpart and drop out.
    EXPECT_EQ(textflagbits(taglobal | taimmobile | tatransposable | taboxed | tacontinuation),
              gaglobal | gaimmobile | gatransposable);
    EXPECT_EQ(textflagbits(taimmobile), gaimmobile);
    EXPECT_EQ(textflagbits(taboxed), 0);
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class PageEdges : public ScoreFixture {};

TEST_F(PageEdges, SystemsAtThePageEdges)
{
    // The second argument joins a stave to the one below, which makes the systems 1..2, 3..4 and
    // 5. The third is the page.
    stave(100, true, 1);
    stave(200, false, 1);
    stave(300, true, 1);   // system 3..4 ends page 1
    stave(400, false, 1);
    stave(100, false, 2);  // system 5 alone on page 2
    EXPECT_TRUE(systemstartspage(score, 1));
    // Any stave of a system may be given. Stave 2 is not the top one, yet the answer is that of
    // its system.
    EXPECT_TRUE(systemstartspage(score, 2));
    EXPECT_FALSE(systemendspage(score, 2));
    EXPECT_FALSE(systemstartspage(score, 4));
    EXPECT_TRUE(systemendspage(score, 3));
    EXPECT_TRUE(systemstartspage(score, 5));
    EXPECT_TRUE(systemendspage(score, 5));
}

TEST_F(PageEdges, BarlinesOnSystemStarts)
{
    Tstaverecord &a = stave(100, true);
    Tstaverecord &b = stave(200);
    stave(300);
    EXPECT_TRUE(nosystembarlines(score, 1, 3));
    add(b, okbarline, 50);
    // Stave 2 is joined below stave 1, so it does not start a system and its barline is ignored.
    EXPECT_TRUE(nosystembarlines(score, 1, 3));
    add(a, okbarline, 50);
    EXPECT_FALSE(nosystembarlines(score, 1, 2));
    // The range leaves out stave 1, the start of the first system. Only stave 3 is left to decide,
    // and it has no barline.
    EXPECT_TRUE(nosystembarlines(score, 2, 3));
}

} // namespace
