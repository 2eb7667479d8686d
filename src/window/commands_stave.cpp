#include "window/commands_stave.h"

#include "window/mdichild.h"

#include "layout/emptystaves.h"
#include "layout/missingstaves.h"
#include "layout/pagination.h"
#include "model/common.h"
#include "model/systems.h"
#include "model/undo.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <string>

namespace sv {

namespace {

constexpr int msgemptyinfirstsystem = 1131;
constexpr int msgnoemptystaves = 1132;
constexpr int32_t everylevel = 2147483647;
constexpr const char *heading = "Deleting empty staves";

} // namespace

int32_t deletableemptystaves(uint16_t from)
{
    int32_t n = 0;
    for (uint32_t s = from; s >= 1 && s <= stavecount; ++s) {
        const uint16_t t = uint16_t(s);
        if (systemstavecount(t) <= 1) continue;
        if (bracegroupstart(t)) {
            uint16_t first = t, last = t;
            braceextent(t, first, last);
            if (allstavesempty(first, last)) n += last - first + 1;
        } else if (staveisempty(t) && !isinbracepair(t)) {
            ++n;
        }
    }
    return n;
}

void acDelEmptyStavesExecute(TMDIChild &w)
{
    if (stavecount == 0) return;
    uint16_t first = 0, last = 0;
    systemextent(1, first, last);
    // The first system lists every stave of the score: its empty ones stay.
    for (uint16_t s = first; s <= last; ++s)
        if (staveisempty(s)) {
            showmessageonce(msgemptyinfirstsystem, everylevel, false);
            break;
        }
    const int32_t n = deletableemptystaves(uint16_t(last + 1));
    if (n == 0) {
        showmessagebox(heading, loadstr(msgnoemptystaves), mtinformation, mbok);
        return;
    }
    const std::string text =
        inttoshortstr(n) + " stave" + pluralsuffix(n) + " found to delete.\n\nPlease confirm deletion.";
    if (showmessagebox(heading, text, mtconfirmation, mbyes | mbno) != mryes) return;
    undosave(1, uoeverystave, uint16_t(stavecount));
    deleteemptystaves(uint16_t(last + 1), uint16_t(stavecount), true);
    strongrepaginate(0, true);
    currentstave = 1;
    w.drawall(1);
    updatepagecount();
}

} // namespace sv
