// Booklets on the built-in PDF printer: the order of the pages on the
// sheets, where each sheet's pages lie, and the print jobs of each method.
#include "print/booklet.h"
#include "printfixture.h"

namespace svtest {
namespace {

class Booklet : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        ASSERT_TRUE(sv::platform::selectprinter(sv::platform::pdfprintername));
        ASSERT_TRUE(sv::platform::setprinterpapersize(8.5, 11));
        sv::platform::setprinteroutputfile(path("booklet.pdf"));
    }
    // The numbers pdftotext reads off each printed page, in reading order.
    std::vector<std::string> pagetexts()
    {
        const QString file = QString::fromStdString(path("booklet.pdf"));
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        EXPECT_TRUE(m.hasMatch()) << info.toStdString();
        std::vector<std::string> pages;
        for (int i = 1; i <= m.captured(1).toInt(); ++i) {
            const QString n = QString::number(i);
            const QString text = QString::fromUtf8(
                run(QStringLiteral("pdftotext"), {"-layout", "-f", n, "-l", n, file, QStringLiteral("-")}));
            pages.push_back(text.simplified().toStdString());
        }
        return pages;
    }
};

TEST_F(Booklet, SheetsCarryTheirPagesInFoldingOrder)
{
    EXPECT_EQ(sv::bookletpagecount(5), 8);
    EXPECT_EQ(sv::bookletpagecount(8), 8);
    EXPECT_EQ(sv::bookletpagecount(9), 12);
    struct Case {
        int k, padded;
        sv::Tbookletsheet sheet;
    } cases[] = {{1, 8, {8, 1, 2, 7}}, {2, 8, {6, 3, 4, 5}}, {1, 12, {12, 1, 2, 11}}, {3, 12, {8, 5, 6, 7}}};
    for (const Case &c : cases) {
        const sv::Tbookletsheet s = sv::bookletsheet(c.k, c.padded);
        EXPECT_EQ((std::vector<int>{s.frontleft, s.frontright, s.backleft, s.backright}),
                  (std::vector<int>{c.sheet.frontleft, c.sheet.frontright, c.sheet.backleft, c.sheet.backright}))
            << c.k << " of " << c.padded;
    }
}

TEST_F(Booklet, InnerSheetsMoveTowardsTheFold)
{
    EXPECT_EQ(sv::bookletmmtodevice(sv::bookletcreepmm(1), 600), 5);
    sv::platform::setprinterlandscape(true);
    const sv::platform::Pagemetrics m = sv::platform::currentpagemetrics();
    sv::Tbookletoptions o;
    const int gutter = sv::bookletmmtodevice(o.mingutter, m.dpix);
    const sv::Tbookletplaces first = sv::bookletplaces(score, o, 3, 1);
    ASSERT_GT(first.creep, 0);
    for (int k = 1; k <= 3; ++k) {
        const sv::Tbookletplaces p = sv::bookletplaces(score, o, 3, k);
        EXPECT_EQ(p.left.left() - first.left.left(), (k - 1) * p.creep) << k;
        // Mirror images about the fold.
        EXPECT_EQ(p.left.left() + p.right.right() + 1, m.printablewidth) << k;
        EXPECT_EQ(p.left.size(), p.right.size());
        if (p.left.height() < m.printableheight) {
            // Filling the width: the inner gap shrinks by a creep per sheet.
            EXPECT_EQ(m.printablewidth / 2 - (p.left.right() + 1), gutter - (3 + k - 2) * p.creep) << k;
        }
    }
    // The page keeps the score's proportions.
    const double aspect = (score.pagesetup.width - 1.0) / (score.pagesetup.height - 1.0);
    EXPECT_NEAR(double(first.left.width()) / first.left.height(), aspect, 0.01);
    // An outer margin inside the unprintable edge puts the page at the edge.
    o.outermargin = 0.01;
    EXPECT_EQ(sv::bookletplaces(score, o, 1, 1).left.left(), 0);
}

TEST_F(Booklet, DuplexPrintsFrontAndBackOfEachSheet)
{
    makepages(5);
    sv::Tbookletoptions o;
    o.boxesonly = true;
    std::vector<std::pair<int, int>> shown;
    EXPECT_EQ(sv::printbooklet(score, session, o, 5, [&](int l, int r) { shown.emplace_back(l, r); }), 2);
    EXPECT_EQ(pagetexts(), (std::vector<std::string>{"8 1", "2 7", "6 3", "4 5"}));
    EXPECT_EQ(shown.size(), 4u);
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QString::fromStdString(path("booklet.pdf"))}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+792 x 612")))) << info.toStdString();
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Booklet printing");
    EXPECT_EQ(hooks.messages[0].text, "2 sheets sent to printer.");
}

TEST_F(Booklet, TwoPassesAndReversedBacks)
{
    makepages(12);
    sv::Tbookletoptions o;
    o.boxesonly = true;
    o.method = sv::bmpass1;
    EXPECT_EQ(sv::printbooklet(score, session, o, 12), 3);
    EXPECT_EQ(pagetexts(), (std::vector<std::string>{"12 1", "10 3", "8 5"}));
    o.method = sv::bmpass2;
    o.pass2reversed = true;
    EXPECT_EQ(sv::printbooklet(score, session, o, 12), 3);
    EXPECT_EQ(pagetexts(), (std::vector<std::string>{"6 7", "4 9", "2 11"}));
    o.pass2reversed = false;
    sv::printbooklet(score, session, o, 12);
    EXPECT_EQ(pagetexts(), (std::vector<std::string>{"2 11", "4 9", "6 7"}));
}

// The set-up test asks between its two passes; to a PDF file both passes
// stay in the one file, the second after the first.
TEST_F(Booklet, SetupTestAsksBetweenItsTwoPasses)
{
    struct Case {
        int answer;
        bool reversed;
        std::vector<std::string> sides;
    } cases[] = {{sv::mrabort, false, {"8 1", "6 3"}},
                 {sv::mrok, false, {"8 1", "6 3", "2 7", "4 5"}},
                 {sv::mrok, true, {"8 1", "6 3", "4 5", "2 7"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.reversed);
        sv::Tbookletoptions o;
        o.method = sv::bmtest;
        o.pass2reversed = c.reversed;
        hooks.messages.clear();
        hooks.answers = {c.answer};
        EXPECT_EQ(sv::printbooklet(score, session, o, 3), 0);
        EXPECT_EQ(pagetexts(), c.sides);
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].heading, "Print test");
        EXPECT_FALSE(sv::platform::printjobactive());
    }
}

// The pages themselves: each half of each side shows its page or nothing.
TEST_F(Booklet, RenderedPagesLandOnTheirHalves)
{
    makepages(5);
    sv::Tbookletoptions o;
    EXPECT_EQ(sv::printbooklet(score, session, o, 5), 2);
    const QString file = QString::fromStdString(path("booklet.pdf"));
    const QString prefix = QString::fromStdString(path("b"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("24"), QStringLiteral("-png"), file, prefix});
    // Ink in the left and in the right half of each printed side.
    const bool expected[4][2] = {{false, true}, {true, false}, {false, true}, {true, true}};
    for (int i = 0; i < 4; ++i) {
        const QImage side(prefix + QStringLiteral("-%1.png").arg(i + 1));
        ASSERT_FALSE(side.isNull()) << i;
        bool ink[2] = {false, false};
        for (int y = 0; y < side.height(); ++y)
            for (int x = 0; x < side.width(); ++x)
                if (qGray(side.pixel(x, y)) < 128) ink[x >= side.width() / 2] = true;
        EXPECT_EQ(ink[0], expected[i][0]) << "side " << i + 1;
        EXPECT_EQ(ink[1], expected[i][1]) << "side " << i + 1;
    }
}

} // namespace
} // namespace svtest

namespace svtest {
namespace {

// The driver prints a score document as a booklet from outside.
TEST_F(Booklet, SvpdfPrintsABookletOfADocument)
{
    const QString doc = QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq");
    const QString out = QString::fromStdString(path("booklet.pdf"));
    int code = -1;
    run(QStringLiteral(SV_SVPDF), {QStringLiteral("--booklet"), QStringLiteral("--boxes"), doc, out}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(pagetexts(), (std::vector<std::string>{"4 1", "2 3"}));
    run(QStringLiteral(SV_SVPDF), {QStringLiteral("--boxes"), doc, out}, &code);
    EXPECT_EQ(code, 64);
}

} // namespace
} // namespace svtest
