#include "model/continuation.h"

#include "model/common.h"
#include "model/stavewalk.h"
#include "model/systems.h"
#include "services/library1.h"

namespace sv {

uint16_t findcontinuationstave(uint16_t s, const Tstaverecord &r, bool brace, bool toend)
{
    uint16_t first, last;
    systemextent(s, first, last);
    if (toend) last = stavecount;
    for (uint16_t k = first; k <= last && k <= stavecount; ++k)
        if (samenamenocase(staves[k]->sname, r.sname) && bool(staves[k]->brace) == brace) return k;
    return 0;
}

void linkstavesacrosssystems()
{
    for (uint16_t i = 1; i <= stavecount; ++i) {
        staves[i]->continuationstave = 0;
        staves[i]->predecessorstave = 0;
    }
    if (stavecount == 0) return;

    uint16_t first, last;
    systemextent(1, first, last);
    bool byname = false;
    for (uint16_t i = first; i <= last; ++i)
        if (!samenamenocase(staves[i]->sname, "")) byname = true;

    uint16_t a = 1;
    uint16_t systemno = 1;
    while (true) {
        uint16_t c;
        systemextent(a, first, c);
        if (c >= stavecount) break; // the last system continues nowhere
        for (uint16_t i = a; i <= c; ++i) {
            Tstaverecord &st = *staves[i];
            st.stavesystemno = systemno;
            if (byname) st.continuationstave = int16_t(findcontinuationstave(c + 1, st, st.brace, true));
            else st.continuationstave = int16_t(c + 1 + (i - a));
        }
        a = uint16_t(c + 1);
        ++systemno;
    }

    for (uint16_t i = 1; i <= stavecount; ++i) {
        const int k = staves[i]->continuationstave;
        if (k >= 1 && k <= stavecount) staves[k]->predecessorstave = int16_t(i);
    }
}

} // namespace sv
