// Every note and rest of a range of staves twice or half as long, with the
// time signatures rewritten to keep the bars whole.
#pragma once

#include <cstdint>

namespace sv {

struct Tscore;

// Halving adds one to each duration code (the shortest stays), doubling
// takes one off (a breve stays) and cuts the beams of notes that become
// crotchets or longer; full-bar rests stay as they are. Time signatures
// follow: plain figures get twice or half the denominator, common time
// becomes 4/8 or 4/2, cut time 2/4 or 2/1. No undo step is taken.
void changenotevalues(Tscore &score, uint16_t first, uint16_t last, bool halve);

} // namespace sv
