/*
 * Respells a key signature and the music it governs. The walk follows the part from stave to
 * stave, moves each note by one position and, where a note has an accidental, looks for a new one
 * that keeps its pitch. Layout waits until the walk is over: first the left side of each system
 * touched, then stems and chord accidentals of each stave touched. The key signature widths must
 * be recorded before the first signature changes, because the respacing is given that earlier
 * state.
 */
#include "layout/enharmonickeys.h"

#include "layout/barqueries.h"
#include "layout/staveops.h"
#include "model/common.h"
#include "model/pitch.h"
#include "model/stems.h"
#include "model/staves.h"
#include "model/systems.h"
#include "operations/accidentals.h"
#include "operations/enharmonic.h"
#include "operations/instrumentchains.h"
#include "services/mydialoglib.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace sv {

void nextobjectalongline(const Tscore &score, uint16_t &s, int &k, bool &end)
{
    end = false;
    if (!isstave(score, s)) {
        end = true;
        return;
    }
    if (k < lastobject(*score.staves[s])) {
        ++k;
        return;
    }
    const uint16_t t = nextstaveofpart(score, s);
    if (t == 0) {
        end = true;
        return;
    }
    s = t;
    k = 1;
    // An empty stave is passed over by calling again: k is 1 and there is no object to step to, so
    // the next stave of the part is tried. When end comes back set, s and k may have moved
    // already, so test end before using them.
    if (score.staves[t]->nobj == 0) nextobjectalongline(score, s, k, end);
}

int enharmonickeychange(Tscore &score, const Tsession &session, uint16_t s, int k)
{
    if (!isstave(score, s) || k < 1 || k > lastobject(*score.staves[s]) || score.staves[s]->objects[k].typ != okkeysig)
        return 0;
    const int8_t old = score.staves[s]->objects[k].keysig.ks;
    const int sign = old > 0 ? 1 : old < 0 ? -1 : 0;
    // Sharps are positive and flats negative: 7 gives 7 - 12 = -5, and -6 gives 6. An old value of
    // 0 has sign 0 and ends in the error below.
    const int8_t next = int8_t(sign * (std::abs(old) - 12));
    // From sharps to flats the notes go up one position, as C sharp becomes D flat; the other way
    // they go down.
    const int step = sign;
    if (next == 0) {
        showmessagebox("Enharmonic key signature change", "Unknown key signature (" + std::to_string(old) + ")",
                       mterror, mbok);
        return 0;
    }
    const auto start = std::make_unique<Tkeysigends>();
    systemkeysigends(score, 1, score.stavecount, *start);
    std::vector<bool> touched(score.stavecount + 1u, false);
    uint8_t clef = clefcodeat(*score.staves[s], score.staves[s]->objects[k].x);
    score.staves[s]->objects[k].keysig.ks = next;
    int count = 0;
    uint16_t t = s;
    int j = k;
    for (;;) {
        bool end = false;
        nextobjectalongline(score, t, j, end);
        if (end) break;
        Tstaverecord &r = *score.staves[t];
        Tobjectrecord &o = r.objects[j];
        // Only a different signature ends the walk. One that repeats the old value, as at the
        // start of a later system, is rewritten and the walk goes on.
        if (o.typ == okkeysig && o.keysig.ks != old) break;
        touched[t] = true;
        if (o.typ == okclef) clef = o.clef.clef == clefnone ? uint8_t(cleftreble) : o.clef.clef;
        if (o.typ == okkeysig) o.keysig.ks = next;
        // A rest has no pitch: it keeps its place among the voices.
        if (o.typ != oknote || o.note.rest) continue;
        Tnotedata &n = o.note;
        const uint8_t a = n.nalink;
        const bool hasaccidental = a && a <= lastobject(r) && r.objects[a].typ == okaccidental;
        // The pitch as it sounds in the old key, which must be worked out before n.p moves.
        const float target =
            hasaccidental ? pitchtomidinote(n.p, clef, old, uint8_t(r.objects[a].acc.atyp + 16), 0, 0) : 0;
        n.p = int8_t(n.p + step);
        // One position is half a stave spacing, and y grows downwards, so a step up lowers y.
        o.y -= (stavespacing(score, t) * step) / 2;
        ++count;
        if (hasaccidental) {
            // The search works on a copy, so that when it finds nothing the note keeps the
            // position it was just moved to.
            int8_t p = n.p;
            const int8_t code = findaccidentalforpitch(clef, next, p, target);
            if (code == 127) continue; // no spelling within a step: the accidental stays as it was
            n.p = p;
            o.y = r.sy - (stavespacing(score, t) * n.p) / 2;
            Tobjectrecord &acc = r.objects[a];
            acc.acc.ap = n.p;
            acc.y = o.y;
            acc.acc.atyp = code;
            n.naccid = code;
            // The accidental counts as a changed object too, so such a note adds two; signatures
            // add nothing.
            ++count;
        }
    }
    // Respacing works on whole systems, so one touched stave is enough, and it is called once, for
    // the system's first stave.
    for (uint16_t u = 1; u <= score.stavecount; ++u)
        if (isfirstofsystem(score, u)) {
            uint16_t f = u, l = u;
            systemextent(score, u, f, l);
            if (std::find(touched.begin() + f, touched.begin() + l + 1, true) != touched.begin() + l + 1)
                rescalesystemleft(score, session, u, *start);
        }
    for (uint16_t u = 1; u <= score.stavecount; ++u) {
        if (!touched[u]) continue;
        Tobjectset all;
        for (int i = 1; i <= 250; ++i) all.set(size_t(i));
        optimisenotestems(score, u, all);
        // New signs and turned stems: the chords' accidentals are laid out
        // again, as wide as the signs they now show.
        arrangechordaccidentals(score, u, 0);
    }
    return count;
}

// The open score, for callers not yet handed one.

} // namespace sv
