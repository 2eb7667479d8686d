/*
 * Checks queries and clean-ups that walk a range of staves, with the first and last stave both
 * included. Texts are examined for missing types and immobility, right ends are limited, objects
 * without size are removed, and objects nearer a neighbouring stave are counted or selected. Each
 * test builds its staves with the fixture's helpers, then checks the returned value together with
 * whatever the call changed in the staves or the session.
 */
#include "model/scorequeries.h"
#include "model/session.h"
#include "scorebuilder.h"

#include <vector>

namespace {

using namespace sv;

using Scorequeries = svtest::ScoreTest;

TEST_F(Scorequeries, UntypedAndImmobileTexts)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    Tstaverecord &c = addstave();
    EXPECT_FALSE(hasuntypedtext(score));
    // The answer is a stave number, with -1 for none found.
    EXPECT_EQ(firstimmobiletextstave(score, 1, 3), -1);
    Tobjectrecord &t = add(a, oktext, 100);
    t.ttyp = 2;
    EXPECT_FALSE(hasuntypedtext(score));
    // A ttyp of 0 is what makes a text untyped.
    add(c, okfulltext, 100).ttyp = 0;
    EXPECT_TRUE(hasuntypedtext(score));
    // A note's flag bits are no text's: only texts count.
    add(b, oknote, 100).gaset |= gaimmobile;
    EXPECT_EQ(firstimmobiletextstave(score, 1, 3), -1);
    c.objects[1].ftext.fatt |= taimmobile;
    EXPECT_EQ(firstimmobiletextstave(score, 1, 3), 3);
    t.text.tatt |= taimmobile;
    EXPECT_EQ(firstimmobiletextstave(score, 1, 3), 1);
    // Stave 1 now has an immobile text too, but it lies before the range, so stave 3 is the
    // answer.
    EXPECT_EQ(firstimmobiletextstave(score, 2, 3), 3);
    EXPECT_EQ(firstimmobiletextstave(score, 2, 2), -1);
}

// The one walk against the two questions asked apart, over texts of either
// kind, typed or not, immobile or not, on any of four staves; a note flagged
// immobile is no text.
TEST_F(Scorequeries, TextSurveyAgreesWithTheTwoQuestions)
{
    struct Text {
        int stave;
        uint8_t kind;
        uint8_t ttyp;
        bool immobile;
    };
    const std::vector<std::vector<Text>> cases = {
        {},
        {{1, oktext, 2, true}},
        {{1, oktext, 2, true}, {3, okfulltext, 1, true}},
        {{2, okfulltext, 1, false}, {2, oktext, 3, true}, {4, oktext, 2, true}},
        {{4, okfulltext, 5, true}},
        {{1, okfulltext, 0, false}, {3, oktext, 2, true}},
        {{3, oktext, 2, true}, {4, okfulltext, 0, false}},
        {{2, oknote, 0, true}, {3, oktext, 4, false}},
        {{2, oknote, 0, true}, {3, okfulltext, 4, true}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // All cases share one test body, so each one starts from an emptied score with stave zero
        // and four staves made anew.
        resetscore(doc, session);
        createstavezero(score);
        for (int s = 1; s <= 4; ++s) addstave();
        for (const Text &t : cases[c]) {
            Tobjectrecord &o = add(*score.staves[t.stave], t.kind, 100 + 10 * t.stave);
            o.ttyp = t.ttyp;
            if (!t.immobile) continue;
            if (t.kind == oktext) o.text.tatt |= taimmobile;
            else if (t.kind == okfulltext) o.ftext.fatt |= taimmobile;
            else o.gaset |= gaimmobile;
        }
        // Starting at 5 is past the last stave, which leaves an empty range for the immobile
        // texts.
        for (const uint16_t from : {1, 2, 3, 5}) {
            const Ttextsurvey survey = surveytexts(score, from);
            const bool untyped = hasuntypedtext(score);
            EXPECT_EQ(survey.untyped, untyped) << "case " << c;
            // An untyped text anywhere, even before the starting stave, makes the survey report
            // -1. With an untyped text on stave 1 and an immobile one on stave 3, starting at 2
            // gives -1, although the separate question answers 3.
            EXPECT_EQ(survey.firstimmobile, untyped ? -1 : firstimmobiletextstave(score, from, score.stavecount))
                << "case " << c << " from " << from;
        }
    }
}

TEST_F(Scorequeries, RightEndsLimited)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    a.maxx = 900;
    b.maxx = 950;
    EXPECT_EQ(limitrightends(score, 1, 2, 1000), 950) << "none beyond: the largest";
    EXPECT_EQ(a.maxx, 900);
    EXPECT_EQ(b.maxx, 950);
    // Only ends beyond the limit are pulled in: 950 becomes 920, while 900 stays. The result is
    // the largest end after limiting.
    EXPECT_EQ(limitrightends(score, 1, 2, 920), 920);
    EXPECT_EQ(a.maxx, 900);
    EXPECT_EQ(b.maxx, 920);
}

TEST_F(Scorequeries, ZeroSizeObjectsRemoved)
{
    Tstaverecord &a = addstave();
    // A hairpin of width 1 counts as having no size, while one of width -5 stays, so the sign
    // alone does not condemn it.
    add(a, okhairpin, 100).hairpin.hwid = 1;
    add(a, okhairpin, 110).hairpin.hwid = -5;
    add(a, okline, 120);
    // A line stays if it has an extent, as the next one does, or if it is of this type without
    // one.
    add(a, okline, 130).line.ltyp = 6;
    add(a, okline, 140).line.rely = 5;
    add(a, okdrawobject, 150);
    add(a, okdrawobject, 160).draw.p1x = 10;
    // A circle of no radius goes whatever its unused height says (a flat
    // rectangle made a circle); a flat rectangle stays.
    Tobjectrecord &circle = add(a, okdrawobject, 163);
    circle.draw.dtyp = 0;
    circle.draw.p1y = 1;
    Tobjectrecord &flat = add(a, okdrawobject, 166);
    flat.draw.dtyp = 2;
    flat.draw.p1y = 1;
    addnote(a, 170, 0);
    Tstaverecord &b = addstave();
    add(b, okhairpin, 100).hairpin.hwid = 8;

    // The four that go stood at x 100, 120, 150 and 163. The six left on the first stave are
    // packed into slots 1 to 6 in their old order.
    EXPECT_EQ(removezerosizeobjects(score, session, 1, 2), 4);
    ASSERT_EQ(a.nobj, 6);
    const int xs[] = {110, 130, 140, 160, 166, 170};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.objects[i + 1].x, xs[i]) << i;
    EXPECT_EQ(b.nobj, 1);
    EXPECT_EQ(removezerosizeobjects(score, session, 1, 2), 0);
}

TEST_F(Scorequeries, ObjectsNearerAnotherStave)
{
    Tstaverecord &a = addstave();
    Tstaverecord &b = addstave();
    Tstaverecord &c = addstave();
    a.pagen = b.pagen = 1;
    c.pagen = 2;
    add(a, okclef, 20, a.sy);
    addnote(a, 100, 0).y = 140;   // nearer its own stave
    addnote(a, 200, 0).y = 160;   // nearer stave 2
    add(a, oktext, 300, 190);     // texts may stand anywhere
    addnote(b, 100, 0).y = 290;   // stave 3 is on the next page
    add(b, okkeysig, 50, 120);    // nearer stave 1
    // With false the call only counts: the note at y 160 and the key signature.
    EXPECT_EQ(wrongstaveobjects(score, session, 1, 3, false), 2);
    EXPECT_EQ(session.selectioncount, 0);
    // Stave 1 is outside this range but still serves as the neighbour that the key signature is
    // nearer to.
    EXPECT_EQ(wrongstaveobjects(score, session, 2, 3, true), 1);
    ASSERT_EQ(session.selectioncount, 1);
    EXPECT_EQ(session.selection[1].stave, 2);
    EXPECT_EQ(session.selection[1].object, 2);
}

} // namespace
