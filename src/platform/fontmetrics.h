// Measuring texts without drawing: the provider of font metrics that the
// model's extents and lyric lines measure through. The platform's font layer
// (canvas.cpp) implements it over the system's fonts, and the canvas measures
// through the same provider, so a text measures alike with or without a page.
#pragma once

#include <QString>

namespace sv {

struct Font;

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Pixels of the screen image (96 per inch), as a canvas measures.
    virtual int textwidth(const Font &font, const QString &text) const = 0;
    virtual int textheight(const Font &font) const = 0;
};

// The system's fonts through fontconfig.
const FontMetrics &fontmetrics();

} // namespace sv
