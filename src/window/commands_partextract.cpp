#include "window/commands_partextract.h"

#include "window/mdichild.h"

#include <cstdint>

#include "dialogs/partexform.h"

namespace sv {

void acPartExtractExecute(TMDIChild &w)
{
    bool changed = false;
    {
        TPartExForm wizard(&w);
        w.showdialog(wizard);
        changed = wizard.changedscore;
    }
    if (changed) w.setmodified(true);
    w.drawall(uint8_t(w.shownpage));
}

} // namespace sv
