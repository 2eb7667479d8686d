/*
 * Keeps the selection in the session as pairs of stave and object number, counted from 1 so that 0
 * can mean not found. Lookups pass through helpers that answer null for a number outside the list
 * or the score. changeselection is the full route: it saves the insert template, changes the chord
 * and beam group, sorts by x and refreshes the views. selectobject alters the list alone, while
 * removing an entry also calls the interface hooks. Entries hold numbers, not pointers, so code
 * that renumbers objects must deal with the selection too.
 */
#include "model/selection.h"

#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "model/score.h"
#include "model/session.h"
#include "services/programstate.h"
#include "services/uihooks.h"

#include <algorithm>
#include <utility>

namespace sv {


namespace {


// Entries that can be read: a tool may have set the count past the array.
int32_t entriesinuse(const Tsession &session)
{
    // Index 0 is never an entry, so the last usable index is size() - 1. The array must hold at
    // least that unused element, or the clamp's bounds would cross.
    return std::clamp<int32_t>(session.selectioncount, 0, int32_t(session.selection.size()) - 1);
}

const Tobjectrecord *objectfor(const Tscore &score, int32_t s, int32_t k)
{
    if (s < 0 || s > score.stavecount || !score.staves[s]) return nullptr;
    const Tstaverecord &r = *score.staves[s];
    // k is held to both the stave's object count and the array length. A focus object of -1, as
    // resetselection leaves it, ends here as null.
    if (k < 1 || k > r.nobj || k >= objectslots) return nullptr;
    return &r.objects[k];
}

const Tselectionentry *entryfor(const Tsession &session, int32_t i)
{
    if (i < 1 || i > entriesinuse(session)) return nullptr;
    return &session.selection[i];
}

const Tobjectrecord *entryobject(const Tscore &score, const Tsession &session, int32_t i)
{
    const Tselectionentry *e = entryfor(session, i);
    return e ? objectfor(score, e->stave, e->object) : nullptr;
}

void refreshselectionviews()
{
    uihooks().showtoolstatus();
    uihooks().showselectioncount();
}

// Selects or deselects the notes of stave s at object k's x with its stem.
void changechordselection(const Tscore &score, Tsession &session, int32_t s, int32_t k, int mode)
{
    const Tobjectrecord *o = objectfor(score, s, k);
    if (!o || o->typ != oknote) return;
    Tobjectset chord;
    // The chord is the set of notes sharing k's x and stem value. It is gathered before the
    // selection changes; mode 0 deselects and any other value selects.
    notesatxstem(score, uint16_t(s), o->x, o->note.s, chord);
    for (int i = 1; i < objectslots; ++i) {
        if (!chord[i]) continue;
        if (mode != 0)
            selectobject(session, s, i);
        else
            deselectobject(session, s, i);
    }
}

// The note of the chord of k that holds the chord's beam links; 0 when none.
int32_t beamcarrier(const Tscore &score, int32_t s, int32_t k)
{
    const Tobjectrecord *o = objectfor(score, s, k);
    if (!o || o->typ != oknote) return 0;
    Tobjectset chord;
    notesatxstem(score, uint16_t(s), o->x, o->note.s, chord);
    // The lowest-numbered note with a link on either side is taken.
    for (int i = 1; i < objectslots; ++i)
        if (chord[i] && (score.staves[s]->objects[i].note.b_lf || score.staves[s]->objects[i].note.b_rt)) return i;
    return 0;
}

const Tnotedata *linkednote(const Tscore &score, int32_t s, int32_t k)
{
    const Tobjectrecord *o = objectfor(score, s, k);
    // Null for anything but a note, which lets the beam walks also test whether a link leads to a
    // note at all.
    return o && o->typ == oknote ? &o->note : nullptr;
}

// Selects or deselects every chord of the beam group that k's chord is in.
void changebeamgroupselection(const Tscore &score, Tsession &session, int32_t s, int32_t k, int mode)
{
    int32_t head = beamcarrier(score, s, k);
    if (!head) return;
    // A damaged chain may loop; no group is longer than the stave.
    for (int steps = 0; steps < objectslots; ++steps) {
        // Goes left until there is no further link, b_bup or b_bdn is set, or the link leads to no
        // note. The links are followed from note to note without asking beamcarrier again, so each
        // must lead to the note that carries the next one.
        const Tnotedata *n = linkednote(score, s, head);
        if (!n || n->b_lf == 0 || n->b_bup || n->b_bdn || !linkednote(score, s, n->b_lf)) break;
        head = n->b_lf;
    }
    int32_t current = head;
    for (int steps = 0; current && steps < objectslots; ++steps) {
        // The chord is changed before its right link is tested, so the last chord of the group is
        // included.
        changechordselection(score, session, s, current, mode);
        const Tnotedata *n = linkednote(score, s, current);
        if (!n || n->b_rt == 0 || n->boup || n->bodn) break;
        current = n->b_rt;
    }
}

void swapentries(Tsession &session, int32_t a, int32_t b) { std::swap(session.selection[a], session.selection[b]); }


} // namespace

bool getobject(const Tscore &score, int32_t s, int32_t k, Tobjectrecord &out)
{
    // On failure only typ is set; the other fields of out keep what they held.
    out.typ = oknothing;
    const Tobjectrecord *o = objectfor(score, s, k);
    if (!o) return false;
    out = *o;
    return true;
}

bool getfocusobject(const Tscore &score, const Tsession &session, Tobjectrecord &out)
{
    return getobject(score, session.focusstave, session.focusobject, out);
}

void copyfocusobject(const Tscore &score, const Tsession &session, Tobjectrecord &out)
{
    getobject(score, session.focusstave, session.focusobject, out);
}

bool getselectedobject(const Tscore &score, const Tsession &session, int32_t i, Tobjectrecord &out)
{
    const Tselectionentry *e = entryfor(session, i);
    if (!e) {
        out.typ = oknothing;
        return false;
    }
    return getobject(score, e->stave, e->object, out);
}

int32_t selectionentryx(const Tscore &score, const Tsession &session, int32_t i)
{
    const Tobjectrecord *o = entryobject(score, session, i);
    // An entry whose object cannot be read counts as x = 0, which decides its place when sorting.
    return o ? o->x : 0;
}

int32_t selectionindex(const Tsession &session, int32_t s, int32_t k)
{
    for (int32_t i = 1; i <= entriesinuse(session); ++i)
        if (session.selection[i].stave == s && session.selection[i].object == k) return i;
    return 0;
}

bool isselected(const Tsession &session, int32_t s, int32_t k) { return selectionindex(session, s, k) > 0; }

void selectobject(Tsession &session, int32_t s, int32_t k)
{
    if (isselected(session, s, k)) return;
    ++session.selectioncount;
    // The array grows before the write: with size 10 the last index is 9, so a tenth entry first
    // adds selectiongrowth elements.
    while (session.selectioncount > int32_t(session.selection.size()) - 1)
        session.selection.resize(session.selection.size() + selectiongrowth);
    // The object number is stored in 8 bits, so k must not exceed 255 or selectionindex would not
    // find the entry again.
    session.selection[session.selectioncount] = Tselectionentry{uint16_t(s), uint8_t(k), 0};
}

void removeselectionentry(Tsession &session, int32_t i)
{
    if (!entryfor(session, i)) return;
    // Later entries move down one place and keep their order: removing 2 from A B C D leaves A C
    // D.
    for (int32_t j = i; j < session.selectioncount; ++j) session.selection[j] = session.selection[j + 1];
    --session.selectioncount;
    // Losing the last entry switches the mode, so a caller that deselects in a loop may find the
    // mode changed afterwards.
    if (session.selectioncount == 0)
        uihooks().setmode(emmusic);
    else
        uihooks().showselectioncount();
}

void deselectobject(Tsession &session, int32_t s, int32_t k)
{
    // For an object that is not selected the index is 0, which removeselectionentry ignores.
    removeselectionentry(session, selectionindex(session, s, k));
    uihooks().showtoolstatus();
}

void changeselection(const Tscore &score, Tsession &session, int32_t s, int32_t k, int mode, int extent)
{
    // This has to run before the list changes, while entry 1 is still the single selected object.
    if (mode != 0 && session.selectioncount == 1) getselectedobject(score, session, 1, session.inserttemplate);
    if (extent > 0) {
        changechordselection(score, session, s, k, mode);
        if (extent == 2) changebeamgroupselection(score, session, s, k, mode);
    }
    // Object k is also handled by itself, because the chord helpers do nothing when it is not a
    // note. If they already dealt with it, this step leaves the list as it is.
    if (mode == 0)
        deselectobject(session, s, k);
    else if (mode == 1)
        selectobject(session, s, k);
    sortselection(score, session);
    refreshselectionviews();
}

void sortselection(const Tscore &score, Tsession &session)
{
    if (session.selectioncount == 1) return;
    const int32_t n = entriesinuse(session);
    // Each pass carries the smallest remaining x down to place i - 1: 30 10 20 becomes 10 30 20,
    // then 10 20 30. The strict comparison keeps entries with equal x in their order.
    for (int32_t i = 2; i <= n; ++i)
        for (int32_t j = n; j >= i; --j)
            if (selectionentryx(score, session, j - 1) > selectionentryx(score, session, j))
                swapentries(session, j - 1, j);
    int32_t i = 1;
    // After a removal i stays put, so a run of three equal entries shrinks to one. Only
    // neighbouring entries are compared, which is why the sort comes first.
    while (i < entriesinuse(session)) {
        if (session.selection[i + 1].stave == session.selection[i].stave &&
            session.selection[i + 1].object == session.selection[i].object)
            removeselectionentry(session, i + 1);
        else
            ++i;
    }
}

bool selectionentrybefore(const Tscore &score, const Tsession &session, int32_t i, int32_t j)
{
    const Tselectionentry *a = entryfor(session, i);
    const Tselectionentry *b = entryfor(session, j);
    // An index outside the list is before nothing, and nothing is before it, so such a pair is not
    // swapped.
    if (!a || !b) return false;
    if (a->stave != b->stave) return a->stave < b->stave;
    return selectionentryx(score, session, i) < selectionentryx(score, session, j);
}

void sortselectionbystave(const Tscore &score, Tsession &session)
{
    const int32_t n = entriesinuse(session);
    // The same passes as in sortselection, ordered by stave and then x, but duplicates are kept.
    for (int32_t i = 2; i <= n; ++i)
        for (int32_t j = n; j >= i; --j)
            if (selectionentrybefore(score, session, j, j - 1)) swapentries(session, j - 1, j);
}

void selectionstaverange(const Tsession &session, uint16_t &lo, uint16_t &hi)
{
    // An empty selection leaves lo above hi, so a loop from lo to hi does not run.
    lo = maxstaves;
    hi = 0;
    for (int32_t i = 1; i <= entriesinuse(session); ++i) {
        lo = std::min(lo, session.selection[i].stave);
        hi = std::max(hi, session.selection[i].stave);
    }
}

void clearblock(Tsession &session) { session.block = Tblockstate{}; }

// Only the count changes: the array keeps its length, and the mode is not switched as it is when
// the last entry is removed.
void clearselection(Tsession &session) { session.selectioncount = 0; }

void resetselection(Tsession &session)
{
    // Brings a grown array back to its starting length and blanks the entries, which
    // clearselection does not do.
    session.selection.assign(selectionstartlength, Tselectionentry{});
    session.selectioncount = 0;
    session.focusstave = 0;
    session.focusobject = -1;
    clearblock(session);
}

} // namespace sv
