/*
 * Pins down the colour arithmetic by exact values: the packed form with red in the low byte,
 * lightening and darkening, conversion to and from hue, saturation and lightness on a 0..240
 * scale, averages, blends and edits made in place on a QImage. Colours go into an image through
 * colourtopixel and come back through pixeltocolour, so the expectations can all be written as
 * packed colours. Which function rounds halves to even and which truncates is part of what is
 * checked, so a change of rounding shows up here as a difference of one.
 */
#include "services/colourlib.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <vector>

namespace {

using sv::rgbcolour;

// QImage::pixel returns red in the high byte of its RGB part, the packed form has it in the low
// byte; without the conversion red and blue would compare swapped.
uint32_t colourat(const QImage &img, int x, int y)
{
    return sv::pixeltocolour(img.pixel(x, y));
}

// A new QImage holds undefined pixels until it is filled, so the image is handed out only after
// the fill.
QImage filled(int w, int h, uint32_t colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(sv::colourtopixel(colour));
    return img;
}

TEST(Colour, PacksRedInTheLowByte)
{
    // Three different bytes, so that any two channels exchanged give another number.
    EXPECT_EQ(rgbcolour(0x12, 0x34, 0x56), 0x563412u);
    uint8_t r, g, b;
    sv::splitcolour(0xAABBCCu, r, g, b);
    EXPECT_EQ(r, 0xCC);
    EXPECT_EQ(g, 0xBB);
    EXPECT_EQ(b, 0xAA);
    // QColor names its channels, which makes this an independent check of colourtopixel: if it
    // passed the packed value through unchanged, red would read 30 and blue 10.
    QImage img = filled(1, 1, rgbcolour(10, 20, 30));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(10, 20, 30));
}

TEST(Colour, LightenAndDarkenRoundHalvesToEven)
{
    EXPECT_EQ(sv::lightencolour(0, 0.5), 0x808080u); // 127.5 -> 128
    EXPECT_EQ(sv::lightencolour(rgbcolour(1, 1, 1), 0.5), 0x808080u); // 1 + 127 (127 is 254 / 2)
    // Rounding halves up would add 127, 126 and 125 here and give 129, 130, 131 instead of 128,
    // 130, 130.
    EXPECT_EQ(sv::lightencolour(rgbcolour(2, 4, 6), 0.5), rgbcolour(2 + 126, 4 + 126, 6 + 124)); // 126.5 -> 126, 125.5 -> 126, 124.5 -> 124
    const uint32_t c = rgbcolour(12, 200, 77);
    EXPECT_EQ(sv::lightencolour(c, 0), c);
    EXPECT_EQ(sv::lightencolour(c, 1), 0xFFFFFFu);
    EXPECT_EQ(sv::darkencolour(c, 0), c);
    EXPECT_EQ(sv::darkencolour(c, 1), 0u);
    // What is rounded is the part that is kept. Subtracting a rounded loss would give 5 - 2 = 3, 7
    // - 4 = 3 and 255 - 128 = 127 instead.
    EXPECT_EQ(sv::darkencolour(rgbcolour(5, 7, 255), 0.5), rgbcolour(2, 4, 128)); // 2.5, 3.5, 127.5
    // A negative amount turns each function into the other one, with the same rounding, at black,
    // at white and in between.
    for (uint32_t x : {0u, 0xFFFFFFu, 0x123456u, 0x80FF01u}) {
        EXPECT_EQ(sv::darkencolour(x, 0.25), sv::lightencolour(x, -0.25));
        EXPECT_EQ(sv::lightencolour(x, 0.3), sv::darkencolour(x, -0.3));
    }
}

TEST(Colour, HslOfPrimariesAndGreys)
{
    uint8_t h, s, l;
    // The full circle is 240 steps, so one step is 1.5 degrees: green at 120 degrees gives 80 and
    // blue at 240 degrees gives 160. A pure primary has lightness one half, hence 120.
    sv::colourtohsl(rgbcolour(255, 0, 0), h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 240);
    EXPECT_EQ(l, 120);
    sv::colourtohsl(rgbcolour(0, 0, 255), h, s, l);
    EXPECT_EQ(h, 160);
    sv::colourtohsl(rgbcolour(0, 255, 0), h, s, l);
    EXPECT_EQ(h, 80);
    sv::colourtohsl(rgbcolour(255, 140, 0), h, s, l);
    EXPECT_EQ(h, 21); // 32.94 degrees / 1.5 = 21.96, truncated
    // With all channels equal there is no span to divide by and no real hue, so hue and saturation
    // are both reported as 0.
    sv::colourtohsl(rgbcolour(90, 90, 90), h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(l, 85); // 84.7

    uint8_t rl, rs, rh;
    // The results come out as lightness, saturation, hue, the reverse of colourtohsl. All three
    // are uint8_t, so a wrong order at a call compiles without complaint.
    sv::rgbtohsl(0, 0, 255, rl, rs, rh);
    EXPECT_EQ(rl, 120);
    EXPECT_EQ(rs, 240);
    EXPECT_EQ(rh, 160);

    EXPECT_EQ(sv::hsltocolour(0, 0, 240), 0xFFFFFFu);
    EXPECT_EQ(sv::hsltocolour(0, 0, 0), 0u);
    // At saturation 0 the hue must have no influence, whatever its value.
    for (int hue : {0, 37, 120, 239}) {
        const uint32_t grey = sv::hsltocolour(hue, 0, 100);
        uint8_t r, g, b;
        sv::splitcolour(grey, r, g, b);
        EXPECT_EQ(r, g);
        EXPECT_EQ(g, b);
        EXPECT_EQ(r, 106); // 255 * 100 / 240 = 106.25
    }
    // The hues at 0, 60, 120 and 240 degrees, then the closing point of the circle: 240 is
    // accepted as input and means the same as 0.
    EXPECT_EQ(sv::hsltocolour(0, 240, 120), rgbcolour(255, 0, 0));
    EXPECT_EQ(sv::hsltocolour(40, 240, 120), rgbcolour(255, 255, 0));
    EXPECT_EQ(sv::hsltocolour(80, 240, 120), rgbcolour(0, 255, 0));
    EXPECT_EQ(sv::hsltocolour(160, 240, 120), rgbcolour(0, 0, 255));
    EXPECT_EQ(sv::hsltocolour(240, 240, 120), rgbcolour(255, 0, 0)); // 360 degrees
    // Channels that come out at a half round to even: 212.5 and 42.5.
    EXPECT_EQ(sv::hsltocolour(0, 80, 180), rgbcolour(212, 170, 170));
    // Lightness 140 / 240 = 0.5833 at full saturation leaves a span of 0.8333, so the high channel
    // reaches 1 and the low ones 0.1667 * 255 = 42.5, which goes to the even 42.
    EXPECT_EQ(sv::hsltocolour(0, 240, 140), rgbcolour(255, 42, 42));
    // Here the order is lightness, saturation, hue, with the hue in degrees. 960 and -120 both
    // wrap to 240, which is blue, and a lightness above 1 still gives plain white.
    EXPECT_EQ(sv::hslrealtocolour(0.5f, 1.0f, 720.0f + 240.0f), rgbcolour(0, 0, 255));
    EXPECT_EQ(sv::hslrealtocolour(0.5f, 1.0f, -120.0f), rgbcolour(0, 0, 255));
    EXPECT_EQ(sv::hslrealtocolour(2.0f, 1.0f, 0.0f), 0xFFFFFFu);
}

// Expected values from Python's colorsys.rgb_to_hls scaled to 0..240: hue
// truncated, saturation and lightness rounded halves to even.
TEST(Colour, HslAgreesWithAReferenceWithinOne)
{
    // Each row is red, green, blue, then the expected hue, saturation and lightness. For C8 CB CC:
    // lightness 404 / 510 * 240 = 190.1, saturation 4 / 106 * 240 = 9.06, hue (4 - 3 / 4) * 60 =
    // 195 degrees, and 195 / 1.5 = 130.
    struct { int r, g, b, h, s, l; } cases[] = {
        {0xA5, 0x4D, 0xCA, 188, 130, 131},
        {0x18, 0x25, 0x30, 138, 80, 34},
        {0xBB, 0x1D, 0x6D, 219, 176, 102},
        {0x13, 0x2C, 0xDE, 155, 202, 113},
        {0xD6, 0x23, 0x7B, 220, 173, 117},
        {0x2E, 0xD9, 0x1E, 76, 182, 116},
        {0x3F, 0x72, 0x1F, 64, 137, 68},
        {0xCB, 0x19, 0x71, 220, 187, 107},
        {0x17, 0x44, 0x94, 145, 175, 80},
        {0xD6, 0x49, 0x3C, 3, 157, 129},
        {0x9D, 0x5C, 0x34, 15, 121, 98},
        {0x60, 0xBE, 0x31, 66, 142, 112},
        {0x20, 0x1E, 0x69, 161, 133, 64},
        {0xFE, 0xDA, 0xA0, 24, 235, 195},
        {0xEE, 0xE8, 0xB9, 35, 146, 199},
        {0x99, 0x7F, 0x5C, 22, 60, 115},
        {0x7C, 0x29, 0x99, 189, 139, 91},
        {0xFD, 0xAF, 0xE5, 212, 228, 201},
        {0x93, 0x25, 0x3C, 231, 143, 87},
        {0xD6, 0x54, 0xAF, 212, 147, 140},
        {0x4D, 0xFA, 0xD7, 111, 227, 154},
        {0x14, 0x27, 0xA0, 154, 187, 85},
        {0xAE, 0xB3, 0xFE, 157, 234, 201},
        {0xE9, 0x23, 0x2F, 237, 196, 126},
        {0x8A, 0xF2, 0x21, 59, 213, 129},
        {0x1F, 0x9E, 0xE4, 134, 188, 122},
        {0x91, 0xC5, 0xB1, 104, 74, 161},
        {0x0B, 0xEC, 0xB5, 110, 219, 116},
        {0x56, 0x3B, 0xFC, 165, 233, 146},
        {0x1E, 0x6F, 0x93, 132, 159, 83},
        {0x42, 0x7E, 0xCB, 142, 136, 127},
        {0xC8, 0xFE, 0x29, 50, 238, 139},
        {0x55, 0xE5, 0xCD, 113, 176, 148},
        {0x8E, 0x46, 0xDC, 179, 164, 136},
        {0x8E, 0xD4, 0xB7, 103, 108, 167},
        {0xC2, 0x76, 0x4D, 14, 117, 128},
        {0x2A, 0x5A, 0x4D, 109, 87, 62},
        {0x76, 0x77, 0x06, 40, 217, 59},
        {0xF8, 0x5D, 0x86, 229, 220, 160},
        {0x90, 0x02, 0x4A, 219, 233, 69},
        {0xD6, 0xBD, 0xA3, 20, 92, 177},
        {0x40, 0x1B, 0xE9, 167, 198, 122},
        {0xC8, 0xCB, 0xCC, 130, 9, 190},
        {0xC9, 0x35, 0xF6, 190, 220, 141},
        {0xCD, 0x1F, 0x61, 224, 177, 111},
        {0x22, 0x6A, 0xE1, 144, 183, 122},
        {0x53, 0x38, 0xAE, 169, 123, 108},
        {0x1A, 0x34, 0x00, 60, 240, 24},
        {0x4D, 0x33, 0xBA, 167, 137, 112},
        {0x0D, 0x24, 0x6A, 150, 188, 56},
    };
    // The hues in the table run from 3 to 237, so a result one step off cannot cross from 239 to 0
    // and a plain difference is enough. A row at either end would need the distance taken round
    // the circle.
    for (const auto &c : cases) {
        uint8_t h, s, l;
        sv::colourtohsl(rgbcolour(c.r, c.g, c.b), h, s, l);
        EXPECT_LE(std::abs(h - c.h), 1) << c.r << "," << c.g << "," << c.b;
        EXPECT_LE(std::abs(s - c.s), 1) << c.r << "," << c.g << "," << c.b;
        EXPECT_LE(std::abs(l - c.l), 1) << c.r << "," << c.g << "," << c.b;
        // and back again: a hue step of 1.5 degrees moves a channel by up to 6.4
        uint8_t r, g, b;
        // The way back starts from the computed values, not the table's. A sector of 60 degrees is
        // 40 steps and moves one channel by at most 255, and 255 / 40 is the 6.4 above.
        sv::splitcolour(sv::hsltocolour(h, s, l), r, g, b);
        EXPECT_LE(std::abs(r - c.r), 7);
        EXPECT_LE(std::abs(g - c.g), 7);
        EXPECT_LE(std::abs(b - c.b), 7);
    }
}

TEST(Colour, AverageBlendAndLikeness)
{
    const std::vector<uint32_t> cs = {rgbcolour(1, 0, 10), rgbcolour(2, 1, 20), rgbcolour(200, 0, 0)};
    // The second argument is the last index to include, not a count: 1 averages two colours and 0
    // just the first.
    EXPECT_EQ(sv::averagecolour(cs, 1), rgbcolour(2, 0, 15)); // 1.5 -> 2, 0.5 -> 0
    EXPECT_EQ(sv::averagecolour(cs, 0), cs[0]);
    EXPECT_EQ(sv::averagecolour(cs, 2), rgbcolour(68, 0, 10));
    // An index below the list gives 0, and one beyond its end is held to the last entry, so 99
    // equals 2.
    EXPECT_EQ(sv::averagecolour(cs, -1), 0u);
    EXPECT_EQ(sv::averagecolour(cs, 99), rgbcolour(68, 0, 10));

    // Blending truncates where averaging rounds. The fraction is the share of the second colour.
    EXPECT_EQ(sv::blendcolours(0, 0xFFFFFFu, 0.5f), 0x7F7F7Fu); // 127.5 truncated
    EXPECT_EQ(sv::blendcolours(rgbcolour(10, 20, 30), rgbcolour(20, 40, 60), 0.0f), rgbcolour(10, 20, 30));
    EXPECT_EQ(sv::blendcolours(rgbcolour(10, 20, 30), rgbcolour(20, 40, 60), 1.0f), rgbcolour(20, 40, 60));
    EXPECT_EQ(sv::blendcolours(rgbcolour(0, 0, 0), rgbcolour(3, 3, 3), 0.5f), rgbcolour(1, 1, 1));

    EXPECT_TRUE(sv::coloursalike(rgbcolour(255, 0, 0), rgbcolour(250, 2, 2), 5));
    EXPECT_FALSE(sv::coloursalike(rgbcolour(255, 0, 0), rgbcolour(250, 2, 2), 4)); // lightness 120 vs 119, sat 240 vs 236
    // Saturation and lightness are equal here; the hues, 0 and 160, differ by more than 100, and
    // one component out of range is enough to refuse.
    EXPECT_FALSE(sv::coloursalike(rgbcolour(255, 0, 0), rgbcolour(0, 0, 255), 100));
    EXPECT_FALSE(sv::coloursalike(0x123456u, 0x123456u, 0)); // strictly less than the tolerance
}

TEST(ColourBitmap, TintKeepsLightnessAndTakesTheHue)
{
    QImage img(3, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, sv::colourtopixel(rgbcolour(128, 128, 128)));   // grey
    img.setPixel(1, 0, sv::colourtopixel(sv::hsltocolour(80, 10, 120))); // weakly saturated
    img.setPixel(2, 0, sv::colourtopixel(sv::hsltocolour(80, 200, 60))); // strongly saturated
    // Keeps the starting pixels; the second tint below relies on the first having left them as
    // they were.
    QImage untouched = img;

    sv::tintbitmap(img, rgbcolour(100, 100, 100), 50);
    EXPECT_EQ(img, untouched); // a grey scheme colour changes nothing

    sv::tintbitmap(img, rgbcolour(255, 0, 0), 50);
    // Half saturation around half lightness: 127.5 + 63.75 = 191.25 and 127.5 - 63.75 = 63.75.
    EXPECT_EQ(colourat(img, 0, 0), rgbcolour(191, 64, 64)); // hue 0, saturation 120, lightness 120
    uint8_t h, s, l;
    sv::colourtohsl(colourat(img, 1, 0), h, s, l);
    EXPECT_EQ(h, 0);
    // The weak pixel rises from saturation 10 to about 50 while the strong one below stays near
    // 200. The tolerances cover the loss of storing the result as 8-bit channels.
    EXPECT_NEAR(s, 50, 1);
    EXPECT_NEAR(l, 120, 1);
    sv::colourtohsl(colourat(img, 2, 0), h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_NEAR(s, 200, 2);
    EXPECT_NEAR(l, 60, 1);
}

TEST(ColourBitmap, TwoToneSplitsAtTheThreshold)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, sv::colourtopixel(sv::hsltocolour(0, 240, 180))); // light
    img.setPixel(1, 0, sv::colourtopixel(sv::hsltocolour(0, 240, 60)));  // dark
    // The light pixel takes the first hue and the dark one the second; the last argument is the
    // lightness that divides them. Saturation and lightness stay.
    sv::recolourtwotone(img, 80, 160, 120);
    EXPECT_EQ(colourat(img, 0, 0), sv::hsltocolour(80, 240, 180));
    EXPECT_EQ(colourat(img, 1, 0), sv::hsltocolour(160, 240, 60));
}

TEST(ColourBitmap, RoundedCornersPaintOutsideTheQuarterCircle)
{
    const uint32_t white = 0xFFFFFFu, black = 0;
    QImage img = filled(10, 8, white);
    // With radius 3 the top left circle is centred on (3,3). (2,0) gives 1 + 9 = 10, more than 9,
    // and is painted; (2,1) gives 1 + 4 = 5 and stays. Width and height differ so that mixing them
    // up shows.
    sv::roundbitmapcorners(img, 3, black);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}, {9, 7}, {8, 7}, {0, 7}, {9, 0}, {9, 1}})
        EXPECT_EQ(colourat(img, x, y), black) << x << "," << y;
    // on the circle ((3,0): 0 + 9 = 9) and inside stay
    for (auto [x, y] : {std::pair{3, 0}, {0, 3}, {2, 1}, {6, 0}, {5, 4}, {9, 4}})
        EXPECT_EQ(colourat(img, x, y), white) << x << "," << y;
    // The count over the whole bitmap catches a painted pixel that neither list names.
    int painted = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) painted += colourat(img, x, y) == black;
    EXPECT_EQ(painted, 4 * 5); // (0,0), (1,0), (0,1), (2,0), (0,2) in each corner

    QImage tiny = filled(2, 2, white);
    sv::roundbitmapcorners(tiny, 5, black); // radius beyond the bitmap: no stray writes
    EXPECT_EQ(colourat(tiny, 0, 0), black);
}

TEST(ColourBitmap, SampleMeansAreTruncated)
{
    // In an image of one colour the choice of sample points cannot matter. No samples, or an empty
    // image, give 0.
    EXPECT_EQ(sv::samplebitmapcolour(filled(7, 5, rgbcolour(9, 99, 199)), 50), rgbcolour(9, 99, 199));
    EXPECT_EQ(sv::samplebitmapcolour(filled(7, 5, rgbcolour(9, 99, 199)), 0), 0u);
    EXPECT_EQ(sv::samplebitmapcolour(QImage(), 10), 0u);

    QImage half = filled(100, 100, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x) half.setPixel(x, y, sv::colourtopixel(rgbcolour(255, 1, 0)));
    uint8_t r, g, b;
    sv::splitcolour(sv::samplebitmapcolour(half, 2000), r, g, b);
    // An even split would give 127.5. The bounds accept roughly 790 to 1215 of the 2000 samples in
    // the right half, so the check does not hang on where exactly they fall.
    EXPECT_GT(r, 100); // about half the samples fall in each half
    EXPECT_LT(r, 155);
    EXPECT_EQ(g, 0);   // a mean of 0s and 1s below 1 truncates to 0
    EXPECT_EQ(b, 0);
}

} // namespace
