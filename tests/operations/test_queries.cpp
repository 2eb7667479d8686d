/*
 * Checks the answers that small read-mostly functions give about a score: which colour an object
 * is drawn in, whether it survives, and what a stave, a selection or a system contains. Each test
 * builds its staves with the fixture's helpers, sets fields by hand and compares the result with a
 * worked value. Staves and objects count from 1, and links between objects are plain object
 * numbers, so the order of the add, note and symbol calls is part of the test data. The colours,
 * the edit mode and the render targets are shared state, so a test sets them before it asks.
 */
#include "../support/scoretest.h"
#include "scorefixture.h"

#include "operations/curvechains.h"
#include "model/presets.h"
#include "model/session.h"
#include "platform/canvas.h"
#include "render/draw.h"

namespace {
using SmallSets = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

// Fixes the colour settings, which are globals, to known values before each test. Tests may then
// change them, or the edit mode, at will, because SetUp assigns the colours afresh for the next
// one.
class ObjectColour : public ScoreFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the colours assigned below are the ones that hold when
        // the test body starts.
        ScoreFixture::SetUp();
        // Chosen so that the mixes below can be worked out by hand.
        inkcolour = 0x000000;
        papercolour = 0xFFFFFF;
        // Colours keep red in the lowest byte and blue in the highest, so this one is pure blue.
        // The glyph test below shows the order: 0xA9ADD6 is red 0xD6 = 214, green 0xAD = 173, blue
        // 0xA9 = 169.
        selectingcolour = 0xFF0000;
        erasecolour = 0xAAD7D3;
        invisiblecolour = 0xFF00FF;
        replicatecolour = 0x368C1E;
        universalcolour = 0xC00000;
        immobilecolour = 0x1A16A0;
        transposecolour = 0x008000;
    }
    void TearDown() override
    {
        // Tests here switch rendertobitmap and hand out a canvas of a bitmap local to the test
        // body. Those settings outlive the body, so drawing state is reset before the base fixture
        // is taken down.
        resetdrawstate();
        ScoreFixture::TearDown();
    }
};

// Temporary wins over invisible, and invisible wins over global. Global mixes with replicatable
// and immobile by taking the rounded mean of each byte; without global there is no mix, and
// replicatable comes before immobile. Transposable shows only when none of these is set. Line
// start and indelible leave the ink as it is.
TEST_F(ObjectColour, AttributeCombinationsOnScreen)
{
    Tstaverecord &r = stave(100);
    struct Case {
        uint8_t gaset;
        // Worked mix for global, replicatable and immobile: the high bytes C0, 36, 1A are 192 + 54
        // + 26 = 272, a third of which rounds to 91 = 5B. The middle bytes give 162 / 3 = 54 = 36,
        // the low ones 190 / 3, rounded to 63 = 3F.
        uint32_t expected;
    } cases[] = {
        {0, 0x000000},
        {gainvisible, 0xFF00FF},
        {gatemporary, 0xA9ADD6},
        {gatemporary | gainvisible, 0xA9ADD6},
        {gaglobal | gareplicatable | gaimmobile, 0x5B363F},
        {gaglobal | gareplicatable, 0x7B460F},
        {gaglobal | gaimmobile, 0x6D0B50},
        {gaglobal, 0xC00000},
        {gaglobal | gatransposable, 0xC00000},
        {gareplicatable, 0x368C1E},
        {gareplicatable | gaimmobile, 0x368C1E},
        {gaimmobile, 0x1A16A0},
        {gaimmobile | gatransposable, 0x1A16A0},
        {gatransposable, 0x008000},
        {galinestart | gaindelible, 0x000000},
        {gainvisible | gaglobal, 0xFF00FF},
    };
    for (const Case &c : cases) {
        // Objects pile up on the one stave, so r.nobj is the number of the object just added and
        // the one to ask about.
        Tobjectrecord &o = add(r, oksymbol, 50, 100);
        o.gaset = c.gaset;
        EXPECT_EQ(objectdrawcolour(score, session, 1, r.nobj, inkcolour), c.expected) << "gaset " << int(c.gaset);
    }
}

// The same three objects are asked about on screen, for a bitmap and in preview. In the last two
// the attribute colours drop out: an object comes out either in ink or in the paper colour.
TEST_F(ObjectColour, PicturesAndPreviewShowInkOrNothing)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &invisible = add(r, oksymbol, 10, 100);
    invisible.gaset = gainvisible | gatemporary;
    Tobjectrecord &global = add(r, oksymbol, 20, 100);
    global.gaset = gaglobal | gaimmobile;
    Tobjectrecord &white = add(r, okdrawobject, 30, 100);
    white.draw.dwhite = true;

    // On screen a white-out shape shows in the erase colour.
    EXPECT_EQ(objectdrawcolour(score, session, 1, 3, inkcolour), 0xAAD7D3u);
    // The first pass has only rendertobitmap set, the second only the preview mode, which shows
    // that either one alone is enough to suppress the attribute colours.
    for (int target = 0; target < 2; ++target) {
        rendertobitmap = target == 0;
        session.editmode = target == 0 ? 1 : empreview;
        EXPECT_EQ(ispreviewmode(session), target == 1);
        // Paper colour makes the object vanish against the page. It is also temporary, which on
        // screen would have beaten invisible, so the order of the two differs here.
        EXPECT_EQ(objectdrawcolour(score, session, 1, 1, inkcolour), 0xFFFFFFu);
        EXPECT_EQ(objectdrawcolour(score, session, 1, 2, inkcolour), 0u);
        // The white-out shape, in the erase colour on screen, comes back as ink here; the caller
        // has to look at dwhite itself if it wants white.
        EXPECT_EQ(objectdrawcolour(score, session, 1, 3, inkcolour), 0u);
    }
}

TEST_F(ObjectColour, SelectionOtherColoursAndMissingStaves)
{
    Tstaverecord &r = stave(100);
    add(r, oknote, 10, 100).gaset = gaglobal;
    // The pairs are stave number, then object number.
    select({{1, 1}});
    // Selected, but not in the Selecting mode: the attribute rules.
    session.editmode = 1;
    EXPECT_EQ(objectdrawcolour(score, session, 1, 1, inkcolour), 0xC00000u);
    session.editmode = emselecting;
    EXPECT_EQ(objectdrawcolour(score, session, 1, 1, inkcolour), 0xFF0000u);
    // In the Selecting mode the selection colour replaces whatever colour was passed in, even one
    // that is not ink. Outside that mode only ink is replaced.
    EXPECT_EQ(objectdrawcolour(score, session, 1, 1, papercolour), 0xFF0000u);
    // The stave has one object, so number 2 lies past its end; the answer is the ink passed in,
    // not a read of an unused slot.
    EXPECT_EQ(objectdrawcolour(score, session, 1, 2, inkcolour), 0u);
    session.editmode = 1;
    // Any colour but ink is kept; so is ink on a stave that is not there.
    EXPECT_EQ(objectdrawcolour(score, session, 1, 1, 0x0000FF), 0x0000FFu);
    EXPECT_EQ(objectdrawcolour(score, session, 7, 1, inkcolour), inkcolour);
    // Ink means the Ink setting, not black.
    inkcolour = 0x123456;
    // Black was ink until the line above changed the setting. Now 0 is just another colour and is
    // handed back, while 0x123456 is recognised as ink and replaced by the global colour.
    EXPECT_EQ(objectdrawcolour(score, session, 1, 1, 0), 0u);
    EXPECT_EQ(objectdrawcolour(score, session, 1, 1, 0x123456), 0xC00000u);
}

// The colour reaches the page: a temporary invisible sharp drawn in the
// colour its attributes give shows red 214, green 173, blue 169 on screen.
TEST_F(ObjectColour, DrawnGlyphCarriesTheColour)
{
    initpresets();
    Bitmap page{200, 150};
    // Drawing goes to this canvas from here on, so the page must stay alive until the last
    // drawglyph call.
    setrendertargets(&page.canvas(), nullptr, nullptr);
    Tstaverecord &r = stave(100);
    Tobjectrecord &sharp = symbol(r, 46, 100, 100);
    sharp.gaset = gatemporary | gainvisible;

    // Counts exact matches only, so a blended edge pixel would belong to neither the glyph's
    // colour nor the paper.
    auto pixels = [](Bitmap &b, uint32_t colour) {
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) n += b.canvas().pixel(x, y) == colour;
        return n;
    };
    const int before = pixels(page, 0xFFFFFF);
    drawglyph(sharp.sy, sharp.x, sharp.y, Tink{objectdrawcolour(score, session, 1, 1, inkcolour), false}, false, 1.0f);
    const int drawn = pixels(page, 0xA9ADD6);
    EXPECT_GT(drawn, 20);
    // Each pixel that stopped being white must have turned into exactly the glyph's colour. A soft
    // edge or a second colour would make the sum fall short.
    EXPECT_EQ(drawn + pixels(page, 0xFFFFFF), before);
    EXPECT_EQ(pixels(page, 0), 0);

    // A global immobile object next to it shows the mix of their colours.
    Tobjectrecord &flat = symbol(r, 44, 150, 100);
    flat.gaset = gaglobal | gaimmobile;
    drawglyph(flat.sy, flat.x, flat.y, Tink{objectdrawcolour(score, session, 1, 2, inkcolour), false}, false, 1.0f);
    // An unchanged count shows that the second glyph did not paint over the first; the x positions
    // 100 and 150 keep them apart.
    EXPECT_EQ(pixels(page, 0xA9ADD6), drawn);
    EXPECT_GT(pixels(page, 0x6D0B50), 20);
}

class Survival : public ScoreFixture {};

// With minx at -200 the limit of -100 still applies: a note at -101 goes and one at -100 stays.
// The next test has minx at 25 and there minx decides, so for notes the stricter of the two limits
// counts.
TEST_F(Survival, KindRulesAndTheLeftEdge)
{
    Tstaverecord &r = stave(100);
    r.minx = -200;
    struct Case {
        uint8_t kind;
        int16_t x;
        // Sets the one field that decides the case. The lambdas capture nothing, which is what
        // lets them convert to a plain function pointer.
        void (*setup)(Tobjectrecord &);
        bool survives;
    } cases[] = {
        {okbarline, 10, [](Tobjectrecord &o) { o.barline.btyp = 8; }, true},
        {okbarline, 10, [](Tobjectrecord &o) { o.barline.btyp = 9; }, false},
        {oknote, -101, [](Tobjectrecord &) {}, false},
        {oknote, -100, [](Tobjectrecord &) {}, true},
        {oknothing, 10, [](Tobjectrecord &) {}, false},
        {oktie, 10, [](Tobjectrecord &) {}, false},
        {okcurve, 10, [](Tobjectrecord &) {}, false},
        {okcurve, 10, [](Tobjectrecord &o) { o.curve.c_lf = 3; }, true},
        {okhairpin, 10, [](Tobjectrecord &o) { o.hairpin.hwid = 0; }, false},
        {okhairpin, 10, [](Tobjectrecord &o) { o.hairpin.hwid = -5; }, true},
        {okhairpinend, 10, [](Tobjectrecord &o) { o.hairpin.hwid = 0; }, false},
        {okdrawobject, 10, [](Tobjectrecord &o) { o.draw.dtyp = 3; }, true},
        {okdrawobject, 10, [](Tobjectrecord &o) { o.draw.dtyp = 4; }, false},
        {oksymbol, -101, [](Tobjectrecord &) {}, false},
        {oktext, -100, [](Tobjectrecord &) {}, true},
    };
    for (const Case &c : cases) {
        Tobjectrecord o;
        // Initialising comes first, since x and the field written by setup must be laid over the
        // kind's starting values. The record is a loose one, not part of the stave's own objects.
        initobjectkind(o, c.kind);
        o.x = c.x;
        c.setup(o);
        EXPECT_EQ(objectsurvives(o, r), c.survives) << "kind " << int(c.kind) << " x " << c.x;
    }
}

// A note survives on the stave's own ends and nowhere beyond them.
TEST_F(Survival, NoteBoundsAreTheStavesMinxAndMaxxInclusive)
{
    Tstaverecord &r = stave(100);
    r.minx = 25;
    r.maxx = 700;
    // Both ends are tried one step outside, on the end and one step inside, so a comparison that
    // is off by one fails at 24, 25, 700 or 701.
    const struct {
        int16_t x;
        bool survives;
    } cases[] = {{24, false}, {25, true}, {26, true}, {699, true}, {700, true}, {701, false}};
    for (const auto &c : cases) {
        Tobjectrecord note;
        initobjectkind(note, oknote);
        note.x = c.x;
        EXPECT_EQ(objectsurvives(note, r), c.survives) << "x " << c.x;
    }
}

// objectsurvives does more than answer: when a note fails, the links that its tie and beam
// partners on the stave hold to it are set to 0, so they do not point at a note about to go.
TEST_F(Survival, NoteOutsideTheStaveReleasesItsPartners)
{
    Tstaverecord &r = stave(100);
    r.minx = 50;
    Tobjectrecord &left = note(r, 60, 0);
    Tobjectrecord &gone = note(r, 40, 0);
    Tobjectrecord &right = note(r, 80, 0);
    Tobjectrecord &beamed = note(r, 90, 2);
    // By number, 1 is left, 2 gone, 3 right and 4 beamed. Ties run 1 to 2 to 3 and a beam runs 2
    // to 4, each link entered at both ends. Only note 2, at x 40, lies left of minx 50.
    left.note.t_rt = 2;
    gone.note.t_lf = 1;
    gone.note.t_rt = 3;
    right.note.t_lf = 2;
    gone.note.b_rt = 4;
    beamed.note.b_lf = 2;
    EXPECT_TRUE(objectsurvives(left, r));
    EXPECT_FALSE(objectsurvives(gone, r));
    EXPECT_EQ(left.note.t_rt, 0);
    EXPECT_EQ(right.note.t_lf, 0);
    EXPECT_EQ(beamed.note.b_lf, 0);

    // A beam link to the stave below names a note there: nothing here changes.
    beamed.note.b_lf = 2;
    // The link in note 4 had to be restored first, because the earlier call cleared it. With bodn
    // set, the number 4 no longer means note 4 of this stave.
    gone.note.bodn = true;
    EXPECT_FALSE(objectsurvives(gone, r));
    EXPECT_EQ(beamed.note.b_lf, 2);
}

class StaveQueries : public ScoreFixture {};

// Text to the right of the key signature does not spoil the answer on stave 1. Stave 2 has a key
// signature but no note, and a symbol follows it: the answer is no, as it is for an empty stave
// and for a stave number that does not exist.
TEST_F(StaveQueries, KeySignatureAfterTheLastNote)
{
    Tstaverecord &a = stave(100);
    note(a, 10, 0);
    add(a, okkeysig, 20);
    add(a, oktext, 30);
    EXPECT_TRUE(keysigafterlastnote(score, 1));
    Tstaverecord &b = stave(200);
    add(b, okkeysig, 10);
    symbol(b, 137, 20, 200);
    add(b, oktext, 30);
    EXPECT_FALSE(keysigafterlastnote(score, 2));
    stave(300);
    EXPECT_FALSE(keysigafterlastnote(score, 3));
    EXPECT_FALSE(keysigafterlastnote(score, 9));
}

TEST_F(StaveQueries, RangeFlagsAndTexts)
{
    Tstaverecord &a = stave(100);
    Tstaverecord &b = stave(200);
    Tstaverecord &c = stave(300);
    b.brace = true;
    c.bthru = true;
    EXPECT_FALSE(anystavebraced(score, 1, 1));
    EXPECT_TRUE(anystavebraced(score, 1, 2));
    EXPECT_FALSE(anybarlinethrough(score, 1, 2));
    EXPECT_TRUE(anybarlinethrough(score, 3, 3));
    // A range whose first stave lies after its last is empty, so the answer is no although stave 3
    // has the flag.
    EXPECT_FALSE(anybarlinethrough(score, 3, 2));

    add(a, oktext, 10).ttyp = 1;
    EXPECT_FALSE(anyuntypedtext(score));
    add(c, okfulltext, 10).ttyp = 0;
    EXPECT_TRUE(anyuntypedtext(score));

    EXPECT_EQ(firststavewithimmobiletext(score, 1, 3), -1);
    // The two text kinds keep their flags in different fields, fatt and tatt, and the search has
    // to look at both.
    add(b, okfulltext, 20).ftext.fatt = taimmobile;
    add(c, oktext, 20).text.tatt = taimmobile;
    // Gives the number of the first stave found, not a yes or no; -1 stands for none, as other
    // flags alone do not count.
    EXPECT_EQ(firststavewithimmobiletext(score, 1, 3), 2);
    EXPECT_EQ(firststavewithimmobiletext(score, 3, 3), 3);
    add(a, oktext, 30).text.tatt = taglobal | taboxed;
    EXPECT_EQ(firststavewithimmobiletext(score, 1, 1), -1);

    for (int8_t t : {-2, -1, 0, 1, 2}) add(a, okaccidental, 40).acc.atyp = t;
    EXPECT_FALSE(anyquartertones(score, 1, 3));
    // Types -2 to 2 on stave 1 did not count; 3 and 4 of either sign do. Each round appends
    // another stave, so the range up to stavecount takes it in while 1 to 3 leaves it out.
    for (int8_t t : {-4, -3, 3, 4}) {
        add(stave(400), okaccidental, 40).acc.atyp = t;
        EXPECT_TRUE(anyquartertones(score, 2, score.stavecount)) << int(t);
        EXPECT_FALSE(anyquartertones(score, 1, 3));
        // Emptied so that the next round can only succeed through its own accidental.
        score.staves[score.stavecount]->nobj = 0;
    }
}

TEST_F(StaveQueries, SamePitchNoteBothWays)
{
    Tstaverecord &r = stave(100);
    note(r, 10, 2);            // 1
    note(r, 20, 2, true);      // 2: a rest at the same place
    note(r, 30, 3);            // 3
    note(r, 40, 2);            // 4
    note(r, 50, 2);            // 5
    // Direction 1 searches to the left and 2 to the right. From note 4 the search passes note 3,
    // at another position, and the rest 2, and ends at note 1. Zero means nothing found, also for
    // a direction other than these two.
    EXPECT_EQ(samepitchnote(r, 4, 1), 1);
    EXPECT_EQ(samepitchnote(r, 1, 2), 4);
    EXPECT_EQ(samepitchnote(r, 4, 2), 5);
    EXPECT_EQ(samepitchnote(r, 5, 2), 0);
    EXPECT_EQ(samepitchnote(r, 1, 1), 0);
    EXPECT_EQ(samepitchnote(r, 3, 1), 0);
    EXPECT_EQ(samepitchnote(r, 4, 3), 0);
}

TEST_F(StaveQueries, NamesWithoutCaseOrBlanks)
{
    EXPECT_TRUE(samenamenocase("  Violin ", "violin"));
    EXPECT_TRUE(samenamenocase("\tViolin\r", "VIOLIN"));
    // Case is ignored for accented letters of the one-byte Latin set too: C9 and E9 are capital
    // and small E acute. Each escape ends where it should because the letter T is not a hex digit.
    EXPECT_TRUE(samenamenocase("\xC9tude", "\xE9TUDE"));
    EXPECT_FALSE(samenamenocase("Violin I", "Violin II"));
    Tstaverecord &a = stave(100);
    Tstaverecord &b = stave(200);
    stave(300).sname = "FLUTE";
    EXPECT_FALSE(samestavename(score, 1, 2));  // no name is never the same
    a.sname = "Flute ";
    EXPECT_TRUE(samestavename(score, 1, 3));
    EXPECT_FALSE(samestavename(score, 1, 2));
    b.sname = "Oboe";
    EXPECT_FALSE(samestavename(score, 1, 2));
    // The result counts from 0 and is the first match, so the entry with the leading blank at 1 is
    // found before the exact one at 2.
    EXPECT_EQ(findnameinlist({"Oboe", " flute", "Flute"}, "FLUTE"), 1);
    EXPECT_EQ(findnameinlist({"Oboe"}, "Flute"), -1);
}

// A slur needs exactly two selected notes on one stave at different x. The refusals in turn: two
// notes of one chord, a rest, notes on two staves, and three notes.
TEST_F(StaveQueries, WhatTheSelectionAllows)
{
    Tstaverecord &a = stave(100);
    stave(200);
    note(a, 10, 0);                // 1
    note(a, 20, 1);                // 2
    note(a, 20, 3);                // 3 (chord with 2)
    note(a, 30, 0, true);          // 4 rest
    note(*score.staves[2], 10, 0);       // 2:1
    select({{1, 1}, {1, 2}});
    EXPECT_TRUE(canslurselection(score, session));
    select({{1, 2}, {1, 3}});
    EXPECT_FALSE(canslurselection(score, session));
    select({{1, 1}, {1, 4}});
    EXPECT_FALSE(canslurselection(score, session));
    select({{1, 1}, {2, 1}});
    EXPECT_FALSE(canslurselection(score, session));
    select({{1, 1}, {1, 2}, {1, 3}});
    EXPECT_FALSE(canslurselection(score, session));
}

TEST_F(StaveQueries, CurveSelections)
{
    Tstaverecord &a = stave(100);
    twocurves(a);
    // The set is the same whichever anchor of the curve is asked about, here the second and the
    // third.
    EXPECT_EQ(curvemembers(score, 1, 2), curvechainset(score, 1, 3));
    EXPECT_EQ(curvechainset(score, 1, 2).count(), 3u);

    // Anchors 3 and 4 belong to different curves, so merging is possible and neither shares its
    // curve with another selected anchor. Anchors 1 and 3 belong to the same curve, which turns
    // both answers to no.
    select({{1, 3}, {1, 4}});
    EXPECT_TRUE(canmergecurves(score, session));
    EXPECT_TRUE(isonlyselectedanchor(score, session, 1));
    select({{1, 1}, {1, 3}});
    EXPECT_FALSE(canmergecurves(score, session));
    EXPECT_FALSE(isonlyselectedanchor(score, session, 1));
    EXPECT_FALSE(isonlyselectedanchor(score, session, 2));
    select({{1, 1}});
    EXPECT_TRUE(isonlyselectedanchor(score, session, 1));

    // A chain that loops back on itself still ends.
    linkanchors(a, 5, 4);
    // The link from 5 back to 4 makes a ring with no last anchor. A count of 2 shows that each
    // anchor is taken once and the walk then stops.
    EXPECT_EQ(curvemembers(score, 1, 4).count(), 2u);
    EXPECT_EQ(curvechainset(score, 1, 5).count(), 2u);
}

TEST_F(SmallSets, OnlyTheFirstEightElements)
{
    uint8_t set = 0;
    // The result is the state of the bit after the change: true when it was just set, false when
    // cleared. Bit 3 is 1 << 3 = 0x08.
    EXPECT_TRUE(togglesetbit(set, 3));
    EXPECT_EQ(set, 0x08);
    EXPECT_FALSE(togglesetbit(set, 3));
    EXPECT_EQ(set, 0);
    set = 0x81;
    // Elements run from 0 to 7. Number 8 does not fit the byte, so the set stays as it was and the
    // answer is false.
    EXPECT_FALSE(togglesetbit(set, 8));
    EXPECT_EQ(set, 0x81);
    togglesetelement(set, 7);
    EXPECT_EQ(set, 0x01);
    EXPECT_EQ(setsetbit(0x01, 8, true), 0x01);
    EXPECT_EQ(setsetbit(0x01, 6, true), 0x41);
    EXPECT_EQ(setsetbit(0x41, 0, false), 0x40);
}

TEST_F(SmallSets, AttributesAndTextFlags)
{
    // Global, Immobile and Transposable cross over; the rest stays put.
    EXPECT_EQ(attributestotextflags(gaglobal | gaimmobile | gatransposable | gainvisible, taboxed | tacontinuation),
              taglobal | taimmobile | tatransposable | taboxed | tacontinuation);
    // The three shared flags are replaced, not added to: global and transposable were set in the
    // old flags but are missing from the attributes, so they are cleared.
    EXPECT_EQ(attributestotextflags(gaimmobile, taglobal | tatransposable), taimmobile);
    // The other way round, immobile is cleared for the same reason and invisible is kept. Boxed
    // has no counterpart among the attributes and is dropped.
    EXPECT_EQ(textflagstoattributes(taglobal | tatransposable | taboxed, gainvisible | gaimmobile),
              gaglobal | gatransposable | gainvisible);
}

TEST_F(StaveQueries, WeightsCountTextPieces)
{
    Tstaverecord &r = stave(100);
    note(r, 10, 0);                                  // 1: weight 1
    Tobjectrecord &head = add(r, oktext, 20);        // 2: head of 2 -> 3 -> 4
    head.text.link = 3;
    Tobjectrecord &mid = add(r, oktext, 20);
    mid.text.tatt = tacontinuation;
    mid.text.link = 4;
    add(r, oktext, 20).text.tatt = tacontinuation;   // 4: ends the chain
    Tobjectrecord &self = add(r, okfulltext, 30);    // 5: links to itself
    self.ftext.flink = 5;
    Tobjectrecord &loop = add(r, okfulltext, 40);    // 6 -> 7 -> 6
    loop.ftext.flink = 7;
    Tobjectrecord &back = add(r, okfulltext, 40);
    back.ftext.fatt = tacontinuation;
    back.ftext.flink = 6;
    // One term per object in order, 7 in all. The head of a text carries the number of its pieces
    // and the continuations weigh 0, so no piece is counted twice. Links that lead back end the
    // count: object 5 counts itself once, and 6 counts 6 and 7.
    EXPECT_EQ(setobjectweights(r), 1 + 3 + 0 + 0 + 1 + 2 + 0);
    EXPECT_EQ(r.objects[2].weight, 3);
    EXPECT_EQ(r.objects[3].weight, 0);
    EXPECT_EQ(r.objects[5].weight, 1);
    EXPECT_EQ(r.objects[6].weight, 2);
}

TEST_F(StaveQueries, ReflowNumbersRunAcrossStaves)
{
    Tstaverecord &a = stave(100);
    Tstaverecord &b = stave(200);
    add(a, okline, 10);
    add(a, okhairpin, 10);
    add(a, okline, 20);
    add(b, okhairpinend, 10);
    add(b, okline, 30);
    add(b, okhairpin, 10);
    // Lines are numbered from 1 on through the range without starting again at each stave, and the
    // result is how many there were. Hairpins have a numbering of their own and do not use up line
    // numbers.
    EXPECT_EQ(numberlines(score, 1, 2), 3);
    EXPECT_EQ(a.objects[1].line.lid, 1);
    EXPECT_EQ(a.objects[3].line.lid, 2);
    EXPECT_EQ(b.objects[2].line.lid, 3);
    // Numbering starts with the range, so the hairpin on stave 1 is not counted. A hairpin end
    // gets no number and keeps 0.
    EXPECT_EQ(numberhairpins(score, 2, 2), 1);
    EXPECT_EQ(b.objects[3].hairpin.hid, 1);
    EXPECT_EQ(b.objects[1].hairpin.hid, 0);
    EXPECT_EQ(numberlines(score, 2, 1), 0);
}

} // namespace

namespace {

using namespace sv;
using svtest::ScoreFixture;

class SystemQueries : public ScoreFixture {};

TEST_F(SystemQueries, BarlinesOfTheSystemsFirstStave)
{
    // The second argument joins this stave with the next into one system. The third stave then
    // forms a system by itself.
    Tstaverecord &top = stave(100, true);
    Tstaverecord &lower = stave(200);
    stave(300);
    add(top, okbarline, 200);
    add(lower, okbarline, 400);
    EXPECT_TRUE(barlinebetween(score, 2, 150, 250));
    EXPECT_TRUE(barlinebetween(score, 2, 250, 200));   // ends swapped, inclusive
    EXPECT_TRUE(barlinebetween(score, 1, 200, 200));
    EXPECT_FALSE(barlinebetween(score, 2, 350, 450));  // only the first stave counts
    // The system of stave 3 begins with stave 3, so the barline at 200 on stave 1 has no bearing
    // on it.
    EXPECT_FALSE(barlinebetween(score, 3, 150, 250));

    // Staves 1 and 3 begin systems; stave 3 has no barline.
    EXPECT_FALSE(systemstartwithoutbarline(score, 1, 2));
    EXPECT_TRUE(systemstartwithoutbarline(score, 1, 3));
    add(*score.staves[3], okbarline, 50);
    EXPECT_FALSE(systemstartwithoutbarline(score, 1, 3));
}

TEST_F(SystemQueries, StrayTextsAndSymbols)
{
    Tstaverecord &a = stave(100);    // lines 84..116
    Tstaverecord &b = stave(200);    // lines 184..216
    stave(300).size = 1;             // lines 290..310
    symbol(b, 70, 10, 116);          // on the line of the stave above
    add(b, oktext, 20, 117);         // just below it: fine
    add(b, okfulltext, 30, 290);     // on the top line of the stave below
    add(b, okfulltext, 30, 289);
    add(b, oknote, 40, 50);          // notes never stray
    add(a, oksymbol, 50, 184);
    // An object strays when it reaches the nearest line of a neighbouring stave. On stave 2, y 116
    // touches the bottom line above and 290 the top line below, while 117 and 289 just miss: two
    // strays. The symbol of stave 1 at 184 makes three.
    EXPECT_EQ(countstrayobjects(score, 2, 2, 1), 2);
    EXPECT_EQ(countstrayobjects(score, 1, 3, 1), 3);
    EXPECT_EQ(countstrayobjects(score, 1, 3, 2), 0);
    // A stave that begins a page has no stave above it to stray into.
    b.pagen = 2;
    score.staves[3]->pagen = 2;
    // Staves 2 and 3 now share page 2, so the text at 290 still strays, but the symbol at 116 has
    // no neighbour above. Stave 1 in turn has lost its neighbour below, and its symbol at 184
    // counts no more.
    EXPECT_EQ(countstrayobjects(score, 2, 2, 1), 1);
    EXPECT_EQ(countstrayobjects(score, 1, 1, 1), 0);
}

// With a six-line stave below on the same page the height no longer matters: the symbol at 100, in
// the middle of its own stave, counts just like the text at 60. Once that stave is on another
// page, neither does.
TEST_F(SystemQueries, EverythingStraysAboveASixLineStave)
{
    Tstaverecord &a = stave(100);
    Tstaverecord &tab = stave(300);
    tab.lines = 6;
    tab.stype = 3;
    add(a, oktext, 10, 60);
    symbol(a, 70, 20, 100);
    EXPECT_EQ(countstrayobjects(score, 1, 1, 1), 2);
    tab.pagen = 2;
    EXPECT_EQ(countstrayobjects(score, 1, 1, 1), 0);
}

} // namespace
