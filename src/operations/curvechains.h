// Walks over the anchor chains of curves. A curve is a chain of curve
// anchors of one stave linked by `c_rt` (next) and `c_lf` (previous). The
// walks stop at links that leave the stave's objects, name something that
// is not an anchor, or come back to an anchor already met.
#pragma once

#include "model/common.h"
#include "model/score.h"

namespace sv {

// The anchors from the first anchor of a's curve forward.
Tobjectset curvechainset(const Tscore &score, uint16_t s, int a);
// The anchors reached from a forward and backward, a included.
Tobjectset curvemembers(const Tscore &score, uint16_t s, int a);
Tobjectset curvemembers(const Tstaverecord &r, int a);

} // namespace sv
