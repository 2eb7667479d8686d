/*
 * Prepares score fonts and texts for the platform's font metrics. Internal codes are swapped one
 * for one for ordinary letters on a copy, so the caller's text is unchanged.
 */
#include "model/textmeasure.h"

#include "platform/fontmetrics.h"
#include "services/textcodec.h"

namespace sv {

std::string measuredtext(const std::string &text)
{
    std::string m = text;
    for (char &c : m) {
        if (isaccidentalcode(c)) c = 'd';
        else if (c == kHardspace) c = 'i';
    }
    return m;
}

Font scorefontfont(const Tscorefont &f)
{
    Font font;
    font.name = f.name.empty() ? std::string("Arial") : f.name;
    font.size = f.size;
    font.style = f.style;
    font.charset = f.charset == 2 ? SYMBOL_CHARSET : DEFAULT_CHARSET;
    font.color = f.colour;
    return font;
}

int musictextwidth(const Font &font, const std::string &text)
{
    std::string m = measuredtext(text);
    // Done here and not in measuredtext, whose direct callers get "^" back as it was.
    for (char &c : m)
        if (c == '^') c = 'M';
    return fontmetrics().textwidth(font, toqstring(m));
}

int textlineheight(const Font &font)
{
    return fontmetrics().textheight(font);
}

} // namespace sv
