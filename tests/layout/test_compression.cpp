/*
 * Squeezes and stretches systems through a press, drag and release, through single steps and
 * through changes of stave width, then checks where the objects stand. Press, drag and step leave
 * a direction, a target and a column map in shared variables that the release reads, so these are
 * reset around each test. Questions get their answers from a queue filled beforehand in links,
 * which also collects the messages that tell of a refusal. The last test compares compresssystem
 * with a plain second implementation kept here, over the same map and staves.
 */
#include "layout/compression.h"
#include "layout/inkcolumns.h"
#include "layout/objectextents.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/undo.h"
#include "model/session.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "../model/scorebuilder.h"

#include <functional>
#include <vector>

namespace {

using namespace sv;

class Compression : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        resetcompression();
        score.scoreoptions.platewidth = 1000;
    }
    void TearDown() override
    {
        // One test sets the journal's levels and opens it; the reset keeps that from reaching the
        // tests after it.
        resetundo(doc);
        resetcompression();
        ScoreTest::TearDown();
    }
    // Notes at 100, 200, 300 and a barline at 400 on a stave 10..1000.
    Tstaverecord &spread()
    {
        Tstaverecord &st = addstave();
        for (int x : {100, 200, 300}) addnote(st, x, 0);
        add(st, okbarline, 400, st.sy);
        return st;
    }
};

TEST_F(Compression, ReleaseWithoutADirection)
{
    spread();
    session.currentstave = 1;
    compresspress(session, 250);
    compressdrag(doc, session, 254);   // within 5 units: nothing chosen
    EXPECT_EQ(compressdirection, 0);
    // The direction is still 0, so the release must end with the message and with mode 1 set last.
    compressatx(doc, session, 254);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "System compression");
    EXPECT_EQ(links.messages[0].text, "No objects in that direction to compress!");
    ASSERT_FALSE(links.modes.empty());
    EXPECT_EQ(links.modes.back(), 1);
}

TEST_F(Compression, SqueezingRightKeepsInkAndOrderAndImmobileTexts)
{
    Tstaverecord &st = spread();
    // At 250 the text stands between notes that do move, so its attribute alone can keep it in
    // place.
    Tobjectrecord &fixed = add(st, okfulltext, 250, st.sy - 40);
    fixed.ftext.fatt = taimmobile;
    session.currentstave = 1;
    compresspress(session, 150);
    compressdrag(doc, session, 170);
    ASSERT_EQ(compressdirection, 2);
    const int32_t target = compressiontarget;
    // Object 2, the note at 200, is the first one right of the press at 150; the target lies 7
    // units left of its ink, not of its x.
    EXPECT_EQ(target, objectleftx(score, 1, 2, false, false) - 7);
    const int32_t width2 = objectrightx(score, 1, 2, false) - objectleftx(score, 1, 2, false, false);
    compressatx(doc, session, target + 300);
    EXPECT_EQ(fixed.x, 250);
    EXPECT_LT(st.objects[1].x, st.objects[2].x);
    EXPECT_LT(st.objects[2].x, st.objects[3].x);
    EXPECT_LT(st.objects[3].x, st.objects[4].x);
    EXPECT_EQ(st.objects[1].x, 100);   // left of the pressed point: untouched
    EXPECT_GT(st.objects[2].x, 200);
    EXPECT_LE(st.objects[4].x, 1000);
    // Ink columns move by whole units and the free ones between them give way, so a note keeps its
    // width.
    EXPECT_EQ(objectrightx(score, 1, 2, false) - objectleftx(score, 1, 2, false, false), width2);
    EXPECT_TRUE(columnmap.empty());
}

TEST_F(Compression, AFullSystemIsRefusedAndLeavesNoUndoStep)
{
    Tstaverecord &st = addstave();
    st.minx = 12;
    st.maxx = 120;
    // Twenty-three notes, four units apart from 20 to 108, crowd a stave that runs from 12 to 120.
    for (int x = 20; x <= 110; x += 4) addnote(st, x, 0);
    doc.journal.levels = 20;
    undoopen(doc.journal);
    session.currentstave = 1;
    session.cursorx = 119;
    bool done = false;
    compressstep(doc, session, 1, 1, 119, done, false, true);
    ASSERT_TRUE(done);
    // Counted after the step, so the comparison at the end covers what the release alone adds to
    // the journal.
    const int32_t before = doc.journal.recordcount;
    // The step was called directly, without a drag to choose the direction, so the test sets it
    // before the release.
    compressdirection = 1;
    compressatx(doc, session, compressiontarget + 5);
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "Cannot compress: too little space available");
    EXPECT_EQ(doc.journal.recordcount, before);
}

TEST_F(Compression, WidthChangeYesKeepsRelativePositions)
{
    Tstaverecord &st = addstave();   // 10..1000
    addnote(st, 505, 0);
    // This note tells the rounding apart. Distances count from the left end at 10: 247.5 becomes
    // 248 whether halves go away from zero or to even, but 0.5 becomes 1 in the first way and 0 in
    // the second, which would put the note at 10.
    addnote(st, 11, 0);
    links.answers.push_back(mryes);
    widthchange(score, -495);   // 990 wide becomes 495: halves
    EXPECT_EQ(st.maxx, 505);
    EXPECT_EQ(st.objects[1].x, 258);   // 495 * 495 / 990 = 247.5, away from zero
    EXPECT_EQ(st.objects[2].x, 11);    // 0.5 rounds up too

    // With No the stave's end still moves, from 505 to 605, but the music stays where it was.
    links.answers.push_back(mrno);
    widthchange(score, 100);
    EXPECT_EQ(st.maxx, 605);
    EXPECT_EQ(st.objects[1].x, 258);
}

// A wider paper with the music spread: on voice and piano every line,
// hairpin, melisma and pedal mark still ends on the note it ended on.
TEST_F(Compression, SpreadWidthsCarryTheEndsWithTheirNotes)
{
    for (int i = 0; i < 2; ++i) {
        Tstaverecord &st = addstave(i == 0);
        st.maxx = 700;
        add(st, okclef, 30, st.sy).sy = 3;
        for (int x : {100, 200, 300, 400, 500}) addnote(st, x, 0);
        add(st, okbarline, 690, st.sy);
    }
    // Objects are numbered as they were added: clef 1, notes 2 to 6, barline 7. The marks added
    // below therefore start at 8 on each stave.
    Tstaverecord &voice = *score.staves[1], &piano = *score.staves[2];
    // A mark stores its end as a distance from its own x, so reach adds the two. The end stays on
    // its note only if the distance is recomputed along with x.
    struct End {
        const char *what;
        Tstaverecord &st;
        int k;
        std::function<int32_t(const Tobjectrecord &)> reach;
        int note;   // object number of the note it reaches
    };
    Tobjectrecord &line = add(voice, okline, 200, voice.sy - 40);
    line.line.relx = 300;
    Tobjectrecord &cresc = add(voice, okhairpin, 100, voice.sy + 40);
    cresc.hairpin.hwid = 200;
    Tobjectrecord &lyric = add(voice, okfulltext, 200, voice.sy + 60);
    lyric.ftext.fmel = 200;
    Tobjectrecord &pedal = add(piano, okline, 100, piano.sy + 40);
    pedal.line.ltyp = linepedal;
    pedal.line.relx = 400;
    pedal.line.count = 1;
    pedal.line.pedpts[1] = 200;
    const End ends[] = {
        {"line", voice, 8, [](const Tobjectrecord &o) { return o.x + o.line.relx; }, 6},
        {"hairpin", voice, 9, [](const Tobjectrecord &o) { return o.x + o.hairpin.hwid; }, 4},
        {"melisma", voice, 10, [](const Tobjectrecord &o) { return o.x + o.ftext.fmel; }, 5},
        {"pedal line", piano, 8, [](const Tobjectrecord &o) { return o.x + o.line.relx; }, 6},
        {"pedal point", piano, 8, [](const Tobjectrecord &o) { return o.x + int32_t(o.line.pedpts[1]); }, 4},
    };
    // The ends must meet their notes beforehand, or the same check after the change would mean
    // nothing. The line, for instance, runs from 200 over 300 units to the note at 500.
    for (const End &e : ends) ASSERT_EQ(e.reach(e.st.objects[e.k]), e.st.objects[e.note].x) << e.what;
    changestavewidths(score, 100, true);
    ASSERT_EQ(voice.maxx, 800);
    // Shows that the music did spread; had nothing moved, the checks that follow would hold by
    // themselves.
    ASSERT_GT(voice.objects[6].x, 500);
    for (int k = 2; k <= 7; ++k) EXPECT_EQ(voice.objects[k].x, piano.objects[k].x) << k;
    for (const End &e : ends) EXPECT_EQ(e.reach(e.st.objects[e.k]), e.st.objects[e.note].x) << e.what;
    EXPECT_EQ(line.x, voice.objects[3].x);
    EXPECT_EQ(lyric.x, voice.objects[3].x);
}

TEST_F(Compression, ReduceWidthRefusesThreeUnitsBeyondAndAcceptsTwo)
{
    Tstaverecord &a = addstave();
    addnote(a, 802, 0);
    Tstaverecord &b = addstave();
    addnote(b, 803, 0);
    bool ok = true;
    reducewidth(score, 800, 1000, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "Width reduction");
    EXPECT_NE(links.messages[0].text.find("Staves 2\n"), std::string::npos) << links.messages[0].text;
    // The first stave's note at 802 would be accepted, yet its end stays at 1000: one stave that
    // does not fit holds back the whole change.
    EXPECT_EQ(a.maxx, 1000);
    b.objects[1].x = 802;
    // ok comes in as false from the refusal, so the call has to set it on success as well.
    reducewidth(score, 800, 1000, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(a.maxx, 800);
    EXPECT_EQ(b.maxx, 800);
}

// A closing barline ends exactly at the system's right end: moving that end
// left must still find it and squeeze the music, not refuse.
TEST_F(Compression, MovingTheRightEndInPastAClosingBarline)
{
    Tstaverecord &st = addstave();   // 10..1000
    for (int x : {100, 200, 300}) addnote(st, x, 0);
    Tobjectrecord &bar = add(st, okbarline, 900, st.sy);
    const int k = lastobject(st);
    // Moves the barline by what its ink lacks to maxx + 1. If the ink ended at 903, the shift
    // would be 1001 - 903 = 98.
    bar.x += st.maxx + 1 - objectrightx(score, 1, k, false);
    ASSERT_EQ(objectrightx(score, 1, k, false), st.maxx + 1);
    ASSERT_TRUE(compresssystemto(doc, session, 1, 800, 2));
    EXPECT_EQ(st.maxx, 800);
    // The limit is 801, one past the new end, the same unit the barline had at the old end.
    for (int k = 1; k <= lastobject(st); ++k) EXPECT_LE(objectrightx(score, 1, k, false), 801) << k;
    EXPECT_TRUE(links.messages.empty());
}

// Voice over piano, a crescendo under the voice from its second note to its
// third: the bar squeezed towards the left end from the piano stave, the
// hairpin still opens on the third note, and the staves keep their notes
// together.
TEST_F(Compression, AHairpinKeepsToItsNotesOnEveryStave)
{
    for (int i = 0; i < 2; ++i) {
        Tstaverecord &st = addstave(i == 0);
        add(st, okclef, 30, st.sy).sy = 3;
        for (int x : {100, 200, 300}) addnote(st, x, 0);
        add(st, okbarline, 400, st.sy);
    }
    Tstaverecord &voice = *score.staves[1], &piano = *score.staves[2];
    // The hairpin runs from 200 to 300, from object 3 to object 4. It is on the voice while the
    // piano is the current stave, so it is right only if the squeeze reaches the other staves of
    // the system too.
    Tobjectrecord &cresc = add(voice, okhairpin, 200, voice.sy + 40);
    cresc.hairpin.hwid = 100;
    session.currentstave = 2;
    compresspress(session, 420);
    compressdrag(doc, session, 410);
    ASSERT_EQ(compressdirection, 1);
    compressatx(doc, session, compressiontarget - 60);
    ASSERT_TRUE(links.messages.empty());
    // The third note must have moved, or the hairpin would meet it without being adjusted.
    ASSERT_LT(voice.objects[4].x, 300);
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(voice.objects[k].x, piano.objects[k].x) << k;
    EXPECT_EQ(cresc.x, voice.objects[3].x);
    EXPECT_EQ(cresc.x + cresc.hairpin.hwid, voice.objects[4].x);
}

// A step finds the object beyond the start but counts only the ink between
// the start and the stave's end, of objects standing within the stave: none
// there, nothing to do.
TEST_F(Compression, AStepWithNoInkTowardsTheEndHasNothingToDo)
{
    struct Case {
        const char *what;
        uint8_t d;
        int32_t minx, maxx, notex, x0;
        bool nothing;
    };
    const Case cases[] = {
        {"right: the note wholly past the end", 2, 10, 1000, 1100, 990, true},
        {"right: the note just inside the end", 2, 10, 1000, 995, 990, false},
        {"right: starting past the end", 2, 10, 1000, 1100, 1050, true},
        {"left: starting before the left end", 1, 10, 1000, 8, 9, true},
        {"left: the note just inside the left end", 1, 10, 1000, 12, 13, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the score makes the next addstave build stave 1 again, so each case starts with
        // a single stave.
        score.stavecount = 0;
        links.messages.clear();
        resetcompression();
        Tstaverecord &st = addstave();
        st.minx = int16_t(c.minx);
        st.maxx = int16_t(c.maxx);
        // The music starts at the barline: no column after it is taken.
        add(st, okbarline, 50, st.sy);
        addnote(st, c.notex, 0);
        bool done = false;
        compressstep(doc, session, 1, c.d, c.x0, done, false, true);
        // done is true in both outcomes: it tells that the step has finished, not that there is
        // something to squeeze. The message and the empty map tell that.
        EXPECT_TRUE(done);
        const bool told = !links.messages.empty() && links.messages.back().text == "Nothing to do!";
        EXPECT_EQ(told, c.nothing);
        EXPECT_EQ(columnmap.empty(), c.nothing);
    }
}

// The squeeze as it was first written, column by column over the whole
// map: the oracle for the one that walks only the columns that move.
bool squeezedcolumnbycolumn(std::vector<Tstaverecord> &staves, const std::vector<uint8_t> &map, int32_t high, int32_t t,
                            int32_t x, uint8_t d)
{
    // A column outside the map or above high counts as free, so a map shorter than high can be
    // used without reading past its end.
    auto occupied = [&](int32_t c) { return c >= 0 && c <= high && size_t(c) < map.size() && map[size_t(c)]; };
    auto between = [&](int32_t a, int32_t b) {
        int32_t n = 0;
        for (int32_t c = std::max(a, 0); c <= b && c <= high; ++c) n += occupied(c);
        return n;
    };
    if (map.empty() || d == 0) return false;
    const Tstaverecord &head = staves.front();
    // The range includes both ends. With minx 10, t 110, 40 ink columns and x 70, free is 60 and
    // span is 20, so a free column shrinks to a third. If t itself is free, the walk reaches it at
    // 10 + 40 + 60 / 3 = 70, which is x.
    const int32_t n = d == 1 ? between(head.minx, t) : between(t, head.maxx);
    const int32_t free = d == 1 ? t - head.minx - n : head.maxx - t - n;
    const int32_t span = d == 1 ? x - head.minx - n : head.maxx - x - n;
    // Leaves before the division below and before any object is touched, so a refused squeeze
    // changes nothing.
    if (free <= 0) return false;
    double ratio = double(span) / double(free);
    // When the ink needs more room than x leaves, the free columns shrink to nothing instead of
    // running backwards, and the ink then reaches beyond x.
    if (ratio < 0) ratio = 0;
    // Each column first maps to itself, so those outside the stretch walked below stay put.
    std::vector<int32_t> moved(size_t(high) + 1);
    for (int32_t c = 0; c <= high; ++c) moved[size_t(c)] = c;
    double pos = d == 1 ? head.minx : head.maxx;
    if (d == 1) {
        for (int32_t c = head.minx; c <= t; ++c) {
            // The place is stored before pos advances, so the fixed end maps to itself. Columns
            // the table cannot hold still advance pos, which matters for a left end of -40.
            if (c >= 0 && c <= high) moved[size_t(c)] = roundeven32(pos);
            pos += occupied(c) ? 1 : ratio;
        }
    } else {
        for (int32_t c = head.maxx; c >= t; --c) {
            if (c >= 0 && c <= high) moved[size_t(c)] = roundeven32(pos);
            pos -= occupied(c) ? 1 : ratio;
        }
    }
    auto to = [&](int32_t c) { return c >= 0 && c < int32_t(moved.size()) ? moved[size_t(c)] : c; };
    for (Tstaverecord &r : staves)
        for (int k = 1; k <= lastobject(r); ++k) {
            Tobjectrecord &o = r.objects[k];
            if (istextobject(o) && hasimmobileattribute(o)) continue;
            // Both ends are mapped from the old x, and o.x is overwritten last. A hairpin at 160
            // with width 290 has its end at column 450 mapped on its own, and the new width is the
            // difference between the two results.
            const int32_t x0 = o.x, nx = to(x0);
            if (o.typ == okline) {
                o.line.relx = int16_t(to(x0 + o.line.relx) - nx);
                if (o.line.ltyp == 6)
                    for (int p = 1; p <= o.line.count && p <= 30; ++p)
                        o.line.pedpts[p] = uint16_t(to(x0 + int16_t(o.line.pedpts[p])) - nx);
            } else if (o.typ == oktext && o.text.emel > 0) {
                o.text.emel = int16_t(to(x0 + o.text.emel) - nx);
            } else if (o.typ == okfulltext && o.ftext.fmel > 0) {
                o.ftext.fmel = int16_t(to(x0 + o.ftext.fmel) - nx);
            } else if (o.typ == okhairpin) {
                o.hairpin.hwid = int16_t(to(x0 + o.hairpin.hwid) - nx);
            }
            o.x = int16_t(nx);
        }
    return true;
}

// Every object's places: x and the reaches the squeeze moves with it.
std::vector<int32_t> places(const Tstaverecord &r)
{
    std::vector<int32_t> v;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        v.push_back(o.x);
        if (o.typ == okline) {
            v.push_back(o.line.relx);
            for (int p = 1; p <= o.line.count; ++p) v.push_back(o.line.pedpts[p]);
        }
        if (o.typ == oktext) v.push_back(o.text.emel);
        // Taken for immobile texts too, so the comparison also notices a melisma length changed on
        // a text that must not move.
        if (o.typ == okfulltext) v.push_back(o.ftext.fmel);
        if (o.typ == okhairpin) v.push_back(o.hairpin.hwid);
    }
    return v;
}

TEST_F(Compression, SqueezeMatchesTheColumnByColumnWalk)
{
    struct Case {
        const char *what;
        int32_t minx, maxx, high, mapsize, t, x;
        uint8_t d;
    };
    const Case cases[] = {
        {"squeezed right", 10, 1000, 1200, 1201, 300, 500, 2},
        {"squeezed left", 10, 1000, 1200, 1201, 700, 400, 1},
        {"stretched right", 10, 1000, 1200, 1201, 500, 300, 2},
        {"stretched left", 10, 1000, 1200, 1201, 400, 700, 1},
        {"from a column before the page", 10, 1000, 1200, 1201, -30, 100, 2},
        {"from a left end before the page", -40, 1000, 1200, 1201, 200, 150, 1},
        {"right end past the map", 10, 1300, 1200, 1201, 400, 600, 2},
        {"squeezed left from a column past the map", 10, 1300, 1200, 1201, 1250, 700, 1},
        {"map shorter than its high column", 10, 1000, 1200, 800, 300, 650, 2},
        {"map shorter, squeezed left", 10, 1000, 1200, 800, 900, 500, 1},
        {"past the far end: no room given", 10, 1000, 1200, 1201, 300, 1100, 2},
        {"no free column", 10, 1000, 1200, 1201, 990, 995, 2},
        {"target past the right end", 10, 1000, 1200, 1201, 1010, 900, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetcompression();
        score.stavecount = 0;
        for (int i = 0; i < 2; ++i) {
            Tstaverecord &st = addstave(i == 0);
            st.minx = int16_t(c.minx);
            st.maxx = int16_t(c.maxx);
            // The notes lie beyond both ends of the stave, on the ends and around column 300,
            // where some cases start. One of them stands at 450 on the first stave and 451 on the
            // second, so the staves are not mere copies.
            for (int x : {-20, 5, 10, 150, 299, 300, 301, 450 + i, 999, 1000, 1150, 1250}) addnote(st, x, 0);
            Tobjectrecord &pedal = add(st, okline, 200, st.sy + 40);
            pedal.line.relx = 300;
            pedal.line.ltyp = 6;
            pedal.line.count = 3;
            pedal.line.pedpts[1] = 50;
            pedal.line.pedpts[2] = 120;
            pedal.line.pedpts[3] = 300;
            // A line or hairpin may reach leftwards: this one ends at 700, and the second hairpin
            // below at 550.
            add(st, okline, 900, st.sy + 40).line.relx = -200;
            add(st, oktext, 250, st.sy - 40).text.emel = 100;
            add(st, oktext, 260, st.sy - 40);
            add(st, okfulltext, 400, st.sy - 40).ftext.fmel = 60;
            add(st, okhairpin, 160, st.sy + 30).hairpin.hwid = 290;
            add(st, okhairpin, 700, st.sy + 30).hairpin.hwid = -150;
            Tobjectrecord &fixed = add(st, okfulltext, 350, st.sy - 40);
            fixed.ftext.fatt = taimmobile;
            fixed.ftext.fmel = 30;
        }
        std::vector<uint8_t> map(size_t(c.mapsize));
        // Any value but 0 is ink, however many objects marked it.
        const uint8_t marks[] = {1, 0x80, 0xFF, 3};
        // 7919 leaves 2 when divided by 13, so below 960 columns 0, 1, 2, 7 and 8 of every 13 are
        // ink, giving runs of ink and gaps of different lengths.
        for (size_t i = 0; i < map.size(); ++i) map[i] = (i * 7919 % 13) < 5 ? marks[i % 4] : 0;
        // Every column from 960 to the end is ink: the last case has no room.
        for (size_t i = 960; i < map.size(); ++i) map[i] = 1;
        const std::vector<int32_t> before = places(*score.staves[1]);
        // Copies taken before the squeeze: the column walk works on these, the tested call on the
        // score itself.
        std::vector<Tstaverecord> expected{*score.staves[1], *score.staves[2]};
        const bool expectdone = squeezedcolumnbycolumn(expected, map, c.high, c.t, c.x, c.d);
        // The map is put in place by hand instead of being built from the objects, so its ink need
        // not match the notes and its size can differ from high.
        columnmap = map;
        columnmaphigh = c.high;
        EXPECT_EQ(compresssystem(score, 1, 2, c.t, c.x, c.d), expectdone);
        // Also compared when both refuse, as with t at 990, where 11 ink columns leave 1000 - 990
        // - 11 = -1 free; the places must then be the old ones.
        for (int s = 1; s <= 2; ++s) EXPECT_EQ(places(*score.staves[s]), places(expected[size_t(s - 1)])) << s;
        // A squeeze that moved nothing would prove nothing.
        if (expectdone) EXPECT_NE(places(expected[0]), before);
    }
}

} // namespace
