// The smallest gaps between the opening columns of a stave (clef, key and
// time signatures) and what follows them.
#pragma once

#include <cstdint>

namespace sv {

// Column classes the gaps are given for.
enum : uint8_t {
    ncpadding = 0,
    ncstart = 1,
    ncopeningclef = 2,
    ncopeningkey = 3,
    ncopeningtime = 4,
    ncbarline = 8,
    ncnote = 9,
    ncaccidental = 11,
};

// The gap in page units between a column of class left and one of class
// right at spacing level 0 (tight), 1 (standard) or 2 (broad); 0 for pairs
// without a minimum and for levels above 2.
int32_t neatengap(uint8_t left, uint8_t right, uint8_t level);

} // namespace sv
