// The smallest gaps between the opening columns of a stave (clef, key and
// time signatures) and what follows them.
#pragma once

#include <cstdint>

namespace sv {

// Column classes of the spacing table.
enum : uint8_t {
    ncpadding = 0,
    ncstart = 1,
    ncopeningclef = 2,
    ncopeningkey = 3,
    ncopeningtime = 4,
    ncclef = 5,
    nckey = 6,
    nctime = 7,
    ncbarline = 8,
    ncnote = 9,
    ncgrace = 10,
    ncaccidental = 11,
    ncsmallaccidental = 12,
    ncmerged = 14,
    ncmultirest = 15,
};

// The gap in page units between a column of class left and one of class
// right at spacing level 0 (tight), 1 (standard) or 2 (broad), a level
// beyond the table taken as the broadest; 0 for pairs without a minimum.
int32_t neatengap(uint8_t left, uint8_t right, uint8_t level);

} // namespace sv
