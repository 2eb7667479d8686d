/*
 * Moves the objects of one stave when bar boundaries shift, interpolating each x linearly between
 * the two old boundaries around it and the same two new ones.
 */
#include "layout/respacebars.h"

#include "model/common.h"
#include "model/notelinks.h"
#include "services/rounding.h"

#include <algorithm>

namespace sv {

int32_t respacebars(Tscore &score, uint16_t s, const std::vector<int32_t> &from, const std::vector<int32_t> &to,
                    int first, int last, Tkindset kinds)
{
    if (s > score.stavecount || !score.staves[s] || first < 0 || last <= first || size_t(last) >= from.size() ||
        from.size() != to.size())
        return 0;
    Tstaverecord &r = *score.staves[s];
    int32_t moved = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &o = r.objects[i];
        if (!inkinds(kinds, o.typ) || o.x < from[first] || o.x > from[last]) continue;
        // An object exactly on an inner boundary belongs to the bar on its left. The search relies
        // on from ascending.
        int j = first;
        while (j + 1 < last && o.x > from[j + 1]) ++j;
        // With a bar going from 100..200 to 100..300, an object at 150 lands at 200. A bar of no
        // width would divide by zero, so its objects shift with the left boundary.
        const int32_t span = from[j + 1] - from[j];
        const double t = span == 0 ? 0.0 : double(o.x - from[j]) / span;
        const int32_t x = span == 0 ? to[j] + (o.x - from[j])
                                    : int32_t(roundeven(to[j] + t * (to[j + 1] - to[j])));
        if (x != o.x) {
            o.x = int16_t(x);
            ++moved;
        }
    }
    if (moved) clearnotecaches(score, s);
    return moved;
}

} // namespace sv
