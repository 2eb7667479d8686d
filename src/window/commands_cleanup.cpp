#include "window/commands_cleanup.h"

#include "window/edittransaction.h"
#include "window/mdichild.h"

#include "layout/stavehelpers.h"
#include "model/common.h"
#include "model/defaultnames.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/importtexts.h"
#include "operations/staveservices.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <string>

namespace sv {

namespace {

constexpr int msgduplicatefermata = 1111, msghuntthepiano = 3100, msghuntfailed = 3101;

} // namespace

void miDeleteoffscreenobjectsClick(TMDIChild &w)
{
    if (showmessagebox("Tidying",
                       "This operation deletes the off-paper (ie invisible) objects on this page. Continue?\r(of "
                       "course you can always undo anyway)",
                       mtconfirmation, mbyes | mbno) != mryes)
        return;
    if (stavecount == 0) return;
    Tedit edit(w, 1, stavecount, uorange);
    const uint16_t page = uint16_t(w.shownpage);
    const int n = deleteoffplateobjects(firststaveonpage(page), laststaveonpage(page), true);
    showmessagebox("Tidying",
                   n == 0   ? "No objects found off-screen"
                   : n == 1 ? "1 object removed."
                            : std::to_string(n) + " objects removed.",
                   mtinformation, mbok);
    // Nothing found: the step is taken back by leaving without commit.
    if (n > 0) edit.commit(Tedit::redrawpage);
}

void miSeparateHyphensinLyricsClick(TMDIChild &w)
{
    if (showmessagebox("Hyphen separation",
                       "This routine separates final hyphens from text words (eg \"in-\") so that the \"-\" is a "
                       "word in its own right.\r\rSometimes older scores created can have this phenomenon.\r\rShall I "
                       "continue?",
                       mtconfirmation, mbyes | mbno) != mryes)
        return;
    if (stavecount == 0) return;
    Tedit edit(w, 1, stavecount, uorange);
    for (uint16_t s = 1; s <= stavecount; ++s)
        if (staves[s]) separatelyrichyphens(*staves[s]);
    edit.commit(Tedit::redrawpage);
}

void miDelDuplicFermataClick(TMDIChild &w)
{
    if (showmessagebox("Delete duplicate fermata", loadstr(msgduplicatefermata), mtconfirmation, mbyes | mbno) !=
        mryes)
        return;
    // One step of the whole score and a redraw: the emptied marks would
    // otherwise stay on the page and could not be taken back.
    Tedit edit(w, 1, stavecount, uorange);
    int n = 0;
    for (uint16_t s = 1; s <= stavecount; ++s) n += deleteduplicatefermatas(s);
    if (n > 0) edit.commit(Tedit::redrawpage);
    showmessagebox("Delete duplicate fermata",
                   n == 0   ? "No duplicate fermata found, so none deleted."
                   : n == 1 ? "One fermata deleted."
                            : std::to_string(n) + " fermata signs deleted.",
                   mtinformation, mbok);
}

void acHuntthepianoExecute(TMDIChild &w)
{
    if (stavecount == 0) return;
    Tedit edit(w, 1, stavecount, uoeverystave);
    if (showmessagebox("Hunt the piano", loadstr(msghuntthepiano), mtconfirmation, mbok | mbabort) != mrok) return;
    const int r = alignbraces(1, stavecount, false);
    if (r == 0) {
        edit.commit(Tedit::redrawpage);
        return;
    }
    showmessagebox("Hunt the piano", loadstr(msghuntfailed + r - 1), mterror, mbok);
    // Whatever the search had braced already goes back with the step.
}

} // namespace sv
