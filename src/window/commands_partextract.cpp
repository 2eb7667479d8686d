/*
 * Runs the part extraction wizard, marks the score as changed only when the wizard reports it, and
 * redraws the page shown either way.
 */
#include "window/commands_partextract.h"

#include "window/commandregistry.h"
#include "window/mdichild.h"

#include <cstdint>

#include "dialogs/partexform.h"

namespace sv {

void acPartExtractExecute(TMDIChild &w)
{
    bool changed = false;
    {
        TPartExForm wizard(w.document(), w.session(), &w);
        w.showdialog(wizard);
        // Copied out because the wizard is destroyed at the closing brace, before the redraw.
        changed = wizard.changedscore;
    }
    if (changed) w.changedwithoutundo();
    w.drawall(uint16_t(w.shownpage));
}

namespace {

const Tcommandrow partextractrows[] = {
    {"acPartExtract", "Tools1", 9020, "", "Part &extraction wizard", "", false,
     [](TMDIChild &w) { acPartExtractExecute(w); },
     nullptr, Tundokind::nostep},
};

} // namespace

std::span<const Tcommandrow> partextractcommandrows() { return partextractrows; }

} // namespace sv
