/*
 * Checks how systems are spread over pages, and the lookups that number systems and pages
 * afterwards. Most tests build small staves, compute their extents and call one of two paginators.
 * repaginate keeps the distances between systems and moves on what does not fit, while
 * strongrepaginate also sets one gap between them. Both work from the upper and lower edges of the
 * staves, so the extents must be computed before either is called. Results are read from the page
 * numbers and positions of the staves, and from the messages and questions recorded in links.
 */
#include "model/edit.h"
#include "model/common.h"
#include "model/extents.h"
#include "layout/pagination.h"
#include "services/terminology.h"
#include "model/systems.h"
#include "model/systemtable.h"
#include "model/undo.h"
#include "model/session.h"
#include "../model/scorebuilder.h"
#include "openfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sv;

namespace {

// The undo journal and the system table are reset on both sides of a test, so no steps or table
// rows pass from one test to the next. The journal is opened only by the test that looks at undo;
// the others ask for unrecorded edits.
class Pagination : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetundo(doc);
        resetsystemtable(score);
    }
    void TearDown() override
    {
        resetundo(doc);
        resetsystemtable(score);
        ScoreTest::TearDown();
    }

    // One stave per system at y 100, 200, ...; joined where asked.
    void build(const std::vector<bool> &joins)
    {
        // True joins a stave to the next one in the same system, so {true, false, false} gives a
        // system of two staves and a system of one. The extents are computed in a second pass,
        // once all the staves exist.
        for (bool j : joins) addstave(j);
        for (uint32_t s = 1; s <= score.stavecount; ++s) {
            score.staves[s]->pagen = 1;
            computestaveextents(score, *score.staves[s]);
        }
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
    void openjournal()
    {
        doc.journal.levels = 20;
        undoopen(doc.journal);
    }
    int modifiedmarks() const
    {
        // Counts the reports that said modified, leaving out those that said the opposite.
        int n = 0;
        for (bool m : links.modified) n += m;
        return n;
    }
};

TEST_F(Pagination, ScoreThatFitsMovesNothingAndLeavesNoStep)
{
    build({false, false, false});
    openjournal();
    const std::vector<int> before = ys();
    // The edit is recorded here, unlike in most tests below, because the point is that a run which
    // changes nothing leaves no empty undo step.
    EXPECT_EQ(repaginate(doc, session, 2000), 1);
    EXPECT_EQ(ys(), before);
    EXPECT_EQ(pages(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(doc.journal.recordcount, 0);
    EXPECT_EQ(modifiedmarks(), 0);
    EXPECT_TRUE(links.messages.empty());
}

TEST_F(Pagination, SystemEndingExactlyOnTheHeightStays)
{
    build({false, false, false});
    // The limit is the lower edge of stave 2 itself, so a system may touch the page height. Stave
    // 3 is the first that goes beyond it and opens page 2 with its top at 25.
    const int32_t exact = score.staves[2]->maxy;
    EXPECT_EQ(repaginate(doc, session, exact, sv::Tedit::unrecorded), 2);
    EXPECT_EQ(pages(), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(score.staves[3]->miny, 25);
    EXPECT_TRUE(scoremodified(doc));
    EXPECT_EQ(links.gotostaves.size(), 1u);
}

TEST_F(Pagination, OneUnitLessStartsANewPageWithItsTopAt25)
{
    build({false, false, false});
    const int32_t y1 = score.staves[1]->sy;
    const int32_t gap = score.staves[3]->sy - score.staves[2]->sy;
    // One unit below that edge, stave 2 no longer fits. Stave 3 follows it to page 2 and moves by
    // the same amount, so the gap between them is kept.
    EXPECT_EQ(repaginate(doc, session, score.staves[2]->maxy - 1, sv::Tedit::unrecorded), 2);
    EXPECT_EQ(pages(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(score.staves[1]->sy, y1);            // page 1 keeps its place
    EXPECT_EQ(score.staves[2]->miny, 25);
    EXPECT_EQ(score.staves[3]->sy - score.staves[2]->sy, gap);
    EXPECT_EQ(score.scorepagecount, 2);
    EXPECT_EQ(score.systemlistcount, 3);
    // The system table must be up to date after the run, without a separate call to build it.
    EXPECT_EQ(score.systemlist[2].page, 2);
}

TEST_F(Pagination, PageBreakForcesANewPage)
{
    build({false, false, false});
    // The break takes effect after the system it is set on: stave 1 stays and stave 2 starts page
    // 2, although 5000 units would hold all three.
    score.staves[1]->pagebreak = true;
    EXPECT_EQ(repaginate(doc, session, 5000, sv::Tedit::unrecorded), 2);
    EXPECT_EQ(pages(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(score.staves[2]->miny, 25);
}

TEST_F(Pagination, TooTallFirstSystemWarnsAndStaysOnPageOne)
{
    build({true, false, false});
    // Staves 1 and 2 form one system, with stave 2 at y 200, which cannot fit in 150. Moving it on
    // would leave page 1 empty, so it stays there with a warning and the next system opens page 2.
    EXPECT_EQ(repaginate(doc, session, 150, sv::Tedit::unrecorded), 2);
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages[0].text, "Cannot fit system 1 on page 1");
    EXPECT_EQ(links.messages[0].heading, "Repagination");
    EXPECT_EQ(pages(), (std::vector<int>{1, 1, 2}));
}

// Systems of several staves put where repagination cannot leave them as
// they stand: each case must end with every page holding systems, each
// system inside its page and below the one before it there.
TEST_F(Pagination, EverySystemLandsInsideAPageAndNoPageIsLeftEmpty)
{
    struct Case {
        const char *name, *fixture;
        std::function<void(Tscore &)> spoil;
    };
    // Moves all staves of one system by the same amount, so that only its place on the page is
    // spoilt and not the spacing inside it.
    const auto shiftsystem = [](Tscore &score, uint16_t first, int32_t dy) {
        for (uint16_t s = first; s <= laststaveofsystem(score, first); ++s) shiftstave(score, s, dy);
    };
    // The first shift puts the lower edge of stave 3 at the page height + 60. The second puts the
    // lower edge of stave 6 at -200, above the top of the page, so the order down the page no
    // longer follows the order of the staves.
    const std::vector<Case> cases = {
        {"the first system hangs off the bottom of page 1", "trio-treble-alto-bass-d-major-plain.svq",
         [&](Tscore &score) { shiftsystem(score, 1, pageimageheight(score) - score.staves[3]->maxy + 60); }},
        {"a later system stacked above the one before it on its page", "voice-and-piano-key-change-plain.svq",
         [&](Tscore &score) { shiftsystem(score, 4, -score.staves[6]->maxy - 200); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(svtest::openfixture(doc, session, c.fixture));
        c.spoil(score);
        const int32_t height = pageimageheight(score);
        const int32_t pages = repaginate(doc, session, height, Tedit::unrecorded);
        EXPECT_EQ(pages, score.scorepagecount);
        // Pages count from 1, so there is one place more than there are pages and place 0 stays
        // unused.
        std::vector<int> systemsonpage(size_t(pages) + 1, 0);
        int32_t bottom = 0;
        uint16_t page = 0;
        // Goes from system to system: the next one starts just after the last stave of this one.
        for (uint16_t f = 1; f <= score.stavecount; f = uint16_t(laststaveofsystem(score, f) + 1)) {
            const uint16_t l = laststaveofsystem(score, f);
            const Tstaverecord &first = *score.staves[f], &last = *score.staves[l];
            ASSERT_GE(first.pagen, 1);
            ASSERT_LE(first.pagen, pages);
            ++systemsonpage[first.pagen];
            EXPECT_GE(first.miny, 0) << "system at stave " << f;
            EXPECT_LE(last.maxy, height) << "system at stave " << f;
            // Only systems on the same page are compared. The page starts as 0, which no stave
            // has, so the first system is not measured against anything above it.
            if (first.pagen == page) EXPECT_GE(first.miny, bottom) << "system at stave " << f;
            page = first.pagen;
            bottom = last.maxy;
        }
        for (int p = 1; p <= pages; ++p) EXPECT_GT(systemsonpage[size_t(p)], 0) << "page " << p;
    }
}

TEST_F(Pagination, FlattenPutsFormerPagesTenUnitsBelow)
{
    build({false, false, false});
    score.staves[2]->pagen = 2;
    score.staves[3]->pagen = 2;
    // Staves 2 and 3 move to y 50 and 150, as if placed from the top of a second page. Flattening
    // has to move that page as a whole, which keeps the 100 between them.
    shiftstave(score, 2, -150);
    shiftstave(score, 3, -150);
    flattenpages(score);
    EXPECT_EQ(pages(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(score.staves[2]->miny, score.staves[1]->maxy + 10);
    EXPECT_EQ(score.staves[3]->sy - score.staves[2]->sy, 100);
}

TEST_F(Pagination, ThreeHundredPagesKeepSixteenBitNumbers)
{
    std::vector<bool> joins(300, false);
    build(joins);
    // The last stave gets no break, and each of the 300 staves ends up on a page of its own.
    for (uint32_t s = 1; s < 300; ++s) score.staves[s]->pagebreak = true;
    EXPECT_EQ(repaginate(doc, session, 5000, sv::Tedit::unrecorded), 300);
    for (uint32_t s = 1; s <= 300; ++s) ASSERT_EQ(score.staves[s]->pagen, s);
    EXPECT_EQ(firststaveonpage(score, 300), 300);
    EXPECT_EQ(laststaveonpage(score, 299), 299);
    // Page 256 would become 0 if its number were cut to eight bits, and the count would not be 1.
    EXPECT_EQ(stavesonpage(score, 256), 1);
}

TEST_F(Pagination, StrongRepaginationAsksForTheGap)
{
    build({false, false, false});
    score.pagesetup = {};
    score.pagesetup.height = 11;
    // An 11 inch page at this scale is 11 * 128 = 1408 units high, enough for all three systems.
    setstavescale(score, 0.25);
    score.scoreoptions.lsg = 40;
    // The answer is not a number. The gap then becomes 30, not the 40 that was offered, and 30 is
    // also stored in the score options.
    links.inputanswers = {std::string("abc")};
    const int32_t h = score.staves[2]->maxy - score.staves[2]->miny;
    // A gap of 0 means that the user is asked for one. The question offers the value kept in the
    // score options.
    EXPECT_EQ(strongrepaginate(doc, 0, sv::Tedit::unrecorded), 1);
    ASSERT_EQ(links.inputs.size(), 1u);
    EXPECT_EQ(links.inputs[0].caption, "Strong repagination");
    EXPECT_EQ(links.inputs[0].prompt, "Please confirm or amend this gap between systems:");
    EXPECT_EQ(links.inputs[0].value, "40");
    ASSERT_EQ(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[0].text, "Error in input. 30 assumed.");
    EXPECT_EQ(links.messages[1].text, "Page count is now 1");
    EXPECT_EQ(score.scoreoptions.lsg, 30);
    EXPECT_EQ(score.staves[2]->miny, score.staves[1]->maxy + 30);
    EXPECT_EQ(score.staves[3]->miny, score.staves[2]->maxy + 30);
    EXPECT_EQ(score.staves[2]->maxy - score.staves[2]->miny, h);
}

TEST_F(Pagination, StrongRepaginationCancelledOrSingleStaveDoesNothing)
{
    build({false, false});
    const std::vector<int> before = ys();
    // An empty answer is a cancelled question. The result is then 0 pages, with nothing moved and
    // no message.
    links.inputanswers = {std::nullopt};
    EXPECT_EQ(strongrepaginate(doc, -1, sv::Tedit::unrecorded), 0);
    EXPECT_EQ(ys(), before);
    EXPECT_TRUE(links.messages.empty());

    resetscore(doc, session);
    createstavezero(score);
    build({false});
    EXPECT_EQ(strongrepaginate(doc, 0, sv::Tedit::unrecorded), 1);
    // With a single stave there is no gap to ask for, so the second call returns 1 page without a
    // question although its gap is 0 too.
    EXPECT_EQ(links.inputs.size(), 1u);   // only the first call asked
}

TEST_F(Pagination, StrongRepaginationUsesAStrictFitAndWarnsWhenTooTall)
{
    build({false, false, false});
    score.pagesetup = {};
    score.pagesetup.height = 11;
    setstavescale(score, 0.25);
    const int32_t height = pageimageheight(score);
    EXPECT_EQ(height, 11 * 128);
    // A gap that ends system 2 exactly on the height: it goes to page 2,
    // and system 3 follows it there.
    flattenpages(score);
    // Flattened first, so the edges are measured with everything on one page. The gap is then what
    // is left over: lower edge of stave 1 + gap + height of stave 2 = page height exactly.
    const int32_t h2 = score.staves[2]->maxy - score.staves[2]->miny;
    const int32_t gap = height - score.staves[1]->maxy - h2;
    // Ending exactly on the height does not count as fitting here, while repaginate accepts it.
    EXPECT_EQ(strongrepaginate(doc, gap, sv::Tedit::unrecorded), 2);
    EXPECT_EQ(pages(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(score.staves[2]->miny, 25);
    EXPECT_EQ(score.staves[3]->miny, score.staves[2]->maxy + gap);
    EXPECT_EQ(links.messages.back().text, "Page count is now 2");
    EXPECT_EQ(links.messages.size(), 1u);
    // One unit less and it fits on page 1.
    links.messages.clear();
    // System 2 now ends one unit above the page height and stays on page 1, so system 3 is the one
    // that opens page 2.
    EXPECT_EQ(strongrepaginate(doc, gap - 1, sv::Tedit::unrecorded), 2);
    EXPECT_EQ(pages(), (std::vector<int>{1, 1, 2}));

    // A one-stave system taller than the page.
    links.messages.clear();
    // The extents are stretched by hand until the stave is exactly as tall as the page, which is
    // already too much because the fit is strict.
    score.staves[3]->maxy = score.staves[3]->miny + height;
    strongrepaginate(doc, 30, sv::Tedit::unrecorded);
    ASSERT_GE(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[0].text,
              "System of Stave 3 is too large to fit on page 2.\n\nThe system hangs off the bottom.");
    // In American words the stave is a staff.
    links.messages.clear();
    language = 1;
    strongrepaginate(doc, 30, sv::Tedit::unrecorded);
    // The words are put back before the checks, because a failed ASSERT leaves the test at once
    // and would leave the American terms set for later tests.
    resetterminology();
    ASSERT_GE(links.messages.size(), 2u);
    EXPECT_EQ(links.messages[0].text,
              "System of Staff 3 is too large to fit on page 2.\n\nThe system hangs off the bottom.");
}

TEST_F(Pagination, SystemNumbering)
{
    build({true, true, false, true, false});
    EXPECT_EQ(systemnumber(score, 1), 1);
    EXPECT_EQ(systemnumber(score, 3), 1);
    EXPECT_EQ(systemnumber(score, 4), 2);
    EXPECT_EQ(firststaveofsystemno(score, 2), 4);
    // There are only two systems, so number 3 gives one more than the last stave, 6. Number 0
    // gives the same.
    EXPECT_EQ(firststaveofsystemno(score, 3), 6);
    EXPECT_EQ(firststaveofsystemno(score, 0), 6);
}

TEST_F(Pagination, SystemTable)
{
    build({true, true, false, true, false});
    add(*score.staves[1], okbarline, 200);
    // A second barline at the same x counts as the same one, so the three objects on this stave
    // make two barlines, at 200 and 400.
    add(*score.staves[1], okbarline, 200);
    add(*score.staves[1], okbarline, 400);
    // Only the first stave of the second system is put on page 2 and stave 5 stays on 1, so the
    // table must take the page from the first stave.
    score.staves[4]->pagen = 2;
    buildsystemtable(score);
    ASSERT_EQ(score.systemlistcount, 2);
    EXPECT_EQ(score.systemlist[1].first, 1);
    EXPECT_EQ(score.systemlist[1].last, 3);
    EXPECT_EQ(score.systemlist[1].flag, 1);
    EXPECT_EQ(score.systemlist[1].barlines, 2);
    EXPECT_EQ(score.systemlist[2].page, 2);
    EXPECT_EQ(score.staves[5]->stavesystemno, 2);
    EXPECT_EQ(score.staves[5]->stavesystemsize, 2);
    EXPECT_EQ(score.staves[2]->stavesystemsize, 3);
    EXPECT_EQ(systemstavecount(score, 4), 2);
}

} // namespace
