// The pages of a score and the size of a page image, for the command-line
// drivers.
#pragma once

#include "model/common.h"
#include "model/staves.h"
#include "services/rounding.h"

#include <QSize>

#include <algorithm>

namespace svtool {

inline int pageofstave(uint16_t s) { return sv::thescore.staves[s]->pagen ? sv::thescore.staves[s]->pagen : 1; }

inline int lastpage()
{
    int n = 0;
    for (int s = 1; s <= sv::thescore.stavecount; ++s) n = std::max(n, pageofstave(uint16_t(s)));
    return n;
}

// The printable area of a page at the score's scale.
inline QSize pageimagesize()
{
    const sv::Tpagesetup &p = sv::thescore.pagesetup;
    const double w = std::max(1.0, p.width - p.leftm - p.rightm), h = std::max(1.0, p.height - p.topm - p.botm);
    return QSize(int(sv::roundeven(w * sv::thescore.pixelsperinch)), int(sv::roundeven(h * sv::thescore.pixelsperinch)));
}

} // namespace svtool
