// Colour arithmetic: lighten, darken, blend, RGB <-> hue/saturation/lightness
// on the 0..240 scale, and a few whole-bitmap recolourings.
// Colours are 0x00BBGGRR values (red in the low byte). Bitmaps are QImages;
// anything not in Format_RGB32 is converted to it first.
#pragma once

#include <cstdint>
#include <span>

class QImage;

namespace sv {

uint32_t rgbcolour(uint8_t red, uint8_t green, uint8_t blue);
void splitcolour(uint32_t colour, uint8_t &red, uint8_t &green, uint8_t &blue);

// f in -1..1; a negative fraction does the opposite operation.
uint32_t lightencolour(uint32_t colour, double f);
uint32_t darkencolour(uint32_t colour, double f);

// Lightness and saturation 0..1, hue in degrees.
uint32_t hslrealtocolour(float lightness, float saturation, float hue);
// Hue, saturation and lightness on the 0..240 scale.
uint32_t hsltocolour(int hue, int saturation, int lightness);
void colourtohsl(uint32_t colour, uint8_t &hue, uint8_t &saturation, uint8_t &lightness);
// Note the order of the results: lightness, saturation, hue.
void rgbtohsl(uint8_t red, uint8_t green, uint8_t blue,
              uint8_t &lightness, uint8_t &saturation, uint8_t &hue);

// Per-byte rounded mean of colours[0..highest]; 0 when highest < 0.
uint32_t averagecolour(std::span<const uint32_t> colours, int highest);
// Per-byte mean (truncated) of n pixels taken at random positions.
uint32_t samplebitmapcolour(const QImage &bitmap, int n);

// Gives every pixel the colour's hue, keeping its lightness; saturations
// below the minimum are raised to it (grey pixels get 120).
void tintbitmap(QImage &bitmap, uint32_t colour, int minimumsaturation);
// Light pixels (lightness above the threshold) take hue1, the rest hue2.
void recolourtwotone(QImage &bitmap, int hue1, int hue2, int threshold);

bool coloursalike(uint32_t a, uint32_t b, int tolerance);
uint32_t blendcolours(uint32_t a, uint32_t b, float f);
// Paints the outside of a quarter circle of radius r in each corner.
void roundbitmapcorners(QImage &bitmap, int r, uint32_t colour);

// Conversions between a colour and a Format_RGB32 pixel.
uint32_t colourtopixel(uint32_t colour);
uint32_t pixeltocolour(uint32_t pixel);

} // namespace sv
