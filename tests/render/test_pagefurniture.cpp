/*
 * Checks how header and footer texts expand, how page number templates read and where a page
 * number lands. The expansion takes only the text and reads the page from the hf variables, so
 * those tests call page() first, and again to change page. The page number functions are given the
 * page and a copy of the score's options instead, and the last test measures the place from ink on
 * a bitmap.
 */
#include "render/pagefurniture.h"

#include "renderfixture.h"

namespace sv::test {
namespace {

class PageFurnitureTest : public RenderTest {
protected:
    // Hides the fixture's bitmap of the same name, which tests here must reach as
    // RenderTest::page.
    void page(int n, int last)
    {
        hfpagenumber = n;
        hflastpage = std::to_string(last);
        hffilename = "song.svq";
        hffilepath = "/scores/song.svq";
        hflongdate = "Monday 1 June";
        hfshortdate = "01/06";
        hftime = "10:30";
    }
};

TEST_F(PageFurnitureTest, ExpandsPlaceholdersFirstOccurrenceOnly)
{
    page(3, 5);
    const struct {
        const char *in, *out;
    } cases[] = {
        {"Page @P of @L", "Page 3 of 5"},
        {"@P @P", "3 @P"},
        {"@p/@l", "3/5"},
        {"@n @f", "song.svq /scores/song.svq"},
        {"@D|@d", "Monday 1 June|01/06"},
        {"@t", "10:30"},
        {"Violin [PartName]!", "Violin !"},
        {"@1 odd", "3 odd"},
        {"@3 odd not first", "3 odd not first"},
        {"even @2", ""},
        {"plain", "plain"},
    };
    for (const auto &c : cases) EXPECT_EQ(expandheaderfootertext(c.in), c.out) << c.in;
}

TEST_F(PageFurnitureTest, ParityMarksHideTexts)
{
    // An even page blanks texts with @1 or @3; page 1 blanks @3 but not @1, which is all that
    // tells the two apart.
    page(2, 5);
    EXPECT_EQ(expandheaderfootertext("x@1"), "");
    EXPECT_EQ(expandheaderfootertext("x@3"), "");
    EXPECT_EQ(expandheaderfootertext("x@2"), "x2");
    page(1, 5);
    EXPECT_EQ(expandheaderfootertext("x@3"), "");
    EXPECT_EQ(expandheaderfootertext("x@1"), "x1");
    EXPECT_EQ(expandheaderfootertext("x@2"), "");
}

TEST_F(PageFurnitureTest, CutsLongResultsTo255)
{
    page(3, 5);
    hffilepath = std::string(300, 'a');
    EXPECT_EQ(expandheaderfootertext("@F").size(), 255u);
}

TEST_F(PageFurnitureTest, PageNumberTemplates)
{
    Tscoreoptions o = score.scoreoptions;
    o.startpage = 3;
    o.pnstyle = 5;
    // Both numbers shift by startpage - 1: page 1 becomes 3 and the last page, 12, becomes 14.
    EXPECT_EQ(pagenumbertext(1, o, 12), "Page 3 of 14");
    o.pnstyle = 1;
    EXPECT_EQ(pagenumbertext(2, o, 12), "p4.");
    o.pnstyle = 4;
    EXPECT_EQ(pagenumbertext(2, o, 12), "p4/14");
}

TEST_F(PageFurnitureTest, PageNumberPlaceMirrorsOnEvenPages)
{
    Tscoreoptions o = score.scoreoptions;
    o.withpn = true;
    o.pnpg1 = false;
    o.pnpos = 5; // bottom right
    o.pnalt = true;
    o.startpage = 1;
    fill(this->RenderTest::page, 0xFFFFFF);
    drawpagenumber(score, 1, o, 300, 200, 1, this->RenderTest::page.canvas(), 0);
    EXPECT_TRUE(inkbox(this->RenderTest::page).isEmpty()) << "page 1 has no number without pnpg1";
    drawpagenumber(score, 2, o, 300, 200, 1, this->RenderTest::page.canvas(), 0);
    const QRect even = inkbox(this->RenderTest::page);
    ASSERT_FALSE(even.isEmpty());
    EXPECT_LT(even.right(), 100);
    EXPECT_GT(even.top(), 150);
    // Without this fill page 2's ink at the left would stretch the box measured for page 3.
    fill(this->RenderTest::page, 0xFFFFFF);
    drawpagenumber(score, 3, o, 300, 200, 1, this->RenderTest::page.canvas(), 0);
    const QRect odd = inkbox(this->RenderTest::page);
    ASSERT_FALSE(odd.isEmpty());
    EXPECT_GT(odd.left(), 200);
}

} // namespace
} // namespace sv::test
