// The edit modes as far as the mouse needs them, until the set-mode state
// machine of the window lands: the entry actions of the block, selecting
// and moving modes, and the return to Music.
#include "window/mdichild.h"

#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/objectpoints.h"
#include "model/selection.h"
#include "model/systems.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "render/objectdraw.h"
#include "services/programstate.h"

namespace sv {

uint8_t previouseditmode = 0;

int16_t TMDIChild::editmodecursor(uint8_t m)
{
    static const int16_t cursors[26] = {0, 0, -3, 5, 18, 5, 0, 2, -1, 1, 4, 1, -3, 19, 12, 3, 3, 9, 16, 0, 15, 20, -11, -11, 0, 0};
    return m < 26 ? cursors[m] : 0;
}

void TMDIChild::setmode(uint8_t m)
{
    if (m == editmode) return;
    if (m == emmusic && editmode == 18 && (previouseditmode == emhead || previouseditmode == emfoot))
        m = previouseditmode;
    previouseditmode = editmode;
    editmode = m;
    if (m != emmoving) setimagecursornumber(editmodecursor(m));
    const QPoint p = pointerposition();
    switch (m) {
    case emmusic:
        blockend = blockstart;
        if (previouseditmode == emselecting) drawselection(inkcolour, false);
        selectioncount = 0;
        if (previouseditmode == 3) showeditcursor(false, false);
        break;
    case 2:
        dragpoint = p;
        break;
    case 3:
        blockstart = blockend = p;
        break;
    case emselecting:
        selectioncount = 0;
        changeselection(focusstave, focusobject, 1, 0);
        if (focusstave >= 0 && focusobject >= 1) drawobject(uint16_t(focusstave), focusobject, selectingcolour, false, false, false);
        break;
    case emmoving: {
        showeditcursor(false, false);
        uint16_t first = uint16_t(focusstave), last = uint16_t(focusstave);
        systemextent(uint16_t(focusstave), first, last);
        if (last > first) undosaverange(first, last, uorange);
        else undosavestave(int16_t(focusstave), uoinplace, true);
        dragpoint = p;
        dragorigin = QPoint(staves[focusstave]->objects[focusobject].x, staves[focusstave]->objects[focusobject].y);
        break;
    }
    default:
        break;
    }
    moverect = QRect(QPoint(-2147483647, -2147483647), QPoint(2147483647, 2147483647));
    if (m == emmoving) {
        Tpagerect r;
        objectredrawrect(uint16_t(focusstave), focusobject, {p.x(), p.y()}, r);
        moverect = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    }
    checkautosaveready();
    repaintpage();
}

} // namespace sv
