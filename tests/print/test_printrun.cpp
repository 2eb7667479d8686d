// The print run: page sequences, the status sentence, the PDF question, and
// a whole run on the built-in PDF printer; the page render it uses.
#include "../support/scoretest.h"
#include "printfixture.h"

#include "print/printrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

namespace {
using PrintSequence = svtest::Scoretest;
} // namespace

namespace {

using svtest::PrintTest;

// Builds a choice from positional arguments so that each case fits on one line. Kind 0 is the
// whole score, 1 the current page and 2 the range from..to; parity 1 is odd, 2 even and 3 both.
// The current page is fixed at 3, which is why the cases of kind 1 below expect page 3 whatever
// their from and to say.
sv::Tprintchoice choice(int copies, bool collate, bool reversed, int kind, int from, int to, int parity, int count)
{
    sv::Tprintchoice c;
    c.copies = copies;
    c.collate = collate;
    c.reversed = reversed;
    c.rangekind = kind;
    c.frompage = from;
    c.topage = to;
    c.parity = parity;
    c.pagecount = count;
    c.currentpage = 3;
    return c;
}

// Each row pairs a choice with the exact page list and the number of copies left to the driver.
// The two must agree: where the driver makes the copies the list holds each page once, otherwise
// the list repeats the pages and the driver count is 1.
TEST_F(PrintSequence, FollowsCopiesCollationOrderAndParity)
{
    struct Case {
        sv::Tprintchoice c;
        bool drivercopies;
        std::vector<int> pages;
        int driver;
    } cases[] = {
        {choice(2, true, true, 0, 1, 4, 3, 4), false, {4, 3, 2, 1, 4, 3, 2, 1}, 1},
        {choice(2, false, true, 0, 1, 4, 3, 4), false, {4, 4, 3, 3, 2, 2, 1, 1}, 1},
        {choice(2, false, true, 0, 1, 4, 3, 4), true, {4, 3, 2, 1}, 2},
        {choice(1, true, false, 2, 1, 5, 1, 9), false, {1, 3, 5}, 1},
        {choice(1, true, true, 2, 2, 5, 3, 9), false, {5, 4, 3, 2}, 1},
        {choice(1, true, false, 2, 5, 2, 3, 9), false, {5}, 1},
        {choice(1, true, true, 2, 5, 2, 3, 9), false, {2}, 1},
        {choice(1, true, false, 2, 3, 3, 2, 9), false, {}, 1},
        {choice(3, true, false, 1, 0, 0, 3, 9), false, {3, 3, 3}, 1}, // one page: uncollated
        {choice(1, true, false, 2, 0, 2, 3, 9), false, {0, 1, 2}, 1},   // the run skips 0
    };
    for (const Case &k : cases) {
        // Two uncollated reversed copies of four pages give 4, 4, 3, 3 and so on with a driver
        // count of 1, but 4, 3, 2, 1 with a count of 2 once the driver can copy. A backward range
        // of 5 to 2 gives a single page: 5 in forward order, 2 in reverse.
        const sv::Tprintsequence q = sv::buildpagesequence(k.c, k.drivercopies);
        // The status sentence serves only to name the failing row.
        EXPECT_EQ(q.pages, k.pages) << sv::printstatustext(k.c);
        EXPECT_EQ(q.drivercopies, k.driver) << sv::printstatustext(k.c);
    }
    // Collation was asked for here, but a sequence of one page comes back with the flag off.
    EXPECT_FALSE(sv::buildpagesequence(choice(3, true, false, 1, 0, 0, 3, 9), false).collate);
}

TEST_F(PrintSequence, StatusSentencesAndPdfQuestions)
{
    EXPECT_EQ(sv::printstatustext(choice(1, true, false, 0, 1, 9, 3, 9)), "Print one copy of whole score.");
    EXPECT_EQ(sv::printstatustext(choice(2, false, false, 2, 3, 5, 3, 9)), "Print two copies of page 3 to page 5 uncollated.");
    // For the current page the sentence takes its number from currentpage, 3, and ignores the from
    // and to of 1. The parity is still worded, although one page is chosen.
    EXPECT_EQ(sv::printstatustext(choice(12, true, true, 1, 1, 1, 1, 9)),
              "Print 12 copies of current page (page 3) in reverse order, printing odd pages only.");
    EXPECT_EQ(sv::printstatustext(choice(5, false, false, 0, 1, 1, 2, 9)),
              "Print five copies of whole score uncollated, printing even pages only.");
    const char *words[] = {"0 copies", "one copy", "two copies", "three copies", "four copies", "five copies", "6 copies"};
    // Only one to five are spelled out; 0 and the numbers from 6 on show as digits.
    for (int n = 0; n <= 6; ++n) EXPECT_EQ(sv::copiestext(n), words[n]);

    // The arguments are first page, last page and page count. With 1, 1, 1 the range is both a
    // single page and the whole score, and the whole score wording wins, in the singular.
    EXPECT_EQ(sv::pdfrangequestion(1, 1, 1), "This command saves the whole score (1 page) to a PDF file.\r\rOK?");
    EXPECT_EQ(sv::pdfrangequestion(1, 7, 7), "This command saves the whole score (7 pages) to a PDF file.\r\rOK?");
    EXPECT_EQ(sv::pdfrangequestion(4, 4, 7), "This command saves just page 4 to a PDF file.\r\rOK?");
    EXPECT_EQ(sv::pdfrangequestion(2, 5, 7), "This command saves pages 2 to 5 to a PDF file.\r\rOK?");
}

class PageRender : public PrintTest {};

TEST_F(PageRender, TheBitmapCoversThePageInsideItsMarginsAtTheStaveScale)
{
    // The scale is pixels per inch: 355.56 x 7.5 gives 2666.7 and 355.56 x 10 gives 3555.6, which
    // round to the 2667 x 3556 expected for the area inside the margins.
    EXPECT_NEAR(sv::printbitmapscale(score), 355.56, 0.01);
    EXPECT_EQ(sv::printbitmapsize(score), QSize(2667, 3556));
    makepages(2);
    // A white-out on page 2 only must not touch page 1's box.
    sv::Tobjectrecord &w = score.staves[2]->objects[++score.staves[2]->nobj];
    sv::initobjectkind(w, sv::okdrawobject);
    w.x = 20;
    w.y = 100;
    // The 25 is the width that makes the white-out reach from x 20 to x 45.
    w.draw = sv::Tdrawdata{true, true, 0, 2, 25, 40};
    // The header margin moves the drawing down but leaves the bitmap size alone, as the size check
    // below shows.
    score.pagesetup.headm = 0.1;
    sv::Bitmap page;
    // The render returns true on failure, so false is the good result here.
    EXPECT_FALSE(sv::renderpagetobitmap(score, session, 1, page));
    EXPECT_TRUE(page.monochrome());
    ASSERT_EQ(QSize(page.width(), page.height()), QSize(2667, 3556));
    // Page units are three pixels, shifted down by the header margin.
    const int dy = 36; // round(355.56 x 0.1)
    // The box corner is at 20, 100 in page units, thus at pixel 60, 300. A point inside it is
    // black, while points one unit to the left and one unit above are still white.
    EXPECT_EQ(page.canvas().pixel(60 + 30, 300 + 45 + dy), 0u);
    EXPECT_EQ(page.canvas().pixel(60 - 3, 300 + 45 + dy), 0xFFFFFFu);
    EXPECT_EQ(page.canvas().pixel(60 + 30, 300 - 3 + dy), 0xFFFFFFu);
    // Page 2: its own box (x 40..60) is drawn, the white-out over x 20..45
    // clears the part it covers.
    EXPECT_FALSE(sv::renderpagetobitmap(score, session, 2, page));
    // Unit 42 lies in both the box and the white-out, so it must be white; unit 50 lies past the
    // white-out's edge at 45 and stays black. The last point was black on page 1, so white there
    // shows that nothing is left over in the reused bitmap.
    EXPECT_EQ(page.canvas().pixel(3 * 42, 300 + 45 + dy), 0xFFFFFFu);
    EXPECT_EQ(page.canvas().pixel(3 * 50, 300 + 45 + dy), 0u);
    EXPECT_EQ(page.canvas().pixel(60 + 30, 300 + 45 + dy), 0xFFFFFFu);
    // Both flags are global, so a render that left them on would change how later drawing behaves.
    EXPECT_FALSE(sv::rendertobitmap);
    EXPECT_FALSE(sv::quietrender);
}

TEST_F(PageRender, ABitmapThatCannotBeMadeGivesOneBoxAndFailure)
{
    makepages(1);
    score.pagesetup.width = 0.5; // nothing inside the margins
    // A small bitmap of known size, so that a failed render which replaced it would be noticed.
    sv::Bitmap page(10, 10, true);
    EXPECT_TRUE(sv::renderpagetobitmap(score, session, 1, page));
    EXPECT_EQ(page.width(), 10); // left as it was
    ASSERT_EQ(hooks.messages.size(), 1u);
    // Looking for the text with rfind from position 0 is a test that the message starts with it.
    EXPECT_EQ(hooks.messages[0].text.rfind("Insufficient memory or resources for this page to be shown", 0), 0u);
    EXPECT_EQ(hooks.messages[0].kind, sv::mterror);

    score.pagesetup.width = 8.5;
    // Debug letters are stored counted from the space character, 32, so 'P' becomes 80 - 32 = 48.
    sv::debugoptions.set('P' - 32);
    hooks.messages.clear();
    EXPECT_FALSE(sv::renderpagetobitmap(score, session, 1, page));
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].text, "Trying to create a bitmap size 2,667 x 3,556");
    EXPECT_EQ(hooks.messages[1].text, "Created a print bitmap = (2667,3556)");
}

using svtest::PrintRun;

// The same choice as the first row of the sequence table, now followed through to the file: both
// copies appear as repeated pages in one document. Without the poppler tools the test is skipped
// instead of failing.
TEST_F(PrintRun, ThePdfPrinterGetsThePagesInSequenceOrder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    sv::runprintjob(score, session, choice(2, true, true, 0, 1, 4, 3, 4), "score.svq");
    EXPECT_EQ(printedpages(), (std::vector<int>{4, 3, 2, 1, 4, 3, 2, 1}));
    EXPECT_EQ(hooks.messages.size(), 0u); // the Letter page fits
}

TEST_F(PrintRun, OddPagesOfARangeAndTheJobName)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    sv::runprintjob(score, session, choice(1, true, false, 2, 1, 4, 1, 4), "score.svq");
    EXPECT_EQ(printedpages(), (std::vector<int>{1, 3}));
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QString::fromStdString(path("printed.pdf"))}));
    // The job name becomes the PDF title: the name handed to the run with "SV8:" in front.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           SV8:score.svq"))) << info.toStdString();
}

// Pages outside the score print no sheets: a range past its end gives only
// the pages it holds, and a choice that holds none sends no job at all.
TEST_F(PrintRun, PagesOutsideTheScorePrintNoSheets)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    sv::runprintjob(score, session, choice(1, true, false, 2, 3, 7, 3, 4), "score.svq");
    EXPECT_EQ(printedpages(), (std::vector<int>{3, 4}));
    // The file from the run above must go first, or the checks below would find it and fail.
    QFile::remove(QString::fromStdString(path("printed.pdf")));
    // The first choice asks for the even pages of 3 to 3, which leaves none; the second asks for 6
    // to 9 of a score with four pages.
    for (const sv::Tprintchoice &c : {choice(1, true, false, 2, 3, 3, 2, 4), choice(2, true, false, 2, 6, 9, 3, 4)}) {
        sv::runprintjob(score, session, c, "score.svq");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path("printed.pdf")))) << sv::printstatustext(c);
    }
}

// A page 9 wide makes the run ask before printing, where the Letter page raised no message. The
// scripted No must end the run before a file is made.
TEST_F(PrintRun, RefusedLimitsPrintNothing)
{
    score.pagesetup.width = 9;
    hooks.answers = {sv::mrno};
    sv::runprintjob(score, session, choice(1, true, false, 0, 1, 4, 3, 4), "score.svq");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("printed.pdf"))));
    ASSERT_EQ(hooks.messages.size(), 1u);
}

// Printed to a PDF file on a disk without room for it: the run says why and
// fails, and an older file of that name stays as it was, with nothing beside it.
TEST_F(PrintRun, APdfFileWithoutRoomLeavesTheOlderOne)
{
    const QString file = QString::fromStdString(path("printed.pdf"));
    {
        // The inner block closes the file, so its text is on the disk before the run starts.
        QFile older(file);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older document\n");
    }
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the run can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, because a process may raise that again up to its hard limit
    // without special rights.
    small.rlim_cur = 4000;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool sent = sv::runprintjob(score, session, choice(1, true, false, 0, 1, 4, 3, 4), "score.svq");
    // The limit and the handler are put back before the first check, since a failed ASSERT returns
    // at once and would leave them in force for the later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(sent);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Create PDF document");
    EXPECT_EQ(hooks.messages[0].text, path("printed.pdf") +
                                          " could not be saved.\r\rThe file would be larger than this disk or your "
                                          "limits allow.\r\rThe file on the disk is as it was before this save.");
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("an older document\n"));
    // Hidden files are listed too, so a leftover temporary file with a dot name would also show
    // up.
    EXPECT_EQ(QDir(QString::fromStdString(path(""))).entryList(QDir::Files | QDir::Hidden), QStringList{"printed.pdf"});
}

TEST_F(PrintRun, TheJobIsOnTheScoresPaper)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    // Sizes are in inches and pdfinfo reports points: 148 mm is 5.83 inches, times 72 gives 420,
    // and 210 mm gives 595. The second case is the same paper on its side, with orientation 1.
    const struct {
        double width, height;
        uint8_t orientation;
        const char *size;
    } cases[] = {{148 / 25.4, 210 / 25.4, 0, "420 x 595 pts (A5)"}, {8.27, 5.83, 1, "595 x 420 pts"}};
    for (const auto &c : cases) {
        score.pagesetup.width = c.width;
        score.pagesetup.height = c.height;
        score.pagesetup.orientation = c.orientation;
        // Without this a second run that printed nothing would be judged by the first case's file.
        QFile::remove(QString::fromStdString(path("printed.pdf")));
        sv::runprintjob(score, session, choice(1, true, false, 0, 1, 4, 3, 4), "score.svq");
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QString::fromStdString(path("printed.pdf"))}));
        EXPECT_TRUE(info.contains(QString::fromLatin1(c.size))) << info.toStdString();
    }
}

// Keeps the progress texts in the order they arrive. An object of this class takes over from the
// fixture's hooks just by being made; it is not passed to the run.
class Recordinginfo : public svtest::Scriptedhooks {
public:
    std::vector<std::string> infos;
    void setinfosimplemessage(const std::string &text) override { infos.push_back(text); }
};

TEST_F(PrintRun, DebugLetter8RendersThePagesButPrintsNothing)
{
    Recordinginfo info;
    sv::debugoptions.set('8' - 32);
    sv::runprintjob(score, session, choice(1, true, true, 2, 2, 3, 3, 4), "score.svq");
    // Progress counts the sheets of the job, not page numbers: pages 3 and 2 are reported as 1 of
    // 2 and 2 of 2.
    EXPECT_EQ(info.infos, (std::vector<std::string>{"Preparing page 1 of 2.", "Printing page 1 of 2.",
                                                    "Preparing page 2 of 2.", "Printing page 2 of 2."}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("printed.pdf"))));
    EXPECT_EQ(sv::renderedprintbitmap().width(), 2667); // the pages were rendered
}

// Debug letter 0 reports the bitmap the run makes, or that none could be
// made: then the run's box says it was printing.
TEST_F(PrintRun, DebugLetter0ReportsThePrintBitmap)
{
    // Letter 8 is set as well so that the run renders without sending anything to the printer.
    sv::debugoptions.set('8' - 32);
    sv::debugoptions.set('0' - 32);
    {
        // These hooks live in a block of their own so that they are gone before the second set is
        // made.
        svtest::Scriptedhooks boxes;
        sv::runprintjob(score, session, choice(1, true, false, 2, 1, 2, 3, 4), "score.svq");
        std::vector<std::string> texts;
        for (const auto &m : boxes.messages) texts.push_back(m.text);
        // Two pages but one pair of messages: the bitmap is made once and serves the whole run.
        EXPECT_EQ(texts, (std::vector<std::string>{"Trying to create bitmap size 2667 x 3556",
                                                   "Created a print bitmap size 2667 x 3556"}));
    }
    score.pagesetup.width = 0.5; // nothing inside the margins
    svtest::Scriptedhooks boxes;
    sv::runprintjob(score, session, choice(1, true, false, 2, 1, 2, 3, 4), "score.svq");
    ASSERT_EQ(boxes.messages.size(), 3u);
    // The margins take 1 inch off the width, so 355.56 x (0.5 - 1) = -177.8, shown as -178.
    EXPECT_EQ(boxes.messages[0].text, "Trying to create bitmap size -178 x 3556");
    EXPECT_EQ(boxes.messages[1].heading, "Printing problem");
    EXPECT_EQ(boxes.messages[1].text.rfind("Insufficient memory or resources for this page to be shown", 0), 0u);
    EXPECT_EQ(boxes.messages[1].kind, sv::mterror);
    EXPECT_EQ(boxes.messages[2].text, "Not enough memory to create bitmap for printer");
}

class Cancelling : public svtest::Scriptedhooks {
public:
    std::vector<std::string> infos;
    void setinfosimplemessage(const std::string &text) override { infos.push_back(text); }
    // Each page sends two progress texts, so the fourth arrives with "Printing page 2" and cancel
    // reads true from then on.
    bool infosimplecancelled() override { return infos.size() >= 4; }
};

// The run looks at cancel between pages: page 2 is finished, page 3 is never prepared, and the
// file is still completed with the two pages it has.
TEST_F(PrintRun, CancelStopsAfterThePageInHand)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    Cancelling cancel;
    sv::runprintjob(score, session, choice(1, true, false, 0, 1, 4, 3, 4), "score.svq");
    EXPECT_EQ(cancel.infos, (std::vector<std::string>{"Preparing page 1 of 4.", "Printing page 1 of 4.",
                                                      "Preparing page 2 of 4.", "Printing page 2 of 4."}));
    ASSERT_EQ(cancel.messages.size(), 1u);
    EXPECT_EQ(cancel.messages[0].heading, "Printing");
    EXPECT_EQ(cancel.messages[0].text, "Printing aborted.");
    EXPECT_EQ(printedpages(), (std::vector<int>{1, 2}));
}

} // namespace
