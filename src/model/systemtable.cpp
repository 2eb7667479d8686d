/*
 * Derives the table of systems from the staves. One pass asks systemextent for each stave's
 * system, opens an entry when the stave is the first of it, and writes the entry's number and the
 * system's size back to the stave. Entries count from 1, so element 0 stays blank. updatepagecount
 * rebuilds the table before calling the hooks.
 */
#include "model/systemtable.h"

#include "model/common.h"
#include "model/session.h"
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
        // Barlines sharing an x count once: 100, 100, 250 gives 2. Only neighbours are compared,
        // so equal ones must follow each other.
        if (!any || o.x != previous) ++count;
        any = true;
        previous = o.x;
    }
    return count;
}

} // namespace

void buildsystemtable(Tscore &score)
{
    // Four staves with join set on 1 and 3 only give size 2.
    int32_t size = 1;
    for (uint32_t s = 1; s < score.stavecount; ++s)
        if (!score.staves[s]->join) ++size;
    score.systemlist.assign(size_t(size) + 1, Tsystementry{});
    score.systemlistcount = 0;
    for (uint32_t j = 1; j <= score.stavecount; ++j) {
        uint16_t first, last;
        systemextent(score, uint16_t(j), first, last);
        if (j == first) {
            Tsystementry &e = score.systemlist[size_t(++score.systemlistcount)];
            e = {first, last, 1, score.staves[first]->pagen, distinctbarlines(*score.staves[first])};
        }
        score.staves[j]->stavesystemno = uint16_t(score.systemlistcount);
        score.staves[j]->stavesystemsize = uint16_t(last - first + 1);
    }
}


void resetsystemtable(Tscore &score)
{
    score.systemlist.clear();
    score.systemlistcount = 0;
}

void updatepagecount(Tscore &score, const Tsession &session)
{
    score.scorepagecount =
        score.stavecount > 0 && score.staves[score.stavecount] ? score.staves[score.stavecount]->pagen : 0;
    buildsystemtable(score);
    if (isstave(score, session.currentstave)) uihooks().showpage(score.staves[session.currentstave]->pagen);
    uihooks().rebuildpagetabs(score.scorepagecount);
}

} // namespace sv
