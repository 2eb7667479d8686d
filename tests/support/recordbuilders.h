// Objects appended to a stave record by tests that build a score by hand.
#pragma once

#include "model/common.h"
#include "model/score.h"

namespace svtest {

// A new five-line stave at y on page `page`, from x 20 to 500.
inline sv::Tstaverecord &plainstave(sv::Tscore &score, int y, int page = 1)
{
    sv::Tstaverecord &r = *sv::appendstave(score);
    r.sy = y;
    r.lines = 5;
    r.minx = 20;
    r.maxx = 500;
    r.pagen = uint16_t(page);
    return r;
}

inline sv::Tobjectrecord &add(sv::Tstaverecord &r, uint8_t kind, int x, int y)
{
    sv::Tobjectrecord &o = r.objects[++r.nobj];
    sv::initobjectkind(o, kind);
    o.x = int16_t(x);
    o.y = y;
    return o;
}

// A note at stave position p with an automatic stem and no accidental.
inline sv::Tobjectrecord &note(sv::Tstaverecord &r, int x, int p, uint8_t d)
{
    sv::Tobjectrecord &o = add(r, sv::oknote, x, r.sy - 4 * p);
    o.note.p = int8_t(p);
    o.note.d = d;
    o.note.s = 3;
    o.note.naccid = int8_t(sv::naccidnone);
    return o;
}

} // namespace svtest
