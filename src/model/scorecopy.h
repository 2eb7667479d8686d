// The whole score held aside and put back exactly: for tools that build
// other scores in the score's place and must leave the open one untouched.
#pragma once

#include "model/common.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sv {

class Tscorecopy {
public:
    explicit Tscorecopy(const Tscore &score);
    // Puts the copy into score, whichever it was taken from.
    void restore(Tscore &score) const;

private:
    std::vector<std::optional<Tstaverecord>> staves_;   // staves 0..score.stavecount
    uint16_t pages_ = 0;
    Tscoreoptions options_;
    Tpagesetup pagesetup_;
    double scale_ = 0;
    Tranged<Tstavegroup, 130, 255> groups_;
    std::array<Tscorefont, 256> fonts_;
    bool naturals_ = false;
};

} // namespace sv
