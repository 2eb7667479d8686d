/*
 * Writes a picture as an uncompressed little-endian TIFF with one strip and one directory. The
 * pixels are first packed into a byte buffer, then header, data blocks and directory go out in
 * sequence, each block's offset being noted as it is reached. The directory comes last because its
 * entries hold those offsets, and the header's pointer to it is patched at the end. Failures are
 * raised as exceptions, and the file versions build the picture in memory before they touch the
 * disk.
 */
#include "print/tifffile.h"

#include "services/files.h"

#include <sstream>
#include <ostream>
#include <vector>

namespace sv {

namespace {

using Bytes = std::vector<uint8_t>;

// Field type codes as the TIFF format numbers them.
enum : uint16_t { tshort = 3, tlong = 4, tascii = 2, trational = 5 };

// The value field holds the value itself when it fits in four bytes, otherwise the file offset of
// the data.
struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

// Counts the bytes it writes itself, so at() is a file offset only if writing began at position 0.
// Multi-byte numbers go out low byte first whatever the machine, matching the "II" mark.
class Out {
public:
    explicit Out(std::ostream &s) : s_(s) {}
    uint32_t at() const { return at_; }
    void bytes(const uint8_t *p, size_t n)
    {
        s_.write(reinterpret_cast<const char *>(p), std::streamsize(n));
        if (!s_) throw Einouterror("cannot write the TIFF picture");
        at_ += uint32_t(n);
    }
    void u16(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        bytes(b, 2);
    }
    void u32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(b, 4);
    }

private:
    std::ostream &s_;
    uint32_t at_ = 0;
};

enum class Kind { onebit, palette, rgb };

} // namespace

void writetiffstream(std::ostream &stream, const QImage &bitmap)
{
    if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1) return;
    const bool onebitformat = bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_MonoLSB;
    const Kind kind = onebitformat ? Kind::onebit
                      : bitmap.format() == QImage::Format_Indexed8 ? Kind::palette
                                                                   : Kind::rgb;
    // An indexed picture of no more than 16 colours is a four-bit one.
    const int bits = kind == Kind::onebit ? 1 : kind == Kind::rgb ? 24 : bitmap.colorCount() <= 16 ? 4 : 8;
    // Four-bit rows drop the last 0 to 3 pixels.
    const int width = bits == 4 ? bitmap.width() / 4 * 4 : bitmap.width();
    const int height = bitmap.height();
    // The size is stored in 16-bit fields, hence 65535. A four-bit picture under 4 pixels wide has
    // been cut to 0 and raises here, unlike the empty picture above, which returns quietly.
    if (width < 1 || width > 65535 || height > 65535) throw Einouterror("picture size does not fit a TIFF file");
    // Rows are padded to a whole byte at most: 10 one-bit pixels take 2 bytes. QImage pads its
    // scan lines to four bytes, so they are copied row by row without that padding.
    const int rowbytes = bits == 1 ? (width + 7) / 8 : bits == 4 ? width / 2 : bits == 8 ? width : width * 3;

    Bytes rows;
    rows.reserve(size_t(rowbytes) * size_t(height));
    const QImage rgb = kind == Kind::rgb ? bitmap.convertToFormat(QImage::Format_RGB888) : QImage();
    const QList<QRgb> table = bitmap.colorTable();
    for (int y = 0; y < height; ++y) {
        if (kind == Kind::rgb) {
            const uchar *row = rgb.constScanLine(y);
            rows.insert(rows.end(), row, row + rowbytes);
        } else if (bits == 1) {
            // Black is zero: each pixel by its colour, whatever the palette order.
            Bytes row(size_t(rowbytes), 0);
            for (int x = 0; x < width; ++x) {
                const int i = bitmap.pixelIndex(x, y);
                // Pixel 10 is bit 0x20 of byte 1. An index outside the colour table leaves its bit
                // at 0, black.
                if (i < table.size() && qGray(table[i]) >= 128) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
            rows.insert(rows.end(), row.begin(), row.end());
        } else if (bits == 4) {
            // The left pixel takes the high half: indexes 3 and 12 give 0x3C. x + 1 stays inside
            // the row because the width is a multiple of 4.
            for (int x = 0; x < width; x += 2)
                rows.push_back(uint8_t((bitmap.pixelIndex(x, y) & 15) << 4 | (bitmap.pixelIndex(x + 1, y) & 15)));
        } else {
            const uchar *row = bitmap.constScanLine(y);
            rows.insert(rows.end(), row, row + width);
        }
    }

    stream.seekp(0);
    Out out(stream);
    out.bytes(reinterpret_cast<const uint8_t *>("II"), 2);
    out.u16(42);
    // Holds the place of the directory offset until it is known.
    out.u32(0);
    uint32_t rowsat = 0, colourmapat = 0, bitsat = 0;
    const uint32_t colours = bits == 4 || bits == 8 ? 1u << bits : 0;
    if (kind == Kind::onebit) {
        rowsat = out.at();
        out.bytes(rows.data(), rows.size());
    }
    if (colours) {
        colourmapat = out.at();
        // The map is stored as all reds, then all greens, then all blues, with the full 16 or 256
        // entries each; those the table lacks are black. The 8-bit values are widened to 16 bits,
        // so 255 becomes 65280.
        for (int c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < colours; ++i) {
                const QRgb rgbv = i < uint32_t(table.size()) ? table[int(i)] : 0;
                const int v = c == 0 ? qRed(rgbv) : c == 1 ? qGreen(rgbv) : qBlue(rgbv);
                out.u16(uint16_t(v * 256));
            }
    }
    const uint32_t xresat = out.at();
    // Numerator, then denominator: 87.7 dots per inch, the unit being set by tag 296.
    out.u32(877);
    out.u32(10);
    const uint32_t yresat = out.at();
    out.u32(877);
    out.u32(10);
    // Three 16-bit values need six bytes, too many for the entry's value field, so they are stored
    // here and pointed to.
    if (kind == Kind::rgb) {
        bitsat = out.at();
        for (int i = 0; i < 3; ++i) out.u16(8);
    }
    const uint32_t softwareat = out.at();
    out.bytes(reinterpret_cast<const uint8_t *>("Pemlo soft"), 10);
    // One-bit rows were written before the other blocks; either way rowsat must be set before the
    // entries are built.
    if (kind != Kind::onebit) {
        rowsat = out.at();
        out.bytes(rows.data(), rows.size());
    }

    const uint32_t w = uint32_t(width), h = uint32_t(height);
    // TIFF wants the entries in ascending tag order, so a new tag must go in at its place, as the
    // conditional ones below do.
    std::vector<Entry> entries = {
        {254, tlong, 1, 0},
        {256, tshort, 1, w},
        {257, tshort, 1, h},
        kind == Kind::rgb ? Entry{258, tshort, 3, bitsat} : Entry{258, tshort, 1, uint32_t(bits)},
        {259, tshort, 1, 1},
        {262, tshort, 1, kind == Kind::onebit ? 1u : kind == Kind::palette ? 3u : 2u},
        {273, tlong, 1, rowsat},
        {277, tshort, 1, kind == Kind::rgb ? 3u : 1u},
        {278, tlong, 1, h},
        {279, tlong, 1, uint32_t(rows.size())},
        {282, trational, 1, xresat},
        {283, trational, 1, yresat},
    };
    if (kind == Kind::rgb) entries.push_back({284, tshort, 1, 1});
    entries.push_back({296, tshort, 1, 2});
    entries.push_back({305, tascii, 10, softwareat});
    if (colours) entries.push_back({320, tshort, 3 * colours, colourmapat});

    const uint32_t directoryat = out.at();
    out.u16(uint16_t(entries.size()));
    for (const Entry &e : entries) {
        out.u16(e.tag);
        out.u16(e.type);
        out.u32(e.count);
        // A single SHORT stands in the first two bytes of the value field.
        if (e.type == tshort && e.count == 1) {
            out.u16(uint16_t(e.value));
            out.u16(0);
        } else {
            out.u32(e.value);
        }
    }
    // A zero offset says that no further directory follows.
    out.u32(0);
    stream.seekp(4);
    Out patch(stream);
    patch.u32(directoryat);
    stream.flush();
    // Buffered bytes may fail as late as the flush, so the stream is tested once more.
    if (!stream) throw Einouterror("cannot write the TIFF picture");
}

void writetiff(const std::string &filename, const QImage &bitmap)
{
    // If the picture is refused, the exception comes before the file is touched.
    std::ostringstream picture;
    writetiffstream(picture, bitmap);
    writefilewhole(filename, picture.view());
}

bool savetifffile(const std::string &filename, const QImage &bitmap)
{
    // Failure arrives as an exception, so the result is true whenever this returns.
    writetiff(filename, bitmap);
    return true;
}

} // namespace sv
