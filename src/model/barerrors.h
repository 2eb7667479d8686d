// The bars the bar-length check found wrong, which the page drawing marks.
#pragma once

#include <cstdint>
#include <vector>

namespace sv {

struct Tbarerror {
    uint16_t stave = 0;
    uint8_t bar = 0;          // bar number within the system group
    double time = 0;          // the bar's length as its notes fill it
    double previousbar = 0;   // length of the bar before
    uint8_t notimesig = 0;    // no time signature governs the group
};

// Entry 0 is unused: the check numbers its findings from 1.
extern std::vector<Tbarerror> midievents;
void resetbarerrors();

} // namespace sv
