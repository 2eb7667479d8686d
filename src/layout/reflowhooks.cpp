/*
 * Keeps the dialogs in use behind one unowned pointer; an installed object must outlive its use.
 */
#include "layout/reflowhooks.h"

namespace sv {

namespace {
Treflowdialogs silent;
Treflowdialogs *installed = &silent;
} // namespace

Treflowdialogs &reflowdialogs()
{
    return *installed;
}

void installreflowdialogs(Treflowdialogs *dialogs)
{
    installed = dialogs ? dialogs : &silent;
}

} // namespace sv
