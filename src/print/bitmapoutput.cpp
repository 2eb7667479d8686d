/*
 * Sends a page bitmap to the printer by saving it as a BMP in memory, splitting that into header
 * and pixel bytes, and passing these to printdib or to the driver's stretching. printbitmap picks
 * the route from printalgo2, quietrender and usedib. On the tiled routes printdib works through
 * the one device that printerdevice hands out, and both of its output calls end in the same draw.
 */
#include "print/bitmapoutput.h"

#include "platform/canvas.h"
#include "platform/printer.h"
#include "print/pagerender.h"
#include "render/draw.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <QBuffer>

#include <cstring>

namespace sv {

bool printalgo2 = true;

void resetbitmapoutput() { printalgo2 = true; }

namespace {

class Tprinterdevice : public Tprintdevice {
public:
    QSize printablesize() override
    {
        const platform::Pagemetrics m = platform::currentpagemetrics();
        return QSize(m.printablewidth, m.printableheight);
    }
    QSize screensize() override { return platform::screenpixels(); }
    int stretchdibits(int x, int y, const Tdib &tile) override { return draw(x, y, tile); }
    // Qt has one way of putting a picture on the printer.
    int bitblt(int x, int y, const Tdib &tile) override { return draw(x, y, tile); }

private:
    // Gives back the rows of the tile as the success count; 0 means the tile made no image or the
    // printer refused it.
    int draw(int x, int y, const Tdib &tile)
    {
        const QImage image = dibimage(tile);
        if (image.isNull() || !platform::printerdrawimage(x, y, image)) return 0;
        return image.height();
    }
};

// The top byte becomes unsigned before its shift, because as an int a value of 0x80 or more would
// run into the sign bit.
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The picture the bitmap prints: one bit deep when it is monochrome.
QImage printpicture(const Bitmap &bitmap)
{
    return bitmap.monochrome() ? bitmap.tomonochrome() : bitmap.image();
}

} // namespace

Tprintdevice &printerdevice()
{
    static Tprinterdevice device;
    return device;
}

// On a refusal the dib is empty and both sizes are 0, so nothing of an earlier picture survives.
bool loadbmpfromstream(std::span<const uint8_t> stream, Tdib &dib, int &width, int &height)
{
    dib = Tdib();
    width = height = 0;
    const int64_t remaining = static_cast<int64_t>(stream.size());
    if (remaining < 14 || stream[0] != 'B' || stream[1] != 'M') return false;
    const int64_t off = le32(stream.data() + 10);
    // The pixels must begin after the 14-byte file header and before the end of the stream.
    // Together with the 12-byte test below this keeps the header reads inside the bytes given.
    if (off <= 0 || off - 14 <= 0 || remaining - off <= 0) return false;
    const uint8_t *h = stream.data() + 14;
    if (off - 14 < 12) return false;
    const uint32_t size = le32(h);
    int64_t w = 0, hgt = 0, pixelbytes = 0;
    // Rows times row size, or more than the stream holds when that overflows.
    auto rowsbytes = [&](int bits) {
        // Rows are padded to four bytes: 100 pixels of 24 bits are 2400 bits, which round up to 75
        // words or 300 bytes.
        const int64_t row = ((w * bits + 31) / 32) * 4;
        return row > 0 && hgt > remaining / row ? remaining + 1 : hgt * row;
    };
    if (size == 12) {
        w = le16(h + 4);
        hgt = le16(h + 6);
        pixelbytes = rowsbytes(le16(h + 10));
    } else if (size == 40 && off - 14 >= 40) {
        w = static_cast<int32_t>(le32(h + 4));
        hgt = static_cast<int32_t>(le32(h + 8));
        // A negative height marks rows stored top down. The caller gets the plain row count, while
        // the copied header keeps the sign.
        if (hgt < 0) hgt = -hgt;
        const uint32_t imagesize = le32(h + 20);
        pixelbytes = imagesize != 0 ? imagesize : rowsbytes(le16(h + 14));
    } else {
        return false;
    }
    if (w <= 0 || hgt <= 0 || pixelbytes < 32 || pixelbytes > remaining - off) return false;
    try {
        // The header part runs up to the pixels, so a colour table between them comes along.
        dib.header.assign(h, h + (off - 14));
        dib.pixels.assign(stream.data() + off, stream.data() + off + pixelbytes);
    } catch (const std::bad_alloc &) {
        dib = Tdib();
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(hgt);
    return true;
}

bool bitmaptodib(const Bitmap &bitmap, Tdib &dib, int &width, int &height)
{
    QByteArray bytes;
    QBuffer stream(&bytes);
    if (!stream.open(QIODevice::WriteOnly) || !printpicture(bitmap).save(&stream, "BMP")) return false;
    return loadbmpfromstream(std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size()), dib,
                             width, height);
}

void printbitmapviastream(const Bitmap &bitmap, int x, int y, int width, int height)
{
    Tdib dib;
    int w = 0, h = 0;
    if (!bitmaptodib(bitmap, dib, w, h)) {
        showinfomessage(loadstr(msgprintingerror));
        return;
    }
    printdib(printerdevice(), x, y, width, height, dib);
}

void printbitmap(const Bitmap &bitmap, int x, int y, int width, int height)
{
    // renderprintbitmap leaves quietrender off when it has drawn, so a page rendered just before
    // takes this route while printalgo2 is on.
    if (printalgo2 && !quietrender) {
        printbitmapviastream(bitmap, x, y, width, height);
        return;
    }
    Tdib dib;
    int w = 0, h = 0;
    // A failed conversion is silent here, while printbitmapviastream shows a message for it.
    if (!bitmaptodib(bitmap, dib, w, h)) return;
    if (usedib) printdib(printerdevice(), x, y, width, height, dib);
    else platform::printerstretchimage(QRect(x, y, width, height), dibimage(dib));
    if (debugoption('P')) showinfomessage(loadstr(msgdonesending));
}

} // namespace sv
