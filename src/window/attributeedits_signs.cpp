// The property dialogs of clefs, key and time signatures, barlines,
// accidentals, arpeggiando and tempo marks, and what their answers write
// into the selected objects. A pending insertion is edited in its copy without
// an undo step; anything else is one edit, taken only on OK.
#include "window/attributeedits.h"

#include "dialogs/accidattform.h"
#include "dialogs/barlineattr.h"
#include "dialogs/clefattr.h"
#include "dialogs/keysigdialog.h"
#include "dialogs/tempodialog.h"
#include "dialogs/timesigdialog.h"
#include "dialogs/wigdlg.h"
#include "services/programsettings.h"
#include "window/commands_add.h"
#include "model/edit.h"
#include "window/mdichild.h"

#include "layout/barnumbers.h"
#include "layout/staveops.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/systems.h"
#include "model/tristate.h"
#include "model/undo.h"
#include "operations/scoreservices.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/ui/dialogkit.h"

#include <cstring>
#include <memory>
#include <optional>

namespace sv {

namespace {

// Answers by which the clef dialog says that a field was left alone. The write loop skips such a
// field, so clefs of different kinds or octaves selected together keep their differences.
constexpr uint8_t clefkindnochange = 4;
constexpr uint8_t octavenochange = 3;
// How far apart, across the page, two time signatures may stand and still count as being at the
// same position. The test is strict: if the changed one is at 200, one at 209 on another stave is
// altered and one at 210 is not.
constexpr int timesigreach = 10;

// The undo step of the selection's staves, or of more; none while the
// selection is the object being inserted.
class Tselectionedit {
public:
    // Takes the range of staves from the selection and chooses the kind of step by its width:
    // staves 4 to 4 give uoinplace, staves 3 to 5 give uorange. The object must already be
    // selected when this runs.
    explicit Tselectionedit(TMDIChild &w)
    {
        // With nothing opened here, commit() later does nothing, so the callers write and commit
        // in the same way whether or not an object is being inserted.
        if (w.session().inserting) return;
        uint16_t lo = 0, hi = 0;
        selectionstaverange(w.session(), lo, hi);
        // A range that ends before it starts holds no stave, so no step is opened for it.
        if (hi < lo) return;
        edit_.emplace(w.document(), lo, hi, lo == hi ? uint8_t(uoinplace) : uint8_t(uorange));
    }
    // For changes that reach staves outside the selection, such as a whole system. The caller must
    // pass first no greater than last, as the order is not checked here. A pending insertion opens
    // no step here either.
    Tselectionedit(TMDIChild &w, uint16_t first, uint16_t last)
    {
        if (!w.session().inserting)
            edit_.emplace(w.document(), first, last, first == last ? uint8_t(uoinplace) : uint8_t(uorange));
    }
    void commit()
    {
        // Call this after the last write that belongs to the step.
        if (edit_) edit_->commit();
    }

private:
    std::optional<Tedit> edit_;
};

template <class F>
void foreachselected(Tscore &score, const Tsession &session, uint8_t kind, F write)
{
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        Tobjectrecord *o = selectedrecord(score, session, i);
        if (o && o->typ == kind) write(*o);
    }
}

// A pending object lies in the slot after the cursor stave's objects, which
// selectedrecord does not reach.
Tobjectrecord *entryrecord(Tscore &score, const Tsession &session, int32_t i)
{
    // The ordinary lookup goes first. Only when it finds nothing is the selection entry read
    // directly, to reach the pending object's slot.
    if (Tobjectrecord *o = selectedrecord(score, session, i)) return o;
    // Selection entries count from 1, so entry 0 is refused along with those past the count.
    if (i < 1 || i > session.selectioncount) return nullptr;
    const Tselectionentry &e = session.selection[size_t(i)];
    // The object number is held against the size of the slot array, not against the stave's object
    // count, because a pending object lies just past that count and would be refused by it.
    if (e.stave > score.stavecount || !score.staves[e.stave] || e.object < 1 || e.object >= objectslots) return nullptr;
    return &score.staves[e.stave]->objects[e.object];
}

// Hands over each record that can be found, whatever its kind. The writer must therefore test typ
// before it touches a field that belongs to one kind of object.
template <class F>
void foreachentry(Tscore &score, const Tsession &session, F write)
{
    for (int32_t i = 1; i <= session.selectioncount; ++i)
        if (Tobjectrecord *o = entryrecord(score, session, i)) write(*o);
}

} // namespace

void editclefs(TMDIChild &w, Tscore &score, bool &changed)
{
    // Cleared before the dialog opens, so that each early return reports no change.
    changed = false;
    Tclefattr d(score, w.session(), &w);
    if (w.showdialog(d) != mrok) return;
    // Opened only after OK, so a cancelled dialog leaves no step, and before the first write, so
    // the step covers all of them.
    Tselectionedit edit(w);
    const int kind = d.clefkind(), size = d.clefsize(), octave = d.octavemark();
    foreachentry(score, w.session(), [&](Tobjectrecord &o) {
        if (o.typ != okclef) return;
        if (kind != clefkindnochange) o.clef.clef = uint8_t(kind);
        if (size != sizenochange) o.clef.csize = uint8_t(size);
        // One answer sets two flags, so they can't both be on: 2 gives up8 alone, 1 gives dn8
        // alone, and 0 clears both.
        if (octave != octavenochange) {
            o.clef.up8 = octave == 2;
            o.clef.dn8 = octave == 1;
        }
    });
    edit.commit();
    changed = true;
}

void editkeysignatures(TMDIChild &w, Tscore &score, bool &changed)
{
    changed = false;
    TKeysigDialog d(score, w.session(), &w);
    // An OK with an answer that the dialog itself calls invalid is treated like Cancel: no step is
    // opened and no signature is written.
    if (w.showdialog(d) != mrok || !d.isvalid()) return;
    // A key that grows or shrinks at a system's start moves the music of
    // every stave of the system together: the staves share their columns.
    uint16_t first = 0, last = 0, other = 0;
    selectionstaverange(w.session(), first, last);
    // Spacing is adjusted only for signatures already in the score and for a range that lies
    // within its staves. Otherwise the keys are written and the music stays where it is.
    const bool respace = !w.session().inserting && first >= 1 && last >= first && last <= score.stavecount;
    if (respace) {
        // Widens the range to whole systems at both ends; other takes the end that is not needed.
        // With systems of staves 1 to 4 and 5 to 8, a selection on staves 3 to 6 becomes 1 to 8.
        systemextent(score, first, first, other);
        systemextent(score, last, other, last);
    }
    // Left empty at first because the choice between the two constructors depends on respace. The
    // wide form is needed there since staves without a selected key are moved too.
    std::optional<Tselectionedit> edit;
    if (respace) edit.emplace(w, first, last);
    else edit.emplace(w);
    const auto oldends = std::make_unique<Tkeysigends>();
    // The old ends must be measured before the new keys are written, as they can't be read from
    // the score afterwards. The rescaling below starts from them.
    if (respace) systemkeysigends(score, first, last, *oldends);
    const int key = d.keysignature();
    const bool naturals = d.cancelnaturals();
    foreachentry(score, w.session(), [&](Tobjectrecord &o) {
        if (o.typ != okkeysig) return;
        o.keysig.ks = int8_t(key);
        o.keysig.nat = naturals;
    });
    // One call for each system, made at its first stave: for staves 1 to 8 in two systems of four,
    // at 1 and at 5. It stands before the commit so that the moved music and the new key are
    // undone together.
    if (respace)
        for (uint16_t s = first; s <= last; ++s)
            if (score.staves[s] && isfirstofsystem(score, s)) rescalesystemleft(score, w.session(), s, *oldends);
    edit->commit();
    changed = true;
}

void edittimesignatures(TMDIChild &w, Tscore &score, bool &changed)
{
    Tsession &session = w.session();
    changed = false;
    // Entry 1 of the selection is read below, so there must be at least one.
    if (session.selectioncount < 1) return;
    Ttimesigdialog d(score, session, &w);
    setwidgetcolour(&d, defaultformcolour);
    if (w.showdialog(d) != mrok) return;
    const int style = d.timesigstyle(), upper = d.uppernumber(), lower = d.lowernumber();
    // Only a lone signature can serve as the pattern for the rest of its system. With several
    // selected this stays null, and the question is not asked. entryrecord is used so that a
    // signature still being inserted is found too.
    Tobjectrecord *one = session.selectioncount == 1 ? entryrecord(score, session, 1) : nullptr;
    const uint16_t stave = session.selection[1].stave;
    uint16_t first = stave, last = stave;
    // systemextent runs only when there is such a signature, and it sets first and last to the
    // ends of its system. A system of one stave has no others to alter.
    const bool others = one && systemextent(score, stave, first, last) > 1;
    bool alter = false;
    if (others)
        alter = showmessagebox("Time signature change",
                               "Shall I alter every time signature at or near this position in every other " +
                                   termstave() + " in the system to be the same as this one?",
                               mtconfirmation, mbyes | mbno) == mryes;
    std::optional<Tselectionedit> edit;
    // A signature being placed is edited in a copy of its staves; the others
    // it reaches are the score's own, changed as an edit of their own.
    std::optional<Tedit> pendingothers;
    if (alter && session.inserting) pendingothers.emplace(w.document(), first, last, uint8_t(uorange));
    // During an insertion this opens no step; pendingothers then holds the only one. Outside an
    // insertion the whole system goes into this step, the selected signature included.
    if (alter) edit.emplace(w, first, last);
    else edit.emplace(w);
    // Must come before the loop over the other staves, which copies the finished signature from
    // the selected object.
    foreachentry(score, session, [&](Tobjectrecord &o) {
        if (o.typ == oktimesig) settimesigchoice(o, style, upper, lower);
    });
    changed = true;
    if (alter) {
        const Tobjectrecord &changedone = *one;
        Tscore &others = session.inserting ? w.score() : score;
        for (uint16_t s = first; s <= last; ++s) {
            // The signature's own stave is passed over, so another one close by on that stave
            // keeps its value.
            if (s == stave || !others.staves[s]) continue;
            Tstaverecord &r = *others.staves[s];
            for (int k = 1; k <= r.nobj; ++k) {
                Tobjectrecord &o = r.objects[k];
                // Relies on a stave's objects standing in order of x: once one lies beyond the
                // reach, the search of this stave ends.
                if (o.x > changedone.x + timesigreach) break;
                if (o.typ == oktimesig && std::abs(o.x - changedone.x) < timesigreach) o.timesig = changedone.timesig;
            }
        }
    }
    if (pendingothers) pendingothers->commit();
    edit->commit();
}

void editbarline(TMDIChild &w, Tscore &score, bool &changed)
{
    Tsession &session = w.session();
    changed = false;
    // With nothing selected, the object in focus is selected first, so that the search below has
    // an entry to look at.
    if (session.selectioncount < 1 && session.focusstave >= 1 && session.focusstave <= score.stavecount &&
        session.focusobject >= 1)
        selectobject(session, session.focusstave, session.focusobject);
    Tobjectrecord *target = nullptr;
    // The first barline in the selection is the one edited. Further selected barlines do not take
    // the dialog's type, flags or number.
    for (int32_t i = 1; i <= session.selectioncount && !target; ++i)
        if (Tobjectrecord *o = entryrecord(score, w.session(), i); o && o->typ == okbarline) target = o;
    if (!target) return;
    const uint16_t stave = session.currentstave;
    // A current stave that is out of range or absent counts as not having the flag.
    const bool thru = stave >= 1 && stave <= score.stavecount && score.staves[stave] && score.staves[stave]->bthru;
    // The window's copy of the object being edited fills the dialog.
    const Tbarlinedata &b = session.inserttemplate.typ == okbarline ? session.inserttemplate.barline : target->barline;
    const uint16_t oldforced = b.fbn;
    Tbarlinecontext context;
    context.numberfont = score.scoreoptions.scorefont;
    // Without a valid focus stave the context keeps its default values for these two fields.
    if (session.focusstave >= 1 && session.focusstave <= score.stavecount) {
        context.multistavesystem = ismultistavesystem(score, uint16_t(session.focusstave));
        context.joined = score.staves[size_t(session.focusstave)] && score.staves[size_t(session.focusstave)]->join;
    }
    Tbarlineattr d(context);
    d.setbarlinetype(b.btyp);
    d.setindependent(b.bind);
    d.setshownumber(b.show);
    d.setbarnumber(b.bn);
    d.setforcenumber(b.fbn);
    d.setthroughgap(thru);
    if (w.showdialog(d) != mrok) return;
    // A new forced number renumbers the bars of every stave, so the undo step
    // holds them all.
    const bool renumber = uint16_t(d.forcenumber()) != oldforced && score.stavecount >= 1 && score.staves[1];
    // The range form is taken only for a changed forced number: in a score of 6 staves the step
    // then holds 1 to 6, otherwise just the staves of the selection.
    Tselectionedit edit = renumber ? Tselectionedit(w, 1, score.stavecount) : Tselectionedit(w);
    // The plain bar number shown in the dialog is not written back; only the forced number is.
    target->barline.btyp = uint8_t(d.barlinetype());
    target->barline.bind = d.independent();
    target->barline.show = d.shownumber();
    target->barline.fbn = uint16_t(d.forcenumber());
    // The template, when it holds a barline, is what fills the dialog. Without this copy the next
    // opening would show the old values.
    if (session.inserttemplate.typ == okbarline) session.inserttemplate.barline = target->barline;
    changed = true;
    if (renumber) {
        const Tselectionentry &e = session.selection[1];
        // Comes after the new forced number has been stored in the barline, and before the commit,
        // so that the renumbering belongs to the same step.
        renumberbars(score, session, 1, score.stavecount, firstbarnumber(score), score.scoreoptions.barnumfreq, true,
                     e.stave, uint8_t(e.object), true, "");
    }
    // Asked only if the answer differs from the stave's flag. Refusing leaves the flag alone but
    // keeps the other changes, which are already written.
    if (d.throughgap() != thru &&
        showmessagebox("Barline properties",
                       "\"Barline throughn the gap\" is a property of the whole stave, so changing this value will "
                       "alter every barline on this stave.\r\rOK to change?",
                       mtwarning, mbyes | mbno) == mryes) {
        score.staves[stave]->bthru = d.throughgap();
        // A pending barline is edited in a copy of the score, but the flag
        // belongs to the stave itself: it changes there, as a step of its own.
        if (&score != &w.score() && isstave(w.score(), stave)) {
            Tedit stavestep(w.document(), stave);
            w.score().staves[stave]->bthru = d.throughgap();
            stavestep.commit();
        }
    }
    edit.commit();
}

void editaccidentals(TMDIChild &w, Tscore &score, bool &changed)
{
    changed = false;
    Taccidattform d(score, w.session(), score.scoreoptions.quartertones, &w);
    if (w.showdialog(d) != mrok) return;
    Tselectionedit edit(w);
    const int kind = d.accidentalkind(), size = d.accidentalsize();
    const uint8_t courtesy = d.courtesychoice();
    foreachentry(score, w.session(), [&](Tobjectrecord &o) {
        if (o.typ != okaccidental) return;
        // Kind and size each have their own value for no change, so accidentals of mixed kinds can
        // be given one size without becoming alike.
        if (kind != signednochange) o.acc.atyp = int8_t(kind);
        if (size != sizenochange) o.acc.asz = uint8_t(size);
        settristateflag(o.acc.abrk, courtesy);
    });
    edit.commit();
    changed = true;
}

void editarpeggios(TMDIChild &w, Tscore &score, bool &changed)
{
    changed = false;
    Twigdlg d(score, w.session(), &w);
    if (w.showdialog(d) != mrok) return;
    Tselectionedit edit(w);
    const int bends = d.bendcount();
    const uint8_t up = d.uparrowchoice(), down = d.downarrowchoice();
    foreachentry(score, w.session(), [&](Tobjectrecord &o) {
        if (o.typ != okarpeggiando) return;
        // A bend count of 0 stands for no change, so 0 can't be set as a count from here.
        if (bends != 0) o.arpeggio.ntw = int8_t(bends);
        settristateflag(o.arpeggio.aup, up);
        settristateflag(o.arpeggio.adn, down);
    });
    edit.commit();
    changed = true;
}

void edittempos(TMDIChild &w, Tscore &score, bool &changed)
{
    changed = false;
    Ttempodialog d(&w);
    Tobjectrecord *first = w.session().selectioncount >= 1 ? entryrecord(score, w.session(), 1) : nullptr;
    // The first selected entry fills the dialog. With an empty selection it opens with its own
    // defaults.
    if (first) {
        d.settempo(first->tempo);
        d.setinvisible(first->gaset & gainvisible);
    }
    if (w.showdialog(d) != mrok) return;
    Tselectionedit edit(w);
    // This dialog has no answer for leaving a field alone: each selected tempo mark takes the
    // whole of it, including the choice of visible or invisible.
    const Ttempodata t = d.gettempo();
    const bool invisible = d.invisible();
    foreachentry(score, w.session(), [&](Tobjectrecord &o) {
        if (o.typ != oktempo) return;
        // The work field after the first two bytes is the drawer's own.
        const int16_t extent = o.tempo.textent;
        // The assignment replaces the whole record, so textent has to be saved before it and put
        // back after it.
        o.tempo = t;
        o.tempo.textent = extent;
        settristatebit(o.gaset, 1, booltotristate(invisible));
    });
    edit.commit();
    changed = true;
}

} // namespace sv
