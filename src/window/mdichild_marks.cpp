// The edit cursor and partial redraws of the shown page: the window
// decides when the marks of editing are drawn.
#include "window/mdichild.h"

#include "model/common.h"
#include "model/systems.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/programstate.h"

namespace sv {

void TMDIChild::showeditcursor(bool show, bool scroll)
{
    if (rendertobitmap || editmode == 20 || editmode == 21) return;
    if (currentstave == 0 || currentstave > stavecount || !staves[currentstave] || cursorshown == show) return;
    draweditcursor(currentstave, cursorx, cursortype, cursorthickness, cursorcolour);
    const int32_t sy = staves[currentstave]->sy;
    if (scroll) scrollpointintoview(QPoint(cursorx, sy));
    cursory = sy;
    cursordrawnx = cursorx;
    cursorshown = show;
    repaintpage();
}

void TMDIChild::redrawband(uint8_t page, int32_t y1, int32_t y2)
{
    uint16_t first = 0, last = 0;
    if (y1 < y2) {
        for (int s = 1; s <= stavecount; ++s) {
            if (!staves[s] || staves[s]->pagen != page) continue;
            const Tstaverecord &r = *staves[s];
            if ((r.miny >= y1 && r.miny <= y2) || (r.maxy >= y1 && r.maxy <= y2)) {
                if (first == 0) first = uint16_t(s);
                last = uint16_t(s);
            }
        }
    }
    if (first == 0) {
        drawall(page);
        return;
    }
    const bool hadcursor = cursorshown && currentstave >= first && currentstave <= last;
    erasestaves(first, last);
    redrawstaves(first, last);
    if (hadcursor) {
        cursorshown = false; // the erase took the cursor with it
        showeditcursor(true, false);
    }
    repaintpage();
}

} // namespace sv
