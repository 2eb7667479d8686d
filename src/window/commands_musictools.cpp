#include "window/commands_musictools.h"

#include "dialogs/ghbdialog.h" // upward: the command shows the pipe-music options
#include "dialogs/xposeform.h" // upward: the command shows the Transposing dialog
#include "window/commandsupport.h"
#include "window/mdichild.h"

#include "layout/bartools.h"
#include "model/common.h"
#include "model/notequeries.h"
#include "services/mydialoglib.h"

namespace sv {

void FormatforGHB1Click(TMDIChild &w)
{
    Tghboptions o;
    {
        TGHBopts dialog(&w);
        if (w.showdialog(dialog) != mrok) return;
        o.gracestemup = dialog.gracestemup();
        o.gracethreebeams = dialog.gracethreebeams();
        o.largestemdown = dialog.largenotesstemdown();
        o.impliedkey = dialog.impliedkeysig();
        o.transpose = dialog.transposeupone();
        o.sound = dialog.bagpipesound();
        o.temperament = dialog.ghbtemperament();
        o.remove = dialog.nothingchosen();
    }
    // The formatting records its own undo step.
    if (formatforghb(o)) w.setmodified(true);
    w.drawall(uint8_t(w.shownpage));
}

void micourtesykeysigchangesClick(TMDIChild &w)
{
    if (stavecount == 0) return;
    addcourtesykeysignatures(1, stavecount, true);
    w.setmodified(true);
    w.drawall(uint8_t(w.shownpage));
}

void acTransposeExecute(TMDIChild &w)
{
    // The dialog's "Do it!" takes the undo step and draws what changed.
    TXposeForm dialog(w, &w);
    w.showdialog(dialog);
}

void miTABtoolsClick(TMDIChild &w) { dialognotyet(w, "TAB notation tools"); }

} // namespace sv
