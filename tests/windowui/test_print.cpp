// The window's Print run on the built-in PDF printer: page order, copies,
// facing pages, the job's title, the progress box and Cancel.
#include "../print/printfixture.h"

#include "../servicesui/modal.h"
#include "print/printrun.h"
#include "print/ui/formprint.h"
#include "services/pagedata.h"
#include "window/mdichild.h"
#include "window/progresswindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Prints through a real window into a PDF file and reads back which pages came out, where their
// ink starts and what the job is called. pages() builds the choice handed to printchosenpages,
// with a page count of five to match the pages SetUp makes; parity 1 keeps the odd pages and 3
// keeps both kinds. To look at a run from inside, a test queues a zero timer beforehand, which
// fires when the run handles events. The later tests go through the print dialog, or compare
// points of the page image with printer dots.
sv::Tprintchoice pages(int from, int to, int copies, bool collate, bool reversed, int parity)
{
    sv::Tprintchoice c;
    c.rangekind = 2;
    c.frompage = from;
    c.topage = to;
    c.copies = copies;
    c.collate = collate;
    c.reversed = reversed;
    c.parity = parity;
    c.pagecount = 5;
    c.currentpage = 1;
    return c;
}

class WindowPrint : public svtest::PrintRun {
protected:
    void SetUp() override
    {
        svtest::PrintRun::SetUp();
        makepages(5);
        session.currentstave = 1;
        // The caption has a folder and a "(modified)" mark so that the title test can see both
        // dropped: the job is named SV8:song.SVQ.
        window = std::make_unique<sv::TMDIChild>(QStringLiteral("/music/song.SVQ (modified)"), owneddocument, ownedsession);
        // The pages are made by hand: the loader's start-up timer stays off.
        if (window->activatetimer) window->activatetimer->stop();
    }
    void TearDown() override
    {
        // The window works on the fixture's document and session, so it goes before the base class
        // clears up.
        window.reset();
        svtest::PrintRun::TearDown();
    }
    // Looks for pdftoppm alone; pdfinfo comes in the same poppler-utils package.
    bool poppler() const { return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(); }
    std::unique_ptr<sv::TMDIChild> window;
};

TEST_F(WindowPrint, ReversedOddPagesAndCollatedCopies)
{
    if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
    session.editmode = sv::emmusic;
    int during = -1;
    // Nothing handles events between here and the run, so the mode is sampled while printing. Had
    // the timer not fired, during would still be -1.
    QTimer::singleShot(0, window.get(), [&] { during = session.editmode; });
    EXPECT_TRUE(window->printchosenpages(pages(2, 5, 1, true, true, 1)));
    // Pages 2 to 5 with odd parity leave 3 and 5, and reversing gives 5, 3.
    EXPECT_EQ(printedpages(), (std::vector<int>{5, 3}));
    EXPECT_EQ(during, sv::emwaiting);
    EXPECT_EQ(session.editmode, sv::emmusic);
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QString::fromStdString(path("printed.pdf"))}));
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           SV8:song.SVQ"))) << info.toStdString();

    // The box says which copy is printing while the run goes on.
    QString caption;
    QTimer::singleShot(0, window.get(), [&] {
        // The title is copied out because the box no longer exists when the run returns.
        for (sv::TInfobox *box : window->findChildren<sv::TInfobox *>()) caption = box->windowTitle();
    });
    EXPECT_TRUE(window->printchosenpages(pages(1, 3, 2, true, false, 3)));
    // Collated copies repeat the whole range; uncollated they would come as 1, 1, 2, 2, 3, 3.
    EXPECT_EQ(printedpages(), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(caption, QStringLiteral("Printing copy 1 of 2"));
    EXPECT_TRUE(window->findChildren<sv::TInfobox *>().isEmpty()) << "the box is freed";
}

TEST_F(WindowPrint, FacingPagesLeaveTheGutterOutOfEvenPages)
{
    if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
    score.pagesetup.gutm = 0.5;
    ASSERT_TRUE(window->printchosenpages(pages(1, 2, 1, true, false, 3)));
    const std::vector<int> plain = inkleftedges();
    score.pagesetup.facing = true;
    ASSERT_TRUE(window->printchosenpages(pages(1, 2, 1, true, false, 3)));
    const std::vector<int> facing = inkleftedges();
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(facing.size(), 2u);
    EXPECT_EQ(facing[0], plain[0]) << "an odd page keeps the gutter";
    // With facing on, page 2 loses the 0.5 inch gutter on its left: 0.5 * 24 = 12 pixels.
    EXPECT_EQ(plain[1] - facing[1], 12) << "half an inch at 24 dpi";
    // Starting at an even page changes nothing.
    ASSERT_TRUE(window->printchosenpages(pages(2, 2, 1, true, false, 3)));
    // Facing is still on, so page 2 printed alone must start where it did as the second page: the
    // gutter goes by page number, not by place in the job.
    EXPECT_EQ(inkleftedges(), std::vector<int>{facing[1]});
}

TEST_F(WindowPrint, CancelKeepsThePagesSent)
{
    if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
    // The click lands the first time the run handles events, when page 1 has been sent; pages 2 to
    // 4 are then dropped.
    QTimer::singleShot(0, window.get(), [&] {
        for (sv::TInfobox *box : window->findChildren<sv::TInfobox *>()) box->butCancel->click();
    });
    // A cancelled run still returns true; the message is what tells of the cancel.
    EXPECT_TRUE(window->printchosenpages(pages(1, 4, 1, true, false, 3)));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Printing");
    EXPECT_EQ(hooks.messages[0].text, "Printing aborted.");
    EXPECT_EQ(printedpages(), (std::vector<int>{1}));
    EXPECT_EQ(session.editmode, sv::emmusic);
}

// The PDF printer writes a file: Print asks for its name as a save does, an
// A4 page on A4 paper passes the limits check unasked, and the next print
// asks again.
TEST_F(WindowPrint, PrintingToThePdfPrinterAsksForTheFile)
{
    // With no output file set, Print has to ask for one.
    sv::platform::setprinteroutputfile(std::string());
    score.pagesetup = sv::Tpagesetup{8.270, 11.690, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
    // 210 mm is 8.268 inches and 297 mm is 11.693, against 8.270 and 11.690 in the page setup. The
    // limits check must let such rounding through without a message.
    ASSERT_TRUE(sv::platform::setprinterpapersize(210 / 25.4, 297 / 25.4));
    doc.path = path("My Song.svq");
    score.scorepagecount = 4;
    std::vector<std::pair<std::string, std::string>> asked;
    std::string answer = path("chosen.pdf");
    // Stands in for the file dialog: it notes what was proposed and returns answer, where an empty
    // string means Cancel.
    sv::printfiledialog = [&](const std::string &proposed, const std::string &folder) {
        asked.emplace_back(proposed, folder);
        return answer;
    };
    auto printthroughthedialog = [&] {
        // Queued before acPrintExecute, which does not return until its dialog is closed.
        svtest::whenmodal([](QWidget *w) {
            auto *form = qobject_cast<sv::TFormPrint *>(w);
            if (!form) return w->close();
            // The PDF printer is the last entry in the list.
            form->cbPrinters->setCurrentIndex(form->cbPrinters->count() - 1);
            form->bbOK->click();
            return true;
        });
        window->acPrintExecute();
    };
    printthroughthedialog();
    ASSERT_EQ(asked.size(), 1u);
    // The proposal is the score's own name with its ending changed to pdf, in the score's folder.
    EXPECT_EQ(asked[0].first, "My Song.pdf");
    EXPECT_EQ(asked[0].second, QDir(dir.path()).absolutePath().toStdString());
    EXPECT_TRUE(hooks.messages.empty()) << hooks.messages.front().text;
    ASSERT_TRUE(QFile::exists(QString::fromStdString(answer)));
    EXPECT_GT(QFile(QString::fromStdString(answer)).size(), 1000);
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath(QStringLiteral("scorevane-print.pdf"))));

    // Cancel at the file's name prints nothing.
    answer.clear();
    printthroughthedialog();
    EXPECT_EQ(asked.size(), 2u) << "asked again";
    // The one file is that of the first print.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    // The chosen name is not kept after a job, which is why the second print had to ask.
    EXPECT_TRUE(sv::platform::printeroutputfile().empty());
}

TEST_F(WindowPrint, PagePointsOnThePrinter)
{
    // The image covers the area inside the margins, header and footer.
    score.pagesetup = sv::Tpagesetup{8.5, 11, 1, 1, 0.5, 0.5, 0.5, 0.25, 0.25, true, 0};
    sv::setstavescale(score, 0.25);
    window->resize(900, 700);
    ASSERT_TRUE(window->setuppageimage());
    sv::pagedata.refreshfromprinter();
    int32_t rx = 0, ry = 0;
    sv::pagedata.resolution(rx, ry);
    ASSERT_GT(rx, 0);
    // Less the printer's unprintable left and top strips.
    const int ox = int(sv::pagedata.pagemeasure(3, 2)), oy = int(sv::pagedata.pagemeasure(2, 2));
    const QPoint origin = window->imagetoprinterpoint(0, 0, false);
    // Left is margin 0.5 plus gutter 0.5, top is margin 1 plus header 0.25. Each product is cut to
    // whole dots before the strip is taken off, in the same order as here, or the result could
    // differ by a dot.
    EXPECT_EQ(origin, QPoint(int(1.0 * rx) - ox, int(1.25 * ry) - oy));
    // True gives the page without a left gutter, so x starts at the 0.5 margin alone.
    EXPECT_EQ(window->imagetoprinterpoint(0, 0, true), QPoint(int(0.5 * rx) - ox, int(1.25 * ry) - oy));
    const QPoint corner = window->imagetoprinterpoint(window->pageimage.width(), window->pageimage.height(), false);
    // Right is 8.5 - 0.5 = 8.0 and bottom is 11 - 1 - 0.25 = 9.75, so the image spans 7 by 8.5
    // inches of paper.
    EXPECT_EQ(corner, QPoint(int(8.0 * rx) - ox, int(9.75 * ry) - oy));
}

} // namespace
