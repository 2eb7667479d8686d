#include "render/inkspan.h"

#include "model/common.h"
#include "model/staves.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "render/objectdraw.h"

#include <algorithm>
#include <memory>

namespace sv {

namespace {

// How far from its x and its stave an object's ink may reach.
constexpr int reach = 200;

} // namespace

Tinkspan objectsinkspan(uint16_t s, const std::function<bool(int k)> &wanted)
{
    Tinkspan span;
    if (!isstave(s)) return span;
    Tstaverecord &r = *staves[s];
    const int last = lastobject(r);
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int k = 1; k <= last; ++k)
        if (wanted(k)) {
            lo = std::min<int32_t>(lo, r.objects[k].x);
            hi = std::max<int32_t>(hi, r.objects[k].x);
        }
    if (lo > hi) return span;

    // The drawing caches and beam links live in the records: a copy puts
    // them back afterwards.
    const auto kept = std::make_unique<Tstaverecord>(r);
    for (int k = 1; k <= last; ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote) continue;
        o.note.b_lf = o.note.b_rt = 0;
        o.note.b_bup = o.note.b_bdn = o.note.boup = o.note.bodn = false;
    }
    Canvas *page = nullptr, *print = nullptr, *dib = nullptr;
    rendertargets(page, print, dib);
    const bool bitmap = rendertobitmap;
    rendertobitmap = false;
    const int width = std::clamp<int32_t>(std::max<int32_t>(hi, r.maxx) + reach, 1, 32000);
    const int height = std::clamp<int32_t>(std::max<int32_t>(r.maxy, r.sy) + reach, 1, 32000);
    // A new bitmap is white throughout already.
    Bitmap scratch(width, height);
    Canvas &c = scratch.canvas();
    c.brush = Brush{0xFFFFFF, BrushStyle::Solid};
    setrendertargets(&c, print, dib);
    for (int k = 1; k <= last; ++k)
        if (wanted(k)) drawobject(s, k, 0, false, false, true);
    setrendertargets(page, print, dib);
    rendertobitmap = bitmap;
    r = *kept;

    // Objects draw within reach of their own x and of their stave.
    const QImage &image = scratch.image();
    const int x0 = std::max(0, lo - reach), x1 = std::min(width - 1, hi + reach);
    const int y0 = std::clamp<int32_t>(std::min<int32_t>(r.miny, r.sy) - reach, 0, height - 1);
    for (int y = y0; y < height; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = x0; x <= x1; ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                span.left = std::min<int32_t>(span.left, x);
                span.right = std::max<int32_t>(span.right, x);
            }
    }
    return span;
}

} // namespace sv
