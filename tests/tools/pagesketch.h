// The pages of a score and the size of a page image, for the command-line
// drivers.
#pragma once

#include "model/common.h"
#include "model/staves.h"
#include "services/rounding.h"

#include <QSize>

#include <algorithm>

namespace svtool {

inline int pageofstave(const sv::Tscore &score, uint16_t s) { return score.staves[s]->pagen ? score.staves[s]->pagen : 1; }

inline int lastpage(const sv::Tscore &score)
{
    int n = 0;
    for (int s = 1; s <= score.stavecount; ++s) n = std::max(n, pageofstave(score, uint16_t(s)));
    return n;
}

// The printable area of a page at the score's scale.
inline QSize pageimagesize(const sv::Tscore &score)
{
    const sv::Tpagesetup &p = score.pagesetup;
    const double w = std::max(1.0, p.width - p.leftm - p.rightm), h = std::max(1.0, p.height - p.topm - p.botm);
    return QSize(int(sv::roundeven(w * score.pixelsperinch)), int(sv::roundeven(h * score.pixelsperinch)));
}

} // namespace svtool
