#include "model/rangequeries.h"

#include "model/common.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/uihooks.h"

namespace sv {

namespace {

bool stavehasmultirest(uint16_t s)
{
    if (!isstave(s)) return false;
    const Tstaverecord &r = *staves[s];
    for (int k = 1; k <= lastobject(r); ++k)
        if (ismultirest(r.objects[k])) return true;
    return false;
}

} // namespace

bool rangehasmultirest(uint16_t s, int kind)
{
    if (s == 0 || !isstave(s)) return false;
    const uint16_t c = isstave(currentstave) ? currentstave : s;
    uint16_t first = 0, last = 0;
    switch (kind) {
    case rangestave: first = last = c; break;
    case rangebraced: braceextent(c, first, last); break;
    case rangesystem: systemextent(c, first, last); break;
    case rangepage: {
        const int32_t page = uihooks().currentpage();
        systemextent(firststaveonpage(uint8_t(page > 0 ? page : 1)), first, last);
        break;
    }
    case rangewhole: systemextent(1, first, last); break;
    default: first = last = 0; break;
    }
    for (int t = first; t <= last; ++t)
        if (stavehasmultirest(uint16_t(t))) return true;
    return false;
}

bool gotostaveobject(uint16_t s, int k)
{
    if (!isstave(s)) return false;
    currentstave = s;
    uihooks().gotostave(s);
    if (k < 1 || k > staves[s]->nobj) return false;
    uihooks().focusobject(s, k);
    return true;
}

std::string instrumentnametext(int n)
{
    if (n >= 1 && n <= 129) return loadstr(msginstrumentnames + n);
    if (n >= 130 && n <= 255) return std::to_string(n) + " " + stavegroups[n].name.str();
    return {};
}

std::string instrumentshortnametext(int n)
{
    if (n == 0) return "(Not allocated)";
    if (n >= 1 && n <= 129) {
        const std::string name = loadstr(msginstrumentnames + n);
        return name.substr(0, name.find(' '));
    }
    if (n >= 130 && n <= 255) return (stavegroups[n].name.str() + " group").substr(0, 36);
    return {};
}

std::string instrumentname(int n) { return instrumentnametext(n); }
std::string instrumentshortname(int n) { return instrumentshortnametext(n); }

} // namespace sv
