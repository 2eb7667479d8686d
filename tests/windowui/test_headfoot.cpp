// The header and footer strip: the strip, the lightened page beside it with
// its red line, the warning on the grey copy and the way back.
#include "windowfixture.h"

#include "services/mydialoglib.h"
#include "window/headfoot.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

namespace {

using namespace sv;

// Drives the header and footer strip through the window's own action and checks the page image,
// its grey copy and the session. SetUp fills the score before it opens the window, then leaves it
// in music mode on stave 2 with the cursor at 140. A test calls choose to enter a strip and
// triggers acHeadFoot again to leave it, with type sending keys in between. Header and footer
// texts share stave 0 and are told apart by their object kind.
class Headfoot : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetmydialoglib();
        score.pagesetup.headm = 0.75;
        score.pagesetup.footm = 0.5;
        stave(100);
        stave(200);
        extents();
        open();
        window->setmode(emmusic);
        session.currentstave = 2;
        session.cursorx = 140;
    }
    void TearDown() override
    {
        // The runner is static and would outlive the test, so it is taken away before the window
        // goes.
        TMDIChild::dialogrunner = nullptr;
        WindowTest::TearDown();
    }
    void choose(bool header)
    {
        // Stands in for the user at the dialog: it ticks one radio button by its object name and
        // accepts. It must be in place before the action is triggered.
        TMDIChild::dialogrunner = [header](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), "Headers and Footers");
            d.findChild<QRadioButton *>(header ? QStringLiteral("rbheader") : QStringLiteral("rbfooter"))
                ->setChecked(true);
            return int(QDialog::Accepted);
        };
        window->action(QStringLiteral("acHeadFoot"))->trigger();
    }
    void type(int key, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent delivers at once, so the key's effect can be checked as soon as type returns.
        QCoreApplication::sendEvent(window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.get(), &release);
    }
    static bool redrow(const QImage &image, int y)
    {
        // Every seventh pixel is enough for a line that spans the row. The mask drops the alpha
        // byte before the comparison with pure red.
        for (int x = 0; x < image.width(); x += 7)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFF0000) return false;
        return true;
    }
};

TEST_F(Headfoot, TheRedLineTouchesTheStripAndTheWayBackRestoresThePage)
{
    const QSize pagesize = window->pageimage.image().size();
    struct Case {
        bool header;
        uint8_t mode;
        double margin;
    };
    for (const Case c : {Case{true, emhead, 0.75}, Case{false, emfoot, 0.5}}) {
        choose(c.header);
        ASSERT_EQ(session.editmode, c.mode);
        // Stave 0 holds the strip's texts, so a return to stave 2 shows that the old place was
        // restored.
        EXPECT_EQ(session.currentstave, 0);
        const QImage strip = window->pageimage.image();
        // The height follows the margin and is rounded to a whole pixel: at 100 pixels an inch,
        // 0.75 gives 75 rows and 0.5 gives 50.
        EXPECT_EQ(strip.height(), int(std::nearbyint(c.margin * score.pixelsperinch)));
        EXPECT_EQ(strip.width(), int(std::nearbyint(7.5 * score.pixelsperinch)));
        const QImage copy = window->sparebitmap.image();
        ASSERT_EQ(copy.size(), pagesize);
        const QLabel *spare = window->spareimage;
        ASSERT_TRUE(spare && spare->isVisible());
        if (c.header) {
            EXPECT_EQ(spare->y(), window->MainImage->y() + strip.height()) << "below the strip";
            // The red line is five rows thick on the edge that meets the strip: rows 0 to 4 for a
            // header, with row 5 already page.
            for (int y = 0; y < 5; ++y) EXPECT_TRUE(redrow(copy, y)) << y;
            EXPECT_FALSE(redrow(copy, 5));
        } else {
            EXPECT_EQ(spare->y() + spare->height(), window->MainImage->y()) << "above the strip";
            // For a footer the line is at the bottom: in a copy 1000 rows high, rows 995 to 999
            // are red and 994 is not.
            for (int y = copy.height() - 5; y < copy.height(); ++y) EXPECT_TRUE(redrow(copy, y)) << y;
            EXPECT_FALSE(redrow(copy, copy.height() - 6));
        }
        // The copy is lightened: no pixel darker than silver.
        EXPECT_EQ(qRed(copy.pixel(copy.width() / 2, copy.height() / 2)) & 0xC0, 0xC0);

        // The same action leaves the strip when one is open; stave, cursor and page size must then
        // be those from before.
        window->action(QStringLiteral("acHeadFoot"))->trigger();
        EXPECT_EQ(session.editmode, emmusic);
        EXPECT_EQ(session.currentstave, 2);
        EXPECT_EQ(session.cursorx, 140);
        EXPECT_EQ(window->pageimage.image().size(), pagesize);
        EXPECT_FALSE(window->spareimage->isVisible());
    }
}

TEST_F(Headfoot, TheGreyCopyWarnsFiveTimesOnly)
{
    choose(false);
    // Six clicks against five messages: the sixth must pass in silence.
    for (int click = 1; click <= 6; ++click) window->spareimageMouseUp(QPoint(10, 10));
    ASSERT_EQ(hooks.messages.size(), 5u);
    EXPECT_EQ(hooks.messages[0].text,
              "This is not the working area.\n\nYour footer working area is below the red line.\n\nThe cursor "
              "changes shape to remind you.");
}

// In the strip only the strip's own texts show, each where it was typed in
// the strip and in the Ink colour.
TEST_F(Headfoot, TheStripShowsItsOwnTextsInInk)
{
    // This green is the same number with red or blue in the low byte, so pixels compare with it
    // directly.
    inkcolour = 0x008000;
    score.scorefonts[0] = Tscorefont{true, "Arial", 20, 0, 0, 0};
    Tstaverecord &z = *score.staves[0];
    for (const uint8_t kind : {okheadertext, okfootertext}) {
        // Objects count from 1 and nobj is the last one in use, hence the increment before the
        // index.
        Tobjectrecord &o = z.objects[++z.nobj];
        initobjectkind(o, kind);
        o.x = kind == okheadertext ? 40 : 300;
        o.y = 10;
        o.text.text = "HHH";
    }
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "footer");
        choose(header);
        const QImage strip = page();
        // Starting values that any ink pixel replaces; right still at -1 afterwards means that
        // none was found.
        int left = strip.width(), right = -1;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if ((strip.pixel(x, y) & 0xFFFFFF) == 0x008000) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "no text in ink";
        const int at = header ? 40 : 300;
        // The allowed spans are 0 to 160 for the header and 260 to 420 for the footer. They don't
        // overlap, so the other text drawn at its own x would break one of the two bounds.
        EXPECT_GE(left, at - 40);
        EXPECT_LE(right, at + 120) << "the other strip's text stays out";
        window->action(QStringLiteral("acHeadFoot"))->trigger();
    }
}

// A text typed into the strip is stored in the header or footer and the
// strip stays, its grey copy beside it, until the user leaves.
TEST_F(Headfoot, TypingATextKeepsTheStrip)
{
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "footer");
        choose(header);
        const uint8_t mode = header ? emhead : emfoot;
        ASSERT_EQ(session.editmode, mode);
        const QSize strip = window->pageimage.image().size();
        // Taken anew in each pass, because the header text of the first pass is still on stave 0
        // in the second.
        const int before = score.staves[0]->nobj;
        type(Qt::Key_QuoteDbl, QStringLiteral("\""));
        ASSERT_EQ(session.editmode, emtext);
        // Set once the text tool is on, and before the first letter, to fix where the text goes.
        session.tools.textposition = QPoint(100, 10);
        for (const char ch : std::string("hymn")) type(Qt::Key_A + (ch - 'a'), QString(QChar(ch)));
        type(Qt::Key_Return, QStringLiteral("\r"));
        // Return ends the text and goes back to the strip's mode, not to music mode.
        EXPECT_EQ(session.editmode, mode);
        EXPECT_EQ(score.staves[0]->nobj, before + 1);
        EXPECT_EQ(window->pageimage.image().size(), strip);
        // Typing scrolls the text's place into view: the copy moves with the strip.
        const QLabel *spare = window->spareimage;
        ASSERT_TRUE(spare && spare->isVisible());
        EXPECT_EQ(spare->x(), window->MainImage->x());
        if (header) EXPECT_EQ(spare->y(), window->MainImage->y() + strip.height());
        else EXPECT_EQ(spare->y() + spare->height(), window->MainImage->y());
        int ink = 0;
        const QImage shown = page();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) ink += (shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(ink, 0) << "the typed text shows in the strip";
        EXPECT_EQ(window->FileSaveItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S)) << "the text tool gave it back";
        EXPECT_EQ(window->AppendNewSystem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        EXPECT_EQ(window->PlaceClef->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
        window->action(QStringLiteral("acHeadFoot"))->trigger();
        EXPECT_EQ(session.editmode, emmusic);
        EXPECT_EQ(session.currentstave, 2);
    }
}

} // namespace
