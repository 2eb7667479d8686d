// Spreading the objects of bars when their boundaries move: an object
// keeps its place relative to the two boundaries around it.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <vector>

namespace sv {

struct Tscore;

// Objects of stave s of the kinds (bit k = kind k) lying from boundary
// `first` to boundary `last` of `from` move so that they stand in the same
// proportion between the same boundaries of `to`; objects outside keep
// their place. Returns how many moved.
int32_t respacebars(Tscore &score, uint16_t s, const std::vector<int32_t> &from, const std::vector<int32_t> &to,
                    int first, int last, Tkindset kinds);

} // namespace sv
