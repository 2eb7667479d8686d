/*
 * Follows a part through the systems by stave name and by rank among the staves sharing that name.
 * The patch changes use this chain to carry the instrument in force from one stave to the next.
 * Copying a drum key instead goes by name alone, so it reaches each same-named stave in its range.
 */
#include "operations/instrumentchains.h"

#include "model/common.h"
#include "model/systems.h"

#include <algorithm>

namespace sv {

namespace {

Tstaverecord *stavep(const Tscore &score, int s)
{
    return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr;
}

} // namespace

uint16_t nextstaveofpart(const Tscore &score, uint16_t t)
{
    if (!stavep(score, t)) return 0;
    const auto name = score.staves[t]->sname.view();
    auto named = [&](int s) { return stavep(score, s) && score.staves[s]->sname.view() == name; };
    int place = 0;
    // Stave t counts itself, so the place is at least 1.
    for (int s = firststaveofsystem(score, t); s <= t; ++s) place += named(s);
    for (int first = laststaveofsystem(score, t) + 1; first <= score.stavecount;) {
        // The maximum ensures that the search moves on by at least one stave in every round.
        const int last = std::max<int>(first, laststaveofsystem(score, uint16_t(first)));
        int seen = 0;
        // A second "Piano" stave has place 2, so a system with just one "Piano" is passed over and
        // the search goes on in the next.
        for (int s = first; s <= last; ++s)
            if (named(s) && ++seen == place) return uint16_t(s);
        first = last + 1;
    }
    return 0;
}

void propagatepatchchanges(Tscore &score, uint16_t s)
{
    if (!stavep(score, s)) return;
    uint8_t instrument = score.staves[s]->midiU;
    for (uint16_t t = s; t != 0; t = nextstaveofpart(score, t)) {
        Tstaverecord &r = *score.staves[t];
        // The starting instrument is set before the stave's own patch changes are read; the last
        // of these is what the next stave receives. The first stave gets its own value back.
        r.midiU = instrument;
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].typ == okpatch) instrument = uint8_t(r.objects[i].patch.cpatch1 & 0xFF);
    }
}

int copypercussionentry(Tscore &score, uint16_t s, uint16_t last, int row, int position, uint8_t drumkey)
{
    if (!stavep(score, s) || row < 0 || row >= 16 || position < -5 || position > 7) return 0;
    const auto name = score.staves[s]->sname.view();
    int changed = 0;
    for (int t = s + 1; t <= last && t <= score.stavecount; ++t) {
        Tstaverecord &r = *score.staves[t];
        if (r.sname.view() != name) continue;
        r.percmap[row][position + 5] = drumkey;
        ++changed;
    }
    return changed;
}

bool hasdrummapentry(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r) return false;
    // On this stave type the answer does not depend on k, which may even be out of range.
    if (r->stype == 1) return true;
    if (k < 1 || k > lastobject(*r)) return false;
    const Tobjectrecord &o = r->objects[k];
    if (o.typ != oknote || o.note.rest) return false;
    const int position = o.note.p;
    if (o.note.head >= 16 || position < -5 || position > 7) return false;
    return r->percmap[o.note.head][position + 5] != 0;
}

} // namespace sv
