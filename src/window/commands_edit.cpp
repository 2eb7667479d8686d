#include "window/commands_edit.h"

#include "window/commandregistry.h"

#include "layout/barnumbers.h"
#include "layout/undorestore.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/modelhelpers.h"
#include "model/notelinks.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/undo.h"
#include "operations/instrumentchains.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/uihooks.h"
#include "model/edit.h"
#include "window/mdichild.h"

#include <QAction>
#include <QGuiApplication>
#include <QToolBar>

#include <algorithm>

namespace sv {

namespace {

constexpr uint8_t multibarrestsymbol = 137;

// The focus object is gone: nothing is focused or highlighted any more,
// and the insertion template starts afresh at the cursor.
void forgetfocus(TMDIChild &w)
{
    w.session().focusstave = w.session().focusobject = -1;
    w.hoverstave = w.hoverobject = -1;
    w.hovercurvestave = w.hovercurveobject = 0;
    w.setfocusopen(false);
    w.resetinserttemplate();
}

// The staves a deleted note's beams and ties reach beyond its own.
void linkreach(const Tscore &score, uint16_t s, int k, uint16_t &lo, uint16_t &hi)
{
    lo = hi = s;
    const Tobjectrecord &o = score.staves[s]->objects[k];
    if (o.typ != oknote || o.note.rest) return;
    chainstaverange(score, s, k, lo, hi);
    if (o.note.t_lf == tieacrosssystem)
        if (const uint16_t p = prevsystemstave(score, s); p >= 1) lo = std::min(lo, p);
    if (o.note.t_rt != 0) {
        uint16_t ps = 0;
        Tnotedata copy;
        int pk = 0;
        if (findnextsystemtiepartner(score, s, k, ps, copy, pk) && ps >= 1) hi = std::max(hi, ps);
    }
}

} // namespace

void updateundoitem(TMDIChild &w)
{
    // The journal's depth decides the Undo item alone.
    if (w.acUndo) w.applyitemrule(w.acUndo);
}

void acToggleEditExecute(TMDIChild &w)
{
    // The action has its new check already: ticked allows editing.
    const bool allowed = w.editingallowed();
    if (QAction *a = w.action(QStringLiteral("acToggleEdit")))
        a->setToolTip(allowed ? QStringLiteral("Disable editing") : QStringLiteral("Enable editing"));
    Tsession &session = w.session();
    if (!allowed && session.focusstave >= 0 && session.focusobject >= 0) {
        w.showfocusobject(Tink{inkcolour, false}, false);
        forgetfocus(w);
    }
    if (allowed && w.findfocusobject()) {
        w.showfocusobject(Tink{editcolour, false}, false);
        w.setfocusopen(true);
    }
    // Locked, letters no longer reach the notes under the pointer: say so.
    w.flashmessage(loadstr(allowed ? msgobjectsunlocked : msgobjectslocked));
}

void acUndoExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.editmode != emmusic || session.inserting) return;
    if (showmessageonce(719, 3, true) != mrok) return;
    // The restored staves may hold other objects at the old indices.
    w.drawfocus(false);
    forgetfocus(w);
    // The undo's change notice draws the page and sets the caption.
    undolaststep(w.document(), session);
    if (score.stavecount >= 1 && session.currentstave >= score.stavecount) w.setcurrentstave(score.stavecount, true);
}

void acDelFocusobjectExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.focusobject <= 0 || session.focusstave < 0) return;
    const uint16_t s = uint16_t(session.focusstave);
    if (s > score.stavecount || !score.staves[s] || session.focusobject > score.staves[s]->nobj) return;
    const int k = session.focusobject;
    const Tobjectrecord o = score.staves[s]->objects[k];
    uint16_t lo = s, hi = s;
    linkreach(score, s, k, lo, hi);
    // A patch change carries on to the same part in later systems, and the
    // bars after a barline are numbered again to the score's end.
    const bool renumber = o.typ == okbarline || (o.typ == oksymbol && o.sy == multibarrestsymbol);
    if (o.typ == okpatch || renumber) hi = score.stavecount;
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);

    if (o.typ == oknote && !o.note.rest) {
        if (o.note.d > 3 && (o.note.b_lf != 0 || o.note.b_rt != 0)) unbeamnote(score, s, k);
        if (o.note.t_lf != 0 || o.note.t_rt != 0) untienote(score, s, k);
        const uint8_t a = o.note.nalink;
        if (a >= 1 && a <= score.staves[s]->nobj && score.staves[s]->objects[a].typ == okaccidental)
            deleteobject(score, s, a);
    }
    deleteobject(score, s, uint8_t(k));
    if (renumber) refreshbarnumbers(score, session);
    compactstave(score, session, s, true);
    // The instruments carried on from a patch change go back to the earlier ones.
    if (o.typ == okpatch) propagatepatchchanges(score, s);
    if (s == session.currentstave) uihooks().showstatusline();
    forgetfocus(w);
    // A curve or a shape may reach over the staves next to its own.
    if (o.typ == okcurve || o.typ == okdrawobject) edit.widen(s > 1 ? uint16_t(s - 1) : s, uint16_t(s + 1));
    edit.commit(renumber || s == 0 ? Tedit::redrawpage : Tedit::redrawrange);
    w.showeditcursor(true, true);
    w.setcursorbyshift(w.shiftstate, false);
}

void acDeleteBlkExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.selectioncount <= 0) {
        w.setmode(emmusic);
        return;
    }
    // The range comes from the entries deleted, so a stale entry cannot widen it.
    uint16_t lo = maxstaves, hi = 0;
    std::vector<std::pair<uint16_t, uint8_t>> doomed;
    for (int i = 1; i <= session.selectioncount && i < int(session.selection.size()); ++i) {
        const uint16_t s = session.selection[size_t(i)].stave;
        const uint8_t k = session.selection[size_t(i)].object;
        if (s > score.stavecount || !score.staves[s] || k < 1 || k > score.staves[s]->nobj) continue;
        doomed.emplace_back(s, k);
        // Beams that cross to a stave outside the selection change it too.
        uint16_t a = s, b = s;
        chainstaverange(score, s, k, a, b);
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
    if (doomed.empty() || lo > hi) {
        w.setmode(emmusic);
        return;
    }
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    for (const auto &[s, k] : doomed) deleteobject(score, s, k);
    for (uint16_t s = lo; s <= hi; ++s)
        if (score.staves[s]) compactstave(score, session, s, true);
    forgetfocus(w);
    edit.commit(Tedit::redrawrange);
    w.showeditcursor(true, true);
    w.setmode(emmusic);
}

void deletekey(TMDIChild &w)
{
    Tsession &session = w.session();
    if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
    // What the user marked or picked goes before what the pointer rests on.
    if (session.selectioncount > 0) {
        acDeleteBlkExecute(w);
        return;
    }
    const int32_t pickedstave = session.focusstave, pickedobject = session.focusobject;
    if (!w.findfocusobject()) {
        if (pickedobject <= 0 || pickedstave < 0) return;
        session.focusstave = pickedstave;
        session.focusobject = pickedobject;
    }
    acDelFocusobjectExecute(w);
}

void installeditcommands(TMDIChild &w)
{
    if (QAction *a = w.action(QStringLiteral("acDeleteBlk")); a && w.toolbarblockactions) {
        a->setToolTip(QStringLiteral("Delete selected objects"));
        a->setStatusTip(QStringLiteral("Delete selected objects"));
        w.toolbarblockactions->addAction(a);
    }
    updateundoitem(w);
}

namespace {

const Tcommandrow editrows[] = {
    {"acUndo", "Edit1", 2010, "Undo1", "&Undo", "Alt+Backspace", false,
     [](TMDIChild &w) { acUndoExecute(w); },
     rule::undoable},
    {"acToggleEdit", "Edit1", 2020, "miAllowediting,tbEdit", "Lock/unlock for editing", "F10", true,
     [](TMDIChild &w) { acToggleEditExecute(w); },
     rule::textcommands},
    {"miBreve", "miDefaultlength", 2140, "", "Breve (&1)", "", true,
     [](TMDIChild &w) { w.defaultlengthitemclick(0); },
     nullptr},
    {"miSemibreve", "miDefaultlength", 2150, "", "Semibreve (&2)", "", true,
     [](TMDIChild &w) { w.defaultlengthitemclick(1); },
     nullptr},
    {"miMinim", "miDefaultlength", 2160, "", "Minim (&3)", "", true,
     [](TMDIChild &w) { w.defaultlengthitemclick(2); },
     nullptr},
    {"miCrotchet", "miDefaultlength", 2170, "", "Crotchet (&4)", "", true,
     [](TMDIChild &w) { w.defaultlengthitemclick(3); },
     nullptr},
    {"miQuaver", "miDefaultlength", 2180, "", "Quaver (&5)", "", true,
     [](TMDIChild &w) { w.defaultlengthitemclick(4); },
     nullptr},
    {"miSemiquaver", "miDefaultlength", 2190, "", "Semiquaver (&6)", "", true,
     [](TMDIChild &w) { w.defaultlengthitemclick(5); },
     nullptr},
    {"miDemisemiquaver", "miDefaultlength", 2200, "", "Demisemiquaver (&7)", "", true,
     [](TMDIChild &w) { w.defaultlengthitemclick(6); },
     nullptr},
    {"miHemidemisemiquaver", "miDefaultlength", 2210, "", "Hemidemisemiquaver (&8)", "", true,
     [](TMDIChild &w) { w.defaultlengthitemclick(7); },
     nullptr},
    {"miUp", "miDefaultstem", 2220, "", "&Up", "", true,
     [](TMDIChild &w) { w.defaultstemitemclick(0); },
     nullptr},
    {"miDown", "miDefaultstem", 2230, "", "&Down", "", true,
     [](TMDIChild &w) { w.defaultstemitemclick(1); },
     nullptr},
    {"miNone", "miDefaultstem", 2240, "", "&None", "", true,
     [](TMDIChild &w) { w.defaultstemitemclick(2); },
     nullptr},
    {"miAutomatic", "miDefaultstem", 2250, "", "&Automatic", "", true,
     [](TMDIChild &w) { w.defaultstemitemclick(3); },
     nullptr},
    {"acDelFocusobject", "", 0, "", "Delete", "", false,
     [](TMDIChild &w) { acDelFocusobjectExecute(w); },
     nullptr, Tundokind::step},
    {"acDeleteBlk", "", 0, "", "Delete", "", false,
     [](TMDIChild &w) { acDeleteBlkExecute(w); },
     nullptr, Tundokind::step},
};

} // namespace

std::span<const Tcommandrow> editcommandrows() { return editrows; }

} // namespace sv
