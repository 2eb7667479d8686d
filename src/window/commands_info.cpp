#include "window/commands_info.h"

#include "dialogs/textinfo.h" // upward: the command shows the text information window
#include "window/mdichild.h"

#include "model/common.h"
#include "model/selection.h"
#include "operations/textstorage.h"
#include "render/draw.h"
#include "services/helprouter.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/terminology.h"

#include <cstdio>

namespace sv {

namespace {

bool simpletext(uint8_t kind) { return kind == oktext || kind == okheadertext || kind == okfootertext; }

} // namespace

int textpiececount(uint16_t stave, int object)
{
    if (stave > stavecount || !staves[stave]) return 1;
    const Tstaverecord &r = *staves[stave];
    int n = 1, k = object;
    // A link may only point onward within the stave; a bad one ends the walk.
    for (int guard = 0; guard < 255 && k >= 1 && k <= r.nobj; ++guard) {
        const Tobjectrecord &o = r.objects[k];
        const int link = simpletext(o.typ) ? o.text.link : o.typ == okfulltext ? o.ftext.flink : 0;
        if (link == 0 || link > r.nobj) break;
        ++n;
        k = link;
    }
    return n;
}

void miTextInformationClick(TMDIChild &w)
{
    if (selectioncount == 0 && focusstave >= 0 && focusobject >= 0) changeselection(focusstave, focusobject, 1, 0);
    if (selectioncount == 0) return;
    Tobjectrecord o{};
    if (!getselectedobject(1, o)) return;
    const uint16_t s = selection[1].stave;
    const int k = selection[1].object;
    const bool simple = simpletext(o.typ);
    const uint8_t fontnumber = simple ? o.text.font : o.ftext.ffnt;
    const uint8_t flags = simple ? o.text.tatt : o.ftext.fatt;
    const Tscorefont &font = scorefonts[fontnumber];
    {
        TTextinfo info(&w);
        info.settext(objecttext(s, k, false));
        info.setobjectcount(simple || o.typ == okfulltext ? textpiececount(s, k) : 1);
        info.setfontname(font.name + " (" + fontstylenames(font.style) + ")");
        info.setfontsize(font.size);
        info.setattributes(objectflagstext(flags));
        info.setfunction(o.ttyp);
        info.setalignment(o.tal);
        w.showdialog(info);
    }
    if (editmode == emmusic && w.focusopen) selectioncount = 0;
}

std::string barlineinformation(uint16_t stave, int object)
{
    Tobjectrecord o{};
    if (!getobject(stave, object, o)) return {};
    char time[32];
    std::snprintf(time, sizeof time, "%g", double(o.timepos));
    return "Stave number      = " + std::to_string(stave) + "\rObject number     = " + std::to_string(object) +
           "\rBar number        = " + std::to_string(o.barline.bn) +
           "\rForced bar number = " + std::to_string(o.barline.fbn) + "\rBartime           = " + time;
}

void mibarInformationClick(TMDIChild &)
{
    if (selectioncount == 0) return;
    showmessagebox(capitalisefirst(termbar()) + " information",
                   barlineinformation(selection[1].stave, selection[1].object), mtinformation, mbok);
}

void miStaveGuideClick(TMDIChild &) { showhelptopic(2000); }

void miLayoutGuideClick(TMDIChild &) { showhelptopic(13000); }

} // namespace sv
