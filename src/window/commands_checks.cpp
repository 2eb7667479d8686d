/*
 * Checks bar lengths in three ways: over a page or the whole score, at the focused barline, and at
 * the bar under the last press. Each way calls checkbarlengths, which returns a count, and then
 * reads the errors from the shared list midievents, where entries 1 to that count are used. The
 * text for an entry must therefore be made before another check runs. The wide check opens a list
 * window whose callback leads back to showproblembar, while the two narrow ones answer with a
 * message box.
 */
#include "window/commands_checks.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "window/commandsupport.h"
#include "window/mdichild.h"

#include "dialogs/badbarform.h"
#include "dialogs/checkbarsdialog.h"

#include "layout/barlengthcheck.h"
#include "layout/barrests.h"
#include "model/barerrors.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/uihooks.h"

#include <QPointer>
#include <QPushButton>

#include <cstdio>
#include <cstring>
#include <memory>

namespace sv {

// Handed to checkbarlengths by the wide check only; the two narrow checks pass false instead.
bool barcheckbracedparts = false;
// Stays -1 until the check dialog is first confirmed, then holds 0 for separate parts or 1 for
// braced ones.
int32_t problembargrouping = -1;

namespace {

// Also serves as a marker: acchecklastbarExecute compares its final text with this one to choose
// the icon.
constexpr const char *noproblems = "No problems found.";

// The hourglass while a check runs, taken back however the check ends.
struct Tbusy {
    Tbusy() { uihooks().setbusycursor(true); }
    ~Tbusy() { uihooks().setbusycursor(false); }
    // A copy would take the hourglass away a second time, so copying is ruled out.
    Tbusy(const Tbusy &) = delete;
    Tbusy &operator=(const Tbusy &) = delete;
};

// Builds a heading from the user's word for a bar: with "bar" and " check" it gives "Bar check".
std::string barheading(const char *tail)
{
    return capitalisefirst(termbar()) + tail;
}

// The stave's barlines numbered 1, 2, 3 ... for reading only: the score
// keeps the numbers its barlines carry.
class Tbarlinenumbers {
public:
    // The whole stave record is copied before numberbarlines overwrites the numbers, so the order
    // of initialiser and body matters. The stave must exist, as its pointer is followed unchecked.
    Tbarlinenumbers(Tscore &score, uint16_t s)
        : score_(score), stave_(s), kept_(std::make_unique<Tstaverecord>(*score.staves[s]))
    {
        numberbarlines(score, s);
    }
    // The complete record is put back, not just the numbers: any other change made to this stave
    // during the object's life is lost too. Keep the scope to reading.
    ~Tbarlinenumbers() { *score_.staves[stave_] = *kept_; }
    Tbarlinenumbers(const Tbarlinenumbers &) = delete;
    Tbarlinenumbers &operator=(const Tbarlinenumbers &) = delete;

private:
    Tscore &score_;
    uint16_t stave_;
    std::unique_ptr<Tstaverecord> kept_;
};

} // namespace

std::string barproblemtext(int entry)
{
    // Entry 0 is never a result, so valid entries run from 1 to size - 1; others get the harmless
    // text instead of an access outside the list.
    if (entry < 1 || size_t(entry) >= midievents.size()) return noproblems;
    const Tbarerror &e = midievents[size_t(entry)];
    if (e.notimesig > 1) return noproblems;
    char text[600];
    // A notimesig of 0 picks the mismatch message and 1 the one for a missing time signature;
    // higher values have already returned. The loaded text is the format string, so its
    // placeholders must fit three strings in this order. Output beyond 599 characters is cut.
    std::snprintf(text, sizeof text, loadstr(e.notimesig == 0 ? msgmismatch : msgnotimesig).c_str(),
                  termbar().c_str(), formatcrotchets(e.previousbar).c_str(), formatcrotchets(e.time).c_str());
    return text;
}

void acBarcheckExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    uint16_t first = 1, last = score.stavecount;
    {
        Tformcheckbars dialog(score, &w, uint16_t(w.shownpage));
        const int result = w.showdialog(dialog);
        if (dialog.extent() == 0) {
            first = firststaveonpage(score, uint16_t(w.shownpage));
            last = laststaveonpage(score, uint16_t(w.shownpage));
        }
        barcheckbracedparts = !dialog.separateparts();
        if (result == mrok) problembargrouping = dialog.separateparts() ? 0 : 1;
        if (result != mrok) return;
    }
    // A page for which no first stave is found leaves first at 0, and there is nothing to check.
    if (score.stavecount == 0 || first < 1) return;
    Tbadbarform *list = badbarform();
    if (list->isVisible()) list->hide();
    bool aborted = false;
    int32_t found = 0;
    {
        // The inner scope ends the hourglass before a message box or the list waits for the user.
        Tbusy busy;
        found = checkbarlengths(score, w.session(), first, last, barcheckbracedparts, aborted, true, everyhead,
                                barcheckbracedparts);
    }
    if (found == 0) {
        std::string text = "Congratulations! No " + termbar() + " length errors found.";
        if (aborted) text += " (but note that the process was aborted)";
        showmessagebox(barheading(" check"), text, mtconfirmation, mbok);
        return;
    }
    w.drawbarcheckmarks(true);
    list->setWindowTitle(toqstring("Possible problem " + termbar() + "s"));
    list->showaborted(aborted);
    // The list stays open after this function returns and may outlive the window. QPointer turns
    // null when the window is destroyed, and the callback then does nothing.
    QPointer<TMDIChild> window(&w);
    list->showbar = [window](uint16_t stave, int32_t bar) {
        if (window) showproblembar(*window, stave, bar);
    };
    list->setcaptionline("To see a bar, click it and select 'Show'");
    list->setfootline("To erase the ?s press F5 (Page>Refresh)");
    // Showing the list words its instruction in the user's terminology.
    list->show();
    list->FormShow(w.document());
    list->activateWindow();
    list->bbcancel->setFocus();
}

// Brings the given bar into view and puts the cursor in it. A pending insertion is completed and
// the cursor hidden first, before the page and the stave change under them.
void showproblembar(TMDIChild &w, uint16_t stave, int32_t bar)
{
    Tscore &score = w.score();
    if (stave < 1 || stave > score.stavecount || !score.staves[stave]) return;
    w.completeinsertion(false);
    w.showeditcursor(false, true);
    w.gotopage(score.staves[stave]->pagen, true);
    w.setcurrentstave(firststaveonpage(score, score.staves[stave]->pagen), true);
    // The cursor goes to the page's top stave and then moves by the difference: from top stave 5
    // to stave 7 is a move of 2.
    w.movecursorstave(int32_t(stave) - int32_t(w.session().currentstave));
    w.showeditcursor(false, true);
    uint16_t first = stave, last = stave;
    systemextent(score, stave, first, last);
    const Tstaverecord &r = *score.staves[first];
    int32_t counted = 0;
    // Barlines are counted on the system's first stave, and bar n begins after barline n - 1. For
    // bar 3 the second barline is sought and the cursor set 10 to its right. Bar 1 skips the loop,
    // and with too few barlines the cursor also keeps its x.
    for (int k = 1; k <= lastobject(r) && bar > 1; ++k) {
        if (r.objects[k].typ != okbarline) continue;
        if (++counted == bar - 1) {
            w.session().cursorx = r.objects[k].x + 10;
            break;
        }
    }
    w.showeditcursor(true, true);
    w.drawbarcheckmarks(true);
}

void acchecklastbarExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.focusstave < 1 || session.focusstave > score.stavecount || session.focusobject == 0 ||
        !score.staves[session.focusstave])
        return;
    const uint16_t s = uint16_t(session.focusstave);
    bool aborted = false;
    const int32_t found = checkbarlengths(score, session, s, s, false, aborted, false, everyhead, false);
    const std::string heading = barheading(" length check");
    if (found == 0) {
        showmessagebox(heading, noproblems, mtinformation, mbok);
        return;
    }
    int32_t barline = 0;
    {
        // The errors name bars by their count on the stave, so the focused barline is read while
        // the stave carries such a count. The score's own numbers return at the end of the block.
        Tbarlinenumbers numbers(score, s);
        if (session.focusobject >= 1 && session.focusobject <= score.staves[s]->nobj)
            barline = score.staves[s]->objects[session.focusobject].barline.bn;
    }
    std::string text = noproblems;
    // There is no break, so if several entries match, the text of the last one is shown.
    for (int32_t i = 1; i <= found; ++i) {
        const Tbarerror &e = midievents[size_t(i)];
        if (e.stave == s && e.bar == barline && e.notimesig <= 1) text = barproblemtext(i);
    }
    showmessagebox(heading, text, text == noproblems ? mtinformation : mterror, mbok);
}

void acCheckbarlenExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    const QPoint at = w.mousedownpoint;
    // The press chooses the stave nearest to it, so the cursor stave plays no part here.
    const uint16_t s = nearestpagestave(score, at.x(), at.y());
    if (!isstave(score, s)) return;
    uint16_t sysfirst = 0, syslast = 0, groupfirst = 0, grouplast = 0;
    systemextent(score, s, sysfirst, syslast);
    stavegroupextent(score, s, groupfirst, grouplast, false, true);
    bool aborted = false;
    const int32_t found = checkbarlengths(score, w.session(), s, s, false, aborted, false, everyhead, false);
    std::string text = noproblems;
    if (found > 0) {
        int32_t bar = 0;
        {
            // The bar under the press is found on the system's first stave, which needs the
            // temporary numbers, although the check ran on stave s.
            Tbarlinenumbers numbers(score, sysfirst);
            bar = barnumberat(score, sysfirst, at.x());
        }
        for (int32_t i = 1; i <= found; ++i) {
            const Tbarerror &e = midievents[size_t(i)];
            // An error on any stave of the group counts if its bar matches, and the first such
            // entry is taken.
            if (e.stave < groupfirst || e.stave > grouplast || e.bar != bar) continue;
            text = barproblemtext(i);
            break;
        }
    }
    showmessagebox(barheading(" length check"), text, mtinformation, mbok);
}

namespace {

// The first two rows share a handler, so a press on a problem mark repeats the check of that bar
// instead of recalling the earlier result.
const Tcommandrow checksrows[] = {
    {"miCheckbarlength", "Bars1,pumstave", 7070, "", "Check this one bar length", "", false,
     [](TMDIChild &w) { acCheckbarlenExecute(w); },
     nullptr},
    // The menu of a problem bar's mark: the check of the bar under the press.
    {"miBadbarInformation", "pumbadbar", 7075, "", "Information", "", false,
     [](TMDIChild &w) { acCheckbarlenExecute(w); },
     nullptr},
    {"acBarcheck", "Bars1,Tools1", 7080, "mibarcheck", "Check bar lengths", "Shift+F8", false,
     [](TMDIChild &w) { acBarcheckExecute(w); },
     nullptr},
    {"acchecklastbar", "Bars1,pumbarline", 7090, "", "Check last bar", "", false,
     [](TMDIChild &w) { acchecklastbarExecute(w); },
     nullptr},
};

} // namespace

std::span<const Tcommandrow> checkscommandrows() { return checksrows; }

} // namespace sv
