/*
 * Measures how far objects reach left and right of their x, finds notes by position, and picks the
 * object nearest a point. Both edge functions switch on the object's type; for a full-size note
 * they first settle where the head stands, from the stored chord layout if valid, else by
 * computing the placement without storing it. Picking scores each printable object by distance;
 * pickobjectat then remembers the winner and its position in globals and drives the installed
 * Tpickdisplay. resetobjectextents puts those globals and the display back to their starting
 * state.
 */
#include "layout/objectextents.h"

#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/notelinks.h"
#include "model/session.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "operations/glyphgeometry.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstdlib>

namespace sv {

uint8_t movingobject = 0;
int32_t dragoriginx = 0;
int32_t dragoriginy = 0;

namespace {

Tpickdisplay defaultdisplay;
// Points at the default when nothing is installed, so it is used without a null test. An installed
// display is borrowed and must stay alive until it is replaced.
Tpickdisplay *pickdisplay = &defaultdisplay;

// Reach of a head from its x, indexed by the note's d; values past 8 share the last entry.
constexpr int headleft[9] = {8, 6, 5, 5, 5, 5, 5, 5, 5};
constexpr int headright[9] = {12, 9, 6, 6, 6, 6, 6, 6, 6};
constexpr int barlineleft[10] = {-1, -7, -4, -14, -12, -9, -1, -1, -1, 0};
constexpr int barlineright[10] = {1, 0, 11, 0, 13, 1, 0, 0, 0, 0};
// Room for 0 to 3 dots; a flagged up stem takes its room from flagdotsroom instead.
constexpr int dotsroom[4] = {0, 5, 7, 10};
constexpr int flagdotsroom[4] = {0, 4, 10, 13};

// Null for a missing stave or an index outside 1..nobj. The object's type is not checked here.
const Tobjectrecord *objectof(const Tscore &score, uint16_t s, int k)
{
    if (s > score.stavecount || !score.staves[s]) return nullptr;
    const Tstaverecord &r = *score.staves[s];
    if (k < 1 || k > r.nobj || k >= objectslots) return nullptr;
    return &r.objects[k];
}

int clamped(int v, int high)
{
    return std::clamp(v, 0, high);
}

int clefglyph(uint8_t sy)
{
    return sy < 4 ? sy : 3;
}

// Where the note's chord layout puts its head; a laid-out one as it stands.
Tnotehead placedhead(const Tscore &score, uint16_t s, int k, const Tnotedata &n)
{
    return n.validated ? Tnotehead{n.headx, n.wrongside} : noteheadplace(score, s, k);
}

// The edges of a note whose head stands at x, on the side given.
int32_t noteleftside(const Tnotedata &n, bool wrongside, int32_t x);
int32_t noterightside(const Tnotedata &n, bool wrongside, int32_t x);

// useownx measures from the stored x instead of the laid-out head. fromlink lets a note's linked
// accidental set its left edge.
int32_t leftedge(const Tscore &score, uint16_t s, const Tobjectrecord &o, int k, bool useownx, bool fromlink)
{
    const int32_t x = o.x;
    switch (o.typ) {
    case okclef:
        return x - 20 + glyphboxes[clefglyph(o.sy)].left;
    case okkeysig:
        return x - 20 + glyphboxes[46].left;
    case oktimesig:
        return x - 17 + glyphboxes[o.timesig.spec ? 19 : 12].left;
    case okbarline:
        return x + barlineleft[clamped(o.barline.btyp, 9)];
    case oknote: {
        const Tnotedata &n = o.note;
        int32_t left;
        if (n.nsize == 0 && !n.rest && !useownx) {
            const Tnotehead head = placedhead(score, s, k, n);
            left = noteleftside(n, head.wrongside, head.x);
        } else {
            // A head pushed left of a down stem stands a head's width left
            // of the x, as the right edge stands in from it.
            const bool pushedleft = n.wrongside && n.s == 1 && n.nsize == 0 && !n.rest;
            // A down-stem note with d 3 at x 100 starts at 95; pushed left it starts at 86.
            left = noteleftat(n, x) - (pushedleft ? 9 : 0);
        }
        if (fromlink && n.nalink != 0) {
            // The accidental's reach replaces the head's edge; a link to a missing object leaves
            // the head's edge in place.
            if (const Tobjectrecord *a = objectof(score, s, n.nalink)) left = a->x - accidentalreach;
        }
        return left;
    }
    case okaccidental: {
        if (useownx) return x;
        // By the sign drawn: respelling, transposing and scanning change
        // the kind and leave the stored glyph as it was.
        const uint8_t g = accidentalsymbol(o.acc);
        int32_t left = o.acc.asz ? x + glyphoffsets[g].x - 12 : x + glyphboxes[g].left + glyphoffsets[g].x - 25;
        if (o.acc.abrk) left -= 2;
        return left;
    }
    case okline:
        // relx may be negative: a line at x 100 with relx -30 has its left edge at 70 and its
        // right edge at 100.
        return std::min<int32_t>(x, x + o.line.relx);
    case okhairpin:
        return std::min<int32_t>(x, x + o.hairpin.hwid);
    case okcurve:
    case oktext:
    case okfulltext:
        return x;
    case okarpeggiando:
        return x - 3;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case oksymbol: case okdynamic:
    case okdrawobject: case okslur: case okheadertext: case okfootertext: case okstavename: case okarc: case oktempo:
    case okhairpinend: case okpatch: case okothersym: break;
    }
    return x + symbolglyphbounds(o.sy).left();
}

} // namespace

void installpickdisplay(Tpickdisplay *display)
{
    pickdisplay = display ? display : &defaultdisplay;
}

void resetobjectextents()
{
    movingobject = 0;
    dragoriginx = 0;
    dragoriginy = 0;
    pickdisplay = &defaultdisplay;
}

bool inrange(int32_t lo, int32_t x, int32_t hi)
{
    return lo <= x && x <= hi;
}

int32_t symbolheight(int glyph)
{
    const Tglyphbox &b = glyphboxes[size_t(glyph & 0xFF)];
    return b.bottom - b.top;
}

Tpagerect glyphrect(int glyph)
{
    const Tglyphbox &b = glyphboxes[size_t(glyph & 0xFF)];
    return {b.left - 20, b.top - 32, b.right - 20, b.bottom - 32};
}

Tpagepoint glyphcentre(int glyph)
{
    const Tglyphbox &b = glyphboxes[size_t(glyph & 0xFF)];
    return {(b.left + b.right) / 2 - 20, (b.top + b.bottom) / 2 - 32};
}

// Leaves the score unchanged: when the stored layout is not valid, the placement is worked out
// from the notes at the same x and only returned. The object is read as a note whatever its type,
// so k must name one.
Tnotehead noteheadplace(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o) return {};
    const Tnotehead laid{o->note.headx, o->note.wrongside};
    if (o->note.validated) return laid;
    Tobjectset chord;
    notesatxrecord(*score.staves[s], o->x, chord);
    if (!chord[size_t(k)]) return laid;
    const Tchordplacement place = placechordnote(score, s, k, chord);
    // As the layout stores it.
    return {int16_t(place.headx), place.headmoved};
}

// Unlike noteheadplace, this runs the chord layout on the score itself. headx is then read through
// the same pointer, so the layout must leave objects in their slots.
int32_t noteheadx(Tscore &score, const Tsession &session, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    if (!o) return 0;
    // Beam links stay where they are.
    if (!o->note.validated) computechordstems(score, session, s, o->x, false);
    return o->note.headx;
}


int32_t noteleftat(const Tnotedata &n, int32_t x) { return noteleftside(n, n.wrongside, x); }

int32_t noterightat(const Tnotedata &n, int32_t x) { return noterightside(n, n.wrongside, x); }

namespace {

int32_t noteleftside(const Tnotedata &n, bool wrongside, int32_t x)
{
    if (n.nsize != 0) return x - 3;
    if (n.rest) return x - 5;
    int32_t left = x - headleft[clamped(n.d, 8)];
    // The head stands 9 to the right of its usual place: with d 3 at x 100 the left edge is 104
    // instead of 95.
    if (wrongside && n.s == 0 && !isfreebeamablenote(n)) left += 9;
    return left;
}

int32_t noterightside(const Tnotedata &n, bool wrongside, int32_t x)
{
    const bool flag = isfreebeamablenote(n) && n.s == 0;
    if (n.nsize != 0) return x + 3 + (flag ? 2 : 0);
    if (n.rest) {
        static constexpr uint8_t dotglyphs[4] = {0, 37, 38, 179};
        return n.dots == 0 || n.dots > 3 ? x + 7 : x + symbolglyphbounds(dotglyphs[n.dots]).right();
    }
    int32_t right = x + headright[clamped(n.d, 8)];
    if (flag && !wrongside) right += 9;
    // With d 3 at x 100 and one dot, a flagged up stem reaches 100 + 6 + 9 + 4 = 119, an unflagged
    // one 100 + 6 + 5 = 111.
    right += (flag ? flagdotsroom : dotsroom)[clamped(n.dots, 3)];
    // The right edge follows the displaced head: 9 to the right on an unflagged up stem, 9 to the
    // left on a down stem.
    if (wrongside) {
        if (n.s == 0 && !isfreebeamablenote(n)) right += 9;
        else if (n.s == 1) right -= 9;
    }
    return right;
}

} // namespace

int32_t objectleftx(const Tscore &score, uint16_t s, int k, bool useownx, bool fromlink)
{
    const Tobjectrecord *o = objectof(score, s, k);
    return o ? leftedge(score, s, *o, k, useownx, fromlink) : 0;
}

int32_t objectrightx(const Tscore &score, uint16_t s, int k, bool useownx)
{
    const Tobjectrecord *found = objectof(score, s, k);
    if (!found) return 0;
    const Tobjectrecord &o = *found;
    const int32_t x = o.x;
    switch (o.typ) {
    case okclef:
        return x - 20 + glyphboxes[clefglyph(o.sy)].right;
    case okkeysig:
        // The width depends on the key, so it is added to the left edge instead of being read from
        // a glyph box.
        return leftedge(score, s, o, k, useownx, false) + keysigwidth(score, s, k, packkey(keyrecordof(o)));
    case oktimesig:
        return leftedge(score, s, o, k, useownx, false) + symbolwidth(o.timesig.spec ? 19 : 12);
    case okbarline:
        return x + barlineright[clamped(o.barline.btyp, 9)];
    case oknote: {
        const Tnotedata &n = o.note;
        if (n.nsize != 0 || n.rest || useownx) return noterightat(n, x);
        const Tnotehead head = placedhead(score, s, k, n);
        return noterightside(n, head.wrongside, head.x);
    }
    case okaccidental:
        return leftedge(score, s, o, k, useownx, false);
    case okline:
        return std::max<int32_t>(x, x + o.line.relx);
    case okhairpin:
        return std::max<int32_t>(x, x + o.hairpin.hwid);
    case okcurve:
        return x;
    case okarpeggiando:
        return x + 3;
    case oktext:
    case okfulltext:
        return x + textwidth(score, s, k);
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case oksymbol: case okdynamic:
    case okdrawobject: case okslur: case okheadertext: case okfootertext: case okstavename: case okarc: case oktempo:
    case okhairpinend: case okpatch: case okothersym: break;
    }
    return x + symbolglyphbounds(o.sy).right();
}

int32_t objectleftoffset(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    return o ? o->x - objectleftx(score, s, k, false, false) : 0;
}

int32_t textcentrex(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectof(score, s, k);
    return o ? o->x + textwidth(score, s, k) / 2 : 0;
}

int32_t firstnotex(const Tscore &score, uint16_t s)
{
    if (s > score.stavecount || !score.staves[s]) return 0;
    const Tstaverecord &r = *score.staves[s];
    // Takes the first note in object order, which need not be the smallest x. Rests count, being
    // stored as notes.
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == oknote) return r.objects[i].x;
    return 0;
}

int32_t firstnotexrange(const Tscore &score, uint16_t first, uint16_t last)
{
    int32_t best = 0;
    // The wider counter lets the loop end when last is 65535.
    for (uint32_t s = first; s <= last; ++s) {
        const int32_t x = firstnotex(score, uint16_t(s));
        // 0 stands for a stave without notes and is passed over: 0, 120 and 95 give 95.
        if (x > 0 && (best == 0 || x < best)) best = x;
    }
    return best;
}

int32_t notenear(const Tstaverecord &r, int32_t x, int32_t tol)
{
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        // The first match wins, not the closest: with tol 5 around 100, notes at 96 and then 100
        // give 96. Subtracting in 64 bits keeps extreme coordinates from overflowing.
        if (o.typ == oknote && o.note.s != 2 && std::abs(int64_t(o.x) - x) <= tol) return o.x;
    }
    return INT32_MIN;
}

bool hasimmobileattribute(const Tobjectrecord &o)
{
    return (o.typ == oktext && (o.text.tatt & taimmobile)) || (o.typ == okfulltext && (o.ftext.fatt & taimmobile));
}

int32_t pickdistance(const Tscore &score, uint16_t s, Tpagepoint p, const Tobjectrecord &o)
{
    const int32_t far = INT32_MAX;
    const int32_t manhattan = std::abs(p.x - o.x) + std::abs(p.y - o.y);
    switch (o.typ) {
    case oknothing:
        return far;
    case okline: {
        const Tlinedata &l = o.line;
        // Beside a vertical line only the sideways distance counts: a line at x 100 from y 40 to
        // 80 is 3 from the point (103, 60), though its start is 23 away.
        if (l.relx == 0 && inrange(o.y, p.y, o.y + l.rely)) return std::abs(o.x - p.x);
        if (l.rely == 0 && inrange(o.x, p.x, o.x + l.relx)) return std::abs(o.y - p.y);
        // A slanted line, or a point beyond the ends, is measured to the line's middle.
        return std::abs(o.x + l.relx / 2 - p.x) + std::abs(o.y + l.rely / 2 - p.y);
    }
    case okcurve:
        // Anchors can be picked only while the stave shows them.
        return isstave(score, s) && score.staves[s]->curveoption ? manhattan : far;
    case oktext:
    case okheadertext:
    case okfootertext:
        return (o.text.tatt & tacontinuation) ? far : manhattan;
    case okfulltext:
        return (o.ftext.fatt & tacontinuation) ? far : manhattan;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case okaccidental: case okoldtext: case oktie: case oksymbol: case okarpeggiando: case okdynamic: case okhairpin:
    case okdrawobject: case okslur: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch:
    case okothersym: break;
    }
    return manhattan;
}

int pickobject(const Tscore &score, uint16_t s, Tpagepoint p, bool near)
{
    if (!isstave(score, s)) return 0;
    const Tstaverecord &r = *score.staves[s];
    int best = 0;
    int32_t bestdistance = INT32_MAX;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (!isprintableobject(o)) continue;
        const int32_t d = pickdistance(score, s, p, o);
        // Only a smaller distance replaces the best, so a tie keeps the earlier object.
        if (best == 0 || d < bestdistance) {
            best = i;
            bestdistance = d;
        }
    }
    // A distance of exactly 25 still counts as near. Without near, the closest object is returned
    // however far off it is.
    if (near && bestdistance > 25) return 0;
    return best;
}

int pickobjectat(Tscore &score, uint16_t s, int32_t x, int32_t y, bool near)
{
    // The object picked before is drawn in ink first, while movingobject still names it.
    if (movingobject != 0 && objectof(score, s, movingobject)) pickdisplay->drawobjectink(s, movingobject);
    const int k = pickobject(score, s, {x, y}, near);
    movingobject = uint8_t(k);
    if (k != 0) {
        Tpagepoint at{};
        objectreferencepoint(score, s, k, at);
        pickdisplay->movemouseto(at.x, at.y);
        pickdisplay->drawdragged(s, k);
        pickdisplay->drawstavelinesink(s);
        // Keeps the object's own x and y, not the reference point the mouse is moved to.
        dragoriginx = score.staves[s]->objects[k].x;
        dragoriginy = score.staves[s]->objects[k].y;
        pickdisplay->drawdragged(s, k);
    }
    return k;
}

// Follows the right links from s and k and leaves both at the last note reached. They change
// together, and only once the next object is known to exist, so a broken link ends the walk on the
// note before it.
void beamgroupend(Tscore &score, uint16_t &s, int &k)
{
    // A chain can be no longer than every object of every stave once.
    for (int64_t steps = 0; steps < int64_t(objectslots) * (score.stavecount + 1); ++steps) {
        const Tobjectrecord *o = objectof(score, s, k);
        if (!o || o->typ != oknote || o->note.rest || o->note.b_rt == 0) return;
        int t = s;
        if (o->note.boup) --t;
        else if (o->note.bodn) ++t;
        if (t < 0 || t > score.stavecount || !objectof(score, uint16_t(t), o->note.b_rt)) return;
        k = o->note.b_rt;
        s = uint16_t(t);
    }
}

// Copies depth and attributes to the curves linked on either side, within this stave. Each walk
// ends at the first link that is not a curve. seen starts with the head, so a closed chain stops
// on coming round without rewriting it.
void propagatecurveshape(Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *head = objectof(score, s, k);
    if (!head || head->typ != okcurve) return;
    Tstaverecord &r = *score.staves[s];
    const uint8_t depth = head->curve.cdep, attributes = head->curve.catt;
    for (const bool forward : {true, false}) {
        std::bitset<objectslots> seen;
        seen.set(size_t(k));
        int at = forward ? head->curve.c_rt : head->curve.c_lf;
        while (at >= 1 && at <= r.nobj && at < objectslots && !seen.test(size_t(at)) &&
               r.objects[at].typ == okcurve) {
            seen.set(size_t(at));
            Tcurvedata &c = r.objects[at].curve;
            c.cdep = depth;
            c.catt = attributes;
            at = forward ? c.c_rt : c.c_lf;
        }
    }
}

} // namespace sv
