#include "operations/instrumentgroups.h"

#include "documents/readwrite.h"
#include "model/common.h"
#include "services/library1.h"

namespace sv {

namespace {

const Tcharset &bar()
{
    static const Tcharset set = makecharset(std::string(1, char(166)));
    return set;
}

} // namespace

std::string groupsignature(std::string_view grouptext)
{
    std::string token, rest(grouptext);
    for (int field = 0; field < 2; ++field) {
        std::string remaining;
        splittoken(rest, bar(), token, remaining);
        rest = remaining;
    }
    return rest;
}

int findgroupbydata(std::string_view grouptext)
{
    const std::string wanted = groupsignature(grouptext);
    for (int g = 130; g <= 255; ++g)
        if (groupsignature(groupdatatext(stavegroups[g])) == wanted) return g;
    return 0;
}

int firstfreegroup()
{
    for (int g = 130; g <= 255; ++g)
        if (stavegroups[g].name.empty()) return g;
    return 0;
}

std::array<uint8_t, 5> firstclefrecord(uint16_t s)
{
    std::array<uint8_t, 5> bytes{};
    if (s < 1 || s > stavecount || !staves[s]) return bytes;
    const Tstaverecord &r = *staves[s];
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okclef) {
            const Tclefdata &c = r.objects[i].clef;
            bytes = {c.clef, c.csize, uint8_t(c.up8), uint8_t(c.dn8), c.cspare};
            break;
        }
    return bytes;
}

} // namespace sv
