// Partial redraws of the shown page: whole systems cut to the page, the band
// between the neighbouring staves' extents erased first, and the edit
// cursor (the focus mark) kept paired with its xor drawing.
#include "window/mdichild.h"

#include "model/common.h"
#include "model/systems.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "operations/queries.h"
#include "render/objectdraw.h"
#include "render/pagefurniture.h"
#include "services/programstate.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sv {

namespace {

uint16_t pageofstave(const Tscore &score, uint16_t s)
{
    return score.staves[s] ? score.staves[s]->pagen : 0;
}

// The rows [top, bottom) an erase of the staves takes: from the extent of
// the stave above to that of the stave below, within the image. With own,
// never less than the staves' own extents, for a redraw that draws the
// neighbours too: a symbol moved near the next system reaches into that
// system's extent, and the next system's top into ours.
std::pair<int, int> bandrows(const Tscore &score, uint16_t first, uint16_t last, int height, bool own = false)
{
    int top = 0, bottom = height;
    if (first > 1 && score.staves[first - 1] && pageofstave(score, uint16_t(first - 1)) == pageofstave(score, first)) {
        top = score.staves[first - 1]->maxy + 1;
        if (own) top = std::min(top, score.staves[first]->miny);
    }
    if (last < score.stavecount && score.staves[last + 1] &&
        pageofstave(score, uint16_t(last + 1)) == pageofstave(score, last)) {
        bottom = score.staves[last + 1]->miny - 1;
        if (own) bottom = std::max(bottom, score.staves[last]->maxy + 1);
    }
    return {std::max(0, top), std::min(height, bottom)};
}

} // namespace

void TMDIChild::erasestaves(uint16_t first, uint16_t last)
{
    eraseband(first, last, false);
}

void TMDIChild::eraseband(uint16_t first, uint16_t last, bool own)
{
    Tscore &sc = score();
    if (sc.stavecount < 1) return;
    if (first < 1) first = 1;
    if (last > sc.stavecount) last = sc.stavecount;
    if (first > last || !sc.staves[first] || !sc.staves[last]) return;
    Canvas &c = pageimage.canvas();
    const auto [top, bottom] = bandrows(sc, first, last, c.height(), own);
    const Brush keep = c.brush;
    c.brush = Brush{papercolour, BrushStyle::Solid};
    c.FillRect(0, top, c.width(), bottom);
    c.brush = keep;
    if (session().currentstave >= std::min(first, last) && session().currentstave <= std::max(first, last))
        cursorshown = false;
}

void TMDIChild::redrawstaves(uint16_t first, uint16_t last)
{
    Tscore &sc = score();
    if (first < 1 || last < 1 || first > sc.stavecount || last > sc.stavecount) return;
    const uint16_t page = uint16_t(shownpage);
    const uint16_t p1 = firststaveonpage(sc, page), p2 = laststaveonpage(sc, page);
    uint16_t s1 = first, e1 = first, s2 = last, e2 = last;
    systemextent(sc, first, s1, e1);
    systemextent(sc, last, s2, e2);
    const uint16_t from = std::max(p1, s1), to = std::min(p2, e2);
    if (from < 1 || from > to) return;
    // The systems above and below reach into the band where their ink
    // outruns their extents (stems of free direction, stave labels): the
    // band is drawn with them, in the page's order, and what they draw
    // within their own bands is put back as it was.
    uint16_t lo = from, hi = to, a = 0, b = 0;
    if (from > p1 && sc.staves[from - 1]) {
        systemextent(sc, uint16_t(from - 1), a, b);
        lo = std::max(p1, a);
    }
    if (to < p2 && sc.staves[to + 1]) {
        systemextent(sc, uint16_t(to + 1), a, b);
        hi = std::min(p2, b);
    }
    QImage &image = pageimage.image();
    const int h = image.height();
    const auto [top, bottom] = bandrows(sc, from, to, h, true);
    const auto [outertop, outerbottom] = bandrows(sc, lo, hi, h, true);
    // Rows y0..y1 of the image, none beyond its edges.
    const auto rows = [&image, h](int y0, int y1) {
        y0 = std::clamp(y0, 0, h);
        return std::pair<int, QImage>(y0, image.copy(0, y0, image.width(), std::clamp(y1, y0, h) - y0));
    };
    const auto above = rows(outertop, top), below = rows(bottom, outerbottom);
    eraseband(from, to, true);
    for (uint16_t s = lo; s <= hi; ++s)
        if (sc.staves[s]) drawstavekinds(s, inkcolour, allkinds);
    for (const auto &[y0, kept] : {above, below})
        for (int y = 0; y < kept.height(); ++y)
            std::memcpy(image.scanLine(y0 + y), kept.constScanLine(y), size_t(image.bytesPerLine()));
    // A band reaching an edge of the image took the page number with it.
    if (from == p1 || to == p2)
        drawpagenumber(sc, page, sc.scoreoptions, pageimage.width(), pageimage.height(), 1, pageimage.canvas(),
                       ispreviewmode(session()) ? 0 : 0xC0C0C0);
}

void TMDIChild::setcursorx(int32_t x)
{
    if (cursorshown) {
        showeditcursor(false, false);
        session().cursorx = x;
        showeditcursor(true, false);
    } else {
        session().cursorx = x;
    }
}

void TMDIChild::acRedrawExecute()
{
    drawall(uint16_t(shownpage));
}

void TMDIChild::Redrawstave1Click()
{
    Tsession &session = this->session();
    if (session.currentstave < 1 || session.currentstave > score().stavecount) return;
    erasestave(session.currentstave);
    redrawstave(session.currentstave);
    showeditcursor(true, true);
    repaintpage();
}

} // namespace sv
