// Kinds whose property dialogs are still to come: the command says so and
// changes nothing.
#include "window/attributeedits.h"

#include "window/commandsupport.h"

namespace sv {

void editclefs(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Clef Attributes");
}

void editkeysignatures(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Key Signature");
}

void edittimesignatures(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Time signature");
}

void editbarline(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Barline properties");
}

void editaccidentals(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Accidental Attributes");
}

void editarpeggios(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Arpeggiando Attributes");
}

void edittempos(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Tempo dialog");
}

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

void edittexts(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Text Attributes and font");
}

void edithairpins(TMDIChild &w, bool &changed)
{
    changed = false;
    dialognotyet(w, "Hairpin Attributes");
}

} // namespace sv
