/*
 * Prints a device-independent bitmap, scaled, by cutting the target area into tiles and sending
 * them to the device one after another. printdib fits a whole picture to a rectangle and calls
 * printdibrect, which has dibsizes check the header, sets up a Tjob and lets enumeratetiles call
 * printtile for the tiles. printtile scales its part of the source into a small bitmap of its own.
 * The job is shared by the tiles, so a change of drawing method in one holds for those after it.
 * The last two functions turn the same bitmap into BMP file bytes and a QImage.
 */
#include "print/printdib.h"

#include <cstring>
#include <functional>
#include <new>

namespace sv {

namespace {

// These helpers read and write little-endian numbers at a byte offset without a range check; the
// callers make sure of the size first.
uint16_t get16(const std::vector<uint8_t> &b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t get32(const std::vector<uint8_t> &b, size_t at)
{
    // The top byte is cast before the shift, because a value of 128 or more would not fit a signed
    // int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void put16(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Rows are padded to a multiple of four bytes: 10 pixels of 24 bits fill 30 bytes and take 32. The
// 64-bit width keeps the product from overflowing.
int64_t rowbytes(int64_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

// The rows of one job: the source, its top row and step.
struct Tjob {
    // Not owned; the bitmap must outlive the job.
    const Tdib *dib;
    Tdibsizes sizes;
    std::vector<uint8_t> header; // information header block
    // Both are byte amounts in the source pixels: the offset of the topmost row, and the way to
    // the row below it, negative when rows are stored bottom-up.
    int64_t toprow = 0;
    int64_t step = 0;
    QRect dest, source;
    // Once set, it stays set for the rest of the job.
    bool fallback = false;
};

// Rows count from the top of the picture. With three bottom-up rows of 8 bytes, toprow is 16 and
// step -8, so row 2 lies at offset 0.
const uint8_t *sourcerow(const Tjob &job, int64_t row) { return job.dib->pixels.data() + job.toprow + row * job.step; }

// True when the device reports all rows of the tile as drawn. Exceptions become false, which ends
// the tiling.
bool printtile(Tprintdevice &device, Tjob &job, const QRect &tile)
{
    try {
        const int tw = std::max(1, tile.width()), th = std::max(1, tile.height());
        const int bits = job.sizes.bitcount;
        const int64_t tilerow = rowbytes(tw, bits);
        Tdib out;
        // The copy brings along the colour table and masks behind the first 40 bytes; just the
        // fields that depend on the tile are rewritten.
        out.header = job.header;
        put32(out.header, 0, 40);
        put32(out.header, 4, static_cast<uint32_t>(tw));
        // A positive height marks the tile as bottom-up, whatever the source's order.
        put32(out.header, 8, static_cast<uint32_t>(th));
        put16(out.header, 12, 1);
        put16(out.header, 14, bits);
        put32(out.header, 16, job.sizes.compression);
        put32(out.header, 20, static_cast<uint32_t>(tilerow * th));
        // The 1 and 4 bit cases below only set bits, so the block must start as zeros.
        out.pixels.assign(static_cast<size_t>(tilerow * th), 0);

        // Nearest pixel, truncated: exact in integers.
        const int64_t dw = job.dest.width(), dh = job.dest.height();
        const int64_t sw = job.source.width(), sh = job.source.height();
        const int64_t ox = tile.left() - job.dest.left(), oy = tile.top() - job.dest.top();
        std::vector<int64_t> columns(tw);
        // Positions are taken from the edge of the whole target, not of the tile, so neighbouring
        // tiles join without a seam. With a source 100 wide on a target 300 wide, a tile starting
        // 150 in reads from column 50. The quotient stays below sw, as ox + j is less than dw.
        for (int j = 0; j < tw; ++j) columns[j] = (ox + j) * sw / dw + job.source.left();
        const int bytes = bits / 8;
        for (int i = 0; i < th; ++i) {
            const int64_t sr = (oy + i) * sh / dh + job.source.top();
            const uint8_t *src = sourcerow(job, sr);
            // The tile's top row goes to the end of the block, matching its bottom-up header.
            uint8_t *dst = out.pixels.data() + (th - 1 - i) * tilerow;
            switch (bits) {
            case 1:
                for (int j = 0; j < tw; ++j) {
                    const int64_t c = columns[j];
                    // The leftmost pixel is the high bit: column 10 is bit 0x20 of byte 1.
                    if (src[c / 8] & (0x80 >> (c % 8))) dst[j / 8] |= static_cast<uint8_t>(0x80 >> (j % 8));
                }
                break;
            case 4:
                for (int j = 0; j < tw; ++j) {
                    const int64_t c = columns[j];
                    // An even column sits in the high half of its byte.
                    const uint8_t nibble = (c % 2 == 0) ? src[c / 2] >> 4 : src[c / 2] & 0x0F;
                    dst[j / 2] |= static_cast<uint8_t>(j % 2 == 0 ? nibble << 4 : nibble);
                }
                break;
            default:
                // The remaining depths, 8 to 32 bits, fill whole bytes and can be copied as they
                // are.
                for (int j = 0; j < tw; ++j) std::memcpy(dst + j * bytes, src + columns[j] * bytes, bytes);
                break;
            }
        }
        int lines = 0;
        if (!job.fallback) {
            lines = device.stretchdibits(tile.left(), tile.top(), out);
            // A row count other than th sends this same tile again through bitblt, and later tiles
            // go there directly.
            if (lines != th) job.fallback = true;
        }
        if (job.fallback) lines = device.bitblt(tile.left(), tile.top(), out);
        return lines == th;
    } catch (...) {
        return false;
    }
}

} // namespace

// Checks a 12-byte core or 40-byte information header and works out the sizes the other functions
// rely on. After false, s may be partly filled.
bool dibsizes(const std::vector<uint8_t> &header, Tdibsizes &s)
{
    s = Tdibsizes();
    if (header.size() < 12) return false;
    const uint32_t size = get32(header, 0);
    if (size == 12) {
        s.core = true;
        s.width = get16(header, 4);
        const int32_t height = get16(header, 6);
        s.height = height;
        s.bitcount = get16(header, 10);
        if (s.width == 0 || height == 0 || get16(header, 8) != 1) return false;
        switch (s.bitcount) {
        case 1: s.colours = 2; break;
        case 4: s.colours = 16; break;
        case 8: s.colours = 256; break;
        case 24: s.colours = 0; break;
        default: return false;
        }
        // This is the size after conversion by coretoinfoheader, with four bytes a colour: 1064
        // for 8 bits. The core form itself needs 12 + 3 * 256 = 780 bytes, tested next.
        s.headerblocksize = 40 + 4 * s.colours;
        if (header.size() < static_cast<size_t>(12 + 3 * s.colours)) return false;
    } else if (size == 40) {
        if (header.size() < 40) return false;
        s.width = static_cast<int32_t>(get32(header, 4));
        const int32_t height = static_cast<int32_t>(get32(header, 8));
        s.bitcount = get16(header, 14);
        s.compression = get32(header, 16);
        const uint32_t imagesize = get32(header, 20);
        const uint32_t used = get32(header, 32);
        // INT32_MIN is refused because its negation below would overflow.
        if (s.width < 1 || height == 0 || height == INT32_MIN || get16(header, 12) != 1) return false;
        switch (s.bitcount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return false;
        }
        if (s.compression > 3) return false;
        // Any compression other than 0 needs a stated image size and bottom-up rows.
        if (s.compression != 0 && (imagesize == 0 || height < 0)) return false;
        s.topdown = height < 0;
        s.height = height < 0 ? -height : height;
        // A stated count is capped at 256. Without one, 4 bits give 16 colours and depths above 8
        // give none.
        if (used != 0 || s.bitcount > 8) s.colours = static_cast<int>(std::min<uint32_t>(used, 256));
        else s.colours = 1 << s.bitcount;
        // The three colour masks stand between header and colour table: 16 bits with masks and no
        // table make a block of 52 bytes.
        if ((s.bitcount == 16 || s.bitcount == 32) && s.compression == 3) s.masks = 3;
        s.headerblocksize = 40 + 4 * s.masks + 4 * s.colours;
        if (header.size() < static_cast<size_t>(s.headerblocksize)) return false;
    } else {
        return false;
    }
    s.rowsize = rowbytes(s.width, s.bitcount);
    // Tested by division, before the product could overflow; rowsize is at least 4 here.
    if (s.height > INT64_MAX / s.rowsize) return false;
    s.imagesize = s.height * s.rowsize;
    return true;
}

bool isvaliddibheader(const std::vector<uint8_t> &header)
{
    Tdibsizes s;
    return dibsizes(header, s);
}

// Needs the sizes dibsizes found for this same core header, since nothing is checked again.
std::vector<uint8_t> coretoinfoheader(const std::vector<uint8_t> &header, const Tdibsizes &s)
{
    std::vector<uint8_t> out(static_cast<size_t>(s.headerblocksize), 0);
    put32(out, 0, 40);
    put32(out, 4, static_cast<uint32_t>(s.width));
    put32(out, 8, static_cast<uint32_t>(s.height));
    put16(out, 12, 1);
    put16(out, 14, s.bitcount);
    put32(out, 20, static_cast<uint32_t>(s.imagesize));
    put32(out, 32, static_cast<uint32_t>(s.colours));
    put32(out, 36, static_cast<uint32_t>(s.colours));
    for (int i = 0; i < s.colours; ++i) {
        // Entries grow from three bytes to four, the fourth staying zero: entry 1 moves from
        // offset 15 to 44.
        for (int k = 0; k < 3; ++k) out[40 + 4 * i + k] = header[12 + 3 * i + k];
    }
    return out;
}

// An empty rectangle is valid and counts 0 tiles. A tile size below 1 is refused, as the loops
// would not advance.
bool tilecount(const QRect &r, int tilewidth, int tileheight, int &count)
{
    count = 0;
    if (tilewidth < 1 || tileheight < 1) return false;
    // QRect::right() is the last column inside, so the exclusive edges are computed from the width
    // and height, in 64 bits.
    const int64_t left = r.left(), top = r.top(), right = left + r.width(), bottom = top + r.height();
    if (right < left || bottom < top) return false;
    for (int64_t y = top; y < bottom; y += tileheight)
        for (int64_t x = left; x < right; x += tilewidth) ++count;
    return true;
}

// Goes row by row from the top left, and cuts the last tiles to fit: a width of 250 in tiles of
// 100 gives 100, 100 and 50. The first false from the callback stops it.
bool enumeratetiles(const QRect &r, int tilewidth, int tileheight, const std::function<bool(const QRect &)> &tile)
{
    int count = 0;
    if (!tilecount(r, tilewidth, tileheight, count)) return false;
    const int64_t left = r.left(), top = r.top(), right = left + r.width(), bottom = top + r.height();
    for (int64_t y = top; y < bottom; y += tileheight) {
        const int64_t h = std::min<int64_t>(tileheight, bottom - y);
        for (int64_t x = left; x < right; x += tilewidth) {
            const int64_t w = std::min<int64_t>(tilewidth, right - x);
            if (w <= 0 || h <= 0) continue;
            if (!tile(QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h))))
                return false;
        }
    }
    return true;
}

// Returns 1 when all tiles were drawn and 0 when the clip leaves nothing to draw. Failures are -1
// for unusable arguments, -2 for no memory for the header, -3 for pixels that cannot be used and
// -5 for a tile that failed.
int printdibrect(Tprintdevice &device, const QRect &dest, const QRect &source, const Tdib &dib, const QRect &clip)
{
    Tjob job;
    job.dib = &dib;
    if (!dibsizes(dib.header, job.sizes) || dib.pixels.empty() || source.left() < 0 || source.top() < 0 ||
        source.width() <= 0 || source.height() <= 0 || dest.width() <= 0 || dest.height() <= 0)
        return -1;
    const Tdibsizes &s = job.sizes;
    if (s.headerblocksize < 1 || s.imagesize < 1 || s.rowsize < 1) return -1;
    try {
        job.header = s.core ? coretoinfoheader(dib.header, s)
                            : std::vector<uint8_t>(dib.header.begin(), dib.header.begin() + s.headerblocksize);
    } catch (const std::bad_alloc &) {
        return -2;
    }
    // Run-length rows cannot be addressed; short pixel blocks are refused too.
    if (s.compression == 1 || s.compression == 2 || static_cast<int64_t>(dib.pixels.size()) < s.imagesize) return -3;
    // Together with the size test above, this keeps the rows and columns read by printtile inside
    // the pixels.
    if (source.left() + source.width() > s.width || source.top() + source.height() > s.height) return -1;
    // The clip limits which tiles are made; the scale still comes from the full dest.
    const QRect area = dest.intersected(clip);
    if (area.isEmpty()) return 0;
    job.dest = dest;
    job.source = source;
    job.toprow = s.topdown ? 0 : s.imagesize - s.rowsize;
    job.step = s.topdown ? s.rowsize : -s.rowsize;

    const QSize screen = device.screensize();
    int tilewidth = screen.width(), tileheight = screen.height();
    // Keeps a tile's pixels within 65503 bytes: 1024 pixels of 24 bits take 3072 bytes a row, so
    // 21 rows fit. A row longer than the limit gives height 0, which enumeratetiles refuses.
    if (!device.largebitmaps()) tileheight = static_cast<int>(65503 / rowbytes(screen.width(), s.bitcount));
    const bool ok = enumeratetiles(area, tilewidth, tileheight,
                                   [&](const QRect &tile) { return printtile(device, job, tile); });
    return ok ? 1 : -5;
}

// Stretches the whole picture over the rectangle, clipped to the printable area. The header is
// read here just for the source size; printdibrect checks it again.
int printdib(Tprintdevice &device, int x, int y, int width, int height, const Tdib &dib)
{
    try {
        Tdibsizes s;
        if (!dibsizes(dib.header, s) || dib.pixels.empty()) return -1;
        const QSize printable = device.printablesize();
        if (printable.isEmpty()) return -1;
        return printdibrect(device, QRect(x, y, width, height), QRect(0, 0, s.width, s.height), dib,
                            QRect(QPoint(0, 0), printable));
    } catch (...) {
        return -1;
    }
}

std::vector<uint8_t> dibfilebytes(const Tdib &dib)
{
    std::vector<uint8_t> file(14);
    const size_t total = 14 + dib.header.size() + dib.pixels.size();
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, static_cast<uint32_t>(total));
    // The pixels start after the 14 bytes of file header and the bitmap's own header: at 54 for a
    // 40-byte header without a colour table.
    put32(file, 10, static_cast<uint32_t>(14 + dib.header.size()));
    file.reserve(total);
    file.insert(file.end(), dib.header.begin(), dib.header.end());
    file.insert(file.end(), dib.pixels.begin(), dib.pixels.end());
    return file;
}

// The result is a null image when Qt cannot read the bitmap.
QImage dibimage(const Tdib &dib)
{
    const std::vector<uint8_t> bytes = dibfilebytes(dib);
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
}

} // namespace sv
