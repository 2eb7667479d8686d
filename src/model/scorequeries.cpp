#include "model/scorequeries.h"

#include "model/objectgroups.h"
#include "model/objects.h"

#include <algorithm>

namespace sv {

namespace {

bool istext(const Tobjectrecord &o)
{
    return o.typ == oktext || o.typ == okfulltext;
}

bool isimmobiletext(const Tobjectrecord &o)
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
                if (isimmobiletext(staves[s]->objects[i])) return int32_t(s);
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

} // namespace sv
