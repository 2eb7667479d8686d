/*
 * Answers read-only questions about one stave: its line spacing from type and size, and the clef,
 * key signature or accidental in force at an x. The scans go up the object slots from 1, remember
 * the last match and stop at the first object past x, so they need the slots in order of x. A
 * stave without a record gets a neutral answer.
 */
#include "model/staves.h"

#include "model/score.h"
#include "services/library1.h"

#include <algorithm>

namespace sv {

namespace {

// Stave 0 and staves missing from the table are measured as normal staves.
const Tstaverecord *record(const Tscore &score, uint16_t s)
{
    if (s == 0 || s > score.stavecount) return nullptr;
    return score.staves[s].get();
}

} // namespace

int stavespacing(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = record(score, s);
    if (!r) return linespacing[0];
    if (r->stype >= 2 && r->stype <= 4) {
        // A TAB size out of range (damaged file) reads as the nearest one.
        const int t = std::clamp<int>(r->tabsize, tabspacing.low, tabspacing.high);
        return tabspacing[t];
    }
    // Sizes above 2 read as 2, so a damaged value cannot index past that entry.
    return linespacing[r->size <= 2 ? r->size : 2];
}


int halfstavespacing(const Tscore &score, uint16_t s)
{
    // Integer division: an odd spacing of 9 gives 4.
    return stavespacing(score, s) / 2;
}

int doublestavespacing(const Tscore &score, uint16_t s)
{
    return stavespacing(score, s) * 2;
}

uint8_t rawclefcodeat(const Tstaverecord &r, int32_t x)
{
    uint8_t code = clefnone;
    // A clef exactly at x does not count yet, while the key signature and accidental scans include
    // their x.
    for (int k = 1; k <= r.nobj && k < objectslots && r.objects[k].x < x; ++k) {
        if (r.objects[k].typ == okclef) code = r.objects[k].clef.clef;
    }
    return code;
}

uint8_t clefcodeat(const Tstaverecord &r, int32_t x)
{
    const uint8_t c = rawclefcodeat(r, x);
    if (c == clefnone) return cleftreble;
    return c;
}

int8_t ksonstaveat(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord *r = record(score, s);
    if (!r) return 0;
    int8_t ks = 0;
    for (int k = 1; k <= r->nobj && k < objectslots && r->objects[k].x <= x; ++k) {
        if (r->objects[k].typ == okkeysig) ks = r->objects[k].keysig.ks;
    }
    return ks;
}

uint8_t accidentalat(const Tscore &score, uint16_t s, int8_t p, int32_t x)
{
    const Tstaverecord *r = record(score, s);
    if (!r) return 0;
    uint8_t kind = 0;
    for (int k = 1; k <= r->nobj && k < objectslots && r->objects[k].x <= x; ++k) {
        const Tobjectrecord &o = r->objects[k];
        // The 16 keeps an accidental of code 0 apart from none: atyp 2 returns 18, atyp 0 returns
        // 16.
        if (o.typ == okbarline) kind = 0;
        else if (o.typ == okaccidental && o.acc.ap == p) kind = static_cast<uint8_t>(o.acc.atyp + 16);
    }
    return kind;
}

bool stavehasnotes(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = record(score, s);
    if (!r) return false;
    for (int k = 1; k <= r->nobj && k < objectslots; ++k) {
        if (r->objects[k].typ == oknote && !r->objects[k].note.rest) return true;
    }
    return false;
}

bool namedstavehasnotes(const Tscore &score, std::string_view name)
{
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        const Tstaverecord *r = record(score, s);
        // Only the stored name is trimmed here, so name must come without outer blanks.
        if (r && trimspaces(r->sname.view(), true, true) == name && stavehasnotes(score, s)) return true;
    }
    return false;
}

} // namespace sv
