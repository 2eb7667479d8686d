#include "operations/instrumentchains.h"

#include "model/common.h"
#include "model/systems.h"

namespace sv {

namespace {

Tstaverecord *stavep(int s) { return s >= 1 && s <= stavecount ? staves[s].get() : nullptr; }

// The next stave of t's chain: the first stave after t's system that bears
// t's name exactly; 0 when none.
uint16_t nextinchain(uint16_t t)
{
    const auto name = staves[t]->sname.view();
    for (int s = laststaveofsystem(t) + 1; s <= stavecount; ++s)
        if (staves[s]->sname.view() == name) return uint16_t(s);
    return 0;
}

} // namespace

void propagatepatchchanges(uint16_t s)
{
    if (!stavep(s)) return;
    uint8_t instrument = staves[s]->midiU;
    for (uint16_t t = s; t != 0; t = nextinchain(t)) {
        Tstaverecord &r = *staves[t];
        r.midiU = instrument;
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].typ == okpatch) instrument = uint8_t(r.objects[i].patch.cpatch1 & 0xFF);
    }
}

int copypercussionentry(uint16_t s, uint16_t last, int row, int position, uint8_t drumkey)
{
    if (!stavep(s) || row < 0 || row >= 16 || position < -5 || position > 7) return 0;
    const auto name = staves[s]->sname.view();
    int changed = 0;
    for (int t = s + 1; t <= last && t <= stavecount; ++t) {
        Tstaverecord &r = *staves[t];
        if (r.sname.view() != name) continue;
        r.percmap[row][position + 5] = drumkey;
        ++changed;
    }
    return changed;
}

bool hasdrummapentry(uint16_t s, int k)
{
    const Tstaverecord *r = stavep(s);
    if (!r) return false;
    if (r->stype == 1) return true;
    if (k < 1 || k > lastobject(*r)) return false;
    const Tobjectrecord &o = r->objects[k];
    if (o.typ != oknote || o.note.rest) return false;
    const int position = o.note.p;
    if (o.note.head >= 16 || position < -5 || position > 7) return false;
    return r->percmap[o.note.head][position + 5] != 0;
}

} // namespace sv
