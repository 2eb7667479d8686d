#include "model/common.h"
#include "model/edit.h"
#include "model/undo.h"
#include "model/session.h"
#include "layout/undorestore.h"
#include "scorebuilder.h"
#include "../support/sessioncursor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sv;

namespace {

class Modelaudit : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        installeditlistener(doc, &cursor);
    }
    void TearDown() override
    {
        installeditlistener(doc, nullptr);
        resetundo(doc);
        ScoreTest::TearDown();
    }
    // Staves joined as one system, a note on each at x 100.
    void system(int staves)
    {
        for (int s = 1; s <= staves; ++s) {
            Tstaverecord &st = addstave(s < staves);
            addnote(st, 100, s);
            st.pagen = 1;
        }
    }
    void openjournal(int32_t depth)
    {
        doc.journal.levels = depth;
        undoopen(doc.journal);
    }
    std::vector<int> notexs() const
    {
        std::vector<int> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->objects[1].x);
        return v;
    }
    svtest::Sessioncursor cursor{session};
};

// A step whose oldest records a later step wrote over is not undone in
// part: the score stays as it is, the user hears that undo cannot go that
// far, and the step is forgotten.
TEST_F(Modelaudit, AStepPartlyWrittenOverIsNotUndoneInPart)
{
    struct Case {
        const char *what;
        int staves;
        int32_t depth;
        uint16_t first, last;
        uint8_t code;
    };
    const Case cases[] = {
        {"four-part choir, one system as a range", 4, 4, 1, 4, uorange},
        {"voice and piano, the two hands as a pair", 3, 2, 2, 3, uopair},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetundo(doc);
        sv::resetscore(doc, session);
        sv::createstavezero(score);
        links.messages.clear();
        system(c.staves);
        openjournal(c.depth);
        {
            Tedit edit(doc, c.first, c.last, c.code);
            for (uint32_t s = c.first; s <= c.last; ++s) score.staves[s]->objects[1].x = 300;
            edit.commit();
        }
        {
            // Writes over the oldest record of the step before.
            Tedit edit(doc, c.first);
            score.staves[c.first]->objects[1].x = 500;
            edit.commit();
        }
        const std::vector<int> edited = [&] {
            std::vector<int> v = notexs();
            v[c.first - 1] = 300;
            return v;
        }();
        ASSERT_TRUE(undolaststep(doc, session));
        ASSERT_EQ(notexs(), edited);
        ASSERT_TRUE(links.messages.empty());

        EXPECT_FALSE(undolaststep(doc, session));
        EXPECT_EQ(notexs(), edited);
        ASSERT_EQ(links.messages.size(), 1u);
        EXPECT_EQ(links.messages[0].text, "Undo depth exceeded. Cannot undo.");
        EXPECT_FALSE(canundo(doc.journal));
        EXPECT_FALSE(links.undoenabled.back());
    }
}

} // namespace
