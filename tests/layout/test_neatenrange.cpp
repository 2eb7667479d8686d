// Neatening a run of systems: the staves of each extent, the refusal when
// there is no music, one undo step for the whole run, and the clean-up
// command NEATEN without a window.
#include "layout/cleanupcommands.h"
#include "layout/layouthooks.h"
#include "layout/neaten.h"
#include "layout/neatenrange.h"
#include "layout/undorestore.h"
#include "model/presets.h"
#include "model/undo.h"
#include "model/session.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"

#include <vector>

namespace {

using namespace sv;

class Neatenrange : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        score.scoreoptions.platewidth = 1200;
        score.scoreoptions.plateheight = 1600;
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    void TearDown() override
    {
        resetundo(doc);
        ScoreTest::TearDown();
    }
    // A stave of music crowded at the left: clef, minim, crotchet, two
    // quavers and a barline, which neatening spreads along the stave.
    Tstaverecord &crowded(bool joinnext = false, uint16_t page = 1)
    {
        Tstaverecord &a = addstave(joinnext);
        a.pagen = page;
        add(a, okclef, 30, a.sy);
        const uint8_t d[] = {2, 3, 4, 4};
        for (int i = 0; i < 4; ++i) addnote(a, 67 + 30 * i, 0, d[i]).note.s = 0;
        add(a, okbarline, 220, a.sy);
        return a;
    }
    std::vector<int16_t> xs(uint16_t s)
    {
        std::vector<int16_t> v;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) v.push_back(score.staves[s]->objects[k].x);
        return v;
    }
};

TEST_F(Neatenrange, EachExtentCoversItsStaves)
{
    // Systems 1-2 and 3 on page 1, system 4-5 on page 2.
    crowded(true);
    crowded();
    crowded();
    crowded(true, 2);
    crowded(false, 2);
    struct Case {
        int32_t extent;
        uint16_t stave, page, first, last;
    };
    const Case cases[] = {
        {nxsystem, 2, 1, 1, 2},     {nxsystem, 3, 1, 3, 3},     {nxsystem, 5, 2, 4, 5},
        {nxpage, 1, 1, 1, 3},       {nxpage, 1, 2, 4, 5},       {nxallbutlast, 5, 2, 1, 3},
        {nxscore, 3, 1, 1, 5},
    };
    for (const Case &c : cases) {
        uint16_t first = 99, last = 99;
        EXPECT_TRUE(neatenextentstaves(score, c.extent, c.stave, c.page, first, last)) << c.extent;
        EXPECT_EQ(first, c.first) << "extent " << c.extent << " stave " << c.stave;
        EXPECT_EQ(last, c.last) << "extent " << c.extent << " stave " << c.stave;
    }
    uint16_t first = 0, last = 0;
    EXPECT_FALSE(neatenextentstaves(score, 4, 1, 1, first, last));
    EXPECT_FALSE(neatenextentstaves(score, -1, 1, 1, first, last));
}

TEST_F(Neatenrange, NoMusicIsRefusedWithoutAnUndoStep)
{
    Tstaverecord &a = addstave();
    add(a, okclef, 30, a.sy);
    add(a, okbarline, 220, a.sy);
    const int32_t steps = doc.journal.recordcount;
    EXPECT_FALSE(neatenstaves(doc, session, 1, 1, false, false, 0.5));
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].heading, "Neaten");
    EXPECT_EQ(links.messages[0].text, "No notes to neaten on these staves!");
    EXPECT_EQ(doc.journal.recordcount, steps);

    // All but the last system of a one-system score is no staves at all.
    crowded();
    uint16_t first = 0, last = 0;
    ASSERT_TRUE(neatenextentstaves(score, nxallbutlast, 1, 1, first, last));
    links.messages.clear();
    EXPECT_FALSE(neatenstaves(doc, session, first, last, false, false, 0.5));
    EXPECT_EQ(links.messages.size(), 1u);
}

TEST_F(Neatenrange, AllButTheLastLeavesTheLastSystemAndUndoesAsOneStep)
{
    crowded(true);
    crowded();
    crowded();
    const std::vector<int16_t> before1 = xs(1), before2 = xs(2), before3 = xs(3);
    uint16_t first = 0, last = 0;
    ASSERT_TRUE(neatenextentstaves(score, nxallbutlast, 3, 1, first, last));
    ASSERT_TRUE(neatenstaves(doc, session, first, last, false, false, 0.5));
    EXPECT_NE(xs(1), before1) << "the first system is spread out";
    EXPECT_NE(xs(2), before2);
    EXPECT_EQ(xs(3), before3) << "the last system stays";
    EXPECT_TRUE(links.messages.empty());
    undolaststep(doc, session);
    EXPECT_EQ(xs(1), before1);
    EXPECT_EQ(xs(2), before2);
}

TEST_F(Neatenrange, CleanupNeatenWorksWithoutAWindow)
{
    crowded();
    crowded();
    const std::vector<int16_t> before1 = xs(1), before2 = xs(2);
    // The default hook: the press makes stave 2 current, extent 0 is its system.
    links.page = 1;
    layouthooks().neatennotes(doc, session, 300, score.staves[2]->sy, nxsystem);
    EXPECT_EQ(session.currentstave, 2);
    EXPECT_EQ(xs(1), before1);
    EXPECT_NE(xs(2), before2);
    EXPECT_TRUE(runcleanupline(doc, session, "NEATEN 3"));
    EXPECT_NE(xs(1), before1) << "the whole score";
}

} // namespace
