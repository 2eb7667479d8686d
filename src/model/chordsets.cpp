#include "model/chordsets.h"

namespace sv {

namespace {

template <typename Test>
void collect(const Tstaverecord *r, Tobjectset &out, Test test)
{
    out.reset();
    if (!r) return;
    const int n = lastobject(*r);
    for (int i = 1; i <= n; ++i)
        if (test(r->objects[i])) out.set(i);
}

const Tstaverecord *staveat(uint16_t s) { return s <= stavecount ? staves[s].get() : nullptr; }

bool isnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

} // namespace

void notesatxrecord(const Tstaverecord &r, int32_t x, Tobjectset &out)
{
    collect(&r, out, [x](const Tobjectrecord &o) { return isnote(o) && o.x == x; });
}

void notesatx(uint16_t s, int32_t x, Tobjectset &out)
{
    collect(staveat(s), out, [x](const Tobjectrecord &o) { return isnote(o) && o.x == x; });
}

void restsatx(uint16_t s, int32_t x, Tobjectset &out)
{
    collect(staveat(s), out, [x](const Tobjectrecord &o) { return o.typ == oknote && o.note.rest && o.x == x; });
}

void notesnearx(const Tstaverecord &r, int32_t x, Tobjectset &out)
{
    collect(&r, out, [x](const Tobjectrecord &o) { return isnote(o) && o.x >= x - 10 && o.x <= x + 10; });
}

void notesatxstemrecord(const Tstaverecord &r, int32_t x, uint8_t stem, Tobjectset &out)
{
    collect(&r, out, [x, stem](const Tobjectrecord &o) { return isnote(o) && o.x == x && o.note.s == stem; });
}

void notesatxstem(uint16_t s, int32_t x, uint8_t stem, Tobjectset &out)
{
    collect(staveat(s), out,
            [x, stem](const Tobjectrecord &o) { return isnote(o) && o.x == x && o.note.s == stem; });
}

void notesatxstep(uint16_t s, int32_t x, int8_t step, Tobjectset &out)
{
    const Tstaverecord *r = s >= 1 ? staveat(s) : nullptr;
    collect(r, out, [x, step](const Tobjectrecord &o) { return isnote(o) && o.x == x && o.note.p == step; });
}

void notesatxdurations(uint16_t s, int32_t x, uint16_t durations, Tobjectset &out)
{
    collect(staveat(s), out, [x, durations](const Tobjectrecord &o) {
        return isnote(o) && o.x == x && o.note.d <= 15 && ((durations >> o.note.d) & 1);
    });
}

} // namespace sv
