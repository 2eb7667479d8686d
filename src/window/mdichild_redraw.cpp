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

namespace sv {

namespace {

uint16_t pageofstave(uint16_t s)
{
    return staves[s] ? staves[s]->pagen : 0;
}

} // namespace

void TMDIChild::erasestaves(uint16_t first, uint16_t last)
{
    if (stavecount < 1) return;
    if (first < 1) first = 1;
    if (last > stavecount) last = stavecount;
    if (first > last || !staves[first] || !staves[last]) return;
    Canvas &c = pageimage.canvas();
    int top = 0, bottom = c.height();
    if (first > 1 && staves[first - 1] && pageofstave(uint16_t(first - 1)) == pageofstave(first))
        top = staves[first - 1]->maxy + 1;
    if (last < stavecount && staves[last + 1] && pageofstave(uint16_t(last + 1)) == pageofstave(last))
        bottom = staves[last + 1]->miny - 1;
    const Brush keep = c.brush;
    c.brush = Brush{papercolour, BrushStyle::Solid};
    c.FillRect(0, std::max(0, top), c.width(), std::min(c.height(), bottom));
    c.brush = keep;
    if (currentstave >= std::min(first, last) && currentstave <= std::max(first, last)) cursorshown = false;
}

void TMDIChild::redrawstaves(uint16_t first, uint16_t last)
{
    if (first < 1 || last < 1 || first > stavecount || last > stavecount) return;
    const uint16_t page = uint16_t(shownpage);
    const uint16_t p1 = firststaveonpage(page), p2 = laststaveonpage(page);
    uint16_t s1 = first, e1 = first, s2 = last, e2 = last;
    systemextent(first, s1, e1);
    systemextent(last, s2, e2);
    const uint16_t from = std::max(p1, s1), to = std::min(p2, e2);
    if (from < 1 || from > to) return;
    erasestaves(from, to);
    for (uint16_t s = from; s <= to; ++s)
        if (staves[s]) drawstave(s, inkcolour);
    drawbraces(from, to, inkcolour);
    // A band reaching an edge of the image took the page number with it.
    if (from == p1 || to == p2)
        drawpagenumber(uint8_t(page), scoreoptions, pageimage.width(), pageimage.height(), 1, pageimage.canvas(),
                       ispreviewmode() ? 0 : 0xC0C0C0);
}

void TMDIChild::setcursorx(int32_t x)
{
    if (cursorshown) {
        showeditcursor(false, false);
        cursorx = x;
        showeditcursor(true, false);
    } else {
        cursorx = x;
    }
}

void TMDIChild::acRedrawExecute()
{
    drawall(uint8_t(shownpage));
}

void TMDIChild::Redrawstave1Click()
{
    if (currentstave < 1 || currentstave > stavecount) return;
    erasestave(currentstave);
    redrawstave(currentstave);
    showeditcursor(true, true);
    repaintpage();
}

} // namespace sv
