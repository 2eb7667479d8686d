/*
 * Checks the look that the dialog kit gives to windows: the tiled background, the colours derived
 * from the main form's colour, grey read-only edits and the selection of a memo line. Dialogs are
 * drawn into images and compared pixel by pixel with a small test tile, or their palettes are
 * read. The background and the form colour are global variables that the dialogs pick up, so a
 * test sets them before it makes a dialog and puts a neutral value back at the end.
 */
#include "services/colourlib.h"
#include "services/ui/dialogkit.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The sides differ in length and no two pixels are alike, so swapped axes or a tile shifted by one
// pixel cannot pass.
QImage tile()
{
    // 3 x 2 pixels, each a different colour.
    QImage t(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) t.setPixel(x, y, qRgb(10 + x * 40, 20 + y * 100, 200));
    return t;
}

TEST(DialogKit, TilingRepeatsFromTheTopLeftAndClipsTheLastTiles)
{
    const QImage t = tile();
    // 6 x 4 takes whole tiles, 7 x 5 cuts the last ones on both sides, and 2 x 1 is smaller than a
    // single tile.
    for (const QSize client : {QSize(6, 4), QSize(7, 5), QSize(2, 1)}) {
        QImage out(client, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        sv::tilebackground(p, client, t);
        // Painting has to be finished before the pixels of the image are read.
        p.end();
        for (int y = 0; y < client.height(); ++y)
            for (int x = 0; x < client.width(); ++x)
                ASSERT_EQ(out.pixel(x, y), t.pixel(x % 3, y % 2)) << client.width() << "x" << client.height() << " at " << x << "," << y;
    }
    // An empty bitmap paints nothing.
    QImage out(5, 5, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    sv::tilebackground(p, out.size(), QImage());
    p.end();
    EXPECT_EQ(out.pixel(2, 2), qRgb(0, 0, 0));
}

TEST(DialogKit, PaintedDialogShowsTheBackgroundAndGreyReadOnlyEdits)
{
    sv::dialogbackground = tile();
    sv::TKitDialog dialog;
    dialog.resize(40, 30);
    auto *ro = new QLineEdit(&dialog);
    ro->setReadOnly(true);
    // The edits lie away from the points sampled below, which must show bare background.
    ro->setGeometry(30, 25, 5, 5);
    auto *rw = new QLineEdit(&dialog);
    rw->setGeometry(30, 0, 5, 5);
    auto *spin = new QSpinBox(&dialog);
    spin->setReadOnly(true);
    spin->setGeometry(0, 25, 5, 5);
    // A spin box has a line edit inside that becomes read-only along with it. Its colour is noted
    // here because the greying must pass it over.
    const QColor spinbase = spin->findChild<QLineEdit *>()->palette().color(QPalette::Base);
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), sv::dialogbackground.pixel(0, 0));
    // Pixel (4, 3) falls on tile pixel (4 % 3, 3 % 2) = (1, 1), and (29, 1) on (2, 1).
    EXPECT_EQ(shot.pixel(4, 3), sv::dialogbackground.pixel(1, 1));
    EXPECT_EQ(shot.pixel(29, 1), sv::dialogbackground.pixel(2, 1));
    EXPECT_EQ(ro->palette().color(QPalette::Base), QColor(0xE4, 0xE4, 0xE4));
    EXPECT_NE(rw->palette().color(QPalette::Base), QColor(0xE4, 0xE4, 0xE4));
    EXPECT_EQ(spin->findChild<QLineEdit *>()->palette().color(QPalette::Base), spinbase);
    // Made read-only while open: grey at the next paint.
    rw->setReadOnly(true);
    // Grabbing paints the dialog again, and it is this painting that turns the edit grey.
    dialog.grab();
    EXPECT_EQ(rw->palette().color(QPalette::Base), QColor(0xE4, 0xE4, 0xE4));
    sv::dialogbackground = QImage();

    // Not a window: nothing happens.
    QWidget child(&dialog);
    // The parent has a parent itself and so is no window, which makes the call leave the read-only
    // edit below it alone.
    auto *inner = new QLineEdit(&child);
    inner->setReadOnly(true);
    const QColor before = inner->palette().color(QPalette::Base);
    sv::colourreadonlyedits(&child, 0x123456);
    EXPECT_EQ(inner->palette().color(QPalette::Base), before);
}

TEST(DialogKit, CreatedDialogColoursItsGroupsAndPanels)
{
    // Red is in the lowest byte: 0x804020 is blue 128, green 64, red 32.
    sv::mainformcolour = 0x804020;
    sv::TKitDialog dialog;
    auto *group = new QGroupBox(&dialog);
    auto *panel = new QFrame(&dialog);
    auto *label = new QFrame(group); // a panel inside a group box
    dialog.show();
    // Each channel moves the given share of the way to 255, halves to even:
    // red 32 + 111.5 -> 144, green 64 + 95.5 -> 160, blue 128 + 63.5 -> 192.
    const uint32_t colour = 0xC0A090u;
    EXPECT_EQ(sv::dialogcolour(0x804020), colour);
    EXPECT_EQ(sv::widgetcolour(&dialog), colour);
    EXPECT_EQ(sv::widgetcolour(group), 0xE0D0C8u);   // half again: 144 + 55.5, 160 + 47.5, 192 + 31.5
    EXPECT_EQ(sv::widgetcolour(panel), 0xD0B8ACu);   // a quarter: 144 + 27.75, 160 + 23.75, 192 + 15.75
    // The panel gets the same colour inside a group box as directly on the dialog, so its share is
    // counted from the dialog's colour and not from the group's.
    EXPECT_EQ(sv::widgetcolour(label), 0xD0B8ACu);
    EXPECT_EQ(sv::dialogcolourfordepth(0x804020, 8), 0x80FFFFu);
    // At depth 16 the usual way of half holds: 0 + 127.5 goes to the even 128, which is 0x80. At
    // depth 8 the result differs from the 0xC0A090 that the same colour gives above.
    EXPECT_EQ(sv::dialogcolourfordepth(0x000000, 16), 0x808080u);
    EXPECT_EQ(sv::entrycolour(false), 0xCCCCFFu);
    // The form colour is shared, so the test colour must not stay for the tests that follow.
    sv::mainformcolour = 0xF0F0F0;
}

// The shared background is the program's texture in the scheme's hue, at
// least a little saturated; a grey scheme leaves it grey.
TEST(DialogKit, BackgroundIsTheTextureTintedToTheScheme)
{
    const QImage plain(QStringLiteral(":/resources/pictures/bmtexture.png"));
    ASSERT_FALSE(plain.isNull());
    // The last scheme is a pure grey with saturation 0, the case in which the texture must come
    // back unchanged.
    for (const uint32_t scheme : {0xCB4E34u, 0x20A040u, 0x0000C0u, 0x808080u}) {
        const QImage tinted = sv::tinteddialogbackground(scheme);
        ASSERT_EQ(tinted.size(), plain.size()) << std::hex << scheme;
        uint8_t hue, sat, light;
        sv::colourtohsl(scheme, hue, sat, light);
        for (const QPoint at : {QPoint(0, 0), QPoint(17, 90), QPoint(127, 127)}) {
            const QRgb px = tinted.pixel(at);
            uint8_t h, s, l;
            // A QRgb holds red in its upper colour byte, while the scheme colours hold it in the
            // lowest, so the channels are put together again in the other order.
            sv::colourtohsl(uint32_t(qRed(px)) | uint32_t(qGreen(px)) << 8 | uint32_t(qBlue(px)) << 16, h, s, l);
            if (sat == 0) {
                EXPECT_EQ(px, plain.pixel(at)) << "grey scheme";
                continue;
            }
            // The hue is worked out again from channels rounded to whole numbers, so a small
            // difference is allowed.
            EXPECT_NEAR(h, hue, 2) << std::hex << scheme;
            EXPECT_GE(s, 50) << std::hex << scheme;
        }
    }
}

TEST(DialogKit, SelectMemoLineSelectsTheCaretLine)
{
    QPlainTextEdit memo;
    // An empty memo has no line to select and gives -1.
    EXPECT_EQ(sv::selectmemoline(&memo), -1);
    memo.setPlainText(QStringLiteral("first\nsecond line\nthird"));
    QTextCursor c(memo.document()->findBlockByNumber(1));
    // The caret stands inside the line, three characters in, and still the whole line has to be
    // selected, without its line end. The result is the line's number counted from 0.
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    memo.setTextCursor(c);
    EXPECT_EQ(sv::selectmemoline(&memo), 1);
    EXPECT_EQ(memo.textCursor().selectedText(), QStringLiteral("second line"));
    c = QTextCursor(memo.document()->findBlockByNumber(2));
    // At the end of the last line no line end follows, so the selection has to stop with the text.
    c.movePosition(QTextCursor::EndOfBlock);
    memo.setTextCursor(c);
    EXPECT_EQ(sv::selectmemoline(&memo), 2);
    EXPECT_EQ(memo.textCursor().selectedText(), QStringLiteral("third"));
}

} // namespace
