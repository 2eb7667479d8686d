#include "window/presshold.h"

#include "window/commands_stave.h"
#include "window/commandsupport.h"
#include "window/mdichild.h"

#include "layout/hitboxes.h"
#include "model/common.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/scoreservices.h"
#include "render/objectdraw.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/library1.h"
#include "services/terminology.h"
#include "model/toolstate.h"

#include <QTimer>

namespace sv {

namespace {

// The stave of the page shown whose band holds the point; 0 when none.
uint16_t staveatpoint(const TMDIChild &w, QPoint p)
{
    const uint16_t page = uint16_t(w.shownpage);
    for (uint32_t s = firststaveonpage(page); s >= 1 && s <= laststaveonpage(page) && s <= stavecount; ++s)
        if (pointonstaveband(int32_t(s), {p.x(), p.y()})) return uint16_t(s);
    return 0;
}

} // namespace

void TimerHoldTimer(TMDIChild &w)
{
    w.TimerHold->stop();
    if (!readsettingbool("Options", "AllowHold", false)) return;
    const QPoint at(w.mousedownx, w.mousedowny);
    const bool selected = focusstave > 0 && focusobject > 0 && isselected(focusstave, focusobject);
    Tobjectrecord focus;
    const bool hasfocus = focusstave > 0 && focusobject > 0 && getfocusobject(focus);
    const bool shift = shiftdown();

    if ((editmode == emmusic || editmode == emselecting) && hasfocus && focus.typ == oknote && shift) {
        playclick();
        if (editmode != emselecting) w.setmode(emselecting);
        // The note's whole beam group on its stave.
        changeselection(focusstave, focusobject, selected ? 0 : 1, 2);
        w.showfocusobject(selectingcolour, false, false);
        drawselectionrange(1, selectioncount, selectingcolour);
        w.holdacted = true;
        w.repaintpage();
        return;
    }
    if (editmode == emmusic && !shift) {
        if (const uint16_t s = staveatpoint(w, at)) {
            playclick();
            focusstave = s;
            focusobject = -1;
            w.setcurrentstave(s, false);
            acStaveAttributesExecute(w);
            w.setmode(emmusic);
            w.redrawstave(s);
            w.drawfocus(true);
            return;
        }
        if (!hasfocus || focus.typ == oknothing) {
            playclick();
            w.setmode(emblocksoon);
            dragpoint = at;
            w.setcurrentstave(nearestpagestave(at.x(), at.y()), false);
            w.drawcrosshair(crosshairpoint, blockcolour);
            crosshairpoint = QPoint(-1, -1);
            w.setmode(emdefblock);
            blockstart = blockend = at;
            w.repaintpage();
            return;
        }
    }
    if (editmode == emmovingobject) {
        playclick();
        w.holdacted = true;
        w.openfocusproperties();
        if (focusstave >= 1 && focusstave <= stavecount && focusobject >= 1)
            w.finishobjectmove(uint16_t(focusstave), uint8_t(focusobject), false);
        w.setmode(previouseditmode);
        if (isstave(uint16_t(focusstave))) w.redrawstave(uint16_t(focusstave));
        w.drawfocus(true);
    }
}

} // namespace sv
