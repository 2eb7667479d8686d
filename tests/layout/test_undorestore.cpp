#include "model/common.h"
#include "model/undo.h"
#include "model/session.h"
#include "layout/undorestore.h"
#include "../model/scorebuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sv;

namespace {

class Undorestore : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(thedocument);
        for (int s = 1; s <= 4; ++s) {
            Tstaverecord &st = addstave(s < 4);
            addnote(st, 100 * s, s);
            st.sname = "Stave " + std::to_string(s);
            st.pagen = 1;
        }
        thescore.pagesetup.width = 8.5;
        thescore.pagesetup.height = 11;
        setstavescale(thescore, 0.25);
        sv::thesession.currentstave = 3;
        thesession.cursorx = 0x12345;
        thedocument.journal.levels = 20;
        undoopen(thedocument.journal);
    }
    void TearDown() override
    {
        resetundo(thedocument);
        ScoreTest::TearDown();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        for (uint32_t s = 1; s <= thescore.stavecount; ++s) v.emplace_back(thescore.staves[s]->sname.view());
        return v;
    }
};

TEST_F(Undorestore, DeletedStaveComesBackAtItsNumber)
{
    undosave(thedocument, 2, uoremoved, 1);
    removestaverecord(thescore, 2);
    ASSERT_EQ(thescore.stavecount, 3);
    undolaststep(thedocument);
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    EXPECT_EQ(thescore.staves[2]->objects[1].x, 200);
    EXPECT_FALSE(canundo(thedocument.journal));
}

TEST_F(Undorestore, PageGeometryAndCursorComeBack)
{
    undosavestave(thedocument, 2, uoinplace);
    thescore.pagesetup.width = 11;
    thescore.pagesetup.leftm = 2;
    setstavescale(thescore, 0.2);
    sv::thesession.currentstave = 1;
    thesession.cursorx = 7;
    thescore.staves[2]->objects[1].x = 555;
    undolaststep(thedocument);
    EXPECT_EQ(thescore.staves[2]->objects[1].x, 200);
    EXPECT_DOUBLE_EQ(thescore.pagesetup.width, 8.5);
    EXPECT_DOUBLE_EQ(thescore.pagesetup.leftm, 0);
    EXPECT_DOUBLE_EQ(thescore.stavescale, 0.25);
    EXPECT_DOUBLE_EQ(thescore.pixelsperinch, 128);
    EXPECT_EQ(thesession.currentstave, 3);
    EXPECT_EQ(thesession.cursorx, 0x2345);
    EXPECT_FALSE(thedocument.journal.busy);
}

TEST_F(Undorestore, InsertedStavesGoAndTheMovedOneReturns)
{
    undosave(thedocument, 2, uoinserted, 2);
    insertstaverecord(thescore, 3)->sname = "new a";
    insertstaverecord(thescore, 4)->sname = "new b";
    thescore.staves[5]->sy += 300;
    thescore.staves[6]->sy += 300;
    undolaststep(thedocument);
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    EXPECT_EQ(thescore.staves[3]->sy, 300);
    EXPECT_EQ(thescore.staves[4]->sy, 400);
    EXPECT_FALSE(canundo(thedocument.journal));
}

TEST_F(Undorestore, WholeScoreAndEveryStaveSteps)
{
    undosave(thedocument, 0, uowholescore, 0);
    removestaverecord(thescore, 1);
    removestaverecord(thescore, 1);
    appendstave(thescore)->sname = "extra";
    undolaststep(thedocument);
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    EXPECT_FALSE(canundo(thedocument.journal));
    EXPECT_EQ(thescore.scorepagecount, 1);
}

TEST_F(Undorestore, NothingRecordedStepReportsNoChange)
{
    undosave(thedocument, 1, uonone, 1);
    int16_t s;
    bool changed = true;
    undorestore(thedocument, s, changed, false);
    EXPECT_FALSE(changed);
    undosavestave(thedocument, 1, uoinplace);
    undorestore(thedocument, s, changed, false);
    EXPECT_TRUE(changed);
    EXPECT_EQ(s, 1);
}

TEST_F(Undorestore, PageCheckShowsThePageOfTheStave)
{
    thescore.staves[3]->pagen = 2;
    links.page = 1;
    undosavestave(thedocument, 1, uoinplace);
    int16_t s;
    bool changed;
    undorestore(thedocument, s, changed, true);
    ASSERT_FALSE(links.shownpages.empty());
    EXPECT_EQ(links.shownpages.back(), 2);
}

TEST_F(Undorestore, UndoOffAndNothingLeftShowTheirMessages)
{
    int16_t s;
    bool changed;
    undorestore(thedocument, s, changed, true);
    resetundo(thedocument);
    undoopen(thedocument.journal);   // depth 0
    undorestore(thedocument, s, changed, true);
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[0].text, "Undo depth exceeded. Cannot undo.");
    EXPECT_EQ(links.messages[1].text, "Undo is off: depth set at 0.\n\nCannot undo.");
}

// Dropping the last step forgets exactly the records it wrote, whatever
// its n says.
TEST_F(Undorestore, DropLastStepForgetsEveryRecordOfTheStep)
{
    struct Case { const char *what; void (*record)(); };
    const Case cases[] = {
        {"code 3 with its moved stave", [] { undosave(thedocument, 2, uoinserted, 1); }},
        {"code 3 after the last stave", [] { undosave(thedocument, 4, uoinserted, 2); }},
        {"code 5 with its pair", [] { undosavestave(thedocument, 2, uopair); }},
        {"code 6 range", [] { undosave(thedocument, 1, uorange, 3); }},
        {"code 8", [] { undosave(thedocument, 1, uoeverystave, 4); }},
        {"code 10", [] { undosave(thedocument, 0, uowholescore, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        undosavestave(thedocument, 1, uoinplace);
        const int32_t before = thedocument.journal.recordcount;
        c.record();
        ASSERT_GT(thedocument.journal.recordcount, before);
        undodroplaststep(thedocument.journal);
        EXPECT_EQ(thedocument.journal.recordcount, before);
        undodroplaststep(thedocument.journal);
        EXPECT_EQ(thedocument.journal.recordcount, before - 1);
    }
}

} // namespace
