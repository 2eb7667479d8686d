/*
 * Plays macro command lines one at a time or as a queued list and checks their effect on the
 * score, the layout hooks or the messages. Malformed lines are expected to do nothing, so most
 * tables here mix a few good lines with many bad ones. The macro list, the debug options and the
 * installed hooks outlive a single test, so the fixture clears them around each one.
 */
#include "layout/macrocommands.h"
#include "layout/layouthooks.h"
#include "model/presets.h"
#include "model/session.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

// Stands in for the real neatening and only records its calls. The quiet flag has to be copied
// during the call, since the session has dropped it again by the time play1macro returns.
struct NeatenSpy : Tlayouthooks {
    std::vector<int> choices;
    std::vector<int32_t> ys;
    std::vector<bool> quiet;
    void neatennotes(Tdocument &, Tsession &session, int32_t, int32_t y, int choice) override
    {
        choices.push_back(choice);
        ys.push_back(y);
        quiet.push_back(session.neatenquietly);
    }
};

class MacroCommands : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        macrolist.clear();
    }
    void TearDown() override
    {
        // The spy is a local of its test, so its pointer must not stay installed for the next one.
        installlayouthooks(nullptr);
        macrolist.clear();
        debugoptions.reset();
        ScoreTest::TearDown();
    }
    static int tupletdigits(const Tstaverecord &r)
    {
        int n = 0;
        // The && is worked out before the +=, so each matching object adds 1 and any other adds 0.
        for (int k = 1; k <= r.nobj; ++k) n += r.objects[k].typ == oksymbol && r.objects[k].sy == 172;
        return n;
    }
    // Returns stave 2, the one the TUPLET lines name. It holds nothing but six notes, at x 100,
    // 140 and so on to 300, so items 4, 5 and 6 are the last three.
    Tstaverecord &sixnotes()
    {
        addstave();
        Tstaverecord &b = addstave();
        for (int i = 0; i < 6; ++i) addnote(b, 100 + 40 * i, 0).note.s = 0;
        return b;
    }
};

TEST_F(MacroCommands, TupletTakesStaveListThenNumber)
{
    struct Case {
        const char *line;
        int digits;
    } cases[] = {
        {"TUPLET 2 [4,5,6] 3", 1},
        {"tuplet 2 [4,5,6] 3", 1},     // any case
        {"TUPLET 2 4,5,6 3", 0},       // no brackets
        {"TUPLET 2 [4,0,6] 3", 0},     // a 0 item cancels the line
        {"TUPLET 2 [4,x,6] 3", 0},     // so does a non-number
        {"TUPLET 0 [4,5,6] 3", 0},
        {"TUPLET 2 [4,5,6] 0", 0},
        {"TUPLET 2 [4,5,6] three", 0},
        {"TUPLET 9 [4,5,6] 3", 0},     // no such stave
        {"TUPLET 2 3 [4,5,6]", 0},     // the number before the list
    };
    for (const Case &c : cases) {
        // A tuplet from an earlier line would be counted again, so each line starts from an empty
        // score.
        resetscore(doc, session);
        Tstaverecord &b = sixnotes();
        play1macro(doc, session, c.line);
        EXPECT_EQ(tupletdigits(b), c.digits) << c.line;
    }
}

TEST_F(MacroCommands, NeatenTakesAWholeNumberWhoseLowByteIsZeroToThree)
{
    addstave();
    NeatenSpy spy;
    installlayouthooks(&spy);
    // Only the last two lines get through: 0 as it stands, and 259 because 259 - 256 leaves 3. 4
    // is out of range, and the others have no number, a malformed one or one too many.
    for (const char *line : {"NEATEN 4", "NEATEN two", "NEATEN 2x", "NEATEN 2 3", "NEATEN", "neaten 0", "NEATEN 259"})
        play1macro(doc, session, line);
    EXPECT_EQ(spy.choices, (std::vector<int>{0, 3}));
    ASSERT_EQ(spy.ys.size(), 2u);
    EXPECT_EQ(spy.ys[0], score.staves[1]->sy) << "the press lands on stave 1";
    EXPECT_EQ(spy.quiet, (std::vector<bool>{true, true})) << "a queued neaten says nothing of lines without barlines";
    EXPECT_FALSE(session.neatenquietly) << "and the session speaks again after it";
}

TEST_F(MacroCommands, DelstaveListsDeleteFromTheBottomUp)
{
    for (int i = 1; i <= 10; ++i) addstave().sname = "s" + std::to_string(i);
    // 9 comes before 4 because a deletion renumbers the staves below it: after 4 had gone, 9 would
    // mean s10. The other three lines delete nothing, which leaves eight staves.
    macrolist = {"DELSTAVE 9", "DELSTAVE 4", "DELSTAVE 0", "DELSTAVE 11", "DELSTAVE 2a"};
    playmacrocommands(doc, session);
    ASSERT_EQ(score.stavecount, 8);
    EXPECT_EQ(score.staves[4]->sname, "s5");
    EXPECT_EQ(score.staves[8]->sname, "s10");
    EXPECT_EQ(macrolist.size(), 5u) << "the caller clears the list";
}

TEST_F(MacroCommands, DelstaveOneCopiesNoGroupingFlags)
{
    // The deleted stave was joined to the one below; its flag must not pass to the stave that
    // moves up into its place.
    addstave(true).sname = "one";
    addstave().sname = "two";
    play1macro(doc, session, "DELSTAVE 1");
    ASSERT_EQ(score.stavecount, 1);
    EXPECT_EQ(score.staves[1]->sname, "two");
    EXPECT_FALSE(score.staves[1]->join);
}

TEST_F(MacroCommands, GhbTurnsEveryFormattingOptionOn)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 0).note.s = 0;
    play1macro(doc, session, "GHB");
    EXPECT_EQ(score.scoreoptions.temperament, 4);
    EXPECT_EQ(a.xpose, 1);
    EXPECT_EQ(a.impliedkeysig, 2);
    EXPECT_EQ(a.midiU, 110);
    EXPECT_EQ(a.objects[1].note.s, 1) << "large notes stem down";
}

TEST_F(MacroCommands, DebugLetterLShowsEachLineBeforeItRuns)
{
    addstave();
    // The options are indexed by character counted from the space, so L is 76 - 32 = 44.
    debugoptions.set(size_t('L' - ' '));
    play1macro(doc, session, "frobnicate 1");
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "frobnicate 1");
}

} // namespace
