// Where the cursor goes for a bar number: the first note after the barline
// of that number, the next system's music start when the barline closes its
// stave, or the multi-bar rest that swallows the bar.
#pragma once

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

struct Tbartarget {
    uint16_t stave = 0;
    int32_t x = 0;
};

// Bars renumbered first; false when no barline carries the number.
bool findbartarget(Tscore &score, const Tsession &session, uint16_t bar, Tbartarget &target);

} // namespace sv
