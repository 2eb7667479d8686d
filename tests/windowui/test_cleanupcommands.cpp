// The repair commands of Tools > Other as the window runs them: what they
// ask, what they report, and the undo step they leave or take back.
#include "windowfixture.h"

#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/commands_cleanup.h"

#include <QAction>
#include <QMenu>

namespace {

using namespace sv;

// Gives each test an open undo journal of 20 levels and a freshly reset dialog library. Tests
// script the user through hooks: one entry in hooks.answers for each message a command is expected
// to show, in the order they appear.
class Cleanupcommands : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    // Goes back through SetUp in reverse: the journal is cleared first, while the base fixture
    // still holds the document it needs.
    void TearDown() override
    {
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    // The sy of 65 is what marks the symbol as a fermata for these tests;
    // TheRepairsLeaveTheStaveInOrder counts its fermatas by that value.
    static Tobjectrecord &fermata(Tstaverecord &r, int x, int y)
    {
        Tobjectrecord &o = svtest::add(r, oksymbol, x, y);
        o.sy = 65;
        return o;
    }
};

TEST_F(Cleanupcommands, TheCommandsSitInTheOtherToolsMenu)
{
    stave(100);
    extents();
    TMDIChild &w = open();
    for (const char *name :
         {"miDeleteoffscreenobjects", "miSeparateHyphensinLyrics", "miDelDuplicFermata", "acHuntthepiano"})
        EXPECT_TRUE(w.menu("MItoolsOther")->actions().contains(w.action(name))) << name;
}

TEST_F(Cleanupcommands, NothingOffThePaperLeavesNoUndoStep)
{
    svtest::note(stave(100), 120, 2, 3);
    extents();
    TMDIChild &w = open();
    // Taken after the window is open, so that only records written by the command itself could
    // change the count.
    const int32_t depth = doc.journal.recordcount;
    // Yes goes to the question and OK to the report that follows. In the second run the single No
    // ends the command at the question, hence one message instead of two.
    hooks.answers = {mryes, mrok};
    w.action("miDeleteoffscreenobjects")->trigger();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].heading, "Tidying");
    EXPECT_EQ(hooks.messages[0].buttons, mbyes | mbno);
    EXPECT_EQ(hooks.messages[1].text, "No objects found off-screen");
    EXPECT_EQ(doc.journal.recordcount, depth);
    EXPECT_FALSE(w.modified());

    // No to the question: nothing asked of the score either.
    hooks.messages.clear();
    hooks.answers = {mrno};
    w.action("miDeleteoffscreenobjects")->trigger();
    EXPECT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(doc.journal.recordcount, depth);
}

// Each case puts a group of fermatas at x 100 and a lone one at x 300. The lone one must survive,
// so two are left whatever the number of duplicates: with 2 duplicates, four signs go in, two are
// deleted and two remain.
TEST_F(Cleanupcommands, DuplicateFermatasAreCountedInTheReport)
{
    struct Case {
        int duplicates;
        const char *report;
    } cases[] = {{0, "No duplicate fermata found, so none deleted."},
                 {1, "One fermata deleted."},
                 {2, "2 fermata signs deleted."}};
    for (const Case &c : cases) {
        // All cases run in one test, so the score is emptied and given its stave zero again before
        // each; the stave added next is then number 1, which the count below reads.
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = stave(200);
        // Runs up to and including the number of duplicates, since the first sign is the original:
        // 2 duplicates give signs at y 170, 160 and 150.
        for (int d = 0; d <= c.duplicates; ++d) fermata(r, 100, 170 - 10 * d);
        fermata(r, 300, 170);
        extents();
        TMDIChild &w = open();
        hooks.messages.clear();
        hooks.answers = {mryes, mrok};
        w.action("miDelDuplicFermata")->trigger();
        ASSERT_EQ(hooks.messages.size(), 2u) << c.duplicates;
        EXPECT_EQ(hooks.messages[1].heading, "Delete duplicate fermata");
        EXPECT_EQ(hooks.messages[1].text, c.report);
        int left = 0;
        for (int k = 1; k <= score.staves[1]->nobj; ++k) left += score.staves[1]->objects[k].typ == oksymbol;
        EXPECT_EQ(left, 2) << c.duplicates;
        EXPECT_EQ(w.modified(), c.duplicates > 0);
    }
}

// The repairs that add or clear objects leave the stave as every edit
// does: its objects in the order of x, no empty record among them.
TEST_F(Cleanupcommands, TheRepairsLeaveTheStaveInOrder)
{
    struct Case {
        const char *command;
        int hyphens, fermatas; // left on the stave
    } cases[] = {{"miSeparateHyphensinLyrics", 2, 2}, {"miDelDuplicFermata", 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &r = stave(200);
        const std::pair<int, const char *> syllables[] = {{100, "Hal-"}, {160, "le"}, {220, "lu-"}};
        for (const auto &[x, text] : syllables) {
            Tobjectrecord &o = svtest::add(r, okfulltext, x, 260);
            o.ftext.fstr = text;
        }
        // One unit apart in x is still a duplicate: the fermata command leaves one of the two,
        // while the hyphen command must leave both.
        fermata(r, 230, 170);
        fermata(r, 231, 160);
        svtest::note(r, 240, 0, 3);
        extents();
        TMDIChild &w = open();
        hooks.answers = {mryes, mrok};
        w.action(c.command)->trigger();
        const Tstaverecord &after = *score.staves[1];
        int hyphens = 0, fermatas = 0;
        for (int k = 1; k <= after.nobj; ++k) {
            const Tobjectrecord &o = after.objects[k];
            EXPECT_NE(o.typ, oknothing) << k;
            if (k > 1) EXPECT_LE(after.objects[k - 1].x, o.x) << k;
            // Counts texts that are a hyphen and nothing else. "Hal-" and "lu-" each yield one
            // once separated, "le" none, which makes the 2 expected.
            hyphens += o.typ == okfulltext && o.ftext.fstr == "-";
            fermatas += o.typ == oksymbol && o.sy == 65;
        }
        EXPECT_EQ(hyphens, c.hyphens);
        EXPECT_EQ(fermatas, c.fermatas);
        EXPECT_TRUE(w.modified());
    }
}

TEST_F(Cleanupcommands, HuntingThePianoInOneSystemChangesNoBrace)
{
    stave(100, 1, true);
    stave(200, 1, false).brace = true;
    extents();
    TMDIChild &w = open();
    const int32_t depth = doc.journal.recordcount;
    // Both answers are OK, yet the command stops with an error, because the two joined staves form
    // a single system. The braces start out different, so a change to either would show.
    hooks.answers = {mrok, mrok};
    w.action("acHuntthepiano")->trigger();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].buttons, mbok | mbabort);
    EXPECT_EQ(hooks.messages[1].heading, "Hunt the piano");
    EXPECT_EQ(hooks.messages[1].kind, mterror);
    EXPECT_EQ(hooks.messages[1].text, "Only one system in the whole work. So in spite of me being eager to help you "
                                      "with your work there is nothing for me to do...");
    EXPECT_FALSE(score.staves[1]->brace);
    EXPECT_TRUE(score.staves[2]->brace);
    EXPECT_EQ(doc.journal.recordcount, depth);
}

} // namespace
