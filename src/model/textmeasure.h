// Measuring score texts without drawing: the canvas font of a score font and
// the width of a text with its internal codes, through the platform's font
// metrics. Extents and lyric lines measure here; drawing measures alike.
#pragma once

#include "platform/canvas.h"
#include "services/scorefont.h"

#include <string>

namespace sv {

// Internal codes of score texts: accidentals drawn as pictures and a hard
// space.
inline constexpr char kSharp = 27, kNatural = 28, kFlat = 29, kHardspace = 30;

inline bool isaccidentalcode(char c)
{
    return c == kSharp || c == kNatural || c == kFlat;
}

// The text as it is measured: accidentals as "d", hard spaces as "i".
std::string measuredtext(const std::string &text);

// The canvas font of a score font.
Font scorefontfont(const Tscorefont &f);

// Width of a coded text in the font; the chord triangle "^" measures as "M".
int musictextwidth(const Font &font, const std::string &text);
// Height of a line of text in the font.
int textlineheight(const Font &font);

} // namespace sv
