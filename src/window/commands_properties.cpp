// Edit > Properties and Alter attributes: the property dialog of an object
// kind on the object being worked on or on the selection, as one edit.
#include "window/commandregistry.h"
#include "window/attributeedits.h"
#include "window/commands_stave.h"

#include "layout/drawprep.h"
#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/undo.h"
#include "layout/staveops.h"
#include "operations/ui/typeselect.h"
#include "render/objectdraw.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/uihooks.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>
#include <bitset>
#include <optional>

namespace sv {

namespace {

// The staves an attribute change can reach from lo..hi: the neighbours that
// cross-stave beams join, and the previous system's stave that ties cross to.
void editreach(const Tscore &score, uint16_t &lo, uint16_t &hi)
{
    // The starting stave is kept before lo is widened, so that the search for the previous
    // system's stave begins at the edited stave and not at its neighbour.
    const uint16_t first = lo;
    // Staves count from 1, and both ends are held inside the score: in a score of 5 staves, 3..3
    // becomes 2..4, 1..1 becomes 1..2 and 5..5 becomes 4..5.
    lo = uint16_t(std::max(1, int(lo) - 1));
    hi = uint16_t(std::min(int(score.stavecount), int(hi) + 1));
    if (const uint16_t p = prevsystemstave(score, first); p >= 1) lo = std::min(lo, p);
}

// The sign, accidental, arpeggiando and tempo routines take their own undo
// step, over whatever staves their answer reaches (other staves' time
// signatures, renumbered bars).
bool ownstransaction(uint8_t kind, bool properties)
{
    // With no default label, a compiler can warn when an enumerator has no case here. A barline
    // takes its own step only from Properties; Alter attributes has no dialog for it and wraps it
    // in the caller's edit.
    switch (Tobjectkind(kind)) {
    case okbarline: return properties;
    case okclef: case okkeysig: case oktimesig: case okaccidental: case okarpeggiando: case oktempo:
        return true;
    case okcommontime: case oknote: case okother: case oknothing: case okoldtext: case oktie: case okline:
    case okcurve: case oksymbol: case okdynamic: case oktext: case okhairpin: case okdrawobject: case okslur:
    case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc: case okhairpinend:
    case okpatch: case okothersym: break;
    }
    return false;
}

// An entry whose object cannot be fetched reads as oknothing, which the kind count in
// acChgAttrExecute leaves out.
uint8_t selectedkind(const Tscore &score, const Tsession &session, int32_t i)
{
    Tobjectrecord o;
    return getselectedobject(score, session, i, o) ? o.typ : oknothing;
}

} // namespace

// Must agree with the dispatch in editattributes. acChgAttrExecute commits an edit for a kind that
// answers false here even when nothing was reported changed, so a kind with a dialog that is
// missing from this list would record a step after Cancel.
bool hasattributeroutine(uint8_t kind, bool properties)
{
    switch (Tobjectkind(kind)) {
    case okbarline: return properties;
    case okclef: case okkeysig: case oktimesig: case oknote: case okaccidental: case okline: case okcurve:
    case okarpeggiando: case oktext: case okheadertext: case okfootertext: case okfulltext: case okhairpin:
    case oktempo:
        return true;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case oksymbol: case okdynamic:
    case okdrawobject: case okslur: case okstavename: case okarc: case okhairpinend: case okpatch: case okothersym:
        break;
    }
    return false;
}

// Opens no transaction of its own around the routines: the caller asks ownstransaction first and
// wraps the call in a Tedit where that answers false. Kinds without a routine leave changed false.
void editattributes(TMDIChild &w, Tscore &score, uint8_t kind, bool properties, bool &changed)
{
    changed = false;
    switch (Tobjectkind(kind)) {
    case okclef: editclefs(w, score, changed); break;
    case okkeysig: editkeysignatures(w, score, changed); break;
    case oktimesig: edittimesignatures(w, score, changed); break;
    case okbarline:
        if (properties) editbarline(w, score, changed);
        break;
    case oknote: editnotes(w, score, changed); break;
    case okaccidental: editaccidentals(w, score, changed); break;
    case okline: editlines(w, score, changed); break;
    case okcurve: editcurves(w, score, changed); break;
    case okarpeggiando: editarpeggios(w, score, changed); break;
    case oktext:
    case okheadertext:
    case okfootertext:
    case okfulltext: edittexts(w, score, changed); break;
    case okhairpin: edithairpins(w, score, changed); break;
    case oktempo: edittempos(w, score, changed); break;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case oksymbol: case okdynamic:
    case okdrawobject: case okslur: case okstavename: case okarc: case okhairpinend: case okpatch: case okothersym:
        break;
    }
}

// Tries three targets in order: the object still being inserted, the object open under the focus,
// then the cursor stave itself. The first that applies ends the command.
void acPropertiesExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (score.stavecount == 0) return;
    bool changed = false;
    if (session.inserting && isstave(score, session.currentstave)) {
        // The dialogs edit the pending object in a copy of the score.
        const int32_t oldstave = session.focusstave, oldobject = session.focusobject;
        Tobjectrecord edited{};
        {
            // The block limits the life of the pending copy; the edited record is taken out of it
            // before it closes, because it is needed afterwards.
            Tpendingdialog pending(score, session);
            if (!pending.slot()) return;
            // The focus points at the slot in the copy while the dialog runs and is put back
            // below. The return for a missing slot comes before this, so it has nothing to
            // restore.
            session.focusstave = session.currentstave;
            session.focusobject = pending.slot();
            editattributes(w, pending.score(), session.inserttemplate.typ, true, changed);
            edited = pending.edited();
        }
        if (changed) {
            // The ghost is hidden while the template still holds the old object and shown again
            // once the new one is in, so that hiding and drawing each work on the matching record.
            w.showcurrentobject(false);
            session.inserttemplate = edited;
            w.showcurrentobject(true);
        }
        session.focusstave = oldstave;
        session.focusobject = oldobject;
        clearselection(session);
        w.repaintpage();
        return;
    }
    // The focus can outlast the object it named, so stave and object numbers are checked against
    // the score before either is used as an index.
    if (w.session().focusopen && session.focusobject >= 1 && session.focusstave >= 1 && session.focusstave <= score.stavecount &&
        score.staves[session.focusstave] && session.focusobject <= lastobject(*score.staves[session.focusstave])) {
        const uint16_t s = uint16_t(session.focusstave);
        const uint8_t kind = score.staves[s]->objects[session.focusobject].typ;
        // The selection is cut down to the open object, so the routines that Alter attributes runs
        // over a whole selection meet just this one here.
        clearselection(session);
        selectobject(session, s, session.focusobject);
        uint16_t lo = s, hi = s;
        editreach(score, lo, hi);
        std::optional<Tedit> edit;
        // Left empty for kinds that take their own step, as two transactions would otherwise cover
        // one change. A score of one stave gives lo == hi and an edit in place; stave 3 of 5 gives
        // at least 2..4 and a range.
        if (!ownstransaction(kind, true)) edit.emplace(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
        editattributes(w, score, kind, true, changed);
        initobjectrecord(session.inserttemplate);
        clearselection(session);
        if (changed) {
            // Without an edit here the routine has already recorded its own step, and just the
            // drawing is left to do.
            if (edit) edit->commit(Tedit::redrawrange);
            redrawsystemconnectors(score, s);
            w.repaintpage();
        }
        return;
    }
    // No object open: the cursor stave's own properties.
    if (!isstave(score, session.currentstave)) return;
    acStaveAttributesExecute(w);
    // Read after the dialog, which may have altered the stave. Types 2 to 4 switch the placing of
    // items off; a missing record counts as type 0 and leaves it on.
    const uint8_t type = score.staves[session.currentstave] ? score.staves[session.currentstave]->stype : 0;
    uihooks().enableplaceitems(!(type >= 2 && type <= 4));
}

void acChgAttrExecute(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    // Continuation pieces change only through their head text.
    for (int32_t i = session.selectioncount; i >= 1; --i) {
        // The loop runs from the last entry down, so removing entry i does not renumber those
        // still to be looked at.
        Tobjectrecord o;
        if (getselectedobject(score, session, i, o) && isimmobiletext(o)) removeselectionentry(session, i);
    }
    Tkindset kinds;
    for (int32_t i = 1; i <= session.selectioncount; ++i)
        if (const uint8_t k = selectedkind(score, session, i); validkind(k) && k != oknothing) kinds.set(k);
    // The four text kinds share one routine, so they are counted as one. A page text and a header
    // text selected together give a count of 1 and no question.
    if (kinds[oktext] || kinds[okheadertext] || kinds[okfootertext] || kinds[okfulltext]) {
        kinds.reset(oktext);
        kinds.reset(okheadertext);
        kinds.reset(okfootertext);
        kinds.set(okfulltext);
    }
    // After the loop kind holds the highest kind found, which is the answer when there is one;
    // with several, the chooser replaces it.
    int count = 0;
    uint8_t kind = oknothing;
    for (int k = 0; k < objectkindcount; ++k)
        if (kinds[size_t(k)]) {
            ++count;
            kind = uint8_t(k);
        }
    if (count == 0) return;
    if (count > 1) {
        Ttypeselect chooser(score, session, &w);
        // Anything but OK gives oknothing, and the command then ends at the test after this block.
        kind = w.showdialog(chooser) == mrok ? chooser.chosenkind : uint8_t(oknothing);
        for (int32_t i = session.selectioncount; i >= 1; --i) {
            // Compared through kindsmatch because okfulltext may stand for all four text kinds
            // here; plain equality would drop the other three from the selection.
            if (kindsmatch(selectedkind(score, session, i), kind)) continue;
            const Tselectionentry e = session.selection[size_t(i)];
            // The object is drawn in plain ink before its entry goes, since the entry is what says
            // where it is.
            drawobject(layoutobject(score, session, e.stave, e.object).score(), session, e.stave, e.object,
                       Tink{inkcolour, false}, false, true);
            removeselectionentry(session, i);
        }
        w.repaintpage();
    }
    if (kind == oknothing || session.selectioncount < 1) return;

    uint16_t lo = 0, hi = 0;
    selectionstaverange(session, lo, hi);
    editreach(score, lo, hi);
    bool changed = false;
    // These routines open their own step, so none is opened around them.
    if (ownstransaction(kind, false)) {
        editattributes(w, score, kind, false, changed);
    } else {
        // Curves ask for a redraw of the page, the other kinds for the range of the edit.
        Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
        const bool hasroutine = hasattributeroutine(kind, false);
        editattributes(w, score, kind, false, changed);
        // A kind without a dialog still counts as one attribute change.
        if (changed || !hasroutine) edit.commit(kind == okcurve ? Tedit::redrawpage : Tedit::redrawrange);
    }
    if (session.editmode == emdefblock) w.drawblockrect(session.block.start, session.block.end, 0);
    // Entries count from 1, so selectioncount itself indexes the last one; its stave becomes the
    // cursor stave.
    if (session.selectioncount >= 1) w.setcurrentstave(session.selection[size_t(session.selectioncount)].stave, true);
    if (session.editmode == emselecting) w.setmode(emmusic);
    w.repaintpage();
}

void installpropertiescommands(TMDIChild &w)
{
    if (QAction *a = w.action(QStringLiteral("acChgAttr"))) {
        a->setToolTip(QStringLiteral("Alter properties of selected objects(s)"));
        a->setStatusTip(QStringLiteral("Alter properties of selected objects(s)"));
        if (w.toolbarblockactions) w.toolbarblockactions->addAction(a);
    }
}

namespace {

const Tcommandrow propertiesrows[] = {
    {"acProperties", "Edit1", 2030, "", "&Properties...", "", false,
     [](TMDIChild &w) { acPropertiesExecute(w); },
     nullptr, Tundokind::step},
    {"acChgAttr", "", 0, "", "Alter attributes", "", false,
     [](TMDIChild &w) { acChgAttrExecute(w); },
     nullptr, Tundokind::step},
};

} // namespace

// The span looks into a static table and copies nothing, so it stays valid as long as the program
// runs.
std::span<const Tcommandrow> propertiescommandrows() { return propertiesrows; }

} // namespace sv
