// Going to a page, a system or a stave by number; out-of-range numbers,
// block target modes, redrawing a system and repaginating.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "editfixture.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "layout/systemops.h"
#include "model/common.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

using namespace sv;

// Staves 1 and 2 one system on page 1; staves 3 and 4 single-stave systems
// on pages 2 and 3.
class Navigate : public svtest::Scoretest {
protected:
    svtest::Scriptedhooks hooks;
    std::unique_ptr<TMDIChild> w;
    void SetUp() override
    {
        svtest::resetviewstate(doc, session);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
        const int pages[] = {1, 1, 2, 3};
        // Stave 1 alone is joined to the one below it, so the three systems begin at staves 1, 3
        // and 4. After page 1, a page's first stave is therefore its number plus one.
        for (int s = 1; s <= 4; ++s) svtest::crotchetstave(score, s == 2 ? 250 : 100, pages[s - 1], s == 1);
        score.scorepagecount = 3;
        session.currentstave = 1;
        session.cursorx = 100;
        // At level 2 the warnings about numbers out of range are shown. Both settings are globals,
        // so they are set anew for each test.
        userlevel = 2;
        language = 0;
        w = std::make_unique<TMDIChild>(QStringLiteral("a.svq"), owneddocument, ownedsession);
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // page image.
        ASSERT_TRUE(w->setuppageimage());
        session.editmode = emmusic;
        w->shownpage = 1;
        w->drawall(1);
    }
    void TearDown() override
    {
        // The window goes first, while the score and the drawing state it works on are still
        // there.
        w.reset();
        // The hooks are held by pointer, so it is cleared to keep the next test from starting with
        // one to an object already gone.
        installsystemhooks(nullptr);
        resetdrawstate();
        resetscore(doc, session);
    }
};

TEST_F(Navigate, PageNumbersOutOfRangeAreClampedWithAWarning)
{
    struct Case {
        const char *typed;
        int page;
        const char *warning; // empty: none
    };
    // Numbers below 1 go to the first page and those above 3 to the last. The texts are compared
    // exactly, including the two spaces after Page.
    const Case cases[] = {
        {"2", 2, ""},
        {"0", 1, "Page  0 does not exist. Moving to page 1."},
        {"-3", 1, "Page  -3 does not exist. Moving to page 1."},
        {"9", 3, "Page  9 does not exist. Moving to page 3."},
    };
    for (const Case &c : cases) {
        hooks.messages.clear();
        hooks.inputanswers = {std::string(c.typed)};
        w->Pagenumber1Click();
        EXPECT_EQ(w->shownpage, c.page) << c.typed;
        // Page 1 starts at stave 1, page 2 at stave 3 and page 3 at stave 4.
        EXPECT_EQ(session.currentstave, c.page == 1 ? 1 : c.page + 1) << "the page's first stave";
        if (*c.warning) {
            ASSERT_EQ(hooks.messages.size(), 1u) << c.typed;
            EXPECT_EQ(hooks.messages[0].heading, "Go to page");
            EXPECT_EQ(hooks.messages[0].text, c.warning);
        } else {
            EXPECT_TRUE(hooks.messages.empty());
        }
    }
    EXPECT_EQ(hooks.inputs.back().caption, "Goto Page Number");
    EXPECT_EQ(hooks.inputs.back().prompt, "Enter page to go to");
    // Level 3 goes there silently; text that is no number is asked again.
    userlevel = 3;
    hooks.messages.clear();
    hooks.inputs.clear();
    // The first answer is no number and brings the question up again, which makes two inputs. The
    // 12 is then clamped to page 3.
    hooks.inputanswers = {std::string("two"), std::string("12")};
    w->Pagenumber1Click();
    EXPECT_EQ(hooks.inputs.size(), 2u);
    EXPECT_EQ(w->shownpage, 3);
    EXPECT_TRUE(hooks.messages.empty());
    // Cancel goes nowhere.
    hooks.inputanswers = {std::nullopt};
    w->Pagenumber1Click();
    EXPECT_EQ(w->shownpage, 3);
}

TEST_F(Navigate, GotoPageIgnoresPagesThatDoNotExist)
{
    // Unlike the command that asks for a number, gotopage does not clamp: 0 and 4, just outside
    // pages 1 to 3, leave both the page and the current stave alone.
    for (uint16_t p : {0, 4, 300}) {
        w->gotopage(p, true);
        EXPECT_EQ(w->shownpage, 1) << p;
        EXPECT_EQ(session.currentstave, 1);
    }
    w->gotopage(3, true);
    EXPECT_EQ(w->shownpage, 3);
    EXPECT_EQ(session.currentstave, 4);
}

// Stands in for the program's hooks and just notes the calls, so the block target itself never
// moves and both modes start from the same place.
class Targethooks : public Tsystemhooks {
public:
    std::vector<int32_t> shifts, pages;
    void shiftblocktarget(int32_t staves) override { shifts.push_back(staves); }
    void showpage(int32_t page) override { pages.push_back(page); }
};

TEST_F(Navigate, InBlockTargetModesPagesMoveTheTargetOnePage)
{
    Targethooks target;
    installsystemhooks(&target);
    session.block.targetfirststave = 1;
    for (uint8_t mode : {emblockmove, emblockcopy}) {
        target.shifts.clear();
        target.pages.clear();
        session.editmode = mode;
        // Page 3 is asked for, but the target goes one page at a time. Page 2 starts at stave 3
        // and the target is at stave 1, so the shift is 3 - 1 = 2.
        w->gotopage(3, true); // two pages on from page 1
        EXPECT_EQ(w->shownpage, 1) << "the view stays";
        EXPECT_EQ(target.shifts, std::vector<int32_t>{2}) << "to stave 3, the first of page 2";
        EXPECT_EQ(target.pages, std::vector<int32_t>{2});
    }
}

TEST_F(Navigate, StaveNumberWarningUsesTheChosenWordInItsHeading)
{
    // With language 1 the heading says staff, while the message text and the caption of the
    // question keep stave.
    language = 1;
    hooks.inputanswers = {std::string("9")};
    w->Stavenumber1Click();
    EXPECT_EQ(session.currentstave, 4);
    EXPECT_EQ(w->shownpage, 3);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Go to staff");
    EXPECT_EQ(hooks.messages[0].text, "Stave 9 does not exist. Moving to stave 4.");
    EXPECT_EQ(hooks.inputs[0].caption, "Goto Stave Number");
}

// An object picked on one page is no longer the focus once another page is
// shown: Delete there cannot remove what the user no longer sees.
TEST_F(Navigate, AFocusObjectLeftOnAnotherPageIsDropped)
{
    // Objects are numbered from 1, so the count is also the number of the last object, which is
    // used as the focus below.
    const int objects = score.staves[1]->nobj;
    ASSERT_GE(objects, 1);
    session.focusstave = 1;
    session.focusobject = objects;
    w->drawall(1);
    EXPECT_EQ(session.focusobject, objects) << "kept on its own page";
    w->gotopage(2, true);
    EXPECT_EQ(session.focusstave, -1);
    EXPECT_EQ(session.focusobject, -1);
    // The command is triggered with page 2 showing. Had the focus survived the change of page, it
    // would take the last object from stave 1.
    w->action(QStringLiteral("acDelFocusobject"))->trigger();
    EXPECT_EQ(score.staves[1]->nobj, objects) << "nothing on page 1 was deleted";
}

TEST_F(Navigate, GoingToAStaveOnThePageShownDrawsOnlyTheHighlight)
{
    // The coloured pixel is a marker. Drawing a page covers it with paper colour, so it tells
    // whether the page was drawn again.
    w->pageimage.canvas().setpixel(700, 1000, 0x0000FF);
    w->gotostave(2, true, true);
    EXPECT_EQ(session.currentstave, 2);
    EXPECT_EQ(w->pageimage.canvas().pixel(700, 1000), 0x0000FFu) << "the page was not drawn again";
    w->gotostave(3, true, true);
    EXPECT_EQ(session.currentstave, 3);
    EXPECT_EQ(w->shownpage, 2);
    EXPECT_EQ(w->pageimage.canvas().pixel(700, 1000), papercolour) << "a new page is drawn";
}

TEST_F(Navigate, SystemNumbers)
{
    hooks.inputanswers = {std::string("2")};
    // System 1 holds two staves, so system 2 begins at stave 3, not stave 2.
    w->Systemnumber1Click();
    EXPECT_EQ(session.currentstave, 3);
    EXPECT_EQ(w->shownpage, 2);
    EXPECT_TRUE(hooks.messages.empty());
    // There are three systems, so 7 is clamped to the third, which is stave 4 alone.
    hooks.inputanswers = {std::string("7")};
    w->Systemnumber1Click();
    EXPECT_EQ(session.currentstave, 4);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Go to system");
    EXPECT_EQ(hooks.messages[0].text, "System 7 does not exist. Moving to system 3.");
    hooks.inputanswers = {std::string("1")};
    w->Systemnumber1Click();
    EXPECT_EQ(session.currentstave, 1);
    EXPECT_EQ(w->shownpage, 1);
}

TEST_F(Navigate, RedrawingASystemRepairsItsBand)
{
    // A deep copy is needed, because the drawing that follows goes into the window's own image.
    const QImage page = w->pageimage.image().copy();
    // The line runs across stave 2, which stands at 250, and so damages the band of the first
    // system.
    drawthickline(100, 240, 400, 260, 3, Tink{0x0000FF, false});
    session.currentstave = 3; // not in the system: no edit cursor
    // The number is a stave's, not a system's: stave 2 belongs to the first system, the one on the
    // page shown.
    w->redrawsystem(2);
    // Comparing the whole image also shows that nothing outside the band was changed.
    EXPECT_EQ(w->pageimage.image(), page);
    EXPECT_FALSE(w->cursorshown);
    session.currentstave = 1;
    w->redrawcursorsystem();
    EXPECT_TRUE(w->cursorshown) << "the cursor stave is in the system";
}

TEST_F(Navigate, RepaginateMovesStavesOntoPagesThatFit)
{
    // Everything on page 1, the last stave below the page's end.
    for (int s = 1; s <= 4; ++s) score.staves[s]->pagen = 1;
    score.staves[3]->sy = 400;
    score.staves[4]->sy = 3000;
    // sy was set by hand, so the vertical extents have to follow it: 370 to 430 for stave 3 and
    // 2970 to 3030 for stave 4.
    for (int s = 3; s <= 4; ++s) score.staves[s]->miny = score.staves[s]->sy - 30, score.staves[s]->maxy = score.staves[s]->sy + 30;
    score.scorepagecount = 1;
    w->RepaginateitemClick();
    EXPECT_EQ(score.staves[3]->pagen, 1);
    EXPECT_EQ(score.staves[4]->pagen, 2);
    EXPECT_EQ(score.scorepagecount, 2);
    // A new page number alone is not enough. The stave's lower edge, 3030 before, must have moved
    // up to lie within the page.
    EXPECT_LT(score.staves[4]->maxy, w->pageimage.height());
}

} // namespace
