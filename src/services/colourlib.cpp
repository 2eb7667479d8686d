/*
 * Converts colours between packed bytes, QImage pixels and a hue, saturation and lightness scale
 * of 0 to 240, and builds its arithmetic on that. Single-colour functions split a value into three
 * bytes, work on each and pack them again through rgbcolour, with clampbyte keeping results in
 * range. Bitmap recolourings go through mapcolours, which turns each pixel into a colour, applies
 * a function and stores the result in place.
 */
#include "services/colourlib.h"

#include "services/library1.h"
#include "services/rounding.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace sv {

namespace {

// Takes a 64-bit value so that results past either end are clamped before narrowing: 300 becomes
// 255, where a plain cast would wrap to 44.
uint8_t clampbyte(int64_t v)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

uint8_t redof(uint32_t c) { return c & 0xFF; }
uint8_t greenof(uint32_t c) { return (c >> 8) & 0xFF; }
uint8_t blueof(uint32_t c) { return (c >> 16) & 0xFF; }

void makergb32(QImage &bitmap)
{
    // The 32-bit row casts below depend on this format; rows of another depth would be read with
    // the wrong pixel size.
    if (bitmap.format() != QImage::Format_RGB32) bitmap.convertTo(QImage::Format_RGB32);
}

// Applies f to every pixel of a Format_RGB32 bitmap, as colours.
template <typename F>
void mapcolours(QImage &bitmap, F f)
{
    if (bitmap.isNull()) return;
    makergb32(bitmap);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) line[x] = colourtopixel(f(pixeltocolour(line[x])));
    }
}

} // namespace

uint32_t colourtopixel(uint32_t colour)
{
    // Red and blue swap places, since a pixel holds red in its third byte: colour 0x0000FF, pure
    // red, becomes pixel 0xFFFF0000.
    return 0xFF000000u | (uint32_t(redof(colour)) << 16) | (uint32_t(greenof(colour)) << 8) | blueof(colour);
}

uint32_t pixeltocolour(uint32_t pixel)
{
    return rgbcolour((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

uint32_t rgbcolour(uint8_t red, uint8_t green, uint8_t blue)
{
    return red + 256u * green + 65536u * blue;
}

void splitcolour(uint32_t colour, uint8_t &red, uint8_t &green, uint8_t &blue)
{
    red = redof(colour);
    green = greenof(colour);
    blue = blueof(colour);
}

uint32_t lightencolour(uint32_t colour, double f)
{
    if (f < 0) return darkencolour(colour, -f);
    // The fraction is of the distance left to 255: with f 0.2 a byte of 100 gains 31 and becomes
    // 131.
    auto up = [f](int c) { return clampbyte(c + roundeven(f * (255 - c))); };
    return rgbcolour(up(redof(colour)), up(greenof(colour)), up(blueof(colour)));
}

uint32_t darkencolour(uint32_t colour, double f)
{
    if (f < 0) return lightencolour(colour, -f);
    auto down = [f](int c) { return clampbyte(roundeven(c * (1 - f))); };
    return rgbcolour(down(redof(colour)), down(greenof(colour)), down(blueof(colour)));
}

uint32_t hslrealtocolour(float lightness, float saturation, float hue)
{
    float h = hue;
    while (h > 360) h -= 360;
    while (h < 0) h += 360;
    const float l = std::clamp(lightness, 0.0f, 1.0f);
    const float s = std::clamp(saturation, 0.0f, 1.0f);
    // Worked out in double and only then stored as single: rounding each
    // step to single moves results that land near a half by one.
    const double dl = l, ds = s;
    // m2 is the highest and m1 the lowest channel level; value climbs, holds or falls between them
    // by angle. Lightness 0.5 and saturation 1 give 1 and 0, so hue 0 yields red 255, green 0,
    // blue 0.
    const float m2 = float(dl <= 0.5 ? dl * (1 + ds) : dl + ds - dl * ds);
    const float m1 = float(2 * dl - m2);
    const float slope = float((double(m2) - m1) / 60);
    auto value = [&](double a) -> double {
        // Green reads the hue itself while red and blue sit 120 degrees to either side, so one
        // wrap is enough to bring the angle back into range.
        if (a > 360) a -= 360;
        else if (a < 0) a += 360;
        if (a < 60) return m1 + slope * a;
        if (a < 180) return m2;
        if (a < 240) return m1 + slope * (240 - a);
        return m1;
    };
    auto byte = [](double v) { return clampbyte(roundeven(255 * v)); };
    return rgbcolour(byte(value(double(h) + 120)), byte(value(h)), byte(value(double(h) - 120)));
}

uint32_t hsltocolour(int hue, int saturation, int lightness)
{
    return hslrealtocolour(float(lightness / 240.0), float(saturation / 240.0), float(hue * 1.5));
}

void colourtohsl(uint32_t colour, uint8_t &hue, uint8_t &saturation, uint8_t &lightness)
{
    const int r = redof(colour), g = greenof(colour), b = blueof(colour);
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    const float l = float((mx + mn) / 510.0);
    lightness = clampbyte(roundeven(240.0 * l));
    // Greys leave here, which also keeps the divisions below from meeting zero: mx + mn = 0 and
    // 510 - mx - mn = 0 both require equal channels.
    if (mx == mn) {
        hue = 0;
        saturation = 0;
        return;
    }
    const int d = mx - mn;
    const float s = l > 0.5f ? float(double(d) / (510 - mx - mn)) : float(double(d) / (mx + mn));
    float deg;
    if (r == mx) deg = float(60.0 * (g - b) / d);
    else if (g == mx) deg = float(60.0 * (b - r) / d + 120);
    else deg = float(60.0 * (r - g) / d + 240);
    // Reds leaning to blue come out negative: red 255, green 0, blue 128 gives about -30.1, then
    // 329.9 degrees, and truncation on the 240 scale makes 219.
    if (deg < 0) deg += 360;
    hue = clampbyte(static_cast<int64_t>(deg / 1.5));
    saturation = clampbyte(roundeven(240.0 * s));
}

void rgbtohsl(uint8_t red, uint8_t green, uint8_t blue,
              uint8_t &lightness, uint8_t &saturation, uint8_t &hue)
{
    colourtohsl(rgbcolour(red, green, blue), hue, saturation, lightness);
}

uint32_t averagecolour(std::span<const uint32_t> colours, int highest)
{
    highest = std::min<int64_t>(highest, int64_t(colours.size()) - 1);
    if (highest < 0) return 0;
    const int n = highest + 1;
    int64_t r = 0, g = 0, b = 0;
    for (int i = 0; i < n; ++i) {
        r += redof(colours[i]);
        g += greenof(colours[i]);
        b += blueof(colours[i]);
    }
    auto mean = [n](int64_t sum) { return clampbyte(roundeven(double(sum) / n)); };
    return rgbcolour(mean(r), mean(g), mean(b));
}

uint32_t samplebitmapcolour(const QImage &bitmap, int n)
{
    // An empty bitmap or no samples has no mean; black is what the sum gives.
    if (n <= 0 || bitmap.width() <= 0 || bitmap.height() <= 0) return 0;
    randomize();
    int64_t r = 0, g = 0, b = 0;
    for (int i = 0; i < n; ++i) {
        const int y = randomint(bitmap.height());
        const int x = randomint(bitmap.width());
        const uint32_t c = pixeltocolour(bitmap.pixel(x, y));
        r += redof(c);
        g += greenof(c);
        b += blueof(c);
    }
    return rgbcolour(clampbyte(divtrunc(r, n)), clampbyte(divtrunc(g, n)), clampbyte(divtrunc(b, n)));
}

void tintbitmap(QImage &bitmap, uint32_t colour, int minimumsaturation)
{
    uint8_t hue, sat, light;
    colourtohsl(colour, hue, sat, light);
    // A grey has no hue of its own and reads as hue 0, which would turn the picture red, so the
    // bitmap stays untouched, format included.
    if (sat == 0) return;
    mapcolours(bitmap, [&](uint32_t c) {
        uint8_t h, s, l;
        colourtohsl(c, h, s, l);
        int ps = s;
        if (ps == 0) ps = 120;
        else if (ps < minimumsaturation) ps = minimumsaturation;
        return hsltocolour(hue, ps, l);
    });
}

void recolourtwotone(QImage &bitmap, int hue1, int hue2, int threshold)
{
    mapcolours(bitmap, [&](uint32_t c) {
        uint8_t h, s, l;
        colourtohsl(c, h, s, l);
        // Saturation is kept, so grey pixels stay grey whichever hue they get; a lightness equal
        // to the threshold takes hue2.
        return hsltocolour(l > threshold ? hue1 : hue2, s, l);
    });
}

bool coloursalike(uint32_t a, uint32_t b, int tolerance)
{
    uint8_t ha, sa, la, hb, sb, lb;
    colourtohsl(a, ha, sa, la);
    colourtohsl(b, hb, sb, lb);
    // The comparison is strict, so a tolerance of 0 matches nothing, not even equal colours.
    return std::abs(ha - hb) < tolerance && std::abs(sa - sb) < tolerance && std::abs(la - lb) < tolerance;
}

uint32_t blendcolours(uint32_t a, uint32_t b, float f)
{
    // An f of 0 gives a and 1 gives b; 100 and 200 at 0.25 make 125. Fractions are cut off, not
    // rounded.
    auto mix = [f](int x, int y) { return clampbyte(static_cast<int64_t>((1 - double(f)) * x + double(f) * y)); };
    return rgbcolour(mix(redof(a), redof(b)), mix(greenof(a), greenof(b)), mix(blueof(a), blueof(b)));
}

void roundbitmapcorners(QImage &bitmap, int r, uint32_t colour)
{
    if (bitmap.isNull() || r < 0) return;
    makergb32(bitmap);
    const int w = bitmap.width(), h = bitmap.height();
    const uint32_t pixel = colourtopixel(colour);
    // Corners of a bitmap smaller than the radius fall partly outside it.
    auto put = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h) reinterpret_cast<uint32_t *>(bitmap.scanLine(y))[x] = pixel;
    };
    const int64_t rr = int64_t(r) * r;
    for (int i = 0; i <= r; ++i) {
        for (int j = 0; j <= r; ++j) {
            const int64_t di = i - r, dj = j - r;
            // Offsets are measured from the arc's centre at (r, r). With r 2, only (0,0), (0,1)
            // and (1,0) lie outside, and each is mirrored into the other three corners.
            if (di * di + dj * dj <= rr) continue;
            put(i, j);
            put(w - 1 - i, h - 1 - j);
            put(i, h - 1 - j);
            put(w - 1 - i, j);
        }
    }
}

} // namespace sv
