/*
 * Plays macro command lines through play1macro on a small built score, calls deletestaveclosegap
 * directly, and checks the staves and objects that result. Arguments that must be refused are
 * played beside valid ones, so an unchanged score or an empty record shows the refusal. Each test
 * builds its own staves, and the layout hooks are cleared afterwards.
 */
#include "layout/cleanupcommands.h"
#include "layout/macrocommands.h"
#include "layout/layouthooks.h"
#include "model/presets.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

struct NeatenSpy : Tlayouthooks {
    std::vector<int> choices;
    void neatennotes(Tdocument &, Tsession &, int32_t, int32_t, int choice) override { choices.push_back(choice); }
};

class CleanupCommands : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
    }
    void TearDown() override
    {
        // The spy is a local of the test body, so the hooks must let go of its address before
        // another test runs.
        installlayouthooks(nullptr);
        ScoreTest::TearDown();
    }
    static int symbols(const Tstaverecord &r, int sy)
    {
        int n = 0;
        for (int k = 1; k <= r.nobj; ++k) n += r.objects[k].typ == oksymbol && r.objects[k].sy == sy;
        return n;
    }
};

TEST_F(CleanupCommands, TupletLineNeedsItsBracketedList)
{
    addstave();
    Tstaverecord &b = addstave();
    // Objects 4, 5 and 6 are the notes at 220, 260 and 300.
    for (int i = 0; i < 6; ++i) addnote(b, 100 + 40 * i, 0).note.s = 0;
    play1macro(doc, session, "tuplet 2 4,5,6 3");
    EXPECT_EQ(symbols(b, 172), 0);
    play1macro(doc, session, "TUPLET 0 [4,5,6] 3");
    play1macro(doc, session, "TUPLET 2 [4,5,6] x");
    EXPECT_EQ(symbols(b, 172), 0);
    play1macro(doc, session, "tuplet 2 [4,5,6] 3");
    EXPECT_EQ(symbols(b, 172), 1) << "the triplet digit";
}

TEST_F(CleanupCommands, NeatenOnlyWithAChoiceOfZeroToThree)
{
    addstave();
    NeatenSpy spy;
    installlayouthooks(&spy);
    play1macro(doc, session, "NEATEN 5");
    play1macro(doc, session, "NEATEN two");
    play1macro(doc, session, "NEATEN 2");
    EXPECT_EQ(spy.choices, std::vector<int>{2});
}

TEST_F(CleanupCommands, DelstaveKeepsTheSystemJoined)
{
    addstave();
    addstave(true).sname = "two";
    addstave(true).sname = "three";
    addstave().sname = "four";
    play1macro(doc, session, "DELSTAVE 3");
    // Staves 2 and 3 were both joined downwards, so with "three" gone "two" must still join
    // "four", which ends the system.
    ASSERT_EQ(score.stavecount, 3);
    EXPECT_EQ(score.staves[3]->sname, "four");
    EXPECT_TRUE(score.staves[2]->join);
    EXPECT_FALSE(score.staves[3]->join);
    play1macro(doc, session, "DELSTAVE 9");
    play1macro(doc, session, "DELSTAVE x");
    EXPECT_EQ(score.stavecount, 3);
}

TEST_F(CleanupCommands, CloseGapMovesTheRestOfThePageUp)
{
    for (int i = 0; i < 3; ++i) addstave().pagen = 1;
    addstave().pagen = 2;
    const int32_t y4 = score.staves[4]->sy;
    // After this call stave 2 is the last on page 1, which sets up the second deletion below.
    EXPECT_TRUE(deletestaveclosegap(score, 2));
    EXPECT_EQ(score.staves[2]->sy, 200) << "stave 3 took stave 2's place";
    EXPECT_EQ(score.staves[3]->sy, y4) << "the next page is left alone";
    EXPECT_TRUE(deletestaveclosegap(score, 2));
    EXPECT_EQ(score.staves[2]->sy, y4) << "the last stave of a page moves nothing";
}

TEST_F(CleanupCommands, CloseGapPastPage255)
{
    // Page 257 cut to a byte would be 1, the first stave's page, so the pages must be compared at
    // full width.
    addstave().pagen = 1;
    for (int i = 0; i < 3; ++i) addstave().pagen = 257;
    addstave().pagen = 258;
    const int32_t y3 = score.staves[3]->sy, y5 = score.staves[5]->sy;
    EXPECT_TRUE(deletestaveclosegap(score, 3));
    EXPECT_EQ(score.staves[3]->sy, y3) << "stave 4 took stave 3's place";
    EXPECT_EQ(score.staves[4]->sy, y5) << "the next page is left alone";
}

TEST_F(CleanupCommands, TidyEmphasesMovesMarksOfTheOuterVoiceToTheTail)
{
    Tstaverecord &a = addstave();
    Tobjectrecord &up = addnote(a, 100, 4);
    up.note.s = 0;
    up.note.emp = 2;
    up.note.stac = 1;
    // Same x but the other s value: the second voice that makes the upper note an outer one.
    addnote(a, 100, -2).note.s = 1;
    play1macro(doc, session, "TIDYEMPHASES");
    EXPECT_EQ(a.objects[1].note.emp, 5);
    EXPECT_EQ(a.objects[1].note.stac, 3);
}

} // namespace
