// The tiled bitmap printer: a device-independent bitmap scaled by the
// program (nearest pixel) into screen-sized tiles at the printer's
// resolution, sent one by one; the driver only copies tiles one to one.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

namespace sv {

// A device-independent bitmap as it stands in a BMP file: the header block
// (information or core header, masks, colour table) and the pixel rows.
struct Tdib {
    std::vector<uint8_t> header;
    std::vector<uint8_t> pixels;
};

// Where the tiles go: the printer, or a picture in tests.
class Tprintdevice {
public:
    virtual ~Tprintdevice() = default;
    // HORZRES x VERTRES; an empty size when the device cannot tell.
    virtual QSize printablesize() = 0;
    // RC_BITMAP64: the driver takes bitmaps larger than 64 KB.
    virtual bool largebitmaps() { return true; }
    virtual QSize screensize() = 0;
    // Each returns the number of scan lines drawn (the tile's height on success).
    virtual int stretchdibits(int x, int y, const Tdib &tile) = 0;
    virtual int bitblt(int x, int y, const Tdib &tile) = 0;
};

// The measures of a valid header.
struct Tdibsizes {
    int32_t width = 0;
    int32_t height = 0;     // rows, positive
    bool topdown = false;
    uint16_t bitcount = 0;
    uint32_t compression = 0;
    int colours = 0;
    int masks = 0;
    int64_t rowsize = 0;
    int64_t imagesize = 0;
    int64_t headerblocksize = 0; // after conversion of a core header
    bool core = false;
};

bool isvaliddibheader(const std::vector<uint8_t> &header);
bool dibsizes(const std::vector<uint8_t> &header, Tdibsizes &sizes);
// A core header block turned into an information header block.
std::vector<uint8_t> coretoinfoheader(const std::vector<uint8_t> &header, const Tdibsizes &sizes);

// The tiling of a rectangle: rows of tiles from the top, left to right.
bool tilecount(const QRect &r, int tilewidth, int tileheight, int &count);
bool enumeratetiles(const QRect &r, int tilewidth, int tileheight, const std::function<bool(const QRect &)> &tile);

// 1 done, 0 nothing to draw, -1 bad arguments, -2 out of memory, -3 header
// not copied or pixels not expanded (run-length input is refused), -5 a
// tile failed.
int printdibrect(Tprintdevice &device, const QRect &dest, const QRect &source, const Tdib &dib, const QRect &clip);
// The whole bitmap into (x, y, width, height), clipped to the printable
// area; -1 for a bad header or missing pixels or an unreadable device.
int printdib(Tprintdevice &device, int x, int y, int width, int height, const Tdib &dib);

// The BMP file form of a device-independent bitmap, and a picture of it.
std::vector<uint8_t> dibfilebytes(const Tdib &dib);
QImage dibimage(const Tdib &dib);

} // namespace sv
