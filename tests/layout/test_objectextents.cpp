// Object edges, glyph measures, picking and the beam and curve chains.
#include "layout/objectextents.h"
#include "model/presets.h"
#include "model/session.h"
#include "operations/glyphgeometry.h"
#include "../model/scorebuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sv;

// Keeps the drawing and mouse calls as short strings in the order they come, so that a test can
// compare a whole sequence at once. The stave number is left out of the strings; only the kind of
// call and the object or point are checked.
struct Recordingdisplay : Tpickdisplay {
    std::vector<std::string> calls;
    void drawobjectink(uint16_t s, int k) override { calls.push_back("ink " + std::to_string(k)); }
    void drawdragged(uint16_t s, int k) override { calls.push_back("dragged " + std::to_string(k)); }
    void drawstavelinesink(uint16_t s) override { calls.push_back("lines"); }
    void movemouseto(int32_t x, int32_t y) override
    {
        calls.push_back("mouse " + std::to_string(x) + "," + std::to_string(y));
    }
};

// The object being moved and its drag origin are shared state outside the fixture, so the reset
// runs before and after each test. The display handed over is a member of the fixture, and the
// pointer holds only as long as the test object lives.
class ObjectExtents : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        resetobjectextents();
        installpickdisplay(&display);
    }
    void TearDown() override
    {
        resetobjectextents();
        ScoreTest::TearDown();
    }
    Recordingdisplay display;
};

// The middle argument of inrange is the value tested, and both limits count as inside: 5 and 6 lie
// within 5 to 6, while 4 and 7 do not.
TEST_F(ObjectExtents, RangeAndGlyphMeasures)
{
    EXPECT_TRUE(inrange(5, 5, 5));
    EXPECT_TRUE(inrange(5, 6, 6));
    EXPECT_FALSE(inrange(5, 4, 6));
    EXPECT_FALSE(inrange(5, 7, 6));
    const Tglyphbox &b = glyphboxes[46];
    // A glyph box is stored with its origin at (20,32), so the rectangle about the drawing point
    // is the box less 20 across and less 32 down. Widths and heights are not changed by this.
    const Tpagerect r = glyphrect(46);
    EXPECT_EQ(r.left, b.left - 20);
    EXPECT_EQ(r.top, b.top - 32);
    EXPECT_EQ(r.right, b.right - 20);
    EXPECT_EQ(r.bottom, b.bottom - 32);
    EXPECT_EQ(symbolheight(46), b.bottom - b.top);
    glyphboxes[200] = {3, 10, 5, 12};
    EXPECT_EQ(glyphcentre(200).x, (3 + 10) / 2 - 20);
    EXPECT_EQ(glyphcentre(200).y, (5 + 12) / 2 - 32);
}

TEST_F(ObjectExtents, NoteEdgesByFlagDotsAndDisplacedHead)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &q = addnote(st, 100, 0, 4); // a quaver with its own flag, stem up
    q.note.showtail = true;
    q.note.s = 0;
    q.note.dots = 1;
    // The head reaches 6 to the right, the flag adds 9 and the first dot 4, so the edge is 119.
    // The second dot below adds 6 more, giving 125. The last argument asks for the measure from
    // the note's own x.
    EXPECT_EQ(objectrightx(score, 1, 1, true), 100 + 6 + 9 + 4);
    q.note.dots = 2;
    EXPECT_EQ(objectrightx(score, 1, 1, true), 100 + 6 + 9 + 10);
    EXPECT_EQ(objectleftx(score, 1, 1, true, false), 100 - 5);

    Tobjectrecord &m = addnote(st, 200, 0, 2); // a minim with a head moved aside
    m.note.s = 0;
    m.note.wrongside = true;
    // With the stem up a displaced head goes 9 to the right, so both edges move together, to 204
    // and 215. With the stem down, below, it goes 9 to the left, and they become 186 and 197.
    EXPECT_EQ(objectleftx(score, 1, 2, true, false), 200 - 5 + 9);
    EXPECT_EQ(objectrightx(score, 1, 2, true), 200 + 6 + 9);
    m.note.s = 1;
    EXPECT_EQ(objectleftx(score, 1, 2, true, false), 200 - 5 - 9);
    EXPECT_EQ(objectrightx(score, 1, 2, true), 200 + 6 - 9);

    Tobjectrecord &small = addnote(st, 300, 0, 4);
    small.note.nsize = 1;
    small.note.showtail = true;
    // A note with nsize 1 has narrower limits of its own: 3 to the left and 5 to the right, even
    // with its flag shown.
    EXPECT_EQ(objectleftx(score, 1, 3, true, false), 297);
    EXPECT_EQ(objectrightx(score, 1, 3, true), 305);

    Tobjectrecord &rest = addnote(st, 400, 0, 3);
    rest.note.rest = true;
    // A rest is measured unevenly, 5 to the left and 7 to the right. Once it has a dot, the right
    // edge comes from the bounds of glyph 37 instead of the fixed 7.
    EXPECT_EQ(objectleftx(score, 1, 4, false, false), 395);
    EXPECT_EQ(objectrightx(score, 1, 4, false), 407);
    rest.note.dots = 1;
    EXPECT_EQ(objectrightx(score, 1, 4, false), 400 + symbolglyphbounds(37).right());

    // The cached head x once the chord is laid out; the accidental link.
    Tobjectrecord &b = addnote(st, 500, 0, 0);
    // The cached head lies 12 to the right of the note's x. Measures with the own-x argument false
    // start from 512, those with it true from 500, so the two left edges below are 504 and 492.
    b.note.headx = 512;
    b.note.validated = true;
    EXPECT_EQ(noteheadx(score, session, 1, 5), 512);
    EXPECT_EQ(objectleftx(score, 1, 5, false, false), 512 - 8);
    EXPECT_EQ(objectleftx(score, 1, 5, true, false), 500 - 8);
    // The offset is the note's x less its left edge. It is negative here, -4, because the cached
    // head begins to the right of the note's own x.
    EXPECT_EQ(objectleftoffset(score, 1, 5), 500 - 504);
    Tobjectrecord &acc = add(st, okaccidental, 490, 100);
    acc.sy = 29;
    // Object 6 is the accidental just added. With the last argument true, the left edge of the
    // note becomes that of its linked accidental, 490 - 15 = 475, rather than that of the head.
    b.note.nalink = 6;
    EXPECT_EQ(objectleftx(score, 1, 5, false, true), 490 - 15);
    EXPECT_EQ(objectleftx(score, 1, 6, true, false), 490);
    // An accidental has no width of its own in these measures: its right edge is the same as its
    // left edge.
    EXPECT_EQ(objectrightx(score, 1, 6, false), objectleftx(score, 1, 6, false, false));
    acc.acc.asz = 1;
    acc.acc.abrk = true;
    EXPECT_EQ(objectleftx(score, 1, 6, false, false), 490 + glyphoffsets[29].x - 12 - 2);
}

// A note's edges by its head as the layout places it, measured as they
// first were: on a copy of the note carrying the placed head's side.
TEST_F(ObjectExtents, NoteEdgesMatchACopyCarryingThePlacedHead)
{
    struct Case {
        const char *what;
        uint8_t d, dots, stem;
        bool tail, wrongside, validated;
        int16_t headx;
    };
    // The cached x agrees with the side in the laid-out cases: 109 is 100 + 9 with the stem up and
    // 91 is 100 - 9 with it down. The last two cases carry a cached x of 140 or 60 that does not
    // fit the note at 100, so using it by mistake would show.
    const Case cases[] = {
        {"laid-out crotchet", 3, 0, 0, false, false, true, 100},
        {"laid-out head moved aside, stem up", 2, 1, 0, false, true, true, 109},
        {"laid-out head moved aside, stem down", 2, 0, 1, false, true, true, 91},
        {"laid-out quaver with its flag", 4, 2, 0, true, false, true, 100},
        {"laid-out quaver moved aside", 4, 1, 0, true, true, true, 109},
        {"not laid out, cached side ignored", 3, 0, 0, false, true, false, 140},
        {"not laid out quaver", 4, 3, 1, true, false, false, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the count back makes the next stave number 1 again, which the measuring calls
        // below rely on in every case.
        score.stavecount = 0;
        Tstaverecord &st = addstave();
        // A second below in the same chord: laying it out may move a head.
        for (int p : {0, 1}) {
            Tobjectrecord &o = addnote(st, 100, p, c.d);
            o.note.dots = c.dots;
            o.note.s = c.stem;
            o.note.showtail = c.tail;
            o.note.wrongside = c.wrongside;
            o.note.validated = c.validated;
            o.note.headx = c.headx;
        }
        for (int k = 1; k <= 2; ++k) {
            const Tnotehead head = noteheadplace(score, 1, k);
            // A copy is changed, not the stored note, because the measuring functions read the
            // stored one and the own-x check below needs its side as it was set.
            Tnotedata placed = st.objects[k].note;
            placed.wrongside = head.wrongside;
            EXPECT_EQ(objectrightx(score, 1, k, false), noterightat(placed, head.x)) << k;
            EXPECT_EQ(objectleftx(score, 1, k, false, false), noteleftat(placed, head.x)) << k;
            // By its own x the cached side still counts.
            EXPECT_EQ(objectrightx(score, 1, k, true), noterightat(st.objects[k].note, 100)) << k;
        }
    }
}

TEST_F(ObjectExtents, EdgesOfOtherKinds)
{
    Tstaverecord &st = addstave();
    add(st, okclef, 30).sy = 2;
    add(st, okclef, 30).sy = 90; // beyond the clef glyphs: measured as glyph 3
    // For this barline type the edges lie 12 to the left and 13 to the right of x, so neither edge
    // can be worked out from the other.
    Tobjectrecord &bar = add(st, okbarline, 100);
    bar.barline.btyp = 4;
    Tobjectrecord &line = add(st, okline, 200);
    // The line runs leftwards from its anchor. Its edges must still come out in order, 170 on the
    // left and 200 on the right, though the anchor is the right-hand end.
    line.line.relx = -30;
    Tobjectrecord &hair = add(st, okhairpin, 250);
    hair.hairpin.hwid = 40;
    Tobjectrecord &ts = add(st, oktimesig, 300);
    ts.timesig.spec = 1;
    add(st, okarpeggiando, 350);
    Tobjectrecord &sym = add(st, oksymbol, 400);
    sym.sy = 82;

    // A clef is drawn 20 to the left of its x, so the glyph box is counted from 30 - 20 = 10.
    EXPECT_EQ(objectleftx(score, 1, 1, false, false), 10 + glyphboxes[2].left);
    EXPECT_EQ(objectrightx(score, 1, 2, false), 10 + glyphboxes[3].right);
    EXPECT_EQ(objectleftx(score, 1, 3, false, false), 88);
    EXPECT_EQ(objectrightx(score, 1, 3, false), 113);
    EXPECT_EQ(objectleftx(score, 1, 4, false, false), 170);
    EXPECT_EQ(objectrightx(score, 1, 4, false), 200);
    EXPECT_EQ(objectleftx(score, 1, 5, false, false), 250);
    EXPECT_EQ(objectrightx(score, 1, 5, false), 290);
    EXPECT_EQ(objectleftx(score, 1, 6, false, false), 300 - 17 + glyphboxes[19].left);
    EXPECT_EQ(objectrightx(score, 1, 6, false), objectleftx(score, 1, 6, false, false) + symbolwidth(19));
    EXPECT_EQ(objectleftx(score, 1, 7, false, false), 347);
    EXPECT_EQ(objectrightx(score, 1, 7, false), 353);
    EXPECT_EQ(objectleftx(score, 1, 8, false, false), 400 + symbolglyphbounds(82).left());
    EXPECT_EQ(objectrightx(score, 1, 8, false), 400 + symbolglyphbounds(82).right());
}

TEST_F(ObjectExtents, KeySignatureWidthCountsCancellingNaturals)
{
    Tstaverecord &st = addstave();
    add(st, okkeysig, 50).keysig.ks = 3;
    Tobjectrecord &change = add(st, okkeysig, 200);
    change.keysig.ks = -2;
    const int32_t left = objectleftx(score, 1, 2, false, false);
    EXPECT_EQ(left, 180 + glyphboxes[46].left);
    // The count of flats goes in as an unsigned byte, so -2 is passed as 254. Without the natural
    // flag the earlier key adds nothing to the width.
    EXPECT_EQ(objectrightx(score, 1, 2, false) - left, keywidth(uint8_t(-2)));
    change.keysig.nat = true;
    // Three naturals cancel the old sharps and two flats follow, which makes five signs at 8 each.
    // With ks 0, next, only the three naturals are left.
    EXPECT_EQ(objectrightx(score, 1, 2, false) - left, symbolwidth(44) + 8 * 5 - 5);
    change.keysig.ks = 0;
    EXPECT_EQ(objectrightx(score, 1, 2, false) - left, symbolwidth(44) + 8 * 3 - 5);
    change.keysig.ks = 4;
    // Four sharps after three cancel nothing, although nat is still set. Sharps stand 10 apart, so
    // three steps follow the first sign: 30 plus the width of glyph 46.
    EXPECT_EQ(objectrightx(score, 1, 2, false) - left, symbolwidth(46) + 10 * 4 - 10);
}

TEST_F(ObjectExtents, FirstNotesAndNearNotes)
{
    Tstaverecord &a = addstave();
    add(a, okclef, 20);
    addnote(a, 120, 0);
    Tstaverecord &b = addstave();
    Tobjectrecord &r = addnote(b, 90, 0);
    r.note.rest = true;
    addstave();
    EXPECT_EQ(firstnotex(score, 1), 120);
    // A stave without notes gives 0, but that 0 must not win as the leftmost x in the range below.
    // There the answer is 90, from a rest, which counts as a note.
    EXPECT_EQ(firstnotex(score, 3), 0);
    EXPECT_EQ(firstnotexrange(score, 1, 3), 90);
    Tobjectrecord &stemless = addnote(a, 130, 0);
    stemless.note.s = 2;
    addnote(a, 124, 0);
    EXPECT_EQ(notenear(a, 133, 5), INT32_MIN) << "a stemless note is never near";
    EXPECT_EQ(notenear(a, 123, 5), 120) << "the first in list order, not the closest";
    // From 128 the note at 120 is 8 away, too far, and the one at 130 has no stem, so 124 at a
    // distance of 4 is the first that passes.
    EXPECT_EQ(notenear(a, 128, 5), 124);
}

TEST_F(ObjectExtents, PickingDistancesAndTheNearest)
{
    Tstaverecord &st = addstave();
    session.currentstave = 1;
    Tobjectrecord &up = add(st, okline, 100, 200);
    up.line.rely = -40;
    Tobjectrecord &down = add(st, okline, 300, 100);
    down.line.rely = 40;
    Tobjectrecord &flat = add(st, okline, 400, 50);
    flat.line.relx = 60;
    EXPECT_EQ(pickdistance(score, session.currentstave, {103, 180}, up), 3 + 0) << "upwards: the midpoint";
    EXPECT_EQ(pickdistance(score, session.currentstave, {103, 110}, up), 3 + 70);
    // For a line going down, a point beside its span costs only the distance across: y 110 lies
    // between 100 and 140. Measured to the midpoint at 120, as for an upward line, it would cost
    // 10 more.
    EXPECT_EQ(pickdistance(score, session.currentstave, {303, 110}, down), 3);
    EXPECT_EQ(pickdistance(score, session.currentstave, {430, 57}, flat), 7);
    Tobjectrecord &curve = add(st, okcurve, 500, 100);
    // A curve anchor is out of reach even when the point is exactly on it, until the stave has its
    // curve option set.
    EXPECT_EQ(pickdistance(score, session.currentstave, {500, 100}, curve), INT32_MAX);
    st.curveoption = 1;
    EXPECT_EQ(pickdistance(score, session.currentstave, {500, 100}, curve), 0);
    Tobjectrecord &piece = add(st, oktext, 600, 100);
    piece.text.tatt = tacontinuation;
    EXPECT_EQ(pickdistance(score, session.currentstave, {600, 100}, piece), INT32_MAX);
    Tobjectrecord empty;
    initobjectrecord(empty);
    EXPECT_EQ(pickdistance(score, session.currentstave, {0, 0}, empty), INT32_MAX);

    EXPECT_EQ(pickobject(score, session.currentstave, {598, 100}, false), 4) << "the piece is never picked";
    EXPECT_EQ(pickobject(score, session.currentstave, {598, 100}, true), 0) << "nothing within 25";
    EXPECT_EQ(pickobject(score, session.currentstave, {900, 900}, true), 0);
    // The last argument turns on the limit of 25. Without it the nearest object is returned
    // however far away it is.
    EXPECT_NE(pickobject(score, session.currentstave, {900, 900}, false), 0);
    add(st, okclef, 500, 100); // the same distance as the anchor: the first met wins
    EXPECT_EQ(pickobject(score, session.currentstave, {500, 100}, true), 4);

    // The mouse is sent to the midpoint of the line, y 100 + 40 / 2 = 120, while the drag origin
    // stays at the anchor (300,100).
    const int k = pickobjectat(score, session.currentstave, 301, 100, true);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(movingobject, 2);
    EXPECT_EQ(dragoriginx, 300);
    EXPECT_EQ(dragoriginy, 100);
    EXPECT_EQ(display.calls, (std::vector<std::string>{"mouse 300,120", "dragged 2", "lines", "dragged 2"}));
    display.calls.clear();
    // A press that finds nothing ends the move: the object held before is drawn in ink again and
    // movingobject becomes 0.
    pickobjectat(score, session.currentstave, 900, 900, true);
    EXPECT_EQ(movingobject, 0);
    EXPECT_EQ(display.calls, std::vector<std::string>{"ink 2"});
}

TEST_F(ObjectExtents, BeamGroupEndAndCurveShape)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    Tobjectrecord &n1 = addnote(b, 100, 0, 4);
    Tobjectrecord &n2 = addnote(b, 120, 0, 4);
    n1.note.b_rt = 2;
    n2.note.b_lf = 1;
    n2.note.b_rt = 1;
    n2.note.boup = true; // on to the stave above
    Tobjectrecord &n3 = addnote(a, 140, 0, 4);
    n3.note.b_lf = 2;
    n3.note.b_bdn = true;
    uint16_t s = 2;
    int k = 1;
    // Stave and object are passed in and changed. The walk goes from object 1 to object 2 on stave
    // 2, then boup takes it to object 1 of stave 1, which has no link to the right.
    beamgroupend(score, s, k);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(k, 1);
    // A loop ends too.
    n3.note.b_rt = 1;
    n3.note.bodn = true;
    s = 2;
    k = 1;
    beamgroupend(score, s, k);
    // The links now form a ring of three notes, with no true end. The test fixes only that the
    // walk stops on one of them, not on which.
    EXPECT_TRUE((s == 1 && k == 1) || (s == 2 && (k == 1 || k == 2))) << s << " " << k;

    Tstaverecord &c = addstave();
    for (int x : {10, 50, 90}) add(c, okcurve, x);
    c.objects[1].curve.c_rt = 2;
    c.objects[2].curve.c_lf = 1;
    c.objects[2].curve.c_rt = 3;
    c.objects[3].curve.c_lf = 2;
    c.objects[2].curve.cdep = 7;
    c.objects[2].curve.catt = 5;
    // The start is the middle anchor, so the shape has to travel along the left link as well as
    // the right one.
    propagatecurveshape(score, 3, 2);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(c.objects[i].curve.cdep, 7) << i;
        EXPECT_EQ(c.objects[i].curve.catt, 5) << i;
    }
}

TEST_F(ObjectExtents, ImmobileTextsAndTextCentre)
{
    Tstaverecord &st = addstave();
    Tobjectrecord &t = add(st, oktext, 100);
    Tobjectrecord &f = add(st, okfulltext, 100);
    EXPECT_FALSE(hasimmobileattribute(t));
    // Each kind keeps its attribute in a field of its own, so the two texts are set through
    // different members.
    t.text.tatt = taimmobile;
    f.ftext.fatt = taimmobile;
    EXPECT_TRUE(hasimmobileattribute(t));
    EXPECT_TRUE(hasimmobileattribute(f));
    f.ftext.fstr = "Allegro";
    EXPECT_EQ(textcentrex(score, 1, 2), 100 + textwidth(score, 1, 2) / 2);
    EXPECT_EQ(objectrightx(score, 1, 2, false), 100 + textwidth(score, 1, 2));
    // If the width were 0, the two checks above would hold for a text that had not been measured
    // at all.
    EXPECT_GT(textwidth(score, 1, 2), 0);
}

} // namespace
