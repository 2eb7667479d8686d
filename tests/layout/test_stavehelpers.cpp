/*
 * Builds small scores object by object and checks the functions that name staves, drop off-plate
 * objects, tidy full-bar rests, gather objects for a move, measure note heads and place braces.
 * The fixture fixes the plate width at 1200, which is why 5 and 1300 serve as positions near or
 * past an edge. Objects are addressed from 1 in the order they were added, so an index in an
 * assertion follows from the build lines above it.
 */
#include "layout/stavehelpers.h"
#include "model/defaultnames.h"
#include "model/objects.h"
#include "model/staves.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/session.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"
#include "../support/scriptedhooks.h"

#include <cstring>

namespace {

using namespace sv;

class StaveHelpers : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so nothing it does can replace the options set here.
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.fullbarrest = 1;
        score.scoreoptions.platewidth = 1200;
        score.scoreoptions.plateheight = 1600;
    }
    void TearDown() override
    {
        // The naming test switches language to 1 and does not switch it back, so terminology is
        // reset here before the next test.
        resetterminology();
        ScoreTest::TearDown();
    }
    static Tobjectrecord &addrest(Tstaverecord &st, int x, uint8_t d = 1)
    {
        Tobjectrecord &o = addnote(st, x, 0, d);
        o.note.rest = true;
        return o;
    }
    // Packs a 3/4 time signature into the four-byte form that fixfullbarrests takes. Top and
    // bottom are set after initobjectkind, so its defaults cannot replace them, and memcpy lifts
    // the first four payload bytes without an aliasing cast.
    static uint32_t threefour()
    {
        Tobjectrecord t{};
        initobjectkind(t, oktimesig);
        t.timesig.top = 3;
        t.timesig.bot = 4;
        uint32_t v;
        std::memcpy(&v, t.payload, 4);
        return v;
    }
};

TEST_F(StaveHelpers, DefaultNameFromPlaceInSystemInEitherLanguage)
{
    // Stave 1 is a system by itself and staves 2 to 4 are joined, so stave 3 is the second of its
    // system and takes the number 2, not 3.
    addstave();
    addstave(true);
    addstave(true);
    addstave();
    defaultstavename(score, 3);
    EXPECT_EQ(score.staves[3]->sname, "STAVE 2");
    score.staves[3]->sname = "";
    language = 1;
    defaultstavename(score, 3);
    EXPECT_EQ(score.staves[3]->sname, "STAFF 2");
    score.staves[2]->sname = "Oboe";
    defaultstavename(score, 2);
    EXPECT_EQ(score.staves[2]->sname, "Oboe");
}

TEST_F(StaveHelpers, OffPlateByKindAndDeletionOnlyWithTheFlag)
{
    Tstaverecord &a = addstave();
    // Objects 1 and 2 share x 5, but only the key signature counts as off the plate there: the
    // limit depends on the kind.
    add(a, okkeysig, 5, a.sy);
    add(a, okclef, 5, a.sy);
    add(a, okbarline, 1300, a.sy);
    add(a, okcurve, 1300, a.sy);
    EXPECT_TRUE(isoffplate(score, 1, 1));
    EXPECT_FALSE(isoffplate(score, 1, 2));
    EXPECT_TRUE(isoffplate(score, 1, 3));
    EXPECT_FALSE(isoffplate(score, 1, 4)) << "curves are never off the plate";
    // With false the function only counts, so nobj is still 4 afterwards; the same call then
    // serves as a probe once the deletion has run.
    EXPECT_EQ(deleteoffplateobjects(score, session, 1, 1, false), 2);
    EXPECT_EQ(a.nobj, 4);
    EXPECT_EQ(deleteoffplateobjects(score, session, 1, 1, true), 2);
    EXPECT_EQ(deleteoffplateobjects(score, session, 1, 1, false), 0);
}

TEST_F(StaveHelpers, OffPlateQuestionKeepsTheObjectsOnReturnAndDeletesThemOnYes)
{
    Tstaverecord &a = addstave();
    add(a, okkeysig, 5, a.sy);
    add(a, okbarline, 1300, a.sy);
    svtest::Scriptedhooks hooks;
    deleteoffplate(score, session); // Return: the box's default button
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Deletion of off-plate objects");
    EXPECT_EQ(deleteoffplateobjects(score, session, 1, 1, false), 2) << "a bare Return deleted the objects";
    hooks.answers = {mryes};
    deleteoffplate(score, session);
    EXPECT_EQ(deleteoffplateobjects(score, session, 1, 1, false), 0);
}

TEST_F(StaveHelpers, FullBarRestsInThreeFour)
{
    // Object 1 is alone in its bar, while object 3 shares the bar from 200 to 400 with the note at
    // 300.
    Tstaverecord &a = addstave();
    addrest(a, 100);
    add(a, okbarline, 200);
    addrest(a, 250);
    addnote(a, 300, 0);
    add(a, okbarline, 400);
    EXPECT_EQ(fixfullbarrests(score, 1, threefour(), false, false), 1);
    EXPECT_EQ(a.objects[1].note.dm, 4 + 3 * 256) << "bytes (4, 3)";
    EXPECT_EQ(a.objects[3].typ, oknothing) << "a rest sharing its bar with a note goes";

    a.objects[1].note.d = 0;
    fixfullbarrests(score, 1, threefour(), false, false);
    score.scoreoptions.fullbarrest = 0;
    EXPECT_EQ(fixfullbarrests(score, 1, threefour(), false, false), 1);
    EXPECT_EQ(a.objects[1].note.dm, 8 + 3 * 256) << "a breve rest doubles the denominator";
    // The last argument puts bytes (1, 1) in place of the time signature's: 1 + 256 = 257, where
    // the call before gave 8 + 768 = 776.
    EXPECT_EQ(fixfullbarrests(score, 1, threefour(), false, true), 1);
    EXPECT_EQ(a.objects[1].note.dm, 1 + 256);
}

TEST_F(StaveHelpers, FullBarRestMovesToFirstNoteOfItsBarInAGroup)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    add(a, okbarline, 100);
    addrest(a, 180);
    add(a, okbarline, 400);
    addnote(b, 130, 0);
    // The bar around 180 runs from 100 to 400 and holds the note at 130 on stave 2. No note
    // follows the barline at 400, so 500 yields INT32_MAX as the mark for none.
    EXPECT_EQ(firstnoteinbar(score, 180, 1, 2), 130);
    EXPECT_EQ(firstnoteinbar(score, 500, 1, 2), INT32_MAX);
    fixfullbarrests(score, 1, threefour(), true, false);
    EXPECT_EQ(a.objects[2].x, 180) << "stave 2 is outside the group";
    a.brace = true;
    fixfullbarrests(score, 1, threefour(), true, false);
    EXPECT_EQ(a.objects[2].x, 130);
}

TEST_F(StaveHelpers, RangeTestsAndGathering)
{
    Tstaverecord &a = addstave();
    add(a, okbarline, 100);
    addrest(a, 150);
    Tobjectrecord &t = add(a, oktext, 160);
    // The link is written before its target exists: 4 is the slot the next add fills.
    t.text.link = 4;
    Tobjectrecord &piece = add(a, oktext, 500);
    piece.text.tatt = 0x80;
    EXPECT_TRUE(hasobjectnear(score, 1, okbarline, 100, 0));
    EXPECT_FALSE(hasobjectnear(score, 1, okbarline, 101, 0));
    EXPECT_TRUE(hasobjectnear(score, 1, okbarline, 115, 15));
    EXPECT_FALSE(hasrealnotebetween(score, 1, 100, 200)) << "only a full-bar rest";
    addnote(a, 180, 0);
    EXPECT_TRUE(hasrealnotebetween(score, 1, 100, 200));
    // A range whose start lies right of its end gathers nothing. In the next call the piece at 500
    // is outside 120 to 200 and comes along through the link from its text.
    EXPECT_EQ(gathermovableobjects(score, session, 1, 1, 200, 100), 0);
    EXPECT_EQ(gathermovableobjects(score, session, 1, 1, 120, 200), 4) << "rest, text, its piece, note";
    EXPECT_TRUE(isselected(session, 1, 4));
}

// Opening makes simple texts full texts; both kinds carry their pieces and
// both kinds of lyrics tell a voice from a piano.
TEST_F(StaveHelpers, FullTextsCountAsTheSimpleTextsTheyWere)
{
    for (const uint8_t kind : {oktext, okfulltext}) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        Tobjectrecord &head = add(a, kind, 160);
        textlinkof(head) = 3;
        addnote(a, 180, 0);
        Tobjectrecord &piece = add(a, kind, 0); // pieces of full texts stand at 0
        textflagsof(piece) = tacontinuation;
        EXPECT_EQ(gathermovableobjects(score, session, 1, 1, 120, 200), 3) << "text, its piece, note; kind " << int(kind);
        EXPECT_TRUE(isselected(session, 1, 3)) << int(kind);

        // Two systems of three treble staves; the first braces its second
        // and third. In the second, the stave with lyrics under it is the
        // voice: the brace goes to the next.
        resetscore(doc, session);
        createstavezero(score);
        for (int s = 1; s <= 6; ++s) add(addstave(s % 3 != 0), okclef, 20).clef.clef = cleftreble;
        score.staves[2]->brace = true;
        for (int x : {100, 150}) {
            Tobjectrecord &lyric = add(*score.staves[4], kind, x, score.staves[4]->sy + 3 * stavespacing(score, 4));
            if (kind == oktext) lyric.text.text = "la";
            else lyric.ftext.fstr = "la";
        }
        ASSERT_LT(score.scorefonts[0].size, 16);
        EXPECT_EQ(alignbraces(score, 1, score.stavecount), 0);
        EXPECT_FALSE(score.staves[4]->brace) << int(kind);
        EXPECT_TRUE(score.staves[5]->brace) << int(kind);
    }
}

TEST_F(StaveHelpers, NoteHeadExtentByGlyph)
{
    Tnotedata n{};
    n.d = 1;
    n.s = 1;
    // The -999 marks show whether the function wrote at all: with nsize 3 they are still there.
    int32_t l = -999, r = -999;
    noteheadextent(n, l, r);
    EXPECT_EQ(l, glyphboxes[156].left + glyphoffsets[156].x);
    EXPECT_EQ(r, glyphboxes[156].right + glyphoffsets[156].x + 5);
    n.nsize = 3;
    l = r = -999;
    noteheadextent(n, l, r);
    EXPECT_EQ(l, -999);
    EXPECT_EQ(plaintitletext(std::string("a") + char(30) + "b"), "a b");
}

TEST_F(StaveHelpers, HuntThePianoPutsTheBraceOnTheMatchingPair)
{
    // The return value tells the outcomes apart: 2 for this empty stave range, 1 when no stave has
    // a brace to follow, 0 once the braces are placed.
    EXPECT_EQ(alignbraces(score, 1, 0), 2);
    // Each system: a treble stave, then the piano's treble and bass.
    for (int system = 0; system < 2; ++system) {
        addstave(true);
        addstave(true);
        add(addstave(), okclef, 20).clef.clef = 2;
    }
    EXPECT_EQ(alignbraces(score, 1, score.stavecount), 1);
    score.staves[2]->brace = true;
    EXPECT_EQ(alignbraces(score, 1, score.stavecount), 0);
    EXPECT_TRUE(score.staves[2]->brace);
    EXPECT_FALSE(score.staves[4]->brace);
    EXPECT_TRUE(score.staves[5]->brace) << "its clefs follow the first system's brace pair";
    EXPECT_TRUE(score.staves[5]->bthru);
}

} // namespace
