/*
 * Checks that undoing a step returns a small score to its state before the edit. The fixture
 * builds one system of four staves in memory and opens an undo journal. A test then records a step
 * with undosave or undosavestave, changes the score directly, and takes the step back through
 * undolaststep or undorestore. Recording has to come before the change, because the step holds the
 * state to return to. Messages and page changes are read from the recording links of the base
 * fixture.
 */
#include "model/common.h"
#include "model/undo.h"
#include "model/session.h"
#include "layout/undorestore.h"
#include "../model/scorebuilder.h"
#include "../support/sessioncursor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sv;

namespace {

class Undorestore : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        for (int s = 1; s <= 4; ++s) {
            // Staves 1 to 3 join the next one and stave 4 does not, which makes a single system.
            // Stave 2, for example, gets sy 200 and one note at x 200.
            Tstaverecord &st = addstave(s < 4);
            addnote(st, 100 * s, s);
            st.sname = "Stave " + std::to_string(s);
            st.pagen = 1;
        }
        score.pagesetup.width = 8.5;
        score.pagesetup.height = 11;
        setstavescale(score, 0.25);
        session.currentstave = 3;
        // This value needs more than 16 bits; the cursor test depends on that.
        session.cursorx = 0x12345;
        installeditlistener(doc, &cursor);
        // The depth is set after resetundo, which leaves it at 0, and before the journal opens its
        // first step.
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        // The listener is a member of this fixture, so the document must let go of it before the
        // fixture is destroyed.
        installeditlistener(doc, nullptr);
        resetundo(doc);
        ScoreTest::TearDown();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        // Stave 0 is a separate record that stavecount leaves out, so the names start at 1.
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.emplace_back(score.staves[s]->sname.view());
        return v;
    }
    svtest::Sessioncursor cursor{session};
};

TEST_F(Undorestore, DeletedStaveComesBackAtItsNumber)
{
    undosave(doc, 2, uoremoved, 1);
    removestaverecord(score, 2);
    ASSERT_EQ(score.stavecount, 3);
    undolaststep(doc, session);
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    // The x of 200 from SetUp shows that the stave's objects came back, not just its name.
    EXPECT_EQ(score.staves[2]->objects[1].x, 200);
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Undorestore, PageGeometryAndCursorComeBack)
{
    undosavestave(doc, 2, uoinplace);
    score.pagesetup.width = 11;
    score.pagesetup.leftm = 2;
    setstavescale(score, 0.2);
    session.currentstave = 1;
    session.cursorx = 7;
    score.staves[2]->objects[1].x = 555;
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[2]->objects[1].x, 200);
    EXPECT_DOUBLE_EQ(score.pagesetup.width, 8.5);
    EXPECT_DOUBLE_EQ(score.pagesetup.leftm, 0);
    EXPECT_DOUBLE_EQ(score.stavescale, 0.25);
    EXPECT_DOUBLE_EQ(score.pixelsperinch, 128);
    EXPECT_EQ(session.currentstave, 3);
    // Only the low 16 bits of the cursor position survive the step: 0x12345 comes back as 0x2345.
    EXPECT_EQ(session.cursorx, 0x2345);
    EXPECT_FALSE(doc.journal.busy);
}

TEST_F(Undorestore, InsertedStavesGoAndTheMovedOneReturns)
{
    undosave(doc, 2, uoinserted, 2);
    insertstaverecord(score, 3)->sname = "new a";
    insertstaverecord(score, 4)->sname = "new b";
    // The two insertions have pushed the old staves 3 and 4 to numbers 5 and 6. Undo must drop the
    // new pair and also take back this shift of 300.
    score.staves[5]->sy += 300;
    score.staves[6]->sy += 300;
    undolaststep(doc, session);
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    EXPECT_EQ(score.staves[3]->sy, 300);
    EXPECT_EQ(score.staves[4]->sy, 400);
    EXPECT_FALSE(canundo(doc.journal));
}

TEST_F(Undorestore, WholeScoreAndEveryStaveSteps)
{
    undosave(doc, 0, uowholescore, 0);
    removestaverecord(score, 1);
    // The numbers close up after a removal, so this second call takes out "Stave 2".
    removestaverecord(score, 1);
    appendstave(score)->sname = "extra";
    undolaststep(doc, session);
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    EXPECT_FALSE(canundo(doc.journal));
    EXPECT_EQ(score.scorepagecount, 1);
}

TEST_F(Undorestore, NothingRecordedStepReportsNoChange)
{
    undosave(doc, 1, uonone, 1);
    int16_t s;
    // Starts as true so that the check below proves undorestore wrote false.
    bool changed = true;
    undorestore(doc, session, s, changed, false);
    EXPECT_FALSE(changed);
    undosavestave(doc, 1, uoinplace);
    undorestore(doc, session, s, changed, false);
    EXPECT_TRUE(changed);
    EXPECT_EQ(s, 1);
}

TEST_F(Undorestore, PageCheckShowsThePageOfTheStave)
{
    score.staves[3]->pagen = 2;
    links.page = 1;
    undosavestave(doc, 1, uoinplace);
    int16_t s;
    bool changed;
    undorestore(doc, session, s, changed, true);
    ASSERT_FALSE(links.shownpages.empty());
    // The step saved stave 1, which is on page 1. The page shown is that of stave 3, the session's
    // current stave.
    EXPECT_EQ(links.shownpages.back(), 2);
}

TEST_F(Undorestore, UndoOffAndNothingLeftShowTheirMessages)
{
    int16_t s;
    bool changed;
    undorestore(doc, session, s, changed, true);
    // The first message came from an empty journal with a depth of 20; this reset brings the depth
    // down to 0 for the second.
    resetundo(doc);
    undoopen(doc.journal);   // depth 0
    undorestore(doc, session, s, changed, true);
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[0].text, "Undo depth exceeded. Cannot undo.");
    EXPECT_EQ(links.messages[1].text, "Undo is off: depth set at 0.\n\nCannot undo.");
}

// Dropping the last step forgets exactly the records it wrote, whatever
// its n says.
TEST_F(Undorestore, DropLastStepForgetsEveryRecordOfTheStep)
{
    struct Case { const char *what; std::function<void()> record; };
    const Case cases[] = {
        {"code 3 with its moved stave", [&] { undosave(doc, 2, uoinserted, 1); }},
        {"code 3 after the last stave", [&] { undosave(doc, 4, uoinserted, 2); }},
        {"code 5 with its pair", [&] { undosavestave(doc, 2, uopair); }},
        {"code 6 range", [&] { undosave(doc, 1, uorange, 3); }},
        {"code 8", [&] { undosave(doc, 1, uoeverystave, 4); }},
        {"code 10", [&] { undosave(doc, 0, uowholescore, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        undosavestave(doc, 1, uoinplace);
        // Counted after a plain one-stave step, so the drop has an earlier step that it must leave
        // alone.
        const int32_t before = doc.journal.recordcount;
        c.record();
        ASSERT_GT(doc.journal.recordcount, before);
        undodroplaststep(doc.journal);
        EXPECT_EQ(doc.journal.recordcount, before);
        undodroplaststep(doc.journal);
        // The plain step wrote one record, and dropping it leaves the journal as the next case
        // expects it.
        EXPECT_EQ(doc.journal.recordcount, before - 1);
    }
}

} // namespace
