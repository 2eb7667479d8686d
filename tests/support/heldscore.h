// A score apart from the open one, and a table of checks run on it: tests
// that a routine handed a score reads and changes that score only.
#pragma once

#include "model/common.h"
#include "model/score.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace svtest {

// A score apart from the open one: n staves at y 100 x their number, five
// lines, from x 10 to 1000, on page 1, none joined.
inline std::unique_ptr<sv::Tscore> heldscore(uint16_t n)
{
    auto score = std::make_unique<sv::Tscore>();
    for (uint16_t s = 1; s <= n; ++s) {
        score->staves[s] = sv::newstaverecord();
        sv::Tstaverecord &r = *score->staves[s];
        r.sy = 100 * s;
        r.minx = 10;
        r.maxx = 1000;
        r.lines = 5;
        r.pagen = 1;
    }
    score->stavecount = n;
    return score;
}

// A table of checks, each named in its failures.
struct Scorecase {
    const char *what;
    std::function<void()> check;
};
inline void runcases(const std::vector<Scorecase> &cases)
{
    for (const Scorecase &c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

} // namespace svtest
