/*
 * Writes PCX files in two ways: writepcx for one-bit pages, and savepcxfile for pictures in one of
 * four plane layouts. Both fill a 128-byte header, pack the picture line by line through
 * encodeline and commit the file as the last step. Failed writes and commits leave as Ewritefailed
 * exceptions, so a normal return means the file was committed.
 */
#include "print/pcxfile.h"

#include "platform/canvas.h"
#include "platform/files.h"
#include "services/files.h"
#include "services/programstate.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sv {

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as PCX wants it. Bits above the sixteenth are lost, so callers must keep values
// within 65535.
void put16(Bytes &b, size_t at, int v)
{
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t(v >> 8 & 0xFF);
}

// Runs of up to 63 equal bytes, never across the end of the line; a lone
// byte with both high bits set needs a count of one before it.
void encodeline(const uint8_t *line, size_t length, Bytes &out)
{
    size_t i = 0;
    while (i < length) {
        const uint8_t v = line[i];
        size_t n = 1;
        while (i + n < length && n < 63 && line[i + n] == v) ++n;
        // The count sits in the low six bits, which is why runs stop at 63. Five bytes of 0xFF
        // become C5 FF, a lone 0x12 stays as it is, and a lone 0xC1 becomes C1 C1, since a reader
        // would otherwise take it for a count.
        if (n > 1 || v >= 0xC0) out.push_back(uint8_t(0xC0 | n));
        out.push_back(v);
        i += n;
    }
}

void writeall(platform::Wholefile &file, const Bytes &bytes, const std::string &filename)
{
    if (!file.write(bytes.data(), bytes.size())) throw Ewritefailed(filename, file);
}

void commit(platform::Wholefile &file, const std::string &filename)
{
    if (!file.commit()) throw Ewritefailed(filename, file);
}

// Six-bit colour components, as the map holds them, written back at 8 bits.
uint8_t widen6(int v) { return uint8_t((v >> 2) * 255 / 63); }

} // namespace

// Switches the caller's bitmap to monochrome and leaves it so. The size asked for may differ from
// the picture's: what lies outside the picture is written white.
bool writepcx(const std::string &filename, Bitmap &bitmap, int width, int height, const std::string & /*comment*/)
{
    bitmap.setmonochrome(true);
    const QImage mono = bitmap.tomonochrome();
    const int linebytes = (width + 7) / 8;

    Bytes header(128, 0);
    header[0] = 10;
    header[1] = debugoption('M') ? 0 : 2;
    header[2] = 1;
    header[3] = 1;
    // The header holds the last column and row, not the size: a width of 800 is stored as 799.
    put16(header, 8, width - 1);
    put16(header, 10, height - 1);
    put16(header, 12, 300);
    put16(header, 14, 300);
    // Colour map entry 0 black, entry 1 white.
    header[19] = header[20] = header[21] = 255;
    header[65] = 1;
    put16(header, 66, linebytes);
    put16(header, 68, debugoption('N') ? 1 : 0);

    platform::Wholefile file(filename);
    writeall(file, header, filename);
    Bytes line(size_t(linebytes), 0xFF), out;
    out.reserve(2048 + 130);
    // Limits the copy to what a picture row really holds when the file's line is longer.
    const int rowbytes = std::min(linebytes, int(mono.bytesPerLine()));
    for (int y = 0; y < height; ++y) {
        // Starts each line white, so rows below the picture's end need nothing more.
        std::fill(line.begin(), line.end(), 0xFF);
        if (y < mono.height()) {
            std::copy_n(mono.constScanLine(y), rowbytes, line.begin());
            // Pixels past the picture's own width, the padding bits too, are white.
            for (int x = mono.width(); x < rowbytes * 8; ++x) line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
        encodeline(line.data(), line.size(), out);
        // Lines are gathered into blocks of about 2 KB to save on writes; whatever remains goes
        // out after the loop.
        if (out.size() >= 2048) {
            writeall(file, out, filename);
            out.clear();
        }
    }
    writeall(file, out, filename);
    commit(file, filename);
    return true;
}

// Layout 1 is one plane of one bit, 2 is four planes of one bit, 3 is one plane of palette indices
// and 4 is three planes of eight-bit red, green and blue.
void savepcxfile(const std::string &filename, const QImage &bitmap, int layout)
{
    if (layout < 1 || layout > 4) throw Einouterror("no such PCX layout");
    const int width = bitmap.width(), height = bitmap.height();
    // Width, height and line length go into 16-bit header fields, which sets the upper limit.
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        throw Einouterror("picture size does not fit a PCX file");
    const bool onebit = bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_MonoLSB;
    const bool palette = onebit || bitmap.format() == QImage::Format_Indexed8;
    if (layout < 4 && !palette) throw Einouterror("PCX layouts 1 to 3 need a palette picture");
    const QImage rgb = palette ? QImage() : bitmap.convertToFormat(QImage::Format_RGB888);

    // The palette as six-bit components, 256 entries.
    std::array<std::array<int, 3>, 256> map{};
    // Entries the picture's table does not have stay black.
    const QList<QRgb> table = bitmap.colorTable();
    for (int i = 0; i < int(std::min<qsizetype>(table.size(), 256)); ++i)
        map[size_t(i)] = {qRed(table[i]) >> 2, qGreen(table[i]) >> 2, qBlue(table[i]) >> 2};

    const int planes = layout == 2 ? 4 : layout == 4 ? 3 : 1;
    // The length of one plane's line: packed bits for layouts 1 and 2, a byte a pixel otherwise.
    const int linebytes = layout <= 2 ? (width + 7) / 8 : width;
    Bytes header(128, 0);
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = layout <= 2 ? 1 : 8;
    put16(header, 8, width - 1);
    put16(header, 10, height - 1);
    put16(header, 12, width);
    put16(header, 14, height);
    // The header has room for the first 16 colours. The shift by two cancels the one inside
    // widen6: a component of 128 is held as 32 and written as 129.
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) header[size_t(16 + 3 * i + c)] = widen6(map[size_t(i)][size_t(c)] << 2);
    header[65] = uint8_t(planes);
    put16(header, 66, linebytes);
    put16(header, 68, 1);

    platform::Wholefile file(filename);
    writeall(file, header, filename);
    Bytes index(static_cast<size_t>(width)), plane(static_cast<size_t>(linebytes)), out;
    for (int y = 0; y < height; ++y) {
        if (palette) {
            for (int x = 0; x < width; ++x) index[size_t(x)] = uint8_t(bitmap.pixelIndex(x, y));
        }
        out.clear();
        // The planes of a line follow one another, each encoded by itself so that no run crosses
        // from one into the next.
        for (int p = 0; p < planes; ++p) {
            if (layout <= 2) {
                std::fill(plane.begin(), plane.end(), 0);
                // Plane p takes bit p of the index: index 5 sets the pixel in planes 0 and 2. Bits
                // beyond the planes written are dropped.
                for (int x = 0; x < width; ++x)
                    if (index[size_t(x)] >> p & 1) plane[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            } else if (layout == 3) {
                plane = index;
            } else if (palette) {
                for (int x = 0; x < width; ++x) plane[size_t(x)] = uint8_t(map[index[size_t(x)]][size_t(p)] << 2);
            } else {
                const uchar *row = rgb.constScanLine(y);
                // RGB888 keeps red, green and blue next to each other, so p picks the component.
                for (int x = 0; x < width; ++x) plane[size_t(x)] = row[3 * x + p];
            }
            encodeline(plane.data(), plane.size(), out);
        }
        writeall(file, out, filename);
    }
    Bytes tail;
    tail.reserve(769);
    // The byte 12 announces the 256-colour table; with three bytes a colour the tail comes to 769.
    // It is written for every layout.
    tail.push_back(12);
    for (const auto &entry : map)
        for (int c : entry) tail.push_back(widen6(c << 2));
    writeall(file, tail, filename);
    commit(file, filename);
}

} // namespace sv
