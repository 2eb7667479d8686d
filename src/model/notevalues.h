// Note lengths in crotchets, whether music follows a point, the scale at
// which the widest object fits the page, and the options a score starts
// from before a document is read.
#pragma once

#include "model/common.h"
#include "model/objectpoints.h"

#include <string_view>

namespace sv {

struct Tscore;

// Length in crotchets: an acciaccatura 1/16 whatever its code, otherwise
// by duration code and dots; with usetuplet divided by the tuplet ratio.
double noteduration(const Tnotedata &n, bool usetuplet);

// No note or rest (nor multi-bar rest) right of x on stave a, nor any on
// staves a+1..b; true also when b < a.
bool nomusicafter(const Tscore &score, uint16_t a, uint16_t b, int32_t x);
bool hasmusic(const Tscore &score, uint16_t first, uint16_t last);

// The stave scale at which the rightmost object of the score fits between
// the side margins; at most 1.
double fitscale(const Tscore &score);

// 1..16: the first favourite font titled so, ignoring case; 0 when none.
uint8_t favouritefontindex(std::string_view name);

// The options a score starts from before a document is read; the options
// not named here keep their values.
void resetscoreoptions(Tscoreoptions &o);

void clamppointtorect(const Tpagerect &r, int32_t &x, int32_t &y);

} // namespace sv
