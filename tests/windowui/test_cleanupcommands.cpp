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

class Cleanupcommands : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        undolevels = 20;
        undoopen();
    }
    void TearDown() override
    {
        resetundo();
        resetmydialoglib();
        WindowTest::TearDown();
    }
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
    const int32_t depth = undorecordcount;
    hooks.answers = {mryes, mrok};
    w.action("miDeleteoffscreenobjects")->trigger();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].heading, "Tidying");
    EXPECT_EQ(hooks.messages[0].buttons, mbyes | mbno);
    EXPECT_EQ(hooks.messages[1].text, "No objects found off-screen");
    EXPECT_EQ(undorecordcount, depth);
    EXPECT_FALSE(w.modified);

    // No to the question: nothing asked of the score either.
    hooks.messages.clear();
    hooks.answers = {mrno};
    w.action("miDeleteoffscreenobjects")->trigger();
    EXPECT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(undorecordcount, depth);
}

TEST_F(Cleanupcommands, DuplicateFermatasAreCountedInTheReport)
{
    struct Case {
        int duplicates;
        const char *report;
    } cases[] = {{0, "No duplicate fermata found, so none deleted."},
                 {1, "One fermata deleted."},
                 {2, "2 fermata signs deleted."}};
    for (const Case &c : cases) {
        resetscore();
        createstavezero();
        Tstaverecord &r = stave(200);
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
        for (int k = 1; k <= staves[1]->nobj; ++k) left += staves[1]->objects[k].typ == oksymbol;
        EXPECT_EQ(left, 2) << c.duplicates;
        EXPECT_EQ(w.modified, c.duplicates > 0);
    }
}

TEST_F(Cleanupcommands, HuntingThePianoInOneSystemChangesNoBrace)
{
    stave(100, 1, true);
    stave(200, 1, false).brace = true;
    extents();
    TMDIChild &w = open();
    const int32_t depth = undorecordcount;
    hooks.answers = {mrok, mrok};
    w.action("acHuntthepiano")->trigger();
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].buttons, mbok | mbabort);
    EXPECT_EQ(hooks.messages[1].heading, "Hunt the piano");
    EXPECT_EQ(hooks.messages[1].kind, mterror);
    EXPECT_EQ(hooks.messages[1].text, "Only one system in the whole work. So in spite of me being eager to help you "
                                      "with your work there is nothing for me to do...");
    EXPECT_FALSE(staves[1]->brace);
    EXPECT_TRUE(staves[2]->brace);
    EXPECT_EQ(undorecordcount, depth);
}

} // namespace
