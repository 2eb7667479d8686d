#include "render/inkspan.h"

#include "model/common.h"
#include "layout/drawprep.h"
#include "model/notequeries.h"
#include "model/score.h"
#include "model/staves.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "render/objectdraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

namespace sv {

namespace {

// How far from its x and its stave an object's ink may reach.
constexpr int reach = 200;

// The scratch page, kept for the session. Its memory comes zeroed and
// untouched; each row remembers the run it knows to be white.
struct Tscratch {
    std::unique_ptr<uint32_t, decltype(&std::free)> pixels{nullptr, &std::free};
    std::vector<std::pair<int, int>> whiterun; // per row, first and last known white
    int stride = 0, rows = 0;
    // Columns left..right of rows top..bottom, all known white: a measure
    // inside it need not look at the rows' runs.
    QRect whitebox;

    void fit(int width, int height)
    {
        if (width <= stride && height <= rows) return;
        stride = std::max(stride, width);
        rows = std::max(rows, height);
        whitebox = QRect();
        pixels.reset(static_cast<uint32_t *>(std::calloc(size_t(stride) * size_t(rows), sizeof(uint32_t))));
        if (!pixels) {
            stride = rows = 0;
            whiterun.clear();
            throw std::bad_alloc();
        }
        whiterun.assign(size_t(rows), {0, -1});
    }
};

Tscratch &thescratch()
{
    static Tscratch scratch;
    return scratch;
}

// Drawing goes to the given surfaces, on screen, until it goes.
class Tdrawtargetscope {
public:
    Tdrawtargetscope(Canvas *page, Canvas *print, Canvas *dib) : bitmap_(rendertobitmap)
    {
        rendertargets(page_, print_, dib_);
        rendertobitmap = false;
        setrendertargets(page, print, dib);
    }
    ~Tdrawtargetscope()
    {
        setrendertargets(page_, print_, dib_);
        rendertobitmap = bitmap_;
    }
    Tdrawtargetscope(const Tdrawtargetscope &) = delete;
    Tdrawtargetscope &operator=(const Tdrawtargetscope &) = delete;

private:
    Canvas *page_ = nullptr, *print_ = nullptr, *dib_ = nullptr;
    bool bitmap_;
};

bool inked(uint32_t pixel) { return (pixel & 0xFFFFFF) != 0xFFFFFF; }

// The pixels from first up to last made white: every byte of a white pixel
// is 0xFF.
void whiten(uint32_t *first, uint32_t *last)
{
    if (last > first) std::memset(first, 0xFF, size_t(last - first) * sizeof(uint32_t));
}

// Most rows of the drawn box hold no ink: white is skipped a block at a
// time, a block being white when all its pixels together are.
constexpr int inkblock = 16;

bool whiteblock(const uint32_t *p)
{
    uint32_t all = ~0u;
    for (int i = 0; i < inkblock; ++i) all &= p[i];
    return !inked(all);
}

// The first and last inked pixel of row[a..b]; first > last when none is.
int firstinked(const uint32_t *row, int a, int b)
{
    while (b - a + 1 >= inkblock && whiteblock(row + a)) a += inkblock;
    while (a <= b && !inked(row[a])) ++a;
    return a;
}

int lastinked(const uint32_t *row, int a, int b)
{
    while (b - a + 1 >= inkblock && whiteblock(row + b - inkblock + 1)) b -= inkblock;
    while (b >= a && !inked(row[b])) --b;
    return b;
}

} // namespace

void prepareinkscratch(int pagewidth, int pageheight)
{
    Tscratch &scratch = thescratch();
    const int width = std::clamp(pagewidth + reach, 1, 32000), height = std::clamp(pageheight + reach, 1, 32000);
    scratch.fit(width, height);
    for (int y = 0; y < height; ++y) {
        auto &[a, b] = scratch.whiterun[size_t(y)];
        if (a == 0 && b >= width - 1) continue;
        uint32_t *row = scratch.pixels.get() + size_t(y) * size_t(scratch.stride);
        whiten(row, row + width);
        b = a <= b && a <= width ? std::max(b, width - 1) : width - 1;
        a = 0;
    }
    scratch.whitebox = QRect(0, 0, width, height);
}

namespace {

// The span of the wanted objects' ink within columns from..to, drawn from
// the layout given or, without one, from their own.
Tinkspan measuredspan(const Tscore &score, const Tsession &session, uint16_t s,
                      const std::function<bool(int k)> &wanted, const Tpagelayout *laid, int32_t columnfrom,
                      int32_t columnto, bool boxonly = false)
{
    Tinkspan span;
    if (!isstave(score, s)) return span;
    const Tstaverecord &r = *score.staves[s];
    const int last = lastobject(r);
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int k = 1; k <= last; ++k)
        if (wanted(k)) {
            lo = std::min<int32_t>(lo, r.objects[k].x);
            hi = std::max<int32_t>(hi, r.objects[k].x);
        }
    if (lo > hi) return span;

    Canvas *page = nullptr, *print = nullptr, *dib = nullptr;
    rendertargets(page, print, dib);
    const int width = std::clamp<int32_t>(std::max<int32_t>(hi, r.maxx) + reach, 1, 32000);
    const int height = std::clamp<int32_t>(std::max<int32_t>(r.maxy, r.sy) + reach, 1, 32000);
    // Objects draw within reach of their own x and of their stave: only
    // there is ink looked for, and only there must the scratch page be white
    // before the drawing. The page is kept between measures (Enter measures
    // several times) and each row remembers the run it knows to be white, so
    // a measure whitens only what no earlier one did, and looks at and
    // whitens again only what its drawing wrote. The canvas is new each
    // time, so no drawing state carries over.
    const int x0 = std::max(0, lo - reach), x1 = std::min(width - 1, hi + reach);
    const int y0 = std::clamp<int32_t>(std::min<int32_t>(r.miny, r.sy) - reach, 0, height - 1);
    Tscratch &scratch = thescratch();
    scratch.fit(width, height);
    const int stride = scratch.stride;
    uint32_t *const white = scratch.pixels.get();
    auto &whiterun = scratch.whiterun;
    const QRect needed(QPoint(x0, y0), QPoint(x1, height - 1));
    if (!boxonly && !scratch.whitebox.contains(needed)) {
        for (int y = y0; y < height; ++y) {
            uint32_t *row = white + size_t(y) * size_t(stride);
            auto &[a, b] = whiterun[size_t(y)];
            if (a > b || x1 < a - 1 || x0 > b + 1) {
                whiten(row + x0, row + x1 + 1);
                a = x0, b = x1;
                continue;
            }
            if (x0 < a) whiten(row + x0, row + a), a = x0;
            if (x1 > b) whiten(row + b + 1, row + x1 + 1), b = x1;
        }
        if (needed.width() * needed.height() > scratch.whitebox.width() * scratch.whitebox.height())
            scratch.whitebox = needed;
    }
    QImage pixels(reinterpret_cast<uchar *>(white), width, height, qsizetype(stride) * 4,
                  QImage::Format_RGB32);
    std::optional<Canvas> boxcanvas, pixelcanvas;
    Canvas &c = boxonly ? boxcanvas.emplace(&pixels, Canvas::Boxonly{}) : pixelcanvas.emplace(&pixels);
    c.brush = Brush{0xFFFFFF, BrushStyle::Solid};
    {
        // The objects are drawn from a copy without beam links: whatever the
        // drawing records goes with the copy, and the score is not touched.
        std::optional<Tpagelayout> own;
        if (!laid) laid = &own.emplace(layoutunbeamed(score, session, s, last, wanted));
        Tdrawtargetscope target(&c, print, dib);
        for (int k = 1; k <= last; ++k)
            if (wanted(k)) drawobject(laid->score(), session, s, k, Tink{0, false}, false, true);
    }

    // Ink within reach and within the columns asked for counts; each row is
    // looked at only outside the span the rows before it found, and what the
    // drawing wrote is made white.
    const QRect drawn = c.written();
    const int from = int(std::max<int32_t>({drawn.left(), x0, columnfrom}));
    const int to = int(std::min<int32_t>({drawn.right(), x1, columnto}));
    if (boxonly) {
        if (drawn.bottom() >= y0 && from <= to) span = {from, to};
        return span;
    }
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        uint32_t *row = white + size_t(y) * size_t(stride);
        if (y >= y0 && from <= to) {
            if (span.empty()) {
                const int left = firstinked(row, from, to);
                if (left <= to) span = {left, lastinked(row, left, to)};
            } else {
                const int left = firstinked(row, from, std::min<int>(to, span.left - 1));
                if (left < span.left) span.left = left;
                const int right = lastinked(row, std::max<int>(from, span.right + 1), to);
                if (right > span.right) span.right = right;
            }
        }
        whiten(row + drawn.left(), row + drawn.right() + 1);
    }
    return span;
}

} // namespace

Tinkspan objectsinkspan(const Tscore &score, const Tsession &session, uint16_t s,
                        const std::function<bool(int k)> &wanted)
{
    return measuredspan(score, session, s, wanted, nullptr, INT32_MIN, INT32_MAX);
}

Tinkspan objectsinkspan(const Tscore &score, const Tsession &session, uint16_t s,
                        const std::function<bool(int k)> &wanted, int32_t from, int32_t to)
{
    return measuredspan(score, session, s, wanted, nullptr, from, to);
}

Tinkmeasure::Tinkmeasure(const Tscore &score, const Tsession &session, uint16_t s,
                         const std::function<bool(int k)> &any)
    : score_(score), session_(session), stave_(s)
{
    if (isstave(score, s)) laid_.emplace(layoutunbeamed(score, session, s, lastobject(*score.staves[s]), any));
}

Tinkspan Tinkmeasure::span(const std::function<bool(int k)> &wanted) const
{
    return span(wanted, INT32_MIN, INT32_MAX);
}

Tinkspan Tinkmeasure::span(const std::function<bool(int k)> &wanted, int32_t from, int32_t to) const
{
    if (!laid_) return {};
    return measuredspan(score_, session_, stave_, wanted, &*laid_, from, to);
}

Tinkspan Tinkmeasure::bound(const std::function<bool(int k)> &wanted, int32_t from, int32_t to) const
{
    if (!laid_) return {};
    return measuredspan(score_, session_, stave_, wanted, &*laid_, from, to, true);
}

} // namespace sv
