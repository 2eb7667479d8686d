// Kinds whose property dialogs are still to come: the command says so and
// changes nothing.
#include "window/attributeedits.h"

#include "window/commandsupport.h"

namespace sv {

void editlines(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Line Properties");
}

void editcurves(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Curve Attributes");
}

void edithairpins(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Hairpin Attributes");
}

} // namespace sv
