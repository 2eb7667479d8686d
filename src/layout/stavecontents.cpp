/*
 * Moves, copies and shifts what stands on staves: single objects or whole curve chains to the
 * neighbouring stave, replicatable objects to another stave, and all x positions when a stave's
 * left end moves. It also makes room for an opening key signature and measures how far contents
 * reach. Objects are appended after the last used slot, and moved ones are blanked at their source
 * before both staves are compacted, so slot numbers held by a caller may not survive a move.
 */
#include "layout/stavecontents.h"

#include "layout/barqueries.h"
#include "layout/objectextents.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/curves.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/terminology.h"

#include <algorithm>
#include <vector>

namespace sv {

namespace {

// Takes an int so that s + dir may run past either end of the score; such a number gives null
// instead of a wrapped index.
Tstaverecord *stavep(const Tscore &score, int s)
{
    return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr;
}

void stavefull()
{
    showmessagebox("Stave full", "Too many objects on target " + termstave() + "\r\rObject not moved.", mterror,
                   mbok);
}

bool istextkind(uint8_t kind)
{
    return kind == oktext || kind == okheadertext || kind == okfootertext || kind == okfulltext;
}

bool immobiletext(const Tobjectrecord &o) { return hasimmobileattribute(o); }

} // namespace

// Starts at the end of the chain and follows the c_rt links until one is 0. The bound on n ends
// the walk even if the links form a loop.
int curveanchorcount(const Tscore &score, uint16_t s, int anchor)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r || anchor < 1 || anchor > lastobject(*r)) return 0;
    int n = 0;
    for (int a = chainend(score, s, anchor); a >= 1 && a <= lastobject(*r) && n <= maxobjects;
         a = r->objects[a].curve.c_rt) {
        ++n;
        if (r->objects[a].curve.c_rt == 0) break;
    }
    return n;
}

// Copies the whole chain into consecutive slots of the neighbouring stave, then blanks the
// originals. Positions are kept as they are.
bool movecurvetostave(Tscore &score, const Tsession &session, uint16_t s, int anchor, int dir)
{
    Tstaverecord *r = stavep(score, s), *t = stavep(score, s + dir);
    if (!r || !t) return false;
    const int n = curveanchorcount(score, s, anchor);
    // Room for every anchor is checked before the first is copied, so a curve is never split
    // between two staves.
    if (t->nobj + n > maxobjects) {
        stavefull();
        return false;
    }
    std::vector<int> moved;
    for (int f = chainend(score, s, anchor); f >= 1 && int(moved.size()) < n; f = r->objects[f].curve.c_rt) {
        const Tobjectrecord &from = r->objects[f];
        const int slot = ++t->nobj;
        Tobjectrecord &copy = t->objects[slot];
        copy = from;
        // Links are slot numbers of their own stave, so they are rebuilt for the new slots. With
        // 40 objects on the target, three anchors go to 41, 42 and 43, and the middle one links to
        // 41 and 43. A 0 stays 0 and marks the chain's end.
        copy.curve.c_rt = from.curve.c_rt ? uint8_t(slot + 1) : 0;
        copy.curve.c_lf = from.curve.c_lf ? uint8_t(slot - 1) : 0;
        moved.push_back(f);
        if (from.curve.c_rt == 0) break;
    }
    // Blanking waits until the walk is over, because the walk reads c_rt from the originals.
    for (int f : moved) initobjectrecord(r->objects[f]);
    compactstave(score, session, s, true);
    compactstave(score, session, uint16_t(s + dir), true);
    return true;
}

bool moveobjectstostave(Tscore &score, const Tsession &session, uint16_t s, int k, int dir)
{
    Tstaverecord *r = stavep(score, s);
    if (!r || k < 1 || k > lastobject(*r) || dir == 0) return false;
    if ((dir <= 0 && isfirstonpage(score, s)) || (dir > 0 && islastonpage(score, s))) {
        showmessageboxtext("Target " + termstave() + " is not on this page.\r\rObject not moved.", mterror, mbok);
        return false;
    }
    // Only the sign of dir counts: the target is always the adjacent stave.
    dir = dir < 0 ? -1 : 1;
    // A curve anchor cannot go alone, since its neighbours' links would then point at a blanked
    // slot.
    if (r->objects[k].typ == okcurve) {
        movecurvetostave(score, session, s, k, dir);
        return true;
    }
    Tstaverecord *t = stavep(score, s + dir);
    if (!t) return false;
    if (t->nobj >= maxobjects) {
        stavefull();
        return false;
    }
    t->objects[++t->nobj] = r->objects[k];
    initobjectrecord(r->objects[k]);
    compactstave(score, session, s, true);
    compactstave(score, session, uint16_t(s + dir), true);
    computestaveextents(score, *r);
    computestaveextents(score, *t);
    return true;
}

// Maps a to b while the right end maxx stays put, scaling distances from maxx. With maxx 1100, a
// 100 and b 200 the ratio is 0.9, so an object at 600 goes to 650. Objects at or left of a and
// immobile texts stay; a equal to maxx would divide by zero.
void squeezeobjects(Tscore &score, uint16_t s, int32_t a, int32_t b)
{
    Tstaverecord *r = stavep(score, s);
    if (!r || a == r->maxx) return;
    const double ratio = double(r->maxx - b) / double(r->maxx - a);
    for (int i = 1; i <= lastobject(*r); ++i) {
        Tobjectrecord &o = r->objects[i];
        if (immobiletext(o) || o.x <= a) continue;
        o.x = int16_t(r->maxx - roundeven((r->maxx - o.x) * ratio));
    }
}

// Call this for the first stave of a system before the others: only that call makes room, on all
// staves of the system at once. Later staves take their x from the first stave's clef, so that the
// signatures line up.
bool addkeysignatureatstart(Tscore &score, const Tsession &session, uint16_t s)
{
    Tstaverecord *r = stavep(score, s);
    if (!r) return false;
    int32_t x = 0;
    if (isfirstofsystem(score, s)) {
        uint16_t first, last;
        systemextent(score, s, first, last);
        // One stave with an opening key signature refuses the whole system, before anything has
        // been squeezed.
        for (int t = first; t <= last; ++t)
            if (!noopeningkeysig(score, uint16_t(t))) return false;
        x = clefend(score, s) + 20;
        for (int t = first; t <= last; ++t) squeezeobjects(score, uint16_t(t), x, x + 10);
    } else {
        // The system's first stave was given its key signature first.
        x = clefend(score, firststaveofsystem(score, s)) + 20;
    }
    if (!noopeningkeysig(score, s) || r->nobj >= maxobjects) return false;
    Tobjectrecord &o = r->objects[++r->nobj];
    initobjectrecord(o);
    o.typ = okkeysig;
    o.x = int16_t(x);
    o.y = r->sy;
    o.sy = 44;
    compactstave(score, session, s, true);
    return true;
}

// Looks through the whole system of s, not just that stave; 0 when it has no replicatable text.
int32_t replicatedtextright(const Tscore &score, uint16_t s)
{
    if (!stavep(score, s)) return 0;
    uint16_t first, last;
    systemextent(score, s, first, last);
    int32_t right = 0;
    for (int t = first; t <= last; ++t) {
        const Tstaverecord &r = *score.staves[t];
        for (int i = 1; i <= lastobject(r); ++i)
            if (istextkind(r.objects[i].typ) && (r.objects[i].gaset & gareplicatable))
                right = std::max(right, objectrightx(score, uint16_t(t), i, true));
    }
    return right;
}

// Takes the stave ends into account as well as the objects, so an empty stave still counts with
// its minx. Immobile texts are ignored, and 0 comes back when the range has no stave.
int32_t leftmostcontentx(const Tscore &score, uint16_t first, uint16_t last)
{
    int32_t left = INT32_MAX;
    for (int t = first; t <= last && t <= score.stavecount; ++t) {
        const Tstaverecord *r = stavep(score, t);
        if (!r) continue;
        left = std::min<int32_t>(left, r->minx);
        for (int i = 1; i <= lastobject(*r); ++i)
            if (!immobiletext(r->objects[i])) left = std::min(left, objectleftx(score, uint16_t(t), i, true, false));
    }
    return left == INT32_MAX ? 0 : left;
}

// Returns the leftmost x reached by the copies, at most the target's minx. The indices in skip are
// slots of the source stave.
int32_t copyreplicatableobjects(Tscore &score, uint16_t source, uint16_t target, const Tobjectset &skip)
{
    Tstaverecord *from = stavep(score, source), *to = stavep(score, target);
    if (!from || !to) return 0;
    // Copies keep their offset from the stave's left end and its y; immobile texts follow only in
    // y.
    const int32_t dx = to->minx - from->minx, dy = to->sy - from->sy;
    int32_t result = to->minx;
    for (int i = 1; i <= lastobject(*from); ++i) {
        const Tobjectrecord &o = from->objects[i];
        if (!(o.gaset & gareplicatable) || skip.test(std::size_t(i))) continue;
        // The 250-object limit of the target holds here too.
        if (to->nobj >= maxobjects) break;
        const int slot = ++to->nobj;
        Tobjectrecord &c = to->objects[slot];
        c = o;
        c.y += dy;
        if (!immobiletext(c)) c.x = int16_t(c.x + dx);
        if (c.typ == oktext || c.typ == okheadertext || c.typ == okfootertext) {
            // The copy must not share the source's link, so it is cleared. Texts with bit 0x80
            // become oknothing but still occupy their slot.
            c.text.link = 0;
            if (c.text.tatt & 0x80) c.typ = oknothing;
        } else if (c.typ == okfulltext) {
            c.ftext.flink = 0;
            if (c.ftext.fatt & 0x80) c.typ = oknothing;
        } else if (c.typ == oknote && !c.note.rest) {
            // These are absolute y values that must follow the note; 0 is left alone as not set.
            for (int32_t *y : {&c.note.stemstarty, &c.note.stemendy, &c.note.fby, &c.note.doty, &c.note.beamliney})
                if (*y != 0) *y += dy;
        }
        if (!immobiletext(c) && c.typ != oknothing) result = std::min(result, objectleftx(score, target, slot, true, false));
    }
    return result;
}

// Moves the left end and every object, immobile texts included, but leaves maxx unchanged. The
// absolute x fields of a note move too, unless they are 0.
void shiftstavex(Tscore &score, uint16_t s, int32_t dx)
{
    Tstaverecord *r = stavep(score, s);
    if (!r) return;
    r->minx = int16_t(r->minx + dx);
    for (int i = 1; i <= lastobject(*r); ++i) {
        Tobjectrecord &o = r->objects[i];
        o.x = int16_t(o.x + dx);
        if (o.typ == oknote) {
            if (o.note.stemendx != 0) o.note.stemendx += dx;
            if (o.note.fbx != 0) o.note.fbx += dx;
        }
    }
}

void setstaveleft(Tscore &score, uint16_t s, int32_t x)
{
    if (Tstaverecord *r = stavep(score, s)) shiftstavex(score, s, x - r->minx);
}

// Trims only the right ends and moves no objects. The value in widest is taken after trimming, so
// it never exceeds a limit of 0 or more.
void clampstaveright(Tscore &score, uint16_t first, uint16_t last, int32_t limit, int32_t &widest)
{
    widest = 0;
    for (int t = first; t <= last && t <= score.stavecount; ++t) {
        Tstaverecord *r = stavep(score, t);
        if (!r) continue;
        if (r->maxx > limit) r->maxx = int16_t(limit);
        widest = std::max<int32_t>(widest, r->maxx);
    }
}

// The open score, for callers not yet handed one.

} // namespace sv
