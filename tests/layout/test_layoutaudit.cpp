// Pagination and compression read against systems of several staves.
#include "documents/openscore.h"
#include "layout/pagination.h"
#include "model/common.h"
#include "model/edit.h"
#include "model/extents.h"
#include "model/presets.h"
#include "model/systems.h"
#include "model/undo.h"
#include "../model/scorebuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace sv;

class Layoutaudit : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
    }
    void TearDown() override
    {
        resetundo(doc);
        ScoreTest::TearDown();
    }
    bool open(const std::string &name)
    {
        resetscore(doc, session);
        links.messages.clear();
        const bool ok = readscorefile(doc, session, std::string(SV_FIXTURES) + "/" + name, false).ok;
        doc.journal.levels = 20;
        undoopen(doc.journal);
        return ok;
    }
    // The fixture's systems again, `times` in all, one column on page 1
    // with 40 units between systems.
    void repeatsystems(int times)
    {
        const uint16_t count = uint16_t(score.stavecount);
        const int32_t step = score.staves[count]->maxy - score.staves[1]->miny + 40;
        for (int i = 1; i < times; ++i)
            for (uint16_t k = 1; k <= count; ++k) {
                Tstaverecord *r = appendstave(score);
                *r = *score.staves[k];
                shiftstave(score, uint16_t(score.stavecount), i * step);
            }
        for (uint32_t s = 1; s <= score.stavecount; ++s) score.staves[s]->pagen = 1;
    }
    std::vector<int> pages() const
    {
        std::vector<int> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->pagen);
        return v;
    }
    std::vector<int> ys() const
    {
        std::vector<int> v;
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->sy);
        return v;
    }
};

// A score already cut into pages is left alone by the next repagination:
// no stave moves, no undo step is left and the score is not marked modified,
// while a system that no longer fits under its neighbour on the same page is
// still cut off.
TEST_F(Layoutaudit, RepaginatingAValidMultiPageScoreChangesNothing)
{
    struct Case {
        const char *fixture;
        int times;      // systems of the fixture in the column
        int32_t height; // usable page height
    };
    const Case cases[] = {
        {"voice-and-piano-key-change-plain.svq", 2, 600},
        {"satb-treble-tenor-plain.svq", 3, 600},
        {"hymn-two-voices-a-stave-voltas-plain.svq", 5, 400},
        {"voice-and-piano-key-change-plain.svq", 3, 900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        ASSERT_TRUE(open(c.fixture));
        repeatsystems(c.times);
        ASSERT_GE(repaginate(doc, session, c.height), 2);
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            EXPECT_GE(score.staves[s]->miny, 0) << s;
            EXPECT_LE(score.staves[s]->maxy, c.height) << s;
        }
        const std::vector<int> cut = ys(), cutpages = pages();
        const int32_t records = doc.journal.recordcount;
        links.modified.clear();
        links.messages.clear();
        EXPECT_EQ(repaginate(doc, session, c.height), score.scorepagecount);
        EXPECT_EQ(ys(), cut);
        EXPECT_EQ(pages(), cutpages);
        EXPECT_EQ(doc.journal.recordcount, records);
        EXPECT_TRUE(links.modified.empty());
        EXPECT_TRUE(links.messages.empty());

        // One unit less of page and the last system no longer fits under
        // the one before it on its page: it is cut off to a page of its own.
        const uint16_t last = uint16_t(score.stavecount);
        const uint16_t f = firststaveofsystemno(score, systemnumber(score, last));
        if (f == 1 || score.staves[f - 1]->pagen != score.staves[last]->pagen) continue;
        const int32_t page = score.staves[f - 1]->pagen;
        EXPECT_EQ(repaginate(doc, session, score.staves[last]->maxy - 1), page + 1);
        EXPECT_EQ(score.staves[f]->miny, 25);
        EXPECT_GT(doc.journal.recordcount, records);
    }
}

// Strong repagination over systems of three staves: a page break after a
// system starts the next on a new page although it would fit, and a system
// too tall for a fresh page is named by its first and last stave.
TEST_F(Layoutaudit, StrongRepaginationBreaksAndNamesTallSystemsByTheirStaves)
{
    struct Case {
        double paperheight; // inches
        uint16_t breakafter;
        std::vector<int> pages;
        std::vector<std::string> messages;
    };
    const std::string hangs = " is too large to fit on page 2.\n\nThe system hangs off the bottom.";
    const Case cases[] = {
        {11.69, 0, {1, 1, 1, 1, 1, 1}, {"Page count is now 1"}},
        {11.69, 3, {1, 1, 1, 2, 2, 2}, {"Page count is now 2"}},
        {3.5, 0, {1, 1, 1, 2, 2, 2}, {"System of staves 4-6" + hangs, "Page count is now 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.paperheight << " inches, break after " << c.breakafter);
        ASSERT_TRUE(open("voice-and-piano-key-change-plain.svq"));
        score.pagesetup.height = c.paperheight;
        if (c.breakafter) score.staves[c.breakafter]->pagebreak = true;
        EXPECT_EQ(strongrepaginate(doc, 30, Tedit::unrecorded), c.pages.back());
        EXPECT_EQ(pages(), c.pages);
        EXPECT_EQ(messagetexts(), c.messages);
        if (c.pages[3] == 1)
            EXPECT_EQ(score.staves[4]->miny, score.staves[3]->maxy + 30);
        else
            EXPECT_EQ(score.staves[4]->miny, 25);
        EXPECT_EQ(score.scoreoptions.lsg, 30);
    }
}

} // namespace
