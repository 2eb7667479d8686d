#include "model/scorequeries.h"

#include "model/compact.h"
#include "model/objectgroups.h"
#include "model/objects.h"
#include "model/selection.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace sv {

namespace {

bool istext(const Tobjectrecord &o)
{
    return o.typ == oktext || o.typ == okfulltext;
}

bool hasimmobileflag(const Tobjectrecord &o)
{
    return (o.typ == oktext && (o.text.tatt & taimmobile)) || (o.typ == okfulltext && (o.ftext.fatt & taimmobile));
}

} // namespace

bool hasuntypedtext()
{
    for (uint16_t s = 1; s <= stavecount && s >= 1; ++s)
        if (staves[s])
            for (int i = 1; i <= lastobject(*staves[s]); ++i)
                if (istext(staves[s]->objects[i]) && staves[s]->objects[i].ttyp == 0) return true;
    return false;
}

int32_t guessalltexttypes()
{
    return stavecount ? guesstexttypesinrange(1, stavecount, true) : 0;
}

int32_t firstimmobiletextstave(uint16_t first, uint16_t last)
{
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= stavecount; ++s)
        if (staves[s])
            for (int i = 1; i <= lastobject(*staves[s]); ++i)
                if (hasimmobileflag(staves[s]->objects[i])) return int32_t(s);
    return -1;
}

int32_t limitrightends(uint16_t first, uint16_t last, int32_t limit)
{
    int32_t largest = 0;
    bool over = false;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= stavecount; ++s)
        if (staves[s]) {
            largest = std::max<int32_t>(largest, staves[s]->maxx);
            over = over || staves[s]->maxx > limit;
        }
    const int32_t x = over ? limit : largest;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= stavecount; ++s)
        if (staves[s] && staves[s]->maxx > limit) staves[s]->maxx = int16_t(x);
    return x;
}

int32_t wrongstaveobjects(uint16_t first, uint16_t last, bool select)
{
    int32_t count = 0;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= stavecount; ++s) {
        if (!staves[s]) continue;
        const Tstaverecord &r = *staves[s];
        std::vector<int32_t> neighbours;
        for (uint32_t t : {s - 1, s + 1})
            if (t >= 1 && t <= stavecount && staves[t] && staves[t]->pagen == r.pagen) neighbours.push_back(staves[t]->sy);
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ != oknote && o.typ != okclef && o.typ != okkeysig && o.typ != oktimesig) continue;
            const int64_t own = std::llabs(int64_t(o.y) - r.sy);
            bool wrong = false;
            for (int32_t y : neighbours) wrong = wrong || std::llabs(int64_t(o.y) - y) < own;
            if (!wrong) continue;
            ++count;
            if (select) selectobject(int32_t(s), i);
        }
    }
    return count;
}

int32_t removezerosizeobjects(uint16_t first, uint16_t last)
{
    int32_t removed = 0;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= stavecount; ++s) {
        if (!staves[s]) continue;
        int32_t here = 0;
        for (int i = 1; i <= lastobject(*staves[s]); ++i) {
            Tobjectrecord &o = staves[s]->objects[i];
            // A line with a point list keeps its shape in the points.
            const bool zero = (o.typ == okhairpin && std::abs(int(o.hairpin.hwid)) < 2) ||
                              (o.typ == okline && o.line.ltyp != 6 && o.line.relx == 0 && o.line.rely == 0) ||
                              (o.typ == okdrawobject && o.draw.p1x == 0 && o.draw.p1y == 0);
            if (!zero) continue;
            initobjectrecord(o);
            ++here;
        }
        if (here) compactstave(uint16_t(s), false);
        removed += here;
    }
    return removed;
}

} // namespace sv
