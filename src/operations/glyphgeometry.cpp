/*
 * Turns a symbol number into glyph positions by adding the symbol's offset to its box and
 * subtracting the cell origin. Dynamic marks are handled by their place in the ordered list of
 * marks, so louder and softer are steps to a neighbouring entry.
 */
#include "operations/glyphgeometry.h"

#include "model/presets.h"
#include "platform/ascii.h"

#include <algorithm>

namespace sv {

namespace {

constexpr std::array<Tsymbolorigin, 256> makesymbolorigins()
{
    std::array<Tsymbolorigin, 256> t{};
    for (int n = 0; n < 256; ++n) {
        // Hornpipe rhythm, swung rhythm and cancel swing sit further right
        // in their cells.
        t[n].x = (n >= 81 && n <= 83) ? 43 : 20;
        t[n].y = 31;
    }
    return t;
}

int dynamicindex(uint8_t n)
{
    const auto at = std::find(dynamicsymbols.begin(), dynamicsymbols.end(), n);
    return at == dynamicsymbols.end() ? -1 : int(at - dynamicsymbols.begin());
}

} // namespace

const std::array<Tsymbolorigin, 256> symbolorigins = makesymbolorigins();

QPoint symbolglyphcentre(uint8_t n)
{
    const Tglyphbox &b = symbolboxes[n];
    const Tglyphpoint &o = symboloffsets[n];
    return QPoint((b.left + b.right) / 2 + o.x - 20, (b.top + b.bottom) / 2 + o.y - 31);
}

QRect symbolglyphbounds(uint8_t n)
{
    const Tglyphbox &b = symbolboxes[n];
    const Tglyphpoint &o = symboloffsets[n];
    const Tsymbolorigin &g = symbolorigins[n];
    QRect r;
    // setCoords keeps the edges as given, so the width() of the result is right minus left plus
    // one.
    r.setCoords(b.left + o.x - g.x, b.top + o.y - g.y, b.right + o.x - g.x, b.bottom + o.y - g.y);
    return r;
}

bool isdynamicsymbol(const Tobjectrecord &o) { return o.typ == oksymbol && dynamicindex(o.sy) >= 0; }

uint8_t louderdynamic(uint8_t n)
{
    const int k = dynamicindex(n);
    // The test for -1 has to come first, as an unknown symbol would otherwise step to entry 0. For
    // example 139 at place 2 gives 140.
    return k >= 0 && k + 1 < int(dynamicsymbols.size()) ? dynamicsymbols[k + 1] : n;
}

uint8_t softerdynamic(uint8_t n)
{
    const int k = dynamicindex(n);
    // Above 0 rules out both the softest mark and the -1 of other symbols.
    return k > 0 ? dynamicsymbols[k - 1] : n;
}

std::string symbolinternalname(uint8_t n)
{
    std::string name = symbolbitmapname(n, false);
    // Two characters go whatever they are; a shorter name becomes empty and the result is just
    // "sy".
    name.erase(0, std::min<size_t>(2, name.size()));
    return "sy" + asciilowered(name);
}

bool isfulltextwithmelisma(const Tobjectrecord &o) { return o.typ == okfulltext && o.ftext.fmel > 0; }

} // namespace sv
