/*
 * Checks replacing one score font by another. Texts hold a slot number into score.scorefonts, so a
 * replacement rewrites those numbers across the staves, stave 0 with its header and footer texts
 * included, and then redraws the shown page if a text on it changed. The tests read the slot
 * numbers, the return value and the list of pages drawn.
 */
#include "operations/fontreplace.h"

#include "../model/scorebuilder.h"
#include "documents/fonttable.h"

using namespace sv;

namespace {

// Reports a settable page as the shown one and notes each page it is asked to draw, so a test can
// tell no redraw from a redraw of the wrong page.
struct Drawinglinks : svtest::Recordinglinks {
    int32_t shown = 1;
    std::vector<int32_t> drawn;
    int32_t currentpage() override { return shown; }
    void drawpage(int32_t page) override { drawn.push_back(page); }
};

class FontReplace : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        installuihooks(&draw);
        resetfonttable();
        score.scorefonts[1] = {true, "Arial", 10, 0, 0, 0};
        score.scorefonts[2] = {true, "Times", 12, 0, 0, 0};
    }
    Drawinglinks draw;
    Tscorefont arial{true, "Arial", 10, 0, 0, 0};
    Tscorefont times{true, "Times", 12, 0, 0, 0};
    Tscorefont serif{true, "Serif", 9, 0, 0, 0};
};

} // namespace

TEST_F(FontReplace, EveryTextKindTakesTheNewFontAndTheShownPageIsRedrawn)
{
    Tstaverecord &a = addstave();
    a.pagen = 1;
    add(a, okfulltext, 20).ftext.ffnt = 1;
    add(a, oktext, 30).text.font = 1;
    add(a, okfulltext, 40).ftext.ffnt = 2;
    add(*score.staves[0], okheadertext, 0).text.font = 1;
    add(*score.staves[0], okfootertext, 0).text.font = 2;
    EXPECT_TRUE(replacefont(score, arial, times));
    EXPECT_EQ(a.objects[1].ftext.ffnt, 2);
    EXPECT_EQ(a.objects[2].text.font, 2);
    EXPECT_EQ(a.objects[3].ftext.ffnt, 2);
    EXPECT_EQ(score.staves[0]->objects[1].text.font, 2);
    EXPECT_EQ(draw.drawn, std::vector<int32_t>{1});
}

TEST_F(FontReplace, UnusedFontIsAddedAndNothingRedrawn)
{
    Tstaverecord &a = addstave();
    a.pagen = 2; // not the shown page
    add(a, okfulltext, 20).ftext.ffnt = 1;
    EXPECT_FALSE(replacefont(score, serif, times)) << "no text had the old font";
    EXPECT_EQ(a.objects[1].ftext.ffnt, 1);
    int timesat = 0;
    // The slot is searched for, keeping the last match, because the replacement further down must
    // write this same number into the text.
    for (int i = 1; i < 256; ++i)
        if (score.scorefonts[i].assigned && samescorefont(score.scorefonts[i], times)) timesat = i;
    EXPECT_GT(timesat, 1);
    EXPECT_TRUE(replacefont(score, arial, times));
    EXPECT_EQ(a.objects[1].ftext.ffnt, timesat);
    EXPECT_TRUE(draw.drawn.empty()); // only another page changed
}

TEST_F(FontReplace, NothingWithoutAScoreWindow)
{
    draw.window = false;
    Tstaverecord &a = addstave();
    add(a, okfulltext, 20).ftext.ffnt = 1;
    EXPECT_FALSE(replacefont(score, arial, times));
    EXPECT_EQ(a.objects[1].ftext.ffnt, 1);
    EXPECT_FALSE(score.scorefonts[3].assigned);
}

TEST_F(FontReplace, AFontReplacedByItselfChangesNothing)
{
    Tstaverecord &a = addstave();
    a.pagen = 1;
    add(a, oktext, 30).text.font = 1;
    // The text does use Arial and lies on the shown page, so the false result and the missing
    // redraw come from both fonts being the same.
    EXPECT_FALSE(replacefont(score, arial, arial));
    EXPECT_EQ(a.objects[1].text.font, 1);
    EXPECT_TRUE(draw.drawn.empty());
}
