/*
 * Goes through one stave's objects, numbered from 1, and has computechordstems lay out the chord
 * at the position of every sounding note that is not yet marked validated.
 */
#include "render/stavesketch.h"

#include "model/chordlayout.h"
#include "model/common.h"
#include "model/objects.h"
#include "model/staves.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"

namespace sv {

void preparestavesketch(uint16_t s)
{
    Tstaverecord &r = *staves[s];
    const int n = lastobject(r);
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote && !o.note.rest && !o.note.validated) computechordstems(s, o.x, true);
    }
}

} // namespace sv
