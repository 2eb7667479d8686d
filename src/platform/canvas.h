// A drawing surface with the state and calls of the classic GDI device
// context: pen, brush and font objects, line, shape and text calls and
// stretched bitmap copies with raster operations.
//
// Every surface is a QImage in Format_RGB32 (the raster operations need
// it). Colours are 0x00BBGGRR values everywhere outside this file; they
// become Qt pixels only here. Coordinates follow GDI: a line leaves out its
// last pixel, Rectangle and Ellipse fill the box up to but not including
// the right and bottom edges.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sv {

using TColor = uint32_t; // 0x00BBGGRR

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;

// 0x00BBGGRR <-> the 0xFFRRGGBB pixel of an RGB32 image.
uint32_t colourtoqrgb(TColor colour);
TColor qrgbtocolour(uint32_t pixel);

enum class PenMode { Copy, Xor, NotXor, Mask };
enum class PenStyle { Solid, Dash, Dot, DashDot, Clear };
enum class BrushStyle { Solid, Clear };

// Raster operation codes of the stretched copies (the GDI values).
enum class CopyMode : uint32_t {
    SrcCopy = 0x00CC0020,
    SrcAnd = 0x008800C6,
    SrcPaint = 0x00EE0086,
    SrcInvert = 0x00660046,
    NotSrcCopy = 0x00330008,
    DstInvert = 0x00550009,
};

enum FontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Character sets of a font request (only the symbol set changes drawing).
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;

struct Pen {
    TColor color = clBlack;
    int width = 1; // 0 and 1 are the one-pixel pen
    PenStyle style = PenStyle::Solid;
    PenMode mode = PenMode::Copy;
};

struct Brush {
    TColor color = clWhite;
    BrushStyle style = BrushStyle::Solid;
};

struct Font {
    std::string name = "Arial";
    int size = 10; // points at 96 pixels per inch
    int style = 0; // FontStyle bits
    int charset = DEFAULT_CHARSET;
    TColor color = clBlack;
    bool operator==(const Font &) const = default;
};

// The family that stands in for a requested font name on this system.
QString fontfamilyfor(const std::string &name);
// A fixed-pitch family the program installs (Liberation Mono, else DejaVu
// Sans Mono), as fontconfig describes it; the system's fixed font only when
// neither is there. fontconfig's own "monospace" may name a face without
// fixed spacing once other font packages are installed.
QString fixedpitchfamily();
// A character of the Windows "Symbol" font as the Unicode character it shows.
QChar symbolfontchar(QChar c);
// The QFont a Font request draws with (pixel size from the point size).
QFont toqfont(const Font &font);
// Fonts need a GUI application object; tools and tests may not have made one.
void ensureguiapplication();

class Canvas {
public:
    explicit Canvas(QImage *target);
    // A canvas that changes no pixel of its target: what is drawn on it only
    // grows the box written() gives, to hold every pixel the drawing would
    // have changed.
    struct Boxonly {};
    Canvas(QImage *target, Boxonly);
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    Pen pen;
    Brush brush;
    Font font;
    CopyMode copymode = CopyMode::SrcCopy;

    QImage &image() { return *target_; }
    int width() const { return target_->width(); }
    int height() const { return target_->height(); }

    TColor pixel(int x, int y) const; // 0xFFFFFFFF outside the image
    void setpixel(int x, int y, TColor colour);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return penpos_; }
    void Polyline(const std::vector<QPoint> &points);

    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const QRect &r) { Rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }
    void FillRect(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Polygon(const std::vector<QPoint> &points);

    // Text with its top-left corner at (x, y). A clear brush leaves the
    // background; a solid one fills the text box with the brush colour.
    void TextOut(int x, int y, const QString &text);
    int TextWidth(const QString &text);
    int TextHeight(const QString &text);
    QSize TextExtent(const QString &text);

    // Stretches the source rectangle of an image onto the destination
    // rectangle (right and bottom exclusive) combining by `copymode`. A
    // monochrome source shows its black pixels in the font colour and its
    // white pixels in the brush colour, as a one-bit bitmap does in GDI.
    void StretchDraw(const QRect &dest, const QImage &source, const QRect &sourcerect,
                     bool monochrome);
    void CopyRect(const QRect &dest, Canvas &source, const QRect &sourcerect);

    // A box holding every pixel written since the canvas was made: never
    // smaller than what changed, sometimes larger.
    QRect written() const { return written_.intersected(target_->rect()); }
    // The same, forgetting it: the next box starts empty.
    QRect takewritten()
    {
        const QRect box = written();
        written_ = QRect();
        return box;
    }

private:
    void wrote(const QRect &box) { written_ |= box; }
    void rop(int x, int y, uint32_t srcpixel, PenMode mode);
    void thinline(int x1, int y1, int x2, int y2, bool lastpixel);
    void shape(int kind, int x1, int y1, int x2, int y2, const std::vector<QPoint> *points);

    // The target's pixels for rop, taken once per primitive (writing through
    // bits() detaches the image from any copy first).
    void lockpixels();

    QImage *target_;
    QRect written_;
    bool boxonly_ = false;
    QPoint penpos_;
    uint32_t *pixels_ = nullptr;
    qsizetype stride_ = 0;
    int pixelswidth_ = 0, pixelsheight_ = 0;
};

// An RGB32 image with a canvas on it. A monochrome bitmap keeps only black
// and white pixels; it is made one bit deep only when written or printed.
class Bitmap {
public:
    Bitmap();
    Bitmap(int width, int height, bool monochrome = false);
    explicit Bitmap(const QImage &image, bool monochrome = false);
    Bitmap(const Bitmap &other);
    Bitmap &operator=(const Bitmap &other);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool empty() const { return image_.isNull() || image_.width() == 0 || image_.height() == 0; }
    bool monochrome() const { return monochrome_; }
    void setmonochrome(bool on) { monochrome_ = on; }
    // New size, white throughout.
    void setsize(int width, int height);

    QImage &image() { return image_; }
    const QImage &image() const { return image_; }
    Canvas &canvas();

    // The one-bit image (black 0 in the palette, white 1) for writing or printing.
    QImage tomonochrome() const;
    // Row y of that image: (width + 7) / 8 bytes.
    void monochromerow(int y, uint8_t *out) const;
    // Exchanges the pictures; each canvas stays with its bitmap.
    void swapimage(Bitmap &other);
    // Changes whenever the bitmap takes another picture (a new size, an
    // assignment, an exchange), which no canvas saw being written.
    unsigned picture() const { return picture_; }

private:
    QImage image_;
    bool monochrome_ = false;
    unsigned picture_ = 0;
    std::unique_ptr<Canvas> canvas_;
};

} // namespace sv
