// The Add menu's signatures. The attribute dialogs of clefs, key and time
// signatures are not built yet: the object stays as the command made it, as
// when the dialog closes with nothing changed.
#include "window/commands_add.h"

#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <string>

namespace sv {

namespace {

constexpr int msgplacement = 1105;
constexpr int msgcuestave = 1019;

// A beginner is told how to complete or drop what is now pending.
void placementmessage(const char *heading, const std::string &word)
{
    if (userlevel != 1) return;
    std::string text = loadstr(msgplacement);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, word);
    showmessagebox(heading, text, mtinformation, mbok);
}

bool pendingof(uint8_t kind)
{
    return inserting && inserttemplate.typ == kind;
}

} // namespace

void placeclef(TMDIChild &w)
{
    w.pendingclef();
    // A small or TAB stave was refused with its own message.
    if (!pendingof(okclef)) return;
    placementmessage("Clef placement", "clef");
    clearselection();
}

void placekeysignature(TMDIChild &w)
{
    w.pendingkey(1);
    if (!pendingof(okkeysig)) return;
    placementmessage("Place key signature", "key signature");
    clearselection();
}

void placetimesignature(TMDIChild &w)
{
    Tstaverecord *r = cursorrecord();
    if (!r) return;
    // TAB staves take time signatures; cue staves take nothing.
    if (r->size != 0) {
        showmessageonce(msgcuestave, 3, false);
        return;
    }
    if (inserting)
        w.showcurrentobject(false);
    else
        w.startinsertion(true);
    if (!inserting) return; // the stave has no room for another object
    Tobjectrecord &t = inserttemplate;
    initobjectkind(t, oktimesig);
    t.x = int16_t(cursorx);
    t.y = r->sy;
    t.timesig.top = 4;
    t.timesig.bot = 4;
    mirrorpending();
    w.showcurrentobject(true);
    placementmessage("Time signature placement", "time signature");
    clearselection();
}

} // namespace sv
