// The tiled bitmap printer and the bitmap output helpers: headers, tiling,
// nearest-pixel scaling (against ImageMagick's -sample), the fallback, and
// BMP streams.
#include "printfixture.h"

#include "print/bitmapoutput.h"
#include "print/printdib.h"

#include <QBuffer>
#include <QPainter>

#include <random>

namespace {

using svtest::PrintTest;

// Stores the value low byte first, as DIB headers need on any host: 0x00FFFFFF at 44 becomes FF FF
// FF 00. There is no bounds check, so the vector must already reach at + 4.
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 1-bit bottom-up (or top-down) DIB of a picture: black 0, white 1.
sv::Tdib monodib(const QImage &picture, bool topdown = false)
{
    // DIB rows are padded to whole 32-bit units: 20 pixels give (51 / 32) * 4 = 4 bytes, 40 pixels
    // give 8.
    const int w = picture.width(), h = picture.height(), row = ((w + 31) / 32) * 4;
    sv::Tdib d;
    // 40 bytes of header plus two four-byte colours; the fields not set below, such as compression
    // and image size, stay zero.
    d.header.assign(48, 0);
    put32(d.header, 0, 40);
    put32(d.header, 4, w);
    put32(d.header, 8, topdown ? static_cast<uint32_t>(-h) : h);
    d.header[12] = 1;
    d.header[14] = 1;
    put32(d.header, 44, 0x00FFFFFF); // colour 1 white, colour 0 black
    // Every pixel starts as colour 0, black, so the loop only has to set the white bits.
    d.pixels.assign(static_cast<size_t>(row) * h, 0);
    for (int y = 0; y < h; ++y) {
        // Bottom-up storage puts the picture's first row last: with h = 10, y = 0 lands in stored
        // row 9.
        uint8_t *r = d.pixels.data() + (topdown ? y : h - 1 - y) * row;
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (qGray(picture.pixel(x, y)) > 127) r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return d;
}

// The seed fixes the picture, so separate calls with the same arguments can be compared with each
// other. About a third of the pixels are black.
QImage randompicture(int w, int h, unsigned seed)
{
    QImage p(w, h, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, random() % 3 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
    return p;
}

// A page the tiles are drawn onto, with a record of each tile.
class Picturedevice : public sv::Tprintdevice {
public:
    QImage page;
    QSize screen{64, 48};
    bool large = true;
    int failfrom = -1; // stretching fails from this tile on
    std::vector<QRect> tiles;
    // Runs parallel to tiles: entry i tells whether tile i came by stretching or by copying.
    std::vector<bool> stretched;
    // The grey fill is a colour no one-bit tile here contains, so an exact pixel comparison shows
    // whether a spot was drawn on. Under the 127 threshold used elsewhere it counts as white.
    Picturedevice(int w, int h) : page(w, h, QImage::Format_RGB32) { page.fill(0xFF808080u); }
    QSize printablesize() override { return page.size(); }
    bool largebitmaps() override { return large; }
    QSize screensize() override { return screen; }
    int stretchdibits(int x, int y, const sv::Tdib &tile) override
    {
        // The limit is compared with the tiles drawn so far, by either method. A refused tile is
        // not recorded, and as the list never shrinks, every later stretch is refused too.
        if (failfrom >= 0 && static_cast<int>(tiles.size()) >= failfrom) return 0;
        return draw(x, y, tile, true);
    }
    int bitblt(int x, int y, const sv::Tdib &tile) override { return draw(x, y, tile, false); }

private:
    // Both output methods end here, so a stretched and a copied tile give the same pixels and
    // differ only in the record. The height returned stands for the rows drawn; zero is kept for
    // failure.
    int draw(int x, int y, const sv::Tdib &tile, bool stretch)
    {
        const QImage image = sv::dibimage(tile);
        tiles.emplace_back(x, y, image.width(), image.height());
        stretched.push_back(stretch);
        QPainter p(&page);
        p.drawImage(x, y, image);
        return image.height();
    }
};

// Compares all of b with the part of a that starts at the given point. That part must lie inside
// a; b sets the extent.
bool sameblackwhite(const QImage &a, const QImage &b, QPoint at = {})
{
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if ((qGray(a.pixel(x + at.x(), y + at.y())) > 127) != (qGray(b.pixel(x, y)) > 127)) return false;
    return true;
}

TEST(TiledPrinter, HeadersAreCheckedAndSized)
{
    sv::Tdib d = monodib(randompicture(20, 10, 1));
    sv::Tdibsizes s;
    ASSERT_TRUE(sv::dibsizes(d.header, s));
    EXPECT_EQ(s.colours, 2);
    EXPECT_EQ(s.rowsize, 4);
    // 4 bytes times 10 rows. The header's own image size field is zero here, so the figure has to
    // be worked out.
    EXPECT_EQ(s.imagesize, 40);
    // The 40-byte header and two colours of four bytes.
    EXPECT_EQ(s.headerblocksize, 48);
    struct Case {
        size_t at;
        uint32_t value;
        bool valid;
    } cases[] = {
        {14, 2, false},         // bit count 2
        {14, 24, true},         // 24 bits: no colours
        {16, 4, false},         // compression 4
        {16, 1, true},          // run-length with an image size ...
        {12, 2, false},         // planes 2
        {4, 0, false},          // width 0
        {8, 0, false},          // height 0
        {0, 56, false},         // an unknown header size
    };
    for (const Case &c : cases) {
        // Each case damages a fresh copy, so that one change cannot hide or cause the result of
        // the next.
        sv::Tdib e = d;
        put32(e.header, c.at, c.value);
        // The length of run-length data cannot be worked out from the width, so this case also
        // fills in the image size.
        if (c.at == 16 && c.value == 1) put32(e.header, 20, 40);
        EXPECT_EQ(sv::isvaliddibheader(e.header), c.valid) << c.at << " " << c.value;
    }
    sv::Tdib topdown = monodib(randompicture(20, 10, 1), true);
    EXPECT_TRUE(sv::isvaliddibheader(topdown.header));
    put32(topdown.header, 16, 1);
    put32(topdown.header, 20, 40);
    EXPECT_FALSE(sv::isvaliddibheader(topdown.header)); // run-length rows cannot run top-down

    // A core header: three-byte colours become four-byte ones.
    std::vector<uint8_t> core = {12, 0, 0, 0, 9, 0, 3, 0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6};
    // The 12-byte core header holds 16-bit fields: width 9, height 3, one plane, one bit. Two
    // three-byte colours follow.
    ASSERT_TRUE(sv::dibsizes(core, s));
    // This is the size after conversion, 40 + 2 * 4, not the 18 bytes the core block takes.
    EXPECT_EQ(s.headerblocksize, 48);
    const std::vector<uint8_t> info = sv::coretoinfoheader(core, s);
    ASSERT_EQ(info.size(), 48u);
    EXPECT_EQ(info[0], 40);
    EXPECT_EQ(info[4], 9);
    EXPECT_EQ(info[8], 3);
    EXPECT_EQ(std::vector<uint8_t>(info.begin() + 40, info.end()), (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(TiledPrinter, TilesRunInRowsAndTheLastOnesAreCut)
{
    int count = 0;
    // 150 / 64 rounds up to three columns and 100 / 48 to three rows.
    EXPECT_TRUE(sv::tilecount(QRect(0, 0, 150, 100), 64, 48, count));
    EXPECT_EQ(count, 9);
    EXPECT_FALSE(sv::tilecount(QRect(0, 0, 10, 10), 0, 48, count));
    std::vector<QRect> seen;
    EXPECT_TRUE(sv::enumeratetiles(QRect(10, 5, 150, 100), 64, 48, [&](const QRect &r) {
        seen.push_back(r);
        return true;
    }));
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[0], QRect(10, 5, 64, 48));
    // The third column starts at 10 + 2 * 64 = 138 and has 150 - 128 = 22 pixels left. In the same
    // way the last row starts at 5 + 96 = 101 and is 4 high.
    EXPECT_EQ(seen[2], QRect(138, 5, 22, 48));
    EXPECT_EQ(seen[8], QRect(138, 101, 22, 4));
    int calls = 0;
    // The callback answers true once and then false, which must stop the walk at the second tile
    // and make the whole call return false.
    EXPECT_FALSE(sv::enumeratetiles(QRect(0, 0, 150, 100), 64, 48, [&](const QRect &) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(TiledPrinter, ScalingEqualsImageMagickSample)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) GTEST_SKIP() << "ImageMagick missing";
    QTemporaryDir dir;
    const QImage source = randompicture(37, 23, 7);
    const QString in = dir.filePath(QStringLiteral("source.pbm"));
    ASSERT_TRUE(source.convertToFormat(QImage::Format_Mono).save(in, "PBM"));
    // The sizes cover uneven enlarging, exact doubling (74 x 46), reducing, no change, and
    // stretching one way while shrinking the other. The larger ones cross the 64 x 48 tile edges,
    // where a source position restarted per tile would show.
    for (const QSize dest : {QSize(100, 61), QSize(74, 46), QSize(12, 8), QSize(37, 23), QSize(150, 20)}) {
        Picturedevice device(200, 100);
        const sv::Tdib d = monodib(source);
        ASSERT_EQ(sv::printdib(device, 5, 3, dest.width(), dest.height(), d), 1);
        const QString out = dir.filePath(QStringLiteral("sampled.pbm"));
        // A tiny offset stands for none: ImageMagick takes off an epsilon.
        QProcess p;
        // The exclamation mark makes ImageMagick use exactly this size instead of keeping the
        // proportions.
        p.start(convert, {in, QStringLiteral("-define"), QStringLiteral("sample:offset=0.00001"), QStringLiteral("-sample"),
                          QStringLiteral("%1x%2!").arg(dest.width()).arg(dest.height()), out});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QImage expected(out);
        // A picture that failed to load has no size, so this also catches a conversion that wrote
        // nothing.
        ASSERT_EQ(expected.size(), dest);
        EXPECT_TRUE(sameblackwhite(device.page, expected, QPoint(5, 3))) << dest.width() << "x" << dest.height();
        // Nothing outside the destination was touched.
        EXPECT_EQ(device.page.pixel(4, 3), 0xFF808080u);
        // One row above the destination, in the first column past its right edge. All the widths
        // are below 200, so the remainder changes nothing.
        EXPECT_EQ(device.page.pixel(5 + dest.width() % 200, 2), 0xFF808080u);
    }
}

TEST(TiledPrinter, DoublingRepeatsColumnsAndAThirdTakesEveryThird)
{
    QImage stripes(6, 1, QImage::Format_RGB32);
    // Odd columns are black, so the colour of an output pixel tells whether it came from an odd or
    // an even source column.
    for (int x = 0; x < 6; ++x) stripes.setPixel(x, 0, x % 2 ? 0xFF000000u : 0xFFFFFFFFu);
    Picturedevice twice(20, 4), third(20, 4);
    ASSERT_EQ(sv::printdib(twice, 0, 0, 12, 1, monodib(stripes)), 1);
    ASSERT_EQ(sv::printdib(third, 0, 0, 2, 1, monodib(stripes)), 1);
    // Output column x comes from source column x / 2: columns 2 and 3 show source column 1, black.
    for (int x = 0; x < 12; ++x) EXPECT_EQ(qGray(twice.page.pixel(x, 0)) < 128, (x / 2) % 2 == 1) << x;
    EXPECT_GT(qGray(third.page.pixel(0, 0)), 127); // source column 0
    EXPECT_LT(qGray(third.page.pixel(1, 0)), 128); // source column 3
}

TEST(TiledPrinter, TopDownAndBottomUpPrintAlikeAndClippingIsNotAnError)
{
    const QImage source = randompicture(30, 20, 3);
    Picturedevice a(120, 90), b(120, 90);
    ASSERT_EQ(sv::printdib(a, 10, 10, 90, 60, monodib(source)), 1);
    ASSERT_EQ(sv::printdib(b, 10, 10, 90, 60, monodib(source, true)), 1);
    EXPECT_EQ(a.page, b.page);
    EXPECT_EQ(a.tiles.size(), 4u); // 90 x 60 in 64 x 48 tiles

    Picturedevice outside(100, 100);
    // The destination begins at 150 on a page 100 wide. Nothing is left after clipping, and 0
    // reports that, apart from success (1) and the negative error codes.
    EXPECT_EQ(sv::printdib(outside, 150, 10, 40, 40, monodib(source)), 0);
    EXPECT_TRUE(outside.tiles.empty());
    // Partly outside: only the printable part is sent.
    EXPECT_EQ(sv::printdib(outside, 80, 90, 40, 40, monodib(source)), 1);
    for (const QRect &t : outside.tiles) EXPECT_TRUE(QRect(0, 0, 100, 100).contains(t)) << t.x() << "," << t.y();

    sv::Tdib broken = monodib(source);
    broken.pixels.clear();
    // Missing pixels give -1, while pixels even one byte short of the header's image size give -3.
    EXPECT_EQ(sv::printdib(outside, 0, 0, 10, 10, broken), -1);
    broken = monodib(source);
    broken.pixels.resize(broken.pixels.size() - 1);
    EXPECT_EQ(sv::printdib(outside, 0, 0, 10, 10, broken), -3);
    // The source rectangle runs to column 35 of a picture 30 wide, and is refused.
    EXPECT_EQ(sv::printdibrect(outside, QRect(0, 0, 10, 10), QRect(25, 0, 10, 5), monodib(source), QRect(0, 0, 100, 100)), -1);
}

TEST(TiledPrinter, AfterTheFirstFailedStretchEveryTileIsCopied)
{
    const QImage source = randompicture(30, 20, 5);
    Picturedevice d(200, 150);
    // Tile 0 is stretched and the stretch of tile 1 fails, so the switch happens in the middle of
    // the page.
    d.failfrom = 1;
    ASSERT_EQ(sv::printdib(d, 0, 0, 150, 100, monodib(source)), 1);
    // The failed tile is drawn again by the copy, then every later one.
    ASSERT_EQ(d.tiles.size(), 9u);
    EXPECT_TRUE(d.stretched[0]);
    for (size_t i = 1; i < d.tiles.size(); ++i) EXPECT_FALSE(d.stretched[i]) << i;
    Picturedevice good(200, 150);
    ASSERT_EQ(sv::printdib(good, 0, 0, 150, 100, monodib(source)), 1);
    // The change of method must leave no mark on the page.
    EXPECT_EQ(d.page, good.page);
}

TEST(TiledPrinter, WithoutLargeBitmapsTilesStayUnder64K)
{
    Picturedevice d(1100, 1200);
    d.screen = QSize(1024, 768);
    d.large = false;
    ASSERT_EQ(sv::printdib(d, 0, 0, 1024, 1100, monodib(randompicture(64, 64, 9))), 1);
    ASSERT_FALSE(d.tiles.empty());
    // Rows of 1024 one-bit pixels take 128 bytes, and 511 of them make 65408. The byte limit cuts
    // the tile here, before the screen height of 768 would.
    EXPECT_EQ(d.tiles[0].height(), 511); // 65503 div 128
    // One tile spans the full width of 1024, so the second tile starts the next row, not a new
    // column.
    EXPECT_EQ(d.tiles[1].top(), 511);
}

class BitmapOutput : public PrintTest {};

TEST_F(BitmapOutput, BmpStreamsAreReadOrRefused)
{
    sv::Bitmap page(40, 30, true);
    page.canvas().brush = sv::Brush{0, sv::BrushStyle::Solid};
    page.canvas().FillRect(5, 5, 20, 12);
    sv::Tdib d;
    int w = 0, h = 0;
    ASSERT_TRUE(sv::bitmaptodib(page, d, w, h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(d.pixels.size(), 8u * 30);
    EXPECT_TRUE(sameblackwhite(sv::dibimage(d), page.image()));

    std::vector<uint8_t> file = sv::dibfilebytes(d);
    EXPECT_TRUE(sv::loadbmpfromstream(file, d, w, h));
    // Breaks the signature at the start of the file, leaving the rest as it was just accepted.
    file[0] = 'X';
    EXPECT_FALSE(sv::loadbmpfromstream(file, d, w, h));
    // The outputs still held the values of the successful load, so a refusal has to clear them.
    EXPECT_TRUE(d.header.empty() && w == 0);

    // 8 x 4 pixels at one bit: 16 bytes of pixels, refused.
    sv::Bitmap tiny(8, 4, true);
    EXPECT_FALSE(sv::bitmaptodib(tiny, d, w, h));
    // A stream cut short in its pixels.
    file = sv::dibfilebytes(monodib(randompicture(40, 30, 2)));
    file.resize(file.size() - 10);
    EXPECT_FALSE(sv::loadbmpfromstream(file, d, w, h));
    // Top-down rows give a positive height.
    file = sv::dibfilebytes(monodib(randompicture(40, 30, 2), true));
    ASSERT_TRUE(sv::loadbmpfromstream(file, d, w, h));
    EXPECT_EQ(h, 30);
}

} // namespace

namespace {

class Routes : public PrintTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the choice of printer is made on top of it.
        PrintTest::SetUp();
        ASSERT_TRUE(sv::platform::selectprinter(sv::platform::pdfprintername));
        sv::debugoptions.set('P' - 32);
    }
    // One page with a half-black bitmap sent by the route in force; the
    // printed page as a picture at 30 dpi.
    QImage sendpage()
    {
        // Every call reuses the same file names, so a result must be loaded before the next page
        // is sent.
        const std::string file = path("route.pdf");
        sv::platform::setprinteroutputfile(file);
        sv::Bitmap page(300, 200, true);
        page.canvas().brush = sv::Brush{0, sv::BrushStyle::Solid};
        page.canvas().FillRect(0, 0, 150, 200);
        EXPECT_TRUE(sv::platform::startprintjob("route"));
        sv::printbitmap(page, 300, 300, 600, 400); // 2 x 1.33 inches at 300 dpi
        // The job has to be ended before pdftoppm reads the file, as a PDF is only complete once
        // its writer has finished.
        sv::platform::endprintjob();
        const QString prefix = QString::fromStdString(path("route"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                         QString::fromStdString(file), prefix});
        // pdftoppm adds the page number to the prefix. If it wrote nothing the image is null,
        // which expectbox reports.
        return QImage(prefix + QStringLiteral("-1.png"));
    }
    static void expectbox(const QImage &page)
    {
        ASSERT_FALSE(page.isNull());
        // Printable area from 42 pixels of 300; black from 342 to 642, white to 942.
        const int top = (42 + 300 + 200) * 30 / 300;
        // The sample points are 300-dpi positions scaled to 30 dpi: (42 + 300 + 150) * 30 / 300 =
        // 49 across, in the middle of the black half. The next two fall at 79, in the white half,
        // and at 28, left of the bitmap. The limits 100 and 200 leave room for smoothing.
        EXPECT_LT(qGray(page.pixel((42 + 300 + 150) * 30 / 300, top)), 100);
        EXPECT_GT(qGray(page.pixel((42 + 300 + 450) * 30 / 300, top)), 200);
        EXPECT_GT(qGray(page.pixel((42 + 300 - 60) * 30 / 300, top)), 200);
    }
};

TEST_F(Routes, EveryRoutePlacesTheBitmapAlike)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    expectbox(sendpage()); // the BMP stream through the tiled printer
    // The stream route leaves no message, while the other two leave one per page. The message
    // counts below rely on that to tell the routes apart.
    EXPECT_TRUE(hooks.messages.empty());

    sv::printalgo2 = false;
    sv::usedib = true;
    expectbox(sendpage()); // the tiled printer directly
    sv::usedib = false;
    expectbox(sendpage()); // the driver stretches
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].text, "Done sending to printer");

    // With the page being rendered quietly the stream route is not taken.
    sv::printalgo2 = true;
    sv::quietrender = true;
    hooks.messages.clear();
    expectbox(sendpage());
    // One message shows that another route was taken although printalgo2 is on.
    EXPECT_EQ(hooks.messages.size(), 1u);
}

} // namespace

namespace {

// Damaged streams: whatever is accepted is whole and prints or is refused
// with a code, never read past its end.
TEST(TiledPrinter, DamagedStreamsAreRefusedOrPrintWhole)
{
    std::mt19937 random(11);
    const std::vector<uint8_t> good = sv::dibfilebytes(monodib(randompicture(40, 30, 2)));
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> file = good;
        const int changes = 1 + static_cast<int>(random() % 4);
        // The first 62 bytes are the 14-byte file header, the 40-byte info header and two colours,
        // so the damage hits the fields that sizes are worked out from, not the pixels.
        for (int k = 0; k < changes; ++k) file[random() % 62] = static_cast<uint8_t>(random());
        // Bytes 18 to 25 of the file are the width and height, which both become 0x7F7F7F7F; sizes
        // multiplied from them do not fit in 32 bits.
        if (round % 10 == 0) std::fill(file.begin() + 18, file.begin() + 26, 0x7F); // huge width and height
        // About half the rounds also cut the stream at a random length, which may be zero.
        file.resize(random() % 2 ? file.size() : random() % file.size());
        sv::Tdib d;
        int w = 0, h = 0;
        if (!sv::loadbmpfromstream(file, d, w, h)) {
            EXPECT_TRUE(d.header.empty() && d.pixels.empty() && w == 0 && h == 0);
            continue;
        }
        ++accepted;
        EXPECT_GE(d.pixels.size(), 32u);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        Picturedevice device(50, 40);
        const int result = sv::printdib(device, 0, 0, 50, 40, d);
        // The destination lies wholly on the page, so 0, the answer for nothing to print, is not
        // accepted here.
        EXPECT_TRUE(result == 1 || result == -1 || result == -3) << result;
    }
    // Keeps the test from passing merely because the loader refused nearly everything, which would
    // leave the printing checks unused.
    EXPECT_GT(accepted, 100);
}

} // namespace
