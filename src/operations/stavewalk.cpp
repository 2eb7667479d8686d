/*
 * Works on one stave's objects by slot number, tying accidentals to the notes they govern and
 * tracing a curve back to its start. Both routines leave early when the stave does not exist.
 */
#include "operations/stavewalk.h"

#include "model/common.h"

#include <algorithm>
#include <bitset>

namespace sv {

namespace {

// A same-stave link that can be followed: inside the object slots.
bool slotlink(int k) { return k >= 1 && k <= 251; }

bool isplainnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

} // namespace

int linkaccidentals(uint16_t s)
{
    if (s > stavecount || !staves[s]) return 0;
    Tstaverecord &st = *staves[s];
    const int n = std::min<int>(st.nobj, objectslots - 1);
    int made = 0;
    uint8_t clef = 4; // none yet
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &a = st.objects[i];
        if (a.typ == okclef) clef = a.clef.clef;
        if (a.typ != okaccidental) continue;
        // The search ends at a barline, at a later accidental on the same position, or at a clef
        // differing from the current one; a repeated clef lets it go on.
        for (int j = i + 1; j <= n; ++j) {
            Tobjectrecord &o = st.objects[j];
            if (o.typ == okbarline) break;
            if (o.typ == okaccidental && o.acc.ap == a.acc.ap) break;
            if (o.typ == okclef && o.clef.clef != clef) break;
            if (isplainnote(o) && o.note.p == a.acc.ap) {
                o.note.naccid = a.acc.atyp;
                o.note.nalink = uint8_t(i);
                ++made;
                break;
            }
        }
    }
    return made;
}

uint8_t curvehead(uint16_t s, uint8_t k)
{
    if (s > stavecount || !staves[s]) return k;
    const Tstaverecord &st = *staves[s];
    // Marks visited anchors so that a ring of links ends: if 3 and 5 name each other as previous,
    // the walk from 3 returns 5.
    std::bitset<256> seen;
    uint8_t at = k;
    while (true) {
        seen.set(at);
        const uint8_t prev = slotlink(at) ? st.objects[at].curve.c_lf : 0;
        if (!slotlink(prev) || st.objects[prev].typ != okcurve || seen.test(prev)) return at;
        at = prev;
    }
}

} // namespace sv
