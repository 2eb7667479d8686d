// The printer's page data and the check of the page set-up against it.
#include "printfixture.h"

#include "print/printlib.h"

namespace {

using svtest::PrintTest;

class Limits : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        ASSERT_TRUE(sv::platform::selectprinter(sv::platform::pdfprintername));
        ASSERT_TRUE(sv::platform::setprinterpapersize(8.5, 11));
    }
    // A page set-up just inside the printer's paper and margins.
    void fitting()
    {
        ASSERT_TRUE(sv::pagedata.refreshfromprinter());
        score.pagesetup = sv::Tpagesetup{8.5, 11, 0, 0, 0, 0, 0, 0, 0, false, 0};
        score.pagesetup.topm = sv::pagedata.pagemeasure(2, 1);
        score.pagesetup.leftm = sv::pagedata.pagemeasure(3, 1);
        score.pagesetup.rightm = sv::pagedata.pagemeasure(4, 1);
        score.pagesetup.botm = sv::pagedata.pagemeasure(5, 1);
    }
};

TEST_F(Limits, PageDataReadsThePdfPrinterInEveryUnit)
{
    sv::Tpagedata data;
    EXPECT_EQ(data.physicalwidth, 0);
    ASSERT_TRUE(data.refreshfromprinter());
    int32_t x = 0, y = 0;
    data.resolution(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(data.physicalwidth, 2550);
    EXPECT_EQ(data.physicalheight, 3300);
    EXPECT_DOUBLE_EQ(data.pagemeasure(0, 1), 8.5);
    EXPECT_DOUBLE_EQ(data.pagemeasure(1, 0), 279.4);
    EXPECT_DOUBLE_EQ(data.pagemeasure(0, 2), 2550);
    // The strips add up to the paper on both axes.
    EXPECT_EQ(data.offsetx + data.rightmargin + sv::platform::currentpagemetrics().printablewidth, 2550);
    EXPECT_EQ(data.offsety + data.bottommargin + sv::platform::currentpagemetrics().printableheight, 3300);
    EXPECT_GE(data.rightmargin, 0);
    // Inches are rounded to the thousandth.
    data.xresolution = 300;
    EXPECT_DOUBLE_EQ(data.xtounits(1, 1), 0.003);
    EXPECT_DOUBLE_EQ(data.xtounits(2, 1), 0.007);
    EXPECT_NEAR(data.xtounits(1, 0), 0.0846667, 1e-6);

    ASSERT_TRUE(data.setlandscape(1));
    EXPECT_TRUE(data.landscape());
    EXPECT_TRUE(sv::platform::printerlandscape());
    EXPECT_EQ(data.physicalwidth, 3300);
    EXPECT_EQ(data.physicalheight, 2550);
    ASSERT_TRUE(data.setlandscape(0));
    EXPECT_FALSE(sv::platform::printerlandscape());
}

TEST_F(Limits, RoundedComparisonsFollowTheUnits)
{
    sv::unitsoption = 0;
    EXPECT_FALSE(sv::isgreaterrounded(8.5004, 8.5));
    EXPECT_TRUE(sv::isgreaterrounded(8.5006, 8.5));
    EXPECT_FALSE(sv::islessrounded(0.2496, 0.25));
    EXPECT_TRUE(sv::islessrounded(0.2494, 0.25));
    EXPECT_DOUBLE_EQ(sv::inchestodisplayunits(2), 2);
    sv::unitsoption = 1;
    EXPECT_DOUBLE_EQ(sv::inchestodisplayunits(2), 50.8);
    EXPECT_FALSE(sv::isgreaterrounded(215.94, 215.9));
    EXPECT_TRUE(sv::isgreaterrounded(215.96, 215.9));
}

TEST_F(Limits, APageThatFitsPassesWithoutAQuestion)
{
    fitting();
    score.pagesetup.width = 8.5004;
    EXPECT_TRUE(sv::checkprinterlimits(score));
    EXPECT_TRUE(hooks.messages.empty());
}

TEST_F(Limits, AnA4PageFitsA4PaperThoughTheirMeasuresDifferInTheThirdDecimal)
{
    // The page set-up's A4 is 8.270 x 11.690 inches; the paper's, in whole
    // points, 8.264 x 11.694 (2479 x 3508 pixels at 300 dots an inch).
    ASSERT_TRUE(sv::platform::setprinterpapersize(210 / 25.4, 297 / 25.4));
    ASSERT_TRUE(sv::pagedata.refreshfromprinter());
    EXPECT_LT(sv::pagedata.pagemeasure(0, 1), 8.270);
    score.pagesetup = sv::Tpagesetup{8.270, 11.690, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    for (uint8_t units : {0, 1}) {
        sv::unitsoption = units;
        EXPECT_TRUE(sv::checkprinterlimits(score));
    }
    EXPECT_TRUE(hooks.messages.empty()) << hooks.messages.front().text;
    // A page wider than the paper by more than the rounding is still told.
    score.pagesetup.width = 8.30;
    hooks.answers = {sv::mrno};
    EXPECT_FALSE(sv::checkprinterlimits(score));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text.rfind("Your page width is 210.8mm, printer maximum is 209.9mm.", 0), 0u);
}

TEST_F(Limits, WidthAndMarginsAreReportedInInches)
{
    fitting();
    score.pagesetup.width = 8.53;
    score.pagesetup.height = 12;
    score.pagesetup.leftm = 0;
    const double left = sv::pagedata.pagemeasure(3, 1);
    hooks.answers = {sv::mryes, sv::mrno};
    EXPECT_FALSE(sv::checkprinterlimits(score));
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].heading, "");
    EXPECT_EQ(hooks.messages[0].kind, sv::mterror);
    EXPECT_EQ(hooks.messages[0].buttons, sv::mbyes | sv::mbno);
    EXPECT_EQ(hooks.messages[0].text, "Your page width is 8.530\", printer maximum is 8.500\".\n"
                                      "Your page length is 12.000\", printer maximum is 11.000\".\n"
                                      "\nDo you wish to print anyway?");
    EXPECT_EQ(hooks.messages[1].heading, "Printer driver");
    EXPECT_DOUBLE_EQ(left, 0.14); // Qt's PDF writer keeps 42 of 300 pixels
    EXPECT_EQ(hooks.messages[1].text,
              "Your left margin is 0.000\", printer min is 0.140\".\n\nDo you wish to print anyway?");

    // No to the size question ends the check at once.
    hooks.messages.clear();
    hooks.answers = {sv::mrno};
    EXPECT_FALSE(sv::checkprinterlimits(score));
    EXPECT_EQ(hooks.messages.size(), 1u);
}

TEST_F(Limits, MillimetresShowOneDecimalAndYesLetsThePrintGo)
{
    fitting();
    sv::unitsoption = 1;
    score.pagesetup.height = 11.1;
    hooks.answers = {sv::mryes};
    EXPECT_TRUE(sv::checkprinterlimits(score));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text,
              "Your page length is 281.9mm, printer maximum is 279.4mm.\n\nDo you wish to print anyway?");
}

TEST_F(Limits, ALandscapeSetUpIsTurnedBeforeTheCheck)
{
    // Top 0.5, bottom 1.0, left 0.75, right 0.1 turned: left 1.0, top 0.75,
    // right 0.5, bottom 0.1, width and height exchanged; the printer's paper
    // stays portrait with 0.14-inch strips.
    score.pagesetup = sv::Tpagesetup{11, 8.5, 0.5, 1.0, 0.1, 0.75, 0, 0, 0, false, 1};
    hooks.answers = {sv::mryes};
    EXPECT_TRUE(sv::checkprinterlimits(score));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Printer driver");
    EXPECT_EQ(hooks.messages[0].text,
              "Your bottom margin is 0.100\", printer min is 0.140\".\n\nDo you wish to print anyway?");

    // Unturned, the 11-inch width is too wide and the right margin too narrow.
    score.pagesetup.orientation = 0;
    hooks.messages.clear();
    hooks.answers = {sv::mryes, sv::mrno};
    EXPECT_FALSE(sv::checkprinterlimits(score));
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].text.rfind("Your page width is 11.000\", printer maximum is 8.500\".\n", 0), 0u);
    EXPECT_EQ(hooks.messages[1].text.rfind("Your right margin is 0.100\"", 0), 0u);
}

} // namespace
