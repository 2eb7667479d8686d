// Kinds whose property dialogs are still to come: the command says so and
// changes nothing.
#include "window/attributeedits.h"

#include "window/commandsupport.h"

namespace sv {

void edittexts(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Text Attributes and font");
}

} // namespace sv
