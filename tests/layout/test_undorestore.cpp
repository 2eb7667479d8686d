#include "model/common.h"
#include "model/undo.h"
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
        resetundo();
        for (int s = 1; s <= 4; ++s) {
            Tstaverecord &st = addstave(s < 4);
            addnote(st, 100 * s, s);
            st.sname = "Stave " + std::to_string(s);
            st.pagen = 1;
        }
        thescore.pagesetup.width = 8.5;
        thescore.pagesetup.height = 11;
        setstavescale(0.25);
        currentstave = 3;
        cursorx = 0x12345;
        thedocument.journal.levels = 20;
        undoopen();
    }
    void TearDown() override
    {
        resetundo();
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
    undosave(2, uoremoved, 1);
    removestaverecord(2);
    ASSERT_EQ(thescore.stavecount, 3);
    undolaststep();
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    EXPECT_EQ(thescore.staves[2]->objects[1].x, 200);
    EXPECT_FALSE(canundo());
}

TEST_F(Undorestore, PageGeometryAndCursorComeBack)
{
    undosavestave(2, uoinplace);
    thescore.pagesetup.width = 11;
    thescore.pagesetup.leftm = 2;
    setstavescale(0.2);
    currentstave = 1;
    cursorx = 7;
    thescore.staves[2]->objects[1].x = 555;
    undolaststep();
    EXPECT_EQ(thescore.staves[2]->objects[1].x, 200);
    EXPECT_DOUBLE_EQ(thescore.pagesetup.width, 8.5);
    EXPECT_DOUBLE_EQ(thescore.pagesetup.leftm, 0);
    EXPECT_DOUBLE_EQ(thescore.stavescale, 0.25);
    EXPECT_DOUBLE_EQ(thescore.pixelsperinch, 128);
    EXPECT_EQ(currentstave, 3);
    EXPECT_EQ(cursorx, 0x2345);
    EXPECT_FALSE(thedocument.journal.busy);
}

TEST_F(Undorestore, InsertedStavesGoAndTheMovedOneReturns)
{
    undosave(2, uoinserted, 2);
    insertstaverecord(3)->sname = "new a";
    insertstaverecord(4)->sname = "new b";
    thescore.staves[5]->sy += 300;
    thescore.staves[6]->sy += 300;
    undolaststep();
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    EXPECT_EQ(thescore.staves[3]->sy, 300);
    EXPECT_EQ(thescore.staves[4]->sy, 400);
    EXPECT_FALSE(canundo());
}

TEST_F(Undorestore, WholeScoreAndEveryStaveSteps)
{
    undosave(0, uowholescore, 0);
    removestaverecord(1);
    removestaverecord(1);
    appendstave()->sname = "extra";
    undolaststep();
    EXPECT_EQ(names(), (std::vector<std::string>{"Stave 1", "Stave 2", "Stave 3", "Stave 4"}));
    EXPECT_FALSE(canundo());
    EXPECT_EQ(thescore.scorepagecount, 1);
}

TEST_F(Undorestore, NothingRecordedStepReportsNoChange)
{
    undosave(1, uonone, 1);
    int16_t s;
    bool changed = true;
    undorestore(s, changed, false);
    EXPECT_FALSE(changed);
    undosavestave(1, uoinplace);
    undorestore(s, changed, false);
    EXPECT_TRUE(changed);
    EXPECT_EQ(s, 1);
}

TEST_F(Undorestore, PageCheckShowsThePageOfTheStave)
{
    thescore.staves[3]->pagen = 2;
    links.page = 1;
    undosavestave(1, uoinplace);
    int16_t s;
    bool changed;
    undorestore(s, changed, true);
    ASSERT_FALSE(links.shownpages.empty());
    EXPECT_EQ(links.shownpages.back(), 2);
}

TEST_F(Undorestore, UndoOffAndNothingLeftShowTheirMessages)
{
    int16_t s;
    bool changed;
    undorestore(s, changed, true);
    resetundo();
    undoopen();   // depth 0
    undorestore(s, changed, true);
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
        {"code 3 with its moved stave", [] { undosave(2, uoinserted, 1); }},
        {"code 3 after the last stave", [] { undosave(4, uoinserted, 2); }},
        {"code 5 with its pair", [] { undosavestave(2, uopair); }},
        {"code 6 range", [] { undosave(1, uorange, 3); }},
        {"code 8", [] { undosave(1, uoeverystave, 4); }},
        {"code 10", [] { undosave(0, uowholescore, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        undosavestave(1, uoinplace);
        const int32_t before = thedocument.journal.recordcount;
        c.record();
        ASSERT_GT(thedocument.journal.recordcount, before);
        undodroplaststep();
        EXPECT_EQ(thedocument.journal.recordcount, before);
        undodroplaststep();
        EXPECT_EQ(thedocument.journal.recordcount, before - 1);
    }
}

} // namespace
