#include "render/inkspan.h"

#include "model/common.h"
#include "model/staves.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "render/objectdraw.h"

#include <algorithm>
#include <memory>

namespace sv {

Tinkspan objectsinkspan(uint16_t s, const std::function<bool(int k)> &wanted)
{
    Tinkspan span;
    if (!isstave(s)) return span;
    Tstaverecord &r = *staves[s];
    const int last = lastobject(r);
    int32_t widest = r.maxx;
    bool any = false;
    for (int k = 1; k <= last; ++k)
        if (wanted(k)) {
            widest = std::max<int32_t>(widest, r.objects[k].x);
            any = true;
        }
    if (!any) return span;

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
    const int width = std::clamp<int32_t>(widest + 120, 1, 32000);
    const int height = std::clamp<int32_t>(std::max<int32_t>(r.maxy, r.sy) + 200, 1, 32000);
    Bitmap scratch(width, height);
    Canvas &c = scratch.canvas();
    c.brush = Brush{0xFFFFFF, BrushStyle::Solid};
    c.FillRect(0, 0, width, height);
    setrendertargets(&c, print, dib);
    for (int k = 1; k <= last; ++k)
        if (wanted(k)) drawobject(s, k, 0, false, false, true);
    setrendertargets(page, print, dib);
    rendertobitmap = bitmap;
    r = *kept;

    const QImage &image = scratch.image();
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                span.left = std::min<int32_t>(span.left, x);
                span.right = std::max<int32_t>(span.right, x);
                break;
            }
    return span;
}

} // namespace sv
