// What the drawing layer can draw of the staves of one page, for the
// command-line drivers and the benchmarks: stave lines, notes with their
// chord layout, stems, beams, dots, articulations and ledger lines, rests,
// accidentals, clef, barline and symbol glyphs and full texts.
#pragma once

#include "model/chordlayout.h"
#include "model/common.h"
#include "model/objects.h"
#include "model/staves.h"
#include "operations/tabstaves.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "render/stavesketch.h"
#include "services/rounding.h"

#include <QSize>

#include <algorithm>

namespace svtool {

inline int pageofstave(uint16_t s) { return sv::staves[s]->pagen ? sv::staves[s]->pagen : 1; }

inline int lastpage()
{
    int n = 0;
    for (int s = 1; s <= sv::stavecount; ++s) n = std::max(n, pageofstave(uint16_t(s)));
    return n;
}

// The printable area of a page at the score's scale.
inline QSize pageimagesize()
{
    const sv::Tpagesetup &p = sv::pagesetup;
    const double w = std::max(1.0, p.width - p.leftm - p.rightm), h = std::max(1.0, p.height - p.topm - p.botm);
    return QSize(int(sv::roundeven(w * sv::pixelsperinch)), int(sv::roundeven(h * sv::pixelsperinch)));
}

inline void sketchstave(uint16_t s)
{
    using namespace sv;
    Tstaverecord &r = *staves[s];
    const uint32_t ink = rendertobitmap ? 0 : inkcolour;
    if (rendertobitmap) tabextent(s); // the line offsets a screen pass would have recorded
    drawstavelines(r, ink);
    preparestavesketch(s);
    const int n = lastobject(r);
    for (int i = 1; i <= n; ++i) sketchobject(s, i, ink);
}

inline void sketchpage(int page)
{
    for (int s = 1; s <= sv::stavecount; ++s)
        if (sv::staves[s] && pageofstave(uint16_t(s)) == page) sketchstave(uint16_t(s));
}

} // namespace svtool
