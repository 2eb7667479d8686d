// Repeats and first and second time bars: the check that the signs can be
// played, and the walk through the events with jumps.
#pragma once

#include <cstdint>
#include <vector>

#include "model/common.h"

namespace sv {


enum Trepeatmark : uint8_t { repeatstartmark, repeatendmark, repeatbothmark, voltamark };

// 0 when the marks (top staves, system after system, each with its top
// stave) can be played; otherwise the fault 1..4 and its stave.
int findrepeatfault(const std::vector<std::pair<Trepeatmark, uint16_t>> &marks, uint16_t &stave);

// The marks of the top staves of the systems from first's to last's (of
// every system without them); shows the fault with "Playback aborted." and
// throws Ebadrepeats; true otherwise.
bool checkrepeatstructure(const Tscore &score, uint16_t first, uint16_t last);
// The error box for fault n of the given stave, then Ebadrepeats.
[[noreturn]] void repeaterror(int n, uint16_t stave);

// A repeat-sign event as the walk sees it.
struct Trepeatitem {
    double time = 0;
    bool repeatsign = false;
    bool volta = false;
    bool repeatend = false;
};

struct Tplaystep {
    size_t index = 0;
    double offset = 0; // the repeat offset the event plays with
};

// The order in which the events (sorted by position) play, with the repeat
// offset of each; a second-time bracket jumped to stops being a sign.
std::vector<Tplaystep> repeatwalk(std::vector<Trepeatitem> &items);

} // namespace sv
