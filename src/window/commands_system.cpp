#include "window/commands_system.h"

#include "window/commandsupport.h"
#include "window/edittransaction.h"
#include "window/mdichild.h"

#include "layout/barqueries.h"
#include "layout/justify.h"
#include "layout/systemops.h"
#include "layout/timealign.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/systems.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"

namespace sv {

namespace {

constexpr int msgonestavealign = 1134;
constexpr int32_t everylevel = 2147483647;
// The natural sign typed by Ctrl+N into a text.
constexpr char naturalkey = 14;

} // namespace

void acNewsystemExecute(TMDIChild &w)
{
    if (editmode == emtext || editmode == emhead || editmode == emfoot) {
        w.FormKeyPress(naturalkey, 0);
        return;
    }
    if (editmode != emmusic && editmode != emkeyboard) return;
    if (inserting) {
        w.showcurrentobject(false);
        w.startinsertion(false);
    }
    // The system is added as one undo step of its own.
    if (addsystem()) w.setmodified(true);
    w.enablemenusbymode();
}

void acSysWizExecute(TMDIChild &w)
{
    if (editmode != emmusic) return;
    dialognotyet(w, "System Construction Wizard");
}

void acJustifyallExecute(TMDIChild &w)
{
    if (!isstave(currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(currentstave, first, last);
    Tedit edit(w, first, last, uorange);
    if (justifysystem(currentstave, firstmusicx(first, last), true, false) == 0) return;
    edit.commit();
    w.showeditcursor(true, true);
}

void acTimeAlignExecute(TMDIChild &w)
{
    if (!isstave(currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(currentstave, first, last);
    if (first == last) {
        showmessageonce(msgonestavealign, everylevel, false);
        return;
    }
    Tedit edit(w, first, last, uorange);
    timealign(currentstave, 3, 0);
    edit.commit();
}

} // namespace sv
