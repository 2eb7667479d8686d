// The insertion point and the pending object moved by key in Music and
// Keyboard entry: left and right by pixels or to the next object, up and
// down by octaves or staves, and from system to system.
#include "window/mdichild.h"
#include "window/mdichild_entry.h"
#include "window/commands_text.h"

#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "model/systems.h"
#include "operations/queries.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/uihooks.h"

namespace sv {

void TMDIChild::horizontalkeymove(int32_t delta)
{
    if (editmode == emtext) {
        movetexttool(*this, delta, 0);
        return;
    }
    if (editmode == emsymbol) {
        const QPoint p = pointerposition();
        movemouseto(p.x() + delta, p.y());
        return;
    }
    if (editmode != 1 && editmode != 25) return;
    if (editmode == 1 && inserting) {
        drawfocus(false);
        showcurrentobject(false);
        cursorx += delta;
        if (isnotelike(inserttemplate))
            cursorx = std::clamp<int32_t>(cursorx, pendingrect.left(), pendingrect.right());
        else
            pendingrect = QRect(QPoint(0, 0), QPoint(2147483647, 2147483647));
        inserttemplate.x = int16_t(cursorx);
        mirrorpending();
        showcurrentobject(true);
        drawfocus(true);
        return;
    }
    if (editmode == 1 && focusopen) return; // moving the focus object is not built here
    const bool shown = cursorshown;
    if (shown) showeditcursor(false, false);
    cursorx += delta;
    if (shown) showeditcursor(true, true);
}

void TMDIChild::verticalkeymove(bool up, bool large)
{
    const int32_t delta = (up ? -1 : 1) * (large ? 5 : 1);
    if (editmode == emtext) {
        movetexttool(*this, 0, delta);
        return;
    }
    if (editmode == emsymbol) {
        const QPoint p = pointerposition();
        movemouseto(p.x(), p.y() + delta);
        return;
    }
    if (editmode != 1) return;
    if (inserting)
        movependingvertically(up);
    else if (!focusopen)
        movecursorstave(up ? -1 : 1);
}

void TMDIChild::movependingvertically(bool up)
{
    Tstaverecord *rp = cursorrecord();
    if (!rp || !inserting) return;
    const Tstaverecord &r = *rp;
    const int step = (up ? 1 : -1) * (r.lines == 5 ? 7 : 1);
    Tobjectrecord &t = inserttemplate;
    if (t.typ == oknote && !t.note.rest) {
        const int32_t y = t.y - 5 * step;
        if (y < 0 || y > pageimage.height()) {
            showmessageonce(214, 3, false);
            return;
        }
        if (t.note.s == 3 && ((t.note.p >= 0) != (t.note.p + step >= 0))) droppendingbeam();
    }
    showcurrentobject(false);
    const int half = stavespacing(currentstave) / 2;
    if (t.typ == oknote) {
        Tnotedata &n = t.note;
        if (r.lines == 1) {
            const int s1 = up ? 1 : -1;
            n.p = int8_t(n.rest ? n.p + s1 : std::clamp(n.p + s1, -1, 1));
        } else {
            n.p = int8_t(std::clamp(n.p + (n.rest ? (up ? 2 : -2) : step), -127, 127));
        }
        t.y = r.sy - half * n.p;
        defaultnote.p = n.p;
    } else if (t.typ == okaccidental) {
        t.acc.ap = int8_t(std::clamp(t.acc.ap + step, -127, 127));
        t.y = r.sy - half * t.acc.ap;
    } else if (t.typ == okarpeggiando) {
        t.y -= step;
    }
    mirrorpending();
    showcurrentobject(true);
}

bool TMDIChild::movetonextobjectx(int direction, int32_t x, bool focus)
{
    const uint16_t s = focus && focusstave > 0 ? uint16_t(focusstave) : currentstave;
    if (!isstave(s)) return false;
    uint16_t first = s, last = s;
    systemextent(s, first, last);
    bool found = false;
    int32_t best = 0;
    for (uint16_t t = first; t <= last; ++t) {
        const Tstaverecord &r = *staves[t];
        int end = lastobject(r);
        if (inserting && t == currentstave) --end;
        for (int k = 1; k <= end; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != okclef && (o.typ != oknote || objectisfullbarrest(o))) continue;
            if (direction > 0 ? o.x <= x : o.x >= x) continue;
            if (!found || (direction > 0 ? o.x < best : o.x > best)) best = o.x;
            found = true;
        }
    }
    if (found) horizontalkeymove(best - x);
    return found;
}

void TMDIChild::movetosystem(int direction)
{
    if (!isstave(currentstave)) return;
    // At the page's edge: the previous page's last system, or the next page.
    if (direction > 0 && laststaveofsystem(currentstave) == laststaveonpage(uint16_t(shownpage))) {
        if (shownpage < scorepagecount) gotopage(uint16_t(shownpage + 1), true);
        return;
    }
    if (direction < 0 && firststaveofsystem(currentstave) == firststaveonpage(uint16_t(shownpage))) {
        if (shownpage > 1) gotostave(firststaveofsystem(laststaveonpage(uint16_t(shownpage - 1))), true, true);
        return;
    }
    droppendingbeam();
    completeinsertion(false);
    const bool shown = cursorshown;
    if (shown) showeditcursor(false, false);
    int s = currentstave;
    if (direction > 0) s = laststaveofsystem(currentstave) + 1;
    else s = firststaveofsystem(uint16_t(firststaveofsystem(currentstave) - 1));
    if (s < 1) s = stavecount;
    if (s > stavecount) s = 1;
    setcurrentstave(uint16_t(s), true);
    if (shown) showeditcursor(true, true);
    scrollpointintoview(QPoint(cursorx, staves[s]->sy));
}

} // namespace sv
