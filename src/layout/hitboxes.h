// The boxes by which the mouse finds objects on the page: each kind's body
// box, the second box of a text's melisma end, the box of a rest and the
// band of a stave. Page units; a point is inside when left <= x < right and
// top <= y < bottom.
#pragma once

#include "model/common.h"
#include "model/objectpoints.h"

#include <cstdint>

namespace sv {

struct Tscore;

inline bool pointinbox(const Tpagerect &b, Tpagepoint p)
{
    return b.left <= p.x && p.x < b.right && b.top <= p.y && p.y < b.bottom;
}
// The box from -5 to +5 around a point.
inline Tpagerect boxaround(int32_t x, int32_t y, int32_t r = 5) { return {x - r, y - r, x + r, y + r}; }

// Minims and longer reach one line distance above and below the rest's
// point, crotchets and shorter two.
void restbox(const Tnotedata &n, int32_t x, int32_t y, Tpagerect &out);
// The stave's band: the lines as last drawn (a one-line stave 3 either side).
bool pointonstaveband(const Tscore &score, int32_t s, Tpagepoint p);

// Body box and second box of object k of stave s, empty (all 0) for kinds
// that have none; header and footer texts only in their own edit mode. An
// accidental's glyph number is written into its `sy` on the way.
void objecthitboxes(const Tscore &score, uint16_t s, int k, uint8_t mode, Tpagerect &body, Tpagerect &second);
// Boxes narrower or lower than 2 grow by 2 on both sides, then are
// normalised: an empty box becomes (-2, -2, 2, 2).
void widenhitbox(Tpagerect &b);

} // namespace sv
