/*
 * Collects a curve's anchors as a set of object indices by following the links in the anchor
 * records. Both kinds of walk share one loop whose result set doubles as its visited marker, so a
 * chain that closes on itself ends there.
 */
#include "operations/curvechains.h"

#include "model/stavewalk.h"

namespace sv {

namespace {

bool isanchor(const Tstaverecord &r, int k)
{
    return k >= 1 && k < objectslots && r.objects[k].typ == okcurve;
}

// Adds the anchors from a along one link direction.
void walk(const Tstaverecord &r, int a, bool forward, Tobjectset &set)
{
    for (int k = a; isanchor(r, k) && !set.test(k);) {
        set.set(k);
        k = forward ? r.objects[k].curve.c_rt : r.objects[k].curve.c_lf;
    }
}

const Tstaverecord *stave(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

} // namespace

Tobjectset curvechainset(const Tscore &score, uint16_t s, int a)
{
    Tobjectset set;
    const Tstaverecord *r = stave(score, s);
    if (!r || !isanchor(*r, a)) return set;
    walk(*r, curvehead(score, s, uint8_t(a)), true, set);
    return set;
}

Tobjectset curvemembers(const Tstaverecord &r, int a)
{
    Tobjectset set;
    if (!isanchor(r, a)) return set;
    walk(r, a, true, set);
    // The forward walk has already set a, and walk stops at an index that is set; without this
    // reset the backward walk would end before its first step.
    set.reset(a);
    walk(r, a, false, set);
    return set;
}

Tobjectset curvemembers(const Tscore &score, uint16_t s, int a)
{
    const Tstaverecord *r = stave(score, s);
    return r ? curvemembers(*r, a) : Tobjectset();
}

} // namespace sv
