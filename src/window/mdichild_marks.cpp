// The edit cursor and partial redraws of the shown page: the window
// decides when the marks of editing are drawn.
#include "window/mdichild.h"

#include "layout/drawprep.h"
#include "model/common.h"
#include "model/session.h"
#include "model/systems.h"
#include "render/draw.h"
#include "model/staves.h"
#include "operations/tabstaves.h"
#include "render/editmarks.h"
#include "render/pagefurniture.h"
#include "services/programstate.h"


namespace sv {

void TMDIChild::showeditcursor(bool show, bool scroll)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    if (focussuppressed) show = false;
    if (rendertobitmap || session.editmode == emhead || session.editmode == emfoot) return;
    if (session.currentstave == 0 || session.currentstave > sc.stavecount || !sc.staves[session.currentstave] ||
        cursorshown == show)
        return;
    // Hit tests and octave marks read the line offsets the cursor lays out.
    tabextent(sc, session.currentstave);
    draweditcursor(sc, session.currentstave, session.cursorx, cursortype, cursorthickness, cursorcolour);
    const int32_t sy = sc.staves[session.currentstave]->sy;
    if (scroll) scrollpointintoview(QPoint(session.cursorx, sy));
    cursory = sy;
    cursordrawnx = session.cursorx;
    cursorshown = show;
    repaintpage();
}

bool TMDIChild::focusonshownpage()
{
    Tsession &se = session();
    const Tscore &sc = score();
    if (se.focusstave < 1 || !isstave(sc, uint16_t(se.focusstave))) return true;
    const Tstaverecord &r = *sc.staves[se.focusstave];
    if (se.focusobject < 1 || se.focusobject > r.nobj || se.focusobject >= objectslots || r.pagen == shownpage)
        return true;
    se.focusstave = se.focusobject = -1;
    return false;
}

uint8_t TMDIChild::showfocusobject(Tink ink, bool erase)
{
    const bool hide = session().editmode != emmovingobject && cursorshown;
    if (hide) showeditcursor(false, false);
    uint8_t result = 0;
    if (focusonshownpage()) {
        const Tpagelayout laid = layoutfocus(score(), session());
        result = redrawfocusobject(laid.score(), session(), ink, erase);
    }
    if (hide) showeditcursor(true, true);
    repaintpage();
    return result;
}

// The focus mark is the edit cursor, with the focus object's highlight
// when there is one: whoever draws on the page under the cursor hides it
// first, so its xor drawing never lands on new ink.
void TMDIChild::drawfocus(bool show)
{
    if (!show) showeditcursor(false, false);
    if (session().focusstave >= 0) showfocusobject(Tink{show ? editcolour : inkcolour, false}, false);
    if (show) showeditcursor(true, true);
}

void TMDIChild::showcurrentobject(bool show)
{
    const bool hadfocus = cursorshown;
    if (hadfocus) drawfocus(false);
    {
        int slot = 0;
        const Tpagelayout laid = layoutcurrentobject(score(), session(), show, slot);
        sv::showcurrentobject(laid.score(), session(), slot, show);
    }
    // A sign's or rest's ghost is wiped in paper: the music it lay over is
    // drawn again (a pending note's chord is drawn again with it).
    const Tsession &s = session();
    const Tobjectrecord &t = s.inserttemplate;
    if (!show && s.inserting && !(t.typ == oknote && !t.note.rest)) redrawstaves(s.currentstave, s.currentstave);
    if (hadfocus) drawfocus(true);
    repaintpage();
}

void TMDIChild::drawheaderfooterview(int p, Bitmap &image, bool gutterleft, bool details)
{
    Tscore &sc = score();
    const Tpreviewrects rects = previewrects(sc, image.width(), gutterleft);
    clearpreview(image.canvas());
    if (details) {
        drawall(uint16_t(p));
        showeditcursor(false, false);
        Canvas &c = image.canvas();
        const CopyMode keep = c.copymode;
        c.copymode = CopyMode::SrcAnd; // dark in either stays dark
        c.StretchDraw(QRect(rects.music.topLeft(), rects.music.size()), pageimage.image(),
                      QRect(0, 0, pageimage.width(), pageimage.height()), false);
        c.copymode = keep;
        if (sc.staves[0]) {
            for (int k = 1; k <= sc.staves[0]->nobj; ++k) {
                const uint8_t kind = sc.staves[0]->objects[k].typ;
                if (kind == okheadertext)
                    drawpreviewheaderfootertext(sc, c, k, p + sc.scoreoptions.startpage - 1, rects.header);
                else if (kind == okfootertext)
                    drawpreviewheaderfootertext(sc, c, k, p + sc.scoreoptions.startpage - 1, rects.footer);
            }
        }
    }
    for (int s = 1; s <= sc.stavecount; ++s) {
        if (!sc.staves[s] || sc.staves[s]->pagen != p || sc.staves[s]->invisible) continue;
        const Tstaverecord &r = *sc.staves[s];
        drawpreviewstavelines(sc, image.canvas(), r.minx, r.maxx, details, rects.music, stavespacing(sc, uint16_t(s)),
                              r.lines, r.sy);
        if (!details) drawpreviewstaveends(sc, image.canvas(), uint16_t(s), rects.music);
    }
}

void TMDIChild::redrawband(uint16_t page, int32_t y1, int32_t y2)
{
    Tscore &sc = score();
    uint16_t first = 0, last = 0;
    if (y1 < y2) {
        for (int s = 1; s <= sc.stavecount; ++s) {
            if (!sc.staves[s] || sc.staves[s]->pagen != page) continue;
            const Tstaverecord &r = *sc.staves[s];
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
    const bool cursorhere = session().currentstave >= first && session().currentstave <= last;
    erasestaves(first, last);
    redrawstaves(first, last);
    if (cursorhere) {
        cursorshown = false; // the erase took the cursor with it
        showeditcursor(true, false);
    }
    repaintpage();
}

} // namespace sv
