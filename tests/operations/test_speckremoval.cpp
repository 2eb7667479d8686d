#include "operations/speckremoval.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace sv;

namespace {

// A one-bit picture, black 0 and white 1, all black or all white.
QImage picture(int width, int height, bool blackfill)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(blackfill ? 0u : 1u);
    return image;
}

bool isblack(const QImage &image, int x, int y) { return image.pixelIndex(x, y) == 0; }

} // namespace

TEST(Despeckle, ALoneWhitePixelInBlackIsFilled)
{
    QImage in = picture(60, 20, true);
    in.setPixel(30, 10, 1);
    for (int threshold : {5, 7}) {
        QImage out;
        EXPECT_EQ(despecklepicture(in, threshold, nullptr), 1) << threshold;
        EXPECT_EQ(despecklepicture(in, threshold, &out), 1) << threshold;
        EXPECT_TRUE(isblack(out, 30, 10));
        EXPECT_FALSE(isblack(in, 30, 10)) << "the input is left alone";
    }
    EXPECT_EQ(despecklepicture(in, 8, nullptr), 0) << "8 black neighbours are not more than 8";
}

TEST(Despeckle, CountsOnlyPixelsWithMoreBlackThanTheThreshold)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> black; // around (30, 10) in a white picture with a black bar
        int expected;
    };
    const Case cases[] = {
        {"exactly five around does not qualify", {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}}, 0},
        {"six around qualifies", {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage in = picture(60, 20, false);
        for (int x = 0; x < 60; ++x) in.setPixel(x, 2, 0); // keeps rows 1..3 from being empty
        for (int y = 8; y <= 12; ++y) in.setPixel(25, y, 0); // rows 8..12 hold black at column 25
        for (auto [dx, dy] : c.black) in.setPixel(30 + dx, 10 + dy, 0);
        QImage out;
        EXPECT_EQ(despecklepicture(in, 5, &out), c.expected);
        EXPECT_EQ(despecklepicture(in, 5, nullptr), c.expected) << "counting and applying agree";
        EXPECT_EQ(isblack(out, 30, 10), c.expected == 1);
    }
}

TEST(Despeckle, RowsWithoutBlackAwayFromTheEdgesAreLeftAlone)
{
    // Black only in the first and last 19 columns: every row counts as empty.
    QImage in = picture(60, 20, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (x < 19 || x > 41) in.setPixel(x, y, 0);
    in.setPixel(5, 10, 1);
    in.setPixel(10, 10, 1);
    EXPECT_EQ(despecklepicture(in, 5, nullptr), 0);
    // Too narrow a picture never yields anything.
    QImage narrow = picture(39, 20, true);
    narrow.setPixel(20, 10, 1);
    EXPECT_EQ(despecklepicture(narrow, 5, nullptr), 0);
    QImage wide = picture(40, 20, true);
    wide.setPixel(10, 10, 1); // column 20, the one column checked, stays black
    EXPECT_EQ(despecklepicture(wide, 5, nullptr), 1);
}

TEST(Despeckle, OnePassUsesTheInputOnlyAndNeverWhitensOrTouchesTheBorder)
{
    QImage in = picture(60, 20, true);
    // A two-pixel hole fills at once: each sees seven black pixels.
    in.setPixel(30, 10, 1);
    in.setPixel(31, 10, 1);
    in.setPixel(0, 10, 1);   // border column
    in.setPixel(30, 0, 1);   // border row
    QImage out;
    EXPECT_EQ(despecklepicture(in, 5, &out), 2);
    EXPECT_TRUE(isblack(out, 30, 10));
    EXPECT_TRUE(isblack(out, 31, 10));
    EXPECT_FALSE(isblack(out, 0, 10));
    EXPECT_FALSE(isblack(out, 30, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (isblack(in, x, y)) EXPECT_TRUE(isblack(out, x, y));

    // A 3 x 3 hole: the centre sees no black, the edge middles only three:
    // nothing at threshold 5, yet at threshold 2 the eight rim pixels go
    // in one pass and the centre only in a second.
    QImage hole = picture(60, 20, true);
    for (int y = 9; y <= 11; ++y)
        for (int x = 29; x <= 31; ++x) hole.setPixel(x, y, 1);
    EXPECT_EQ(despecklepicture(hole, 5, nullptr), 0);
    QImage once;
    EXPECT_EQ(despecklepicture(hole, 2, &once), 8);
    EXPECT_FALSE(isblack(once, 30, 10));
    QImage twice;
    EXPECT_EQ(despecklepicture(once, 2, &twice), 1);
    EXPECT_TRUE(isblack(twice, 30, 10));
}
