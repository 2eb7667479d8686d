/*
 * Exercises the operations that question, align and copy the selected objects of a score. A test
 * builds staves with a few objects, selects some by stave and object number, runs the operation,
 * then reads the object records or the messages caught by the hooks. Score, session and document
 * belong to the fixture, so selection and undo journal are reset around each test. Block copying
 * has a derived fixture that adds four staves and a source and target block.
 */
#include "operations/objectedit.h"

#include "model/extents.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/session.h"
#include "scorefixture.h"
#include "../support/scriptedhooks.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "../support/stavebytes.h"

#include <functional>

namespace {

using namespace sv;

// Object numbers start at 1 and follow the order of adding, so the tests can write links between
// objects as plain numbers.
class Objectedit : public svtest::ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        resetselection(session);
        resetundo(doc);
        resetterminology();
        // Fonts 2 and 3 share name and bold but differ in size and italic, which lets one pair of
        // texts give both equal and mixed answers.
        score.scorefonts[1] = Tscorefont{true, "Times New Roman", 12, 0, 0, 0};
        score.scorefonts[2] = Tscorefont{true, "Arial", 12, fontbold, 0, 0};
        score.scorefonts[3] = Tscorefont{true, "Arial", 14, fontbold | fontitalic, 0, 0};
    }
    void TearDown() override
    {
        resetundo(doc);
        resetselection(session);
        ScoreFixture::TearDown();
    }
    // Tests hold the returned reference while they add more objects to the stave, so they rely on
    // earlier objects staying where they are in memory.
    static Tobjectrecord &text(Tstaverecord &r, int16_t x, int32_t y, const std::string &t, uint8_t font = 1)
    {
        Tobjectrecord &o = add(r, okfulltext, x, y);
        o.ftext.ffnt = font;
        o.ftext.fstr = t;
        return o;
    }
    // Selects objects first..last of stave s.
    void selectrange(uint16_t s, int first, int last)
    {
        // Selecting adds to what is already selected; a test that needs a fresh selection calls
        // clearselection first.
        for (int k = first; k <= last; ++k) selectobject(session, s, k);
    }
    svtest::Scriptedhooks hooks;
};

TEST_F(Objectedit, NoteReductionsGiveTheCommonValueOrNoChange)
{
    Tstaverecord &r = stave(100);
    for (int k = 0; k < 3; ++k) note(r, int16_t(100 + 50 * k), 0);
    struct Case {
        const char *name;
        // A plain function pointer is enough, because a lambda without captures converts to it, as
        // the stem length case needs.
        int (*query)(const Tscore &, const Tsession &);
        std::function<void(Tnotedata &, int)> set; // the value of note i
        int mixed;                                 // also the answer for nothing selected
        int uniform;                               // every note as note 0
    };
    // In the mixed round a setter must give some note a value other than note 0's. Duration sets
    // 3, 3, 4 and expects 8; then index 0 for all three sets 3, 3, 3 and expects 3. Shortening
    // reads the other way round from its field: xautosh false answers 1.
    const std::vector<Case> cases = {
        {"duration", selectionduration, [](Tnotedata &n, int i) { n.d = i < 2 ? 3 : 4; }, 8, 3},
        {"stem", selectionstem, [](Tnotedata &n, int i) { n.s = uint8_t(i); }, 4, 0},
        {"dots", selectiondots, [](Tnotedata &n, int i) { n.dots = uint8_t(i == 1); }, -1, 0},
        {"stem length",
         [](const Tscore &score, const Tsession &session) {
             // The no-change constant is turned into -99, a number outside the lengths -3 to -5
             // set here, so that the case fits the table's int columns.
             return selectionstemlength(score, session) == nochangestemlength ? -99 : int(selectionstemlength(score, session));
         },
         [](Tnotedata &n, int i) { n.linc = int8_t(-3 - i); }, -99, -3},
        {"head", selectionhead, [](Tnotedata &n, int i) { n.head = uint8_t(i + 1); }, 15, 1},
        {"size", selectionnotesize, [](Tnotedata &n, int i) { n.nsize = uint8_t(i); }, 6, 0},
        {"staccato", selectionstaccato, [](Tnotedata &n, int i) { n.stac = uint8_t(i + 2); }, 5, 2},
        {"emphasis", selectionemphasis, [](Tnotedata &n, int i) { n.emp = uint8_t(i); }, 7, 0},
        {"shortening", selectionautoshorten, [](Tnotedata &n, int i) { n.xautosh = i == 2; }, 2, 1},
        {"white", selectionwhite, [](Tnotedata &n, int i) { n.white = i == 0; }, 2, 1},
    };
    for (const Case &c : cases) {
        // Without this the notes selected by the case before would still be there, and the first
        // query would not be the one for an empty selection.
        clearselection(session);
        EXPECT_EQ(c.query(score, session), c.mixed) << c.name;
        selectrange(1, 1, 3);
        for (int i = 0; i < 3; ++i) c.set(r.objects[i + 1].note, i);
        EXPECT_EQ(c.query(score, session), c.mixed) << c.name;
        for (int i = 0; i < 3; ++i) c.set(r.objects[i + 1].note, 0);
        EXPECT_EQ(c.query(score, session), c.uniform) << c.name;
    }
    // The three notes are still selected from the last case. Their positions now differ, yet the
    // answer is the first note's 0 and not a mixed value.
    r.objects[2].note.p = 4;
    EXPECT_EQ(selectionfirstposition(score, session), 0);
}

TEST_F(Objectedit, AllRestsTurnsZeroAtTheFirstNote)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0, true);
    note(r, 200, 0, true);
    note(r, 300, 0);
    // An empty selection answers 0, although no note in it contradicts "all rests".
    EXPECT_EQ(selectionallrests(score, session), 0);
    selectrange(1, 1, 2);
    EXPECT_EQ(selectionallrests(score, session), 1);
    selectobject(session, 1, 3);
    EXPECT_EQ(selectionallrests(score, session), 0);
}

TEST_F(Objectedit, TiedBackStates)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 2);
    note(r, 200, 2);
    note(r, 300, 2);
    note(r, 400, 5);
    // t_lf holds the object number of the partner on the left. Notes 2 and 3 stand at the same
    // position as their partners; note 4 stands at 5 and its partner at 2, so only
    // tiedbackotherstate answers for it.
    r.objects[2].note.t_lf = 1;
    r.objects[2].note.t_ov = true;
    r.objects[3].note.t_lf = 2;
    r.objects[4].note.t_lf = 3;
    EXPECT_EQ(tiedbackstate(score, 1, r.objects[2].note), 1);
    EXPECT_EQ(tiedbackstate(score, 1, r.objects[3].note), 2);
    EXPECT_EQ(tiedbackstate(score, 1, r.objects[4].note), 0);
    EXPECT_EQ(tiedbackotherstate(score, 1, r.objects[4].note), 2);
    EXPECT_EQ(tiedbackotherstate(score, 1, r.objects[3].note), 0);
    selectrange(1, 2, 3);
    // Note 2 gives 1 and note 3 gives 2, and the disagreement is reported as 3. Once t_ov is set
    // on note 3 as well, both give 1.
    EXPECT_EQ(selectiontiedback(score, session), 3);
    r.objects[3].note.t_ov = true;
    EXPECT_EQ(selectiontiedback(score, session), 1);
    EXPECT_EQ(selectiontiedbackother(score, session), 0);
}

TEST_F(Objectedit, TextFlagsAndFontsCompareTextsOnly)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &a = text(r, 100, 50, "a", 2);
    note(r, 200, 0);
    Tobjectrecord &b = text(r, 300, 50, "b", 3);
    a.ftext.fatt = taimmobile;
    b.ftext.fatt = taimmobile | taboxed;
    // With nothing selected the flag query answers 2, the same as for mixed texts, while the font
    // comparison answers 0.
    EXPECT_EQ(selectiontextflag(score, session, 1), 2);
    EXPECT_EQ(selectionfontsizesame(score, session), 0);
    selectrange(1, 1, 3);
    // Both texts carry taimmobile and only b carries taboxed, hence 1 here and 2 for flag 3. The
    // note between them does not disturb the result.
    EXPECT_EQ(selectiontextflag(score, session, 1), 1);
    EXPECT_EQ(selectiontextflag(score, session, 3), 2);
    EXPECT_EQ(selectiontextflag(score, session, 0), 0);
    EXPECT_EQ(selectiontextflag(score, session, 9), 0);
    EXPECT_EQ(selectionfontnamesame(score, session), 1);
    EXPECT_EQ(selectionfontsizesame(score, session), 2);
    EXPECT_EQ(selectionfontstylesame(score, session), 2);
    // Style 0 is bold, which both fonts have; style 1 is italic, which only font 3 has, so it is
    // mixed.
    EXPECT_EQ(selectionfontstyle(score, session, 0), 1);
    EXPECT_EQ(selectionfontstyle(score, session, 1), 2);
    EXPECT_EQ(selectionfontstyle(score, session, 8), 0);
    // A note first, then a text: mixed.
    clearselection(session);
    selectobject(session, 1, 2);
    selectobject(session, 1, 1);
    EXPECT_EQ(selectiontextflag(score, session, 1), 2);
    r.objects[2].gaset = gaglobal;
    a.gaset = gaglobal;
    // Unlike the text flags, this query also takes the note into account: both selected objects
    // are set to gaglobal.
    EXPECT_EQ(selectionglobal(score, session), 1);
}

TEST_F(Objectedit, VerticalAlignmentMovesFreeObjectsOnly)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &line = add(r, okline, 100, 60);
    // A line is centred on half its rise, 60 + 20 / 2.
    line.line.rely = 20;                      // reference 70
    Tobjectrecord &t = text(r, 200, 40, "Allegro");
    note(r, 300, 0);
    // Measured before the call, since aligning changes the text's y and the expected mean needs
    // the old centre.
    const int32_t texty = objectcentrey(score, t);
    selectrange(1, 1, 3);
    alignselectedobjects(score, session, false, true, session.focusstave, session.focusobject);
    // The mean covers the line and the text but not the note. nearbyint takes a half to the even
    // neighbour by default, so 60.5 would become 60; another rounding could miss by one.
    const int32_t target = int32_t(std::nearbyint((70.0 + texty) / 2));
    EXPECT_EQ(objectcentrey(score, r.objects[1]), target);
    EXPECT_EQ(objectcentrey(score, r.objects[2]), target);
    EXPECT_EQ(r.objects[3].y, 100);
    EXPECT_TRUE(hooks.messages.empty());
}

TEST_F(Objectedit, AlignmentToTheFocusObjectOrRefused)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &h = add(r, okhairpin, 100, 60);
    // Half the width in whole numbers: 100 + 41 / 2 = 120.
    h.hairpin.hwid = 41;                       // centre 120
    Tobjectrecord &s = symbol(r, 40, 300, 60);
    Tobjectrecord &a = add(r, okcurve, 400, 60);
    Tobjectrecord &b = add(r, okcurve, 450, 60);
    // The two anchors name each other by object number, which makes them one curve.
    a.curve.c_rt = 4;
    b.curve.c_lf = 3;
    selectrange(1, 1, 4);
    session.focusstave = 1;
    // With a focus object set, its centre is the target instead of the mean, so the hairpin itself
    // stays put.
    session.focusobject = 1;
    alignselectedobjects(score, session, true, false, session.focusstave, session.focusobject);
    EXPECT_EQ(objectcentrex(score, r, 1), 120);
    EXPECT_EQ(objectcentrex(score, r, 2), 120);
    // Two anchors of one curve: neither moves.
    EXPECT_EQ(a.x, 400);
    EXPECT_EQ(b.x, 450);
    // A symbol's centre lies at its x plus an offset from the table, so x has to end up that much
    // away from 120.
    EXPECT_EQ(s.x, 120 - symboloffsets[40].x);

    clearselection(session);
    selectobject(session, 1, 3);
    selectobject(session, 1, 4);
    // The curve's anchors are the whole selection and neither can be aligned, so the count falls
    // below two. Asking for both directions still gives a single message.
    alignselectedobjects(score, session, true, true, session.focusstave, session.focusobject);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].caption, "Object alignment");
    EXPECT_EQ(hooks.messages[0].text, "There are less than two objects in the box which can be aligned.\n\nNo action taken.");
    EXPECT_EQ(a.x, 400);
}

TEST_F(Objectedit, TextCentresMeasureTheWholeChain)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &head = add(r, oktext, 100, 40);
    head.text.font = 1;
    head.text.text = "Andante co";
    // The link is the object number of the next piece. The break falls inside a word, and the
    // expected width is that of the joined string, not of the first piece.
    head.text.link = 2;
    Tobjectrecord &piece = add(r, oktext, 0, 0);
    piece.text.tatt = tacontinuation;
    piece.text.text = "n moto";
    EXPECT_EQ(objectcentrex(score, r, 1), 100 + scoremusictextwidth(score, 1, "Andante con moto") / 2);
    // A continuation has no centre of its own and answers 0.
    EXPECT_EQ(objectcentrex(score, r, 2), 0);
    EXPECT_EQ(objectcentrey(score, head), 40 + scoretextheight(score, 1, "Andante co") / 2);
}

// Two systems of two staves, the second 300 below the first: stave 1 is copied to 3 and stave 2 to
// 4.
class Blockcopy : public Objectedit {
protected:
    void SetUp() override
    {
        Objectedit::SetUp();
        stave(100, true);
        stave(200, false);
        stave(400, true);
        stave(500, false);
        session.block.firststave = 1;
        session.block.laststave = 2;
        session.block.targetfirststave = 3;
        session.block.targetlaststave = 4;
        session.block.start = QPoint(90, 80);
        // The drag goes from (90, 80) to (190, 390), 310 down. The staves themselves account for
        // 300 of that, which leaves 10.
        session.block.dragstart = QPoint(190, 390);     // dx 100, dy 10 against the staves
    }
    Tstaverecord &st(int s) { return *score.staves[s]; }
};

TEST_F(Blockcopy, CopiesKeepLinksInsideTheBlockOnly)
{
    note(st(1), 100, 2);
    note(st(1), 150, 2);
    note(st(1), 200, 2);
    st(1).objects[1].note.t_rt = 2;
    st(1).objects[2].note.t_lf = 1;
    st(1).objects[2].note.t_rt = 3;       // to a note left out of the block
    st(1).objects[3].note.t_lf = 2;
    text(st(1), 120, 60, "dolce");
    // A beam running on to stave 2.
    note(st(1), 300, 0).note.b_rt = 1;
    st(1).objects[5].note.d = 4;
    st(1).objects[5].note.bodn = true;
    note(st(2), 300, 0).note.b_lf = 5;
    st(2).objects[1].note.b_bup = true;
    // A note already on the target takes number 1, so the copies start at 2 and their links have
    // to be renumbered.
    note(st(3), 50, 0);
    selectobject(session, 1, 1);
    selectobject(session, 1, 2);
    selectobject(session, 1, 4);
    selectobject(session, 1, 5);
    selectobject(session, 2, 1);
    ASSERT_TRUE(copyblockselection(doc, session, false));
    const Tstaverecord &t = st(3);
    ASSERT_EQ(t.nobj, 5);
    EXPECT_EQ(t.objects[2].x, 200);
    // A note moves by the distance between the staves alone; the extra 10 of the drag would take
    // it off its position.
    EXPECT_EQ(t.objects[2].y, st(1).objects[1].y + 300);
    // The source link 1 to 2 becomes 2 to 3 on the target.
    EXPECT_EQ(t.objects[2].note.t_rt, 3);
    EXPECT_EQ(t.objects[3].note.t_lf, 2);
    EXPECT_EQ(t.objects[3].note.t_rt, 0);
    // The text stands free: it also takes the block's own vertical shift.
    EXPECT_EQ(t.objects[4].x, 220);
    EXPECT_EQ(t.objects[4].y, 60 + 300 + 10);
    const Tnotedata &beamed = t.objects[5].note;
    // Both ends of the beam were selected, but it joins two staves, so the copies lose the links
    // and the flags that go with them.
    EXPECT_EQ(beamed.b_rt, 0);
    EXPECT_FALSE(beamed.bodn || beamed.boup || beamed.b_bup || beamed.b_bdn);
    const Tnotedata &other = st(4).objects[1].note;
    EXPECT_EQ(other.b_lf, 0);
    EXPECT_FALSE(other.b_bup);
    // The sources stay when copying.
    EXPECT_EQ(st(1).nobj, 5);
    EXPECT_EQ(st(1).objects[5].note.bodn, true);
}

TEST_F(Blockcopy, CapacityIsTwoHundredAndFiftyOneObjects)
{
    for (int k = 0; k < 200; ++k) add(st(1), oksymbol, int16_t(10 + 4 * k), 90);
    for (int k = 0; k < 51; ++k) add(st(3), oksymbol, int16_t(10 + 4 * k), 390);
    selectrange(1, 1, 200);
    // The journal needs its levels and an open step before the record count means anything.
    doc.journal.levels = 20;
    undoopen(doc.journal);
    ASSERT_TRUE(copyblockselection(doc, session, false));
    // 200 copied onto 51 is exactly the limit; the second half tries 200 onto 52.
    EXPECT_EQ(st(3).nobj, 251);
    EXPECT_EQ(doc.journal.recordcount, 2);
    EXPECT_TRUE(hooks.messages.empty());

    Tstaverecord &t = st(4);
    for (int k = 0; k < 52; ++k) add(t, oksymbol, int16_t(10 + 4 * k), 490);
    // Stave 1's objects would otherwise be copied again, taking stave 3 to 451.
    clearselection(session);
    for (int k = 0; k < 200; ++k) add(st(2), oksymbol, int16_t(10 + 4 * k), 190);
    selectrange(2, 1, 200);
    // A copy by value, taken so that the stave can be compared byte for byte after the refusal.
    const Tstaverecord before = t;
    const int records = doc.journal.recordcount;
    EXPECT_FALSE(copyblockselection(doc, session, false));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].caption, "Stave full");
    EXPECT_EQ(hooks.messages[0].kind, mterror);
    EXPECT_EQ(hooks.messages[0].text, "This copy operation would give too many objects on the target stave.\nCannot comply.");
    EXPECT_TRUE(svtest::stavebytes(before) == svtest::stavebytes(t));
    // The refusal has to come before the stave is saved for undo, or an empty step would be left
    // behind.
    EXPECT_EQ(doc.journal.recordcount, records);
}

TEST_F(Blockcopy, MoveDeletesTheSourcesAndClearsCoveredBarRests)
{
    score.scoreoptions.fullbarrest = 1;
    // The barlines at 100, 200 and 300 make two bars with one rest in each.
    add(st(3), okbarline, 100, 400);
    Tobjectrecord &rest1 = note(st(3), 150, 0, true);
    rest1.note.d = 1;
    add(st(3), okbarline, 200, 400);
    Tobjectrecord &rest2 = note(st(3), 250, 0, true);
    rest2.note.d = 1;
    add(st(3), okbarline, 300, 400);
    note(st(1), 20, 0);
    note(st(1), 60, 1);
    selectrange(1, 1, 2);
    // Source and target are narrowed together so that both cover one stave.
    session.block.laststave = 1;
    session.block.targetlaststave = 3;
    ASSERT_TRUE(copyblockselection(doc, session, true));
    // Notes land at 120 and 160: the first bar's rest goes, the second stays.
    EXPECT_EQ(st(1).nobj, 0);
    int rests = 0, notes = 0;
    // Removing a rest and adding notes can shift the object numbers, so the objects are counted by
    // type and the surviving rest is known by its x.
    for (int k = 1; k <= st(3).nobj; ++k) {
        const Tobjectrecord &o = st(3).objects[k];
        if (o.typ != oknote) continue;
        if (o.note.rest) {
            ++rests;
            EXPECT_EQ(o.x, 250);
        } else {
            ++notes;
        }
    }
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(notes, 2);
}

} // namespace
