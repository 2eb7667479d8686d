/*
 * Checks how a text is stored in the fixed-size objects of a stave: the named object holds the
 * first piece, further pieces go into continuation objects, and link fields chain them by index, 0
 * ending the chain. A simple text takes 10 characters an object, a full text 80. A later
 * setobjecttext on the same text reuses or empties the pieces of the one before, so several tests
 * run long and short texts in turn. When the pieces do not fit, the call fails with a message and
 * leaves the stave as it was.
 */
#include "operations/textstorage.h"

#include "model/extents.h"
#include "model/textmeasure.h"
#include "scorefixture.h"
#include "../support/scriptedhooks.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "../support/stavebytes.h"

namespace {

using namespace sv;

class Textstorage : public svtest::ScoreFixture {
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        resetterminology();
        // Both text builders below use font 1, and the width of a melisma line is measured with
        // it.
        score.scorefonts[1] = Tscorefont{true, "Times New Roman", 12, 0, 0, 0};
    }
    void TearDown() override
    {
        resetterminology();
        ScoreFixture::TearDown();
    }
    static Tobjectrecord &simple(Tstaverecord &r, const std::string &text)
    {
        Tobjectrecord &o = add(r, oktext, 100, 50);
        o.text.font = 1;
        o.text.text = text;
        return o;
    }
    static Tobjectrecord &full(Tstaverecord &r, const std::string &text, int16_t fmel = 0)
    {
        Tobjectrecord &o = add(r, okfulltext, 100, 50);
        o.ftext.ffnt = 1;
        o.ftext.fstr = text;
        o.ftext.fmel = fmel;
        return o;
    }
    // Adds symbols until the stave holds n objects, 3 apart in x. A stave already that full is
    // left alone.
    static void fillto(Tstaverecord &r, int n)
    {
        while (r.nobj < n) add(r, oksymbol, int16_t(100 + 3 * r.nobj), r.sy);
    }
    static std::string letters(int n)
    {
        std::string t;
        for (int i = 0; i < n; ++i) t += char('a' + i % 26);
        return t;
    }
    svtest::Scriptedhooks hooks;
};

TEST_F(Textstorage, LongSimpleTextSpreadsOverContinuationsAndShrinksAgain)
{
    Tstaverecord &r = stave(100);
    simple(r, "old");
    add(r, okclef, 20, 100);
    const std::string text = letters(25);
    // 25 letters make pieces of 10, 10 and 5. The clef holds index 2, so the continuations go to 3
    // and 4.
    ASSERT_TRUE(setobjecttext(score, 1, 1, text));
    ASSERT_EQ(r.nobj, 4);
    EXPECT_EQ(r.objects[1].text.text, text.substr(0, 10));
    EXPECT_EQ(r.objects[1].text.link, 3);
    const Tobjectrecord &second = r.objects[3], &third = r.objects[4];
    EXPECT_EQ(second.typ, oktext);
    EXPECT_EQ(second.text.text, text.substr(10, 10));
    EXPECT_EQ(second.text.tatt, tacontinuation);
    EXPECT_EQ(second.text.link, 4);
    EXPECT_EQ(second.x, 0);
    EXPECT_EQ(second.y, 0);
    EXPECT_EQ(third.text.text, text.substr(20));
    EXPECT_EQ(third.text.link, 0);
    EXPECT_EQ(r.objects[2].typ, okclef);

    // Four characters fit the head alone: its link returns to 0, and both old pieces become
    // oknothing where they stand.
    ASSERT_TRUE(setobjecttext(score, 1, 1, "abcd"));
    EXPECT_EQ(r.objects[1].text.text, "abcd");
    EXPECT_EQ(r.objects[1].text.link, 0);
    EXPECT_EQ(r.objects[3].typ, oknothing);
    EXPECT_EQ(r.objects[4].typ, oknothing);
    EXPECT_TRUE(hooks.messages.empty());
}

TEST_F(Textstorage, ContinuationsTakeEmptySlotsFirst)
{
    Tstaverecord &r = stave(100);
    simple(r, "x");
    add(r, okclef, 20, 100);
    add(r, oknothing, 0, 0);
    add(r, okclef, 30, 100);
    // 30 letters need two continuations: the empty slot 3 serves first, then a new object 5 is
    // appended behind the clef at 4.
    ASSERT_TRUE(setobjecttext(score, 1, 1, letters(30)));
    EXPECT_EQ(r.objects[1].text.link, 3);
    EXPECT_EQ(r.objects[3].text.link, 5);
    EXPECT_EQ(r.nobj, 5);
}

TEST_F(Textstorage, FullTextsKeepTheirMelisma)
{
    Tstaverecord &r = stave(100);
    full(r, "x");
    // Two underscores at the end are taken off the text and turned into a melisma line, as long as
    // the text's width plus 20.
    ASSERT_TRUE(setobjecttext(score, 1, 1, "ab__"));
    EXPECT_EQ(r.objects[1].ftext.fstr, "ab");
    const int16_t line = int16_t(scoremusictextwidth(score, 1, "ab") + 20);
    EXPECT_EQ(r.objects[1].ftext.fmel, line);
    EXPECT_EQ(melismamarker(score, 1, 1), "_");
    // The text dialog gives the marker back: the line keeps its length.
    ASSERT_TRUE(setobjecttext(score, 1, 1, "abc_"));
    EXPECT_EQ(r.objects[1].ftext.fstr, "abc");
    EXPECT_EQ(r.objects[1].ftext.fmel, line);
    // Without the marker the line goes.
    ASSERT_TRUE(setobjecttext(score, 1, 1, "abc"));
    EXPECT_EQ(r.objects[1].ftext.fmel, 0);
    EXPECT_EQ(melismamarker(score, 1, 1), "");
    // A full text holds 80 characters before it continues.
    ASSERT_TRUE(setobjecttext(score, 1, 1, letters(81)));
    EXPECT_EQ(r.objects[1].ftext.fstr.size(), 80u);
    EXPECT_EQ(r.objects[r.objects[1].ftext.flink].ftext.fstr, letters(81).substr(80));
}

TEST_F(Textstorage, TextThatDoesNotFitIsRefusedWithAMessage)
{
    Tstaverecord &r = stave(100);
    simple(r, "first");
    fillto(r, 249);
    // 31 characters need three continuations; there is room for one.
    const Tstaverecord before = r;
    EXPECT_FALSE(setobjecttext(score, 1, 1, letters(31)));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Stave full");
    EXPECT_NE(hooks.messages[0].text.find("room on this stave"), std::string::npos);
    // The byte comparison with the copy made before the call shows that a refused text leaves none
    // of its pieces behind.
    EXPECT_TRUE(svtest::stavebytes(before) == svtest::stavebytes(r));
    // American words in the message.
    language = 1;
    EXPECT_FALSE(setobjecttext(score, 1, 1, letters(31)));
    EXPECT_EQ(hooks.messages[1].heading, "Staff full");
    // Twenty characters fit: the head and the one free slot.
    EXPECT_TRUE(setobjecttext(score, 1, 1, letters(20)));
    EXPECT_EQ(r.nobj, 250);
}

TEST_F(Textstorage, OldPiecesCountAsRoomForTheNewText)
{
    Tstaverecord &r = stave(100);
    simple(r, "x");
    ASSERT_TRUE(setobjecttext(score, 1, 1, letters(30)));
    fillto(r, maxobjects);
    // The two old pieces make room for a text of the same length.
    EXPECT_TRUE(setobjecttext(score, 1, 1, letters(30).substr(1) + "!"));
    EXPECT_TRUE(hooks.messages.empty());
    // 31 letters need a third continuation, and the full stave has no slot left for it.
    EXPECT_FALSE(setobjecttext(score, 1, 1, letters(31)));
    EXPECT_EQ(hooks.messages.size(), 1u);
}

TEST_F(Textstorage, OtherKindsAreLeftAlone)
{
    Tstaverecord &r = stave(100);
    note(r, 100, 0);
    const Tstaverecord before = r;
    EXPECT_FALSE(setobjecttext(score, 1, 1, "abc"));
    EXPECT_FALSE(setobjecttext(score, 1, 2, "abc"));
    EXPECT_TRUE(svtest::stavebytes(before) == svtest::stavebytes(r));
}

TEST_F(Textstorage, FirstFreeSlot)
{
    Tstaverecord &r = stave(100);
    // Objects count from 1, which leaves 0 free to mean a full stave.
    EXPECT_EQ(firstfreeslot(score, 1), 1);
    fillto(r, 3);
    EXPECT_EQ(firstfreeslot(score, 1), 4);
    r.objects[2].typ = oknothing;
    EXPECT_EQ(firstfreeslot(score, 1), 2);
    r.objects[2].typ = oksymbol;
    fillto(r, maxobjects);
    EXPECT_EQ(firstfreeslot(score, 1), 0);
}

TEST_F(Textstorage, PlaceholdersAreReplacedWithinTheirFields)
{
    Tstaverecord &r = stave(100);
    // The match ignores case and surrounding spaces but wants the whole text, so "party" stays. A
    // continuation piece is passed over even when its own text matches.
    simple(r, " part ");
    full(r, "PART");
    simple(r, "party");
    Tobjectrecord &piece = simple(r, "Part");
    piece.text.tatt = tacontinuation;
    replaceplaceholdertext(score, 1, "Part", "Violoncello primo");
    // Twelve characters of a simple text: ten in its field, two continue.
    EXPECT_EQ(r.objects[1].text.text, "Violoncell");
    ASSERT_NE(r.objects[1].text.link, 0);
    EXPECT_EQ(r.objects[r.objects[1].text.link].text.text, "o ");
    EXPECT_EQ(r.objects[2].ftext.fstr, "Violoncello primo");
    EXPECT_EQ(r.objects[3].text.text, "party");
    EXPECT_EQ(r.objects[4].text.text, "Part");
}

TEST_F(Textstorage, DialogHelpers)
{
    EXPECT_EQ(objectflagstext(0x03), "Global, Immobile");
    EXPECT_EQ(objectflagstext(0), "(none)");
    // A set bit without a name gives an empty string, not "(none)", which stands for no bits at
    // all.
    EXPECT_EQ(objectflagstext(0x40), "");
    EXPECT_EQ(objectflagstext(0xBF), "Global, Immobile, Transposable, Boxed, Even pages only, Odd pages only");
    EXPECT_TRUE(isnochangecaption("&No change"));
    EXPECT_TRUE(isnochangecaption("(NO-CHANGE)"));
    EXPECT_FALSE(isnochangecaption("No changes"));
    EXPECT_EQ(stripampersands("&Bold && more"), "BOLD  MORE");
    EXPECT_EQ(spacestohardspaces("a b "), std::string("a") + kHardspace + "b" + kHardspace);
    EXPECT_EQ(hardspacestospaces(spacestohardspaces("a b ")), "a b ");
}

} // namespace
