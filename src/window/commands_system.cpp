/*
 * Carries out the commands that insert, delete, spread and align whole systems, and lists them as
 * rows for the command registry. A handler first checks the edit mode or the cursor stave, and
 * most then ask systemextent for the first and last stave of a system. Those that open a Tedit do
 * so before the layout operation changes the score and commit it afterwards, with uowholescore
 * where staves are added and uorange where only one system's objects move. Deletion and the wizard
 * open no Tedit here.
 */
#include "window/commands_system.h"

#include "services/messages.h"
#include "window/commandregistry.h"

#include "layout/systemwizard.h"

#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"

#include "layout/barqueries.h"
#include "layout/justify.h"
#include "layout/systeminsertion.h"
#include "layout/systemops.h"
#include "layout/timealign.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/staveservices.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"

namespace sv {

namespace {

// The natural sign typed by Ctrl+N into a text.
constexpr char naturalkey = 14;

} // namespace

// Appends a system at the end of the score while music is shown or a keyboard plays in. In the
// text, header and footer modes the same command stands for a typed character, so the key code
// goes to the form's key handler and the score gets no system.
void acNewsystemExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.editmode == emtext || session.editmode == emhead || session.editmode == emfoot) {
        w.FormKeyPress(naturalkey, 0);
        return;
    }
    if (session.editmode != emmusic && session.editmode != emkeyboard) return;
    // A running insertion is switched off before the Tedit opens, so that this change of state
    // happens outside the undo step.
    if (session.inserting) {
        w.showcurrentobject(false);
        w.startinsertion(false);
    }
    // The system is added as one undo step of its own, with the bar numbers
    // of the staves before it.
    Tedit edit(w.document(), 1, score.stavecount, uowholescore);
    // The step is kept only when addsystem reports success; otherwise it is abandoned and undo
    // gains no empty entry.
    if (addsystem(w.document(), session)) edit.commit(Tedit::redrawnone);
    else edit.abandon();
    w.enablemenusbymode();
}

// Puts a system below the cursor's and moves the cursor into it. With six staves in systems of
// three and the cursor on stave 2, the extent is 1 to 3 and insertsystem runs; with the cursor on
// stave 5, last is 6, the stave count, and addsystem runs instead.
void acnewsystembelowExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    if (last < score.stavecount) showmessageonce(msginsertbelow, 4, false);
    // One step with the bar numbers the new system's drawing renews.
    Tedit edit(w.document(), 1, score.stavecount, uowholescore);
    // Below the last system a copy of it is appended instead.
    if (last >= score.stavecount) {
        if (!addsystem(w.document(), session)) return;
    } else {
        insertsystem(w.document(), session, first, last, false);
    }
    // Both branches leave the new system starting at last + 1, as last was taken before the
    // insertion and the staves up to it keep their numbers.
    w.gotostave(uint16_t(last + 1), true, true);
    // The page number is read after the cursor has moved, because the new system may lie on
    // another page. As the page is drawn here, the commit asks for no redraw.
    w.drawall(uint16_t(score.staves[session.currentstave]->pagen));
    edit.commit(Tedit::redrawnone);
}

// Puts a system above the cursor's. For a system of staves 4 to 6, insertsystem gets 4 and 3, and
// the cursor then goes to stave 4, where the new system now begins. In the top system the second
// number is 0.
void acNewsystemaboveExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    if (first > 1) showmessageonce(msginsertabove, 4, false);
    Tedit edit(w.document(), 1, score.stavecount, uowholescore);
    insertsystem(w.document(), session, first, uint16_t(first - 1), true);
    w.gotostave(first, true, true);
    w.drawall(uint16_t(score.staves[session.currentstave]->pagen));
    edit.commit(Tedit::redrawnone);
}

void acDelsystemExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    if (!isstave(score, w.session().currentstave)) return;
    uint16_t first = 0, last = 0;
    // The extent is taken from stave 1, not from the cursor: if the first system reaches the last
    // stave, it is the only one and the deletion is refused.
    systemextent(score, 1, first, last);
    if (last >= score.stavecount) {
        showmessagebox("System deletion", loadstr(msgonlysystem), mterror, mbok);
        return;
    }
    // Only mrcancel stops the deletion; any other answer goes on to it.
    if (showmessageonce(msgdeletesystem, 3, true) == mrcancel) return;
    deletesystem(w.document(), w.session(), w.session().currentstave);
    w.drawall(uint16_t(w.shownpage));
}

void acSysWizExecute(TMDIChild &w)
{
    if (w.session().editmode != emmusic) return;
    // The wizard takes its own undo step, marks the score and redraws.
    runsystemwizard(w.document(), w.session(), w.session().currentstave);
}

void acJustifyallExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    // A system without objects has nothing to spread: no step, no change.
    if (!anystavehasobjects(score, first, last)) return;
    // The step covers just this system's staves and must be open before justifysystem moves
    // anything. A result of 0 returns before the commit and the redrawing of the edit cursor.
    Tedit edit(w.document(), first, last, uorange);
    if (justifysystem(w.document(), session, session.currentstave, firstmusicx(score, first, last), true) == 0) return;
    edit.commit();
    w.showeditcursor(true, true);
}

void acTimeAlignExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (!isstave(score, session.currentstave)) return;
    uint16_t first = 0, last = 0;
    systemextent(score, session.currentstave, first, last);
    // Alignment compares notes across staves, so a system of a single stave gets a message and
    // returns before a step is opened.
    if (first == last) {
        showmessageonce(msgonestavealign, everylevel, false);
        return;
    }
    Tedit edit(w.document(), first, last, uorange);
    timealign(score, session, session.currentstave, 3, 0);
    edit.commit();
}

namespace {

// A system is appended while music is shown, typed or played in.
bool musicorkeyboard(const Tmenustate &m) { return m.mode == emmusic || m.mode == emkeyboard; }

// Rows with nullptr as their rule depend on the check at the top of their handler. Three rows
// share acNewsystemExecute, but only AppendNewSystem carries the shortcut Ctrl+N. The pushleft row
// alone names no undo kind.
const Tcommandrow systemrows[] = {
    {"acnewsystembelow", "Staves1", 6110, "", "New system &below", "", false,
     [](TMDIChild &w) { acnewsystembelowExecute(w); },
     nullptr, Tundokind::step},
    {"acNewsystemabove", "Staves1", 6120, "", "New system &above", "", false,
     [](TMDIChild &w) { acNewsystemaboveExecute(w); },
     nullptr, Tundokind::step},
    {"acDelsystem", "Staves1", 6130, "", "Delete s&ystem", "", false,
     [](TMDIChild &w) { acDelsystemExecute(w); },
     rule::notwholescore, Tundokind::step},
    {"acSysWiz", "Staves1", 6140, "", "System &wizard...", "", false,
     [](TMDIChild &w) { acSysWizExecute(w); },
     nullptr, Tundokind::step},
    {"AppendNewSystem", "Staves1", 6150, "", "Append &new system", "Ctrl+N", false,
     [](TMDIChild &w) { acNewsystemExecute(w); },
     musicorkeyboard, Tundokind::step},
    {"PlaceAnotherSystem", "Staves1", 6160, "", "&Another system", "", false,
     [](TMDIChild &w) { acNewsystemExecute(w); },
     musicorkeyboard, Tundokind::step},
    {"pushleft", "Staves1", 6170, "", "Compre&ss left or right", "", false,
     [](TMDIChild &w) { w.pushleftClick(); },
     rule::musicmode},
    {"acJustifyall", "Staves1", 6200, "", "&Justify system", "Ctrl+J", false,
     [](TMDIChild &w) { acJustifyallExecute(w); },
     nullptr, Tundokind::step},
    {"acTimeAlign", "Staves1", 6210, "", "Align Notes by &Time", "", false,
     [](TMDIChild &w) { acTimeAlignExecute(w); },
     nullptr, Tundokind::step},
    {"acNewsystem", "", 0, "", "&New system", "", false,
     [](TMDIChild &w) { acNewsystemExecute(w); },
     rule::redrawcommands, Tundokind::step},
};

} // namespace

// The rows have static storage, so the span stays valid after the call.
std::span<const Tcommandrow> systemcommandrows() { return systemrows; }

} // namespace sv
