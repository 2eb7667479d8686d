#include "model/timegrid.h"

#include "model/common.h"

namespace sv {

std::vector<Ttimegridevent> timegridevents;

void resettimegrid() { timegridevents.clear(); }

void collectstaveevents(uint16_t s)
{
    if (!isstave(s)) return;
    const Tstaverecord &r = *staves[s];
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == oknote)
            timegridevents.push_back({s, r.objects[i].x, r.objects[i].timepos, gridtimed});
}

} // namespace sv
