/*
 * Checks the music symbols' pictures among the resources: their number, sizes, inked areas and
 * lookup by name. The map from symbol number to picture name is read from the pictures themselves,
 * and the tests that go by number start from it, putting "h" before a name to get the print
 * picture. Shapes are judged by their dark pixels alone. The last test paints all the symbols on
 * one sheet and saves it in the build directory.
 */
#include "interchange/abcreader.h"
#include "platform/canvas.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <map>

using namespace sv;

namespace {

// Symbol number -> picture name, as the pictures record it.
std::map<int, std::string> symbolpictures()
{
    std::map<int, std::string> names;
    const QDir dir(QStringLiteral(":/resources/glyphs"));
    // The pattern leaves out the print pictures, whose names start with h, so each symbol is
    // entered under its screen name.
    for (const QString &file : dir.entryList({QStringLiteral("bm*.png")})) {
        const QImage image(dir.filePath(file));
        bool ok = false;
        const int n = image.text(QStringLiteral("symbol")).toInt(&ok);
        // Pictures without a numeric "symbol" text are passed over. Two with the same number would
        // leave one entry, which the count of 256 then shows. The four characters cut off are
        // ".png".
        if (ok) names[n] = file.chopped(4).toStdString();
    }
    return names;
}

QRect inkbox(const QImage &image)
{
    QRect box;
    // Uniting with an empty box gives the other box, so the first dark pixel starts it and a blank
    // picture returns it empty.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

TEST(Glyphs, EverySymbolHasBothPicturesOfItsCellSize)
{
    const auto names = symbolpictures();
    ASSERT_EQ(names.size(), 256u);
    for (const auto &[n, name] : names) {
        const QImage screen = bitmapresource(name);
        const QImage print = bitmapresource("h" + name);
        ASSERT_FALSE(screen.isNull()) << name;
        ASSERT_FALSE(print.isNull()) << "h" << name;
        EXPECT_EQ(screen.size(), QSize(39, 64)) << name;
        // Three times the screen cell each way: 3 * 39 = 117 and 3 * 64 = 192.
        EXPECT_EQ(print.size(), QSize(117, 192)) << name;
        // Only "bmNOTHING" is blank.
        EXPECT_EQ(inkbox(screen).isEmpty(), n == 254) << name;
        EXPECT_EQ(inkbox(print).isEmpty(), n == 254) << name;
    }
}

TEST(Glyphs, FixedBoxesHold)
{
    // Both corners belong to the box: symbol 0 has ink from column 7 to 28, 22 wide, and from row
    // 14 to 47, 34 high.
    const std::map<int, QRect> fixed = {
        {0, QRect(QPoint(7, 14), QPoint(28, 47))},   {3, QRect(QPoint(7, 1), QPoint(27, 61))},
        {12, QRect(QPoint(10, 17), QPoint(20, 29))}, {19, QRect(QPoint(11, 24), QPoint(24, 39))},
        {42, QRect(QPoint(14, 6), QPoint(26, 38))},  {43, QRect(QPoint(14, 24), QPoint(26, 55))},
        {44, QRect(QPoint(9, 15), QPoint(14, 37))},  {46, QRect(QPoint(8, 19), QPoint(16, 44))},
        {137, QRect(QPoint(4, 26), QPoint(34, 37))},
    };
    const auto names = symbolpictures();
    for (const auto &[n, box] : fixed) EXPECT_EQ(inkbox(bitmapresource(names.at(n))), box) << n;
}

namespace {

// The share of the ink box's middle row that is inked: the coda's cross
// runs through it end to end, the segno's strokes cross it a few times.
double middlerowink(const QImage &image)
{
    const QRect box = inkbox(image);
    const int y = box.center().y();
    int inked = 0;
    for (int x = box.left(); x <= box.right(); ++x) inked += qGray(image.pixel(x, y)) < 128;
    // Without ink this is 0.0 / 0, not a number, which fails either comparison in the test below.
    return double(inked) / box.width();
}

} // namespace

TEST(Glyphs, TheSegnoAndCodaAreDrawnAsTheSymbolNumbersName)
{
    const auto names = symbolpictures();
    const int segno = findabcdecoration("segno"), coda = findabcdecoration("coda");
    for (const std::string prefix : {"", "h"}) {
        // In a box 20 pixels wide the coda needs at least 17 dark ones in the middle row, the
        // segno at most 11.
        EXPECT_GT(middlerowink(bitmapresource(prefix + names.at(coda))), 0.8) << prefix << coda;
        EXPECT_LT(middlerowink(bitmapresource(prefix + names.at(segno))), 0.6) << prefix << segno;
    }
}

TEST(Glyphs, NamedPicturesAreFoundWhateverTheCase)
{
    for (const char *name : {"bmSHARP010", "hbmSHARP015", "bmNAT050", "hbmFLAT006", "bmSHARP020", "bmAnchor",
                             "bmtimer", "bmpiano", "bmhoritwid", "hbmhoritwid", "bmTCLEF", "hbmTCLEF", "BMBARSREST",
                             "bmGclef", "bmCClef2"}) {
        EXPECT_TRUE(hasbitmapresource(name)) << name;
        const Bitmap b = loadbitmapresource(name);
        EXPECT_FALSE(b.empty()) << name;
        EXPECT_TRUE(b.monochrome());
    }
    EXPECT_FALSE(hasbitmapresource("bmNOSUCHPICTURE"));
    EXPECT_TRUE(bitmapresource("bmNOSUCHPICTURE").isNull());
    EXPECT_TRUE(loadbitmapresource("").empty());
    // The threefold accidentals of texts are three times the size of the others.
    EXPECT_EQ(bitmapresource("hbmSHARP015").size(), bitmapresource("bmSHARP015").size() * 3);
}

// A sheet of every symbol at both sizes, for a person to look at.
TEST(Glyphs, ContactSheet)
{
    const auto names = symbolpictures();
    // A cell is 125 by 280 pixels, wide enough for the print picture and high enough for both with
    // the label, so the sheet is 2000 by 4480.
    const int cols = 16, cw = 117 + 8, ch = 64 + 192 + 24;
    QImage sheet(cols * cw, (256 / cols) * ch, QImage::Format_RGB32);
    sheet.fill(0xFFFFFFFFu);
    {
        // The inner block ends the painter before the sheet is saved.
        QPainter p(&sheet);
        QFont f(fontfamilyfor("Arial"));
        f.setPixelSize(11);
        p.setFont(f);
        for (const auto &[n, name] : names) {
            // Symbol 37 falls in column 5 of row 2, at x = 625, y = 560.
            const int x = (n % cols) * cw, y = (n / cols) * ch;
            p.setPen(QColor(200, 200, 255));
            // A one-pixel pen draws the outline one pixel beyond the given width and height, so 38
            // by 63 frames a cell of 39 by 64.
            p.drawRect(x + 4, y + 14, 38, 63);
            p.drawRect(x + 4, y + 14 + 64 + 4, 116, 191);
            p.drawImage(x + 4, y + 14, bitmapresource(name));
            p.drawImage(x + 4, y + 14 + 64 + 4, bitmapresource("h" + name));
            p.setPen(Qt::red);
            p.drawLine(x + 4 + 20, y + 14 + 32, x + 4 + 20, y + 14 + 32); // position in the cell
            p.setPen(Qt::black);
            p.drawText(x + 2, y + 11, QString("%1 %2").arg(n).arg(QString::fromStdString(name)));
        }
    }
    const QString path = QStringLiteral(SV_BUILD_DIR "/glyphs-contact-sheet.png");
    ASSERT_TRUE(sheet.save(path));
    EXPECT_FALSE(QImage(path).isNull());
}
