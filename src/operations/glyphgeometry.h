// Where a symbol's glyph lies relative to the symbol's reference point, and
// the small helpers over dynamic-mark symbols and symbol names.
#pragma once

#include "model/common.h"

#include <array>
#include <string>

#include <QPoint>
#include <QRect>

namespace sv {

// The origin of each symbol's glyph cell; the first two fields are unused.
struct Tsymbolorigin {
    int32_t spare1;
    int32_t spare2;
    int32_t x;
    int32_t y;
};
static_assert(sizeof(Tsymbolorigin) == 16);
extern const std::array<Tsymbolorigin, 256> symbolorigins;

// The dynamic marks from softest to loudest: ppp pp p mp mf f ff fff.
inline constexpr std::array<uint8_t, 8> dynamicsymbols = {159, 138, 139, 140, 141, 142, 143, 160};

// Centre of the glyph's box from the reference point.
QPoint symbolglyphcentre(uint8_t n);
// The glyph's box from the reference point; right() and bottom() are the
// box's right and bottom edges as the tables hold them.
QRect symbolglyphbounds(uint8_t n);

// A symbol object showing a dynamic mark.
bool isdynamicsymbol(const Tobjectrecord &o);
// The next louder (softer) mark; any other symbol, and fff (ppp), unchanged.
uint8_t louderdynamic(uint8_t n);
uint8_t softerdynamic(uint8_t n);
// "sy" and the symbol's bitmap name in lower case without its "bm".
std::string symbolinternalname(uint8_t n);
// A full text whose melisma runs on.
bool isfulltextwithmelisma(const Tobjectrecord &o);

} // namespace sv
