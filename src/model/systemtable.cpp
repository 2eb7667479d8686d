#include "model/systemtable.h"

#include "model/common.h"
#include "model/systems.h"
#include "services/uihooks.h"

namespace sv {

namespace {

int32_t distinctbarlines(const Tstaverecord &r)
{
    int32_t count = 0;
    bool any = false;
    int32_t previous = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != okbarline) continue;
        if (!any || o.x != previous) ++count;
        any = true;
        previous = o.x;
    }
    return count;
}

} // namespace

void buildsystemtable()
{
    int32_t size = 1;
    for (uint32_t s = 1; s < stavecount; ++s)
        if (!staves[s]->join) ++size;
    systemlist.assign(size_t(size) + 1, Tsystementry{});
    systemlistcount = 0;
    for (uint32_t j = 1; j <= stavecount; ++j) {
        uint16_t first, last;
        systemextent(uint16_t(j), first, last);
        if (j == first) {
            Tsystementry &e = systemlist[size_t(++systemlistcount)];
            e = {first, last, 1, staves[first]->pagen, distinctbarlines(*staves[first])};
        }
        staves[j]->stavesystemno = uint16_t(systemlistcount);
        staves[j]->stavesystemsize = uint16_t(last - first + 1);
    }
}

int32_t systemsize(uint16_t s)
{
    uint16_t first, last;
    return systemextent(s, first, last);
}

void resetsystemtable()
{
    systemlist.clear();
    systemlistcount = 0;
}

void updatepagecount()
{
    scorepagecount = stavecount > 0 && staves[stavecount] ? staves[stavecount]->pagen : 0;
    buildsystemtable();
    if (isstave(currentstave)) uihooks().showpage(staves[currentstave]->pagen);
    uihooks().rebuildpagetabs(scorepagecount);
}

} // namespace sv
