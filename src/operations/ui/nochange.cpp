/*
 * Preselects a radio group's "No change" item and limits its columns.
 */
#include "operations/ui/nochange.h"

#include "operations/textstorage.h"
#include "services/textcodec.h"
#include "services/ui/radiogroup.h"

namespace sv {

void selectnochange(TRadioGroup &group)
{
    for (int i = 0; i < group.itemcount(); ++i) {
        // Only the letters count, so a caption like "&No change" matches too.
        if (isnochangecaption(fromqstring(group.itemcaption(i)))) {
            group.setitemindex(i);
            break;
        }
    }
    if (group.itemcount() < group.columns()) group.setcolumns(group.itemcount());
}

} // namespace sv
