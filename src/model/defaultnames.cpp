#include "model/defaultnames.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/objectpoints.h"
#include "model/systems.h"
#include "services/terminology.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace sv {

void defaultstavename(uint16_t s)
{
    if (!isstave(s) || !staves[s]->sname.view().empty()) return;
    std::string term;
    for (char c : termstave())
        if (c != '&') term += char(std::toupper(static_cast<unsigned char>(c)));
    const int position = s - firststaveofsystem(s) + 1;
    staves[s]->sname = term + " " + std::to_string(position);
}

int32_t platewidth()
{
    if (scoreoptions.platewidth > 0) return scoreoptions.platewidth;
    const double w = pagesetup.width - pagesetup.leftm - pagesetup.rightm - pagesetup.gutm;
    return int32_t(std::lround(w * pixelsperinch));
}

int32_t plateheight()
{
    if (scoreoptions.plateheight > 0) return scoreoptions.plateheight;
    const double h = pagesetup.height - pagesetup.topm - pagesetup.botm - pagesetup.headm - pagesetup.footm;
    return int32_t(std::lround(h * pixelsperinch));
}

bool isoffplate(uint16_t s, int k)
{
    if (!isstave(s) || k < 1 || k > lastobject(*staves[s])) return false;
    const Tobjectrecord &o = staves[s]->objects[k];
    const int32_t w = platewidth(), h = plateheight();
    switch (o.typ) {
    case okkeysig:
        return o.x > w || o.x < 7 || o.y < 0 || o.y > h;
    case oktext: {
        if (o.text.tatt & 0x80) return false;
        Tpagepoint p{o.x, o.y};
        objectreferencepoint(s, k, p);
        return o.x > w || o.x < 0 || 2 * p.y - o.y < 0 || o.y > h;
    }
    case okclef: case oktimesig: case okbarline: case oknote: case okaccidental: case okline: case oksymbol:
    case okarpeggiando:
        return o.x > w || o.x < 0 || o.y < 0 || o.y > h;
    default:
        return false;
    }
}

int deleteoffplateobjects(uint16_t first, uint16_t last, bool remove)
{
    int count = 0;
    uint16_t firstchanged = 0;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= stavecount; ++s) {
        if (!staves[s]) continue;
        for (int k = lastobject(*staves[s]); k >= 1; --k) {
            if (!isoffplate(uint16_t(s), k)) continue;
            ++count;
            if (!remove) continue;
            deleteobject(uint16_t(s), uint8_t(k));
            if (firstchanged == 0) firstchanged = uint16_t(s);
        }
    }
    if (firstchanged != 0)
        for (uint32_t s = firstchanged; s <= last && s <= stavecount; ++s)
            if (staves[s]) updatestave(uint16_t(s));
    return count;
}

} // namespace sv
