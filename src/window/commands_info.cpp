/*
 * Shows information about a text, a barline, a stave or the whole score, marks object positions on
 * the page image, and opens two help topics. The text and barline commands work on the first
 * selected object and turn to the focused one when nothing is selected; the stave window follows
 * the cursor stave. Fonts changed in the score information window are copied back into the score
 * after it closes, and the page is then redrawn.
 */
#include "window/commands_info.h"

#include "window/attributeedits.h"
#include "window/commandregistry.h"
#include "dialogs/scoreinfo.h"
#include "dialogs/staveinfo.h"
#include "dialogs/textinfo.h"
#include "window/mdichild.h"

#include "model/common.h"
#include "model/objectpoints.h"
#include "platform/canvas.h"
#include "model/selection.h"
#include "operations/textattributes.h"
#include "operations/textstorage.h"
#include "render/draw.h"
#include "services/helprouter.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/terminology.h"

#include <QTabWidget>

#include <cstdio>

namespace sv {

namespace {

// The tab last shown from the Information command, for this run only.
int lastinfopage = 0;

// These kinds keep their font, attributes and link in o.text, while okfulltext keeps them in
// o.ftext. Reading the wrong one of the two would give meaningless values, so this test comes
// first.
bool simpletext(uint8_t kind) { return kind == oktext || kind == okheadertext || kind == okfootertext; }

} // namespace

// Starts at the given object and follows links, counting each object reached. If object 3 links to
// 7, 7 to 9, and 9 has link 0, the answer is 3. A missing stave answers 1.
int textpiececount(const Tscore &score, uint16_t stave, int object)
{
    if (stave > score.stavecount || !score.staves[stave]) return 1;
    const Tstaverecord &r = *score.staves[stave];
    int n = 1, k = object;
    // A link may only point onward within the stave; a bad one ends the walk.
    for (int guard = 0; guard < 255 && k >= 1 && k <= r.nobj; ++guard) {
        const Tobjectrecord &o = r.objects[k];
        const int link = simpletext(o.typ) ? o.text.link : o.typ == okfulltext ? o.ftext.flink : 0;
        // Link 0 marks the last piece, and a link beyond nobj is not followed. The guard limits
        // the walk to 255 steps, so links that form a ring still end, with a count of 256 at most.
        if (link == 0 || link > r.nobj) break;
        ++n;
        k = link;
    }
    return n;
}

void miTextInformationClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // With nothing selected, the focused object is made the selection, so that the code below can
    // read selection[1] in both cases.
    if (session.selectioncount == 0 && session.focusstave >= 0 && session.focusobject >= 0)
        changeselection(score, session, session.focusstave, session.focusobject, 1, 0);
    if (session.selectioncount == 0) return;
    Tobjectrecord o{};
    if (!getselectedobject(score, session, 1, o)) return;
    uint16_t s = session.selection[1].stave;
    int k = session.selection[1].object;
    // A selection left over from another command may hold no text: the
    // report is then on the text the menu was opened on.
    if (!istextkind(o.typ)) {
        // getobject replaces o, so s and k must move along with it: the text and the piece count
        // are fetched by stave and object number, not from o.
        if (!getobject(score, session.focusstave, session.focusobject, o) || !istextkind(o.typ)) return;
        s = uint16_t(session.focusstave);
        k = session.focusobject;
    }
    const bool simple = simpletext(o.typ);
    const uint8_t fontnumber = simple ? o.text.font : o.ftext.ffnt;
    const uint8_t flags = simple ? o.text.tatt : o.ftext.fatt;
    const Tscorefont &font = score.scorefonts[fontnumber];
    {
        TTextinfo info(&w);
        info.settext(hardspacestospaces(objecttext(score, s, k, false)));
        // Only the kinds that textpiececount can follow are counted; other texts are reported as
        // one piece.
        info.setobjectcount(simple || o.typ == okfulltext ? textpiececount(score, s, k) : 1);
        info.setfontname(font.name + " (" + fontstylenames(font.style) + ")");
        info.setfontsize(font.size);
        info.setattributes(objectflagstext(flags));
        info.setfunction(o.ttyp);
        info.setalignment(o.tal);
        w.showdialog(info);
    }
    // In music mode with the focus open, the selection is dropped once the report closes, whether
    // it was made here or existed before.
    if (session.editmode == emmusic && w.session().focusopen) session.selectioncount = 0;
}

// The object must be a barline, as its kind is not tested here. An empty answer means there is no
// such object, and the caller then shows nothing. The lines are parted by "\r", and %g writes the
// time without trailing zeros: 4 gives "4" and 1.5 gives "1.5".
std::string barlineinformation(const Tscore &score, uint16_t stave, int object)
{
    Tobjectrecord o{};
    if (!getobject(score, stave, object, o)) return {};
    char time[32];
    std::snprintf(time, sizeof time, "%g", double(o.timepos));
    return "Stave number      = " + std::to_string(stave) + "\rObject number     = " + std::to_string(object) +
           "\rBar number        = " + std::to_string(o.barline.bn) +
           "\rForced bar number = " + std::to_string(o.barline.fbn) + "\rBartime           = " + time;
}

void mibarInformationClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // From the barline's own menu with nothing selected: that barline.
    uint16_t s = 0;
    int k = 0;
    // A selection goes before the focus.
    if (session.selectioncount > 0) s = session.selection[1].stave, k = session.selection[1].object;
    else if (session.focusstave >= 0 && session.focusobject >= 0) s = uint16_t(session.focusstave), k = session.focusobject;
    const std::string text = barlineinformation(score, s, k);
    if (text.empty()) return;
    showmessagebox(capitalisefirst(termbar()) + " information", text, mtinformation, mbok);
}

// Draws straight onto the page image and leaves the objects as they are. Each object gets two
// dots, the stored position after the reference point; where the dots lie apart, the two positions
// differ.
void midiagnosticClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Canvas &c = w.pageimage.canvas();
    Penbrushscope keep(c);
    auto dot = [&c](int32_t x, int32_t y, TColor colour) {
        c.pen = Pen{colour, 1, PenStyle::Solid, PenMode::Mask};
        c.brush = Brush{colour, BrushStyle::Solid};
        // The box reaches 3 before the point and 4 after it, so it is 7 across.
        c.Ellipse(x - 3, y - 3, x + 4, y + 4);
    };
    // Read as blue, green, red, the reference point is orange and the stored position blue.
    constexpr TColor reference = 0x1480FF, stored = 0xFF8000; // 0x00BBGGRR
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        // The image holds the shown page only, so staves of other pages would be marked in the
        // wrong place.
        if (!score.staves[s] || score.staves[s]->pagen != w.shownpage) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= lastobject(r); ++k) {
            Tpagepoint p;
            objectreferencepoint(score, s, k, p);
            dot(p.x, p.y, reference);
            dot(r.objects[k].x, r.objects[k].y, stored);
        }
    }
    w.repaintpage();
}

void miInformationClick(TMDIChild &w)
{
    Tscore &score = w.score();
    TStaveInfo dialog(&w);
    dialog.showstave(score, w.session(), w.session().currentstave);
    w.showdialog(dialog);
}

void miStaveGuideClick(TMDIChild &) { showhelptopic(2000); }

void miLayoutGuideClick(TMDIChild &) { showhelptopic(13000); }

// Returns the tab shown at the end, so a caller can reopen there. The callbacks hold w by
// reference, which must outlive the form.
int showscoreinformation(TMDIChild &w, int page)
{
    Tscore &score = w.score();
    TInfoForm form(w.document());
    form.setmodified = [&w] { w.changedwithoutundo(); };
    form.runchange = [&w](QDialog &d) { return w.showdialog(d); };
    form.tabs->setCurrentIndex(page);
    w.showdialog(form);
    if (form.fontschanged) {
        score.scorefonts = form.fonts();
        // The metrics are reset after the new fonts are in place and before the page is drawn;
        // otherwise it could be laid out with measurements of the old fonts.
        resetfontmetrics();
        w.drawall(uint16_t(w.shownpage));
    }
    return form.tabs->currentIndex();
}

void acInfoScoreExecute(TMDIChild &w)
{
    // Only this command updates lastinfopage; a direct call of showscoreinformation with another
    // tab leaves it unchanged.
    lastinfopage = showscoreinformation(w, lastinfopage);
}

namespace {

// A comma in the second column puts one row into two menus, as with Information. That row also
// carries nostep, matching the form's changes being reported through changedwithoutundo.
const Tcommandrow inforows[] = {
    {"InformationItem", "File1,pumpage", 1230, "", "&Information...", "", false,
     [](TMDIChild &w) { acInfoScoreExecute(w); },
     rule::scoreshownready, Tundokind::nostep},
    {"mibarInformation", "pumbarline", 7120, "", "Advanced information", "", false,
     [](TMDIChild &w) { mibarInformationClick(w); },
     nullptr},
    {"midiagnostic", "pumpage", 9190, "", "Diagnostic", "", false,
     [](TMDIChild &w) { midiagnosticClick(w); },
     nullptr},
    {"miTextInformation", "pumtext", 10100, "", "Information", "", false,
     [](TMDIChild &w) { miTextInformationClick(w); },
     nullptr},
    {"miInformation", "pumstave", 10120, "", "Information", "", false,
     [](TMDIChild &w) { miInformationClick(w); },
     nullptr},
    {"miStaveGuide", "pumstave", 10130, "", "Notation guide", "", false,
     [](TMDIChild &w) { miStaveGuideClick(w); },
     nullptr},
    {"miLayoutGuide", "pumpage", 10140, "", "Notation guide", "", false,
     [](TMDIChild &w) { miLayoutGuideClick(w); },
     nullptr},
};

} // namespace

std::span<const Tcommandrow> infocommandrows() { return inforows; }

} // namespace sv
