// The Add menu's signatures: each opens its property dialog on the object
// about to be inserted; Cancel drops the object.
#include "window/commands_add.h"

#include "services/messages.h"
#include "window/commandregistry.h"
#include "window/attributeedits.h"
#include "window/commandsupport.h"

#include "dialogs/timesigdialog.h"
#include "services/programsettings.h"
#include "services/ui/dialogkit.h"

#include "window/mdichild.h"
#include "window/mdichild_entry.h"
#include "window/commands_score.h"

#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <algorithm>
#include <string>

namespace sv {

namespace {

// A beginner is told how to complete or drop what is now pending.
void placementmessage(const char *heading, const std::string &word)
{
    if (userlevel != 1) return;
    std::string text = loadstr(msgplacement);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, word);
    showmessagebox(heading, text, mtinformation, mbok);
}

bool pendingof(const Tsession &session, uint8_t kind)
{
    return session.inserting && session.inserttemplate.typ == kind;
}

// The pending object is dropped; nothing is inserted.
void droppending(TMDIChild &w)
{
    w.showcurrentobject(false);
    w.startinsertion(false);
    initobjectrecord(w.session().inserttemplate);
}

// The pending object as the only selection entry, edited by its dialog.
void editpending(TMDIChild &w, void (*edit)(TMDIChild &, Tscore &, bool &), const char *heading, const char *word)
{
    Tsession &session = w.session();
    if (!cursorrecord(w.score(), session)) return;
    bool confirmed = false;
    Tobjectrecord edited{};
    {
        Tpendingdialog pending(w.score(), session);
        edit(w, pending.score(), confirmed);
        edited = pending.edited();
    }
    if (confirmed) {
        // The ghost on the page is the template's until the edit is shown.
        w.showcurrentobject(false);
        session.inserttemplate = edited;
        w.showcurrentobject(true);
        placementmessage(heading, word);
    } else {
        droppending(w);
    }
    clearselection(session);
}

} // namespace

void placeclef(TMDIChild &w)
{
    w.pendingclef();
    // A small or TAB stave was refused with its own message.
    if (!pendingof(w.session(), okclef)) return;
    editpending(w, editclefs, "Clef placement", "clef");
}

void placekeysignature(TMDIChild &w)
{
    w.pendingkey(1);
    if (!pendingof(w.session(), okkeysig)) return;
    editpending(w, editkeysignatures, "Place key signature", "key signature");
}

void placetimesignature(TMDIChild &w)
{
    Tsession &session = w.session();
    Tstaverecord *r = cursorrecord(w.score(), session);
    if (!r) return;
    // TAB staves take time signatures; cue staves take nothing.
    if (r->size != 0) {
        showmessageonce(msgcuestave, 3, false);
        return;
    }
    if (session.inserting)
        w.showcurrentobject(false);
    else
        w.startinsertion(true);
    if (!session.inserting) return; // the stave has no room for another object
    Tobjectrecord &t = session.inserttemplate;
    initobjectkind(t, oktimesig);
    t.x = int16_t(session.cursorx);
    t.y = r->sy;
    t.timesig.top = 4;
    t.timesig.bot = 4;
    w.showcurrentobject(false);
    bool chosen = false;
    int style = 0, upper = 0, lower = 0;
    {
        Tpendingdialog pending(w.score(), session);
        Ttimesigdialog d(pending.score(), session, &w);
        setwidgetcolour(&d, defaultformcolour);
        chosen = w.showdialog(d) == mrok;
        style = d.timesigstyle();
        upper = d.uppernumber();
        lower = d.lowernumber();
    }
    if (chosen) {
        Tobjectrecord o = t;
        o.typ = oktimesig;
        o.x = int16_t(session.cursorx);
        o.y = r->sy;
        settimesigchoice(o, style, upper, lower);
        w.startinsertion(true);
        session.inserttemplate = o;
        w.showcurrentobject(true);
        placementmessage("Time signature placement", "time signature");
    } else {
        droppending(w);
    }
    clearselection(session);
}

void settimesigchoice(Tobjectrecord &o, int style, int upper, int lower)
{
    // The payload holds a byte; the dialog's numbers reach 999.
    const auto byte = [](int n) { return uint8_t(std::clamp(n, 1, 255)); };
    switch (style) {
    case 0:
        o.timesig.top = byte(upper);
        o.timesig.bot = uint8_t(std::clamp(lower, 0, 255));
        o.timesig.fig1 = false;
        o.timesig.spec = 0;
        break;
    case 1:
    case 2:
        o.timesig.top = 4;
        o.timesig.bot = 4;
        o.timesig.fig1 = false;
        o.timesig.spec = uint8_t(style);
        break;
    case 3:
        o.timesig.top = byte(upper);
        o.timesig.bot = 1;
        o.timesig.fig1 = true;
        o.timesig.spec = 0;
        break;
    default:
        break;
    }
}

namespace {

const Tcommandrow addrows[] = {
    {"PlaceClef", "Add1", 5010, "", "&Clef", "Ctrl+C", false,
     [](TMDIChild &w) { placeclef(w); },
     rule::notationstave, Tundokind::none},
    {"PlaceTimeSignature", "Add1", 5020, "", "&Time signature", "Ctrl+T", false,
     [](TMDIChild &w) { placetimesignature(w); },
     rule::notationstave, Tundokind::none},
    {"PlaceKeysignature", "Add1", 5030, "", "&Key signature", "Ctrl+K", false,
     [](TMDIChild &w) { placekeysignature(w); },
     rule::notationstave},
    {"miOtherAdd", "Add1", 5080, "", "&Other...", "", false,
     inert,
     nullptr},
};

} // namespace

std::span<const Tcommandrow> addcommandrows() { return addrows; }

} // namespace sv
