#include "model/selection.h"

#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "services/programstate.h"
#include "services/uihooks.h"

#include <algorithm>
#include <utility>

namespace sv {

QPoint blockstart, blockend, dragblockstart, dragblockend;
uint16_t blockfirststave = 0, blocklaststave = 0, targetfirststave = 0, targetlaststave = 0;

namespace {


// Entries that can be read: a tool may have set the count past the array.
int32_t entriesinuse() { return std::clamp<int32_t>(selectioncount, 0, int32_t(selection.size()) - 1); }

const Tobjectrecord *objectfor(const Tscore &score, int32_t s, int32_t k)
{
    if (s < 0 || s > score.stavecount || !score.staves[s]) return nullptr;
    const Tstaverecord &r = *score.staves[s];
    if (k < 1 || k > r.nobj || k >= objectslots) return nullptr;
    return &r.objects[k];
}
const Tobjectrecord *objectfor(int32_t s, int32_t k) { return objectfor(thescore, s, k); }

const Tselectionentry *entryfor(int32_t i)
{
    if (i < 1 || i > entriesinuse()) return nullptr;
    return &selection[i];
}

const Tobjectrecord *entryobject(int32_t i)
{
    const Tselectionentry *e = entryfor(i);
    return e ? objectfor(e->stave, e->object) : nullptr;
}

void refreshselectionviews()
{
    uihooks().showtoolstatus();
    uihooks().showselectioncount();
}

// Selects or deselects the notes of stave s at object k's x with its stem.
void changechordselection(int32_t s, int32_t k, int mode)
{
    const Tobjectrecord *o = objectfor(s, k);
    if (!o || o->typ != oknote) return;
    Tobjectset chord;
    notesatxstem(uint16_t(s), o->x, o->note.s, chord);
    for (int i = 1; i < objectslots; ++i) {
        if (!chord[i]) continue;
        if (mode != 0)
            selectobject(s, i);
        else
            deselectobject(s, i);
    }
}

// The note of the chord of k that holds the chord's beam links; 0 when none.
int32_t beamcarrier(int32_t s, int32_t k)
{
    const Tobjectrecord *o = objectfor(s, k);
    if (!o || o->typ != oknote) return 0;
    Tobjectset chord;
    notesatxstem(uint16_t(s), o->x, o->note.s, chord);
    for (int i = 1; i < objectslots; ++i)
        if (chord[i] && (staves[s]->objects[i].note.b_lf || staves[s]->objects[i].note.b_rt)) return i;
    return 0;
}

const Tnotedata *linkednote(int32_t s, int32_t k)
{
    const Tobjectrecord *o = objectfor(s, k);
    return o && o->typ == oknote ? &o->note : nullptr;
}

// Selects or deselects every chord of the beam group that k's chord is in.
void changebeamgroupselection(int32_t s, int32_t k, int mode)
{
    int32_t head = beamcarrier(s, k);
    if (!head) return;
    // A damaged chain may loop; no group is longer than the stave.
    for (int steps = 0; steps < objectslots; ++steps) {
        const Tnotedata *n = linkednote(s, head);
        if (!n || n->b_lf == 0 || n->b_bup || n->b_bdn || !linkednote(s, n->b_lf)) break;
        head = n->b_lf;
    }
    int32_t current = head;
    for (int steps = 0; current && steps < objectslots; ++steps) {
        changechordselection(s, current, mode);
        const Tnotedata *n = linkednote(s, current);
        if (!n || n->b_rt == 0 || n->boup || n->bodn) break;
        current = n->b_rt;
    }
}

void swapentries(int32_t a, int32_t b) { std::swap(selection[a], selection[b]); }


} // namespace

bool getobject(const Tscore &score, int32_t s, int32_t k, Tobjectrecord &out)
{
    out.typ = oknothing;
    const Tobjectrecord *o = objectfor(score, s, k);
    if (!o) return false;
    out = *o;
    return true;
}
bool getobject(int32_t s, int32_t k, Tobjectrecord &out) { return getobject(thescore, s, k, out); }

bool getfocusobject(Tobjectrecord &out) { return getobject(focusstave, focusobject, out); }

void copyfocusobject(Tobjectrecord &out) { getobject(focusstave, focusobject, out); }

bool getselectedobject(const Tscore &score, int32_t i, Tobjectrecord &out)
{
    const Tselectionentry *e = entryfor(i);
    if (!e) {
        out.typ = oknothing;
        return false;
    }
    return getobject(score, e->stave, e->object, out);
}
bool getselectedobject(int32_t i, Tobjectrecord &out) { return getselectedobject(thescore, i, out); }

int32_t selectionentryx(int32_t i)
{
    const Tobjectrecord *o = entryobject(i);
    return o ? o->x : 0;
}

int32_t selectionindex(int32_t s, int32_t k)
{
    for (int32_t i = 1; i <= entriesinuse(); ++i)
        if (selection[i].stave == s && selection[i].object == k) return i;
    return 0;
}

bool isselected(int32_t s, int32_t k) { return selectionindex(s, k) > 0; }

void selectobject(int32_t s, int32_t k)
{
    if (isselected(s, k)) return;
    ++selectioncount;
    while (selectioncount > int32_t(selection.size()) - 1) selection.resize(selection.size() + selectiongrowth);
    selection[selectioncount] = Tselectionentry{uint16_t(s), uint8_t(k), 0};
}

void removeselectionentry(int32_t i)
{
    if (!entryfor(i)) return;
    for (int32_t j = i; j < selectioncount; ++j) selection[j] = selection[j + 1];
    --selectioncount;
    if (selectioncount == 0)
        uihooks().setmode(emmusic);
    else
        uihooks().showselectioncount();
}

void deselectobject(int32_t s, int32_t k)
{
    removeselectionentry(selectionindex(s, k));
    uihooks().showtoolstatus();
}

void changeselection(int32_t s, int32_t k, int mode, int extent)
{
    if (mode != 0 && selectioncount == 1) getselectedobject(1, inserttemplate);
    if (extent > 0) {
        changechordselection(s, k, mode);
        if (extent == 2) changebeamgroupselection(s, k, mode);
    }
    if (mode == 0)
        deselectobject(s, k);
    else if (mode == 1)
        selectobject(s, k);
    sortselection();
    refreshselectionviews();
}

void sortselection()
{
    if (selectioncount == 1) return;
    const int32_t n = entriesinuse();
    for (int32_t i = 2; i <= n; ++i)
        for (int32_t j = n; j >= i; --j)
            if (selectionentryx(j - 1) > selectionentryx(j)) swapentries(j - 1, j);
    int32_t i = 1;
    while (i < entriesinuse()) {
        if (selection[i + 1].stave == selection[i].stave && selection[i + 1].object == selection[i].object)
            removeselectionentry(i + 1);
        else
            ++i;
    }
}

bool selectionentrybefore(int32_t i, int32_t j)
{
    const Tselectionentry *a = entryfor(i);
    const Tselectionentry *b = entryfor(j);
    if (!a || !b) return false;
    if (a->stave != b->stave) return a->stave < b->stave;
    return selectionentryx(i) < selectionentryx(j);
}

void sortselectionbystave()
{
    const int32_t n = entriesinuse();
    for (int32_t i = 2; i <= n; ++i)
        for (int32_t j = n; j >= i; --j)
            if (selectionentrybefore(j, j - 1)) swapentries(j - 1, j);
}

void selectionstaverange(uint16_t &lo, uint16_t &hi)
{
    lo = maxstaves;
    hi = 0;
    for (int32_t i = 1; i <= entriesinuse(); ++i) {
        lo = std::min(lo, selection[i].stave);
        hi = std::max(hi, selection[i].stave);
    }
}

void clearblock()
{
    blockstart = blockend = dragblockstart = dragblockend = QPoint(0, 0);
    blockfirststave = blocklaststave = targetfirststave = targetlaststave = 0;
}

void clearselection() { selectioncount = 0; }

void resetselection()
{
    selection.assign(selectionstartlength, Tselectionentry{});
    selectioncount = 0;
    focusstave = 0;
    focusobject = -1;
    clearblock();
}

} // namespace sv
