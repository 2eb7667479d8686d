// Ties and slurs between two notes of a stave, and tie halves across a
// system break: three points (start, middle, end) drawn as a curve.
#include "render/tiedraw.h"

#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/stavelookups.h"
#include "model/staves.h"
#include "operations/curves.h"
#include "render/curvedraw.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace sv {

namespace {

// Gives null when isstave rejects the number, so the result of a neighbour lookup can be passed
// straight in and one pointer tested.
const Tstaverecord *staverecord(const Tscore &score, uint16_t s)
{
    return isstave(score, s) ? score.staves[s].get() : nullptr;
}

bool stemup(const Tnotedata &n) { return stemdirection(n) == 0; }
bool beamlinked(const Tnotedata &n) { return n.b_lf > 0 || n.b_rt > 0; }
// Sign of the stem on a y axis that grows downward: 0 (up) gives -1, 1 (down) gives 1. Other
// values give 0, so offsets multiplied by it vanish.
int stemside(uint8_t stem) { return stem == 0 ? -1 : stem == 1 ? 1 : 0; }

// A small stave draws its notes shrunk toward its middle line; the arcs
// that meet them shrink with them.
void shrinktosmallstave(const Tscore &score, uint16_t s, Tcurvepoint (&p)[3])
{
    for (Tcurvepoint &q : p) q.y = stavescaley(score, q.y, s);
}

// The note as its beam group lays it out: the beam line point and the stem's
// end at the beam. A group the layout has not reached yet is measured here,
// not drawn.
Tnotedata beamlaid(const Tscore &score, uint16_t s, int i)
{
    const Tnotedata &n = score.staves[s]->objects[i].note;
    // Zero in either field marks a note that has no beam layout yet; only then is the group
    // measured.
    if (n.beamlinex != 0 && n.fby != 0) return n;
    Tbeamgroup group;
    // A beam group can hold notes of more than one stave, so a match needs both stave and index.
    // If measuring fails, the note is returned as it stands.
    if (beamgroupgeometry(score, s, i, group))
        for (const Tbeamnote &e : group.notes)
            if (e.stave == s && e.index == i) return e.n;
    return n;
}

} // namespace

bool stemless(const Tnotedata &n) { return n.d < 2 || n.s == 2; }

// Results are object slots, with 0 for a missing stave or an empty set, which is why the scan
// starts at 1. The comparisons are strict, so among equal p the first slot wins: p of 3, 7, 3 in
// slots 4, 5, 6 gives low 4 and high 5.
void chordextremes(const Tscore &score, uint16_t s, const Tobjectset &set, int &low, int &high)
{
    low = high = 0;
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    for (int i = 1; i < 256; ++i) {
        if (!set.test(size_t(i))) continue;
        const int8_t p = r->objects[i].note.p;
        if (low == 0 || p < r->objects[low].note.p) low = i;
        if (high == 0 || p > r->objects[high].note.p) high = i;
    }
}

bool anyheadmoved(const Tscore &score, uint16_t s, const Tobjectset &set)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return false;
    for (int i = 1; i < 256; ++i)
        if (set.test(size_t(i)) && r->objects[i].note.wrongside) return true;
    return false;
}

// Steep means more than eight times as high as wide: 3 across and 25 down is steep, 24 down is
// not. Multiplying instead of dividing also covers equal x, where any height difference counts.
bool steepcurve(Tcurvepoint a, Tcurvepoint b) { return std::abs(a.y - b.y) > 8 * std::abs(a.x - b.x); }

// Keeps the middle of an arc from running along a stave line, always moving it in the direction of
// the bulge. For a line at 100 and dir 1, y of 99, 100 and 101 become 101, 102 and 102; with dir
// -1, 101, 100 and 99 become 99, 98 and 98. Staves with fewer than two lines are left alone.
int32_t tiemidnudge(const Tscore &score, uint16_t s, int32_t y, int dir)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || r->lines < 2) return y;
    const int ls = linespacing[r->size != 0 ? 1 : 0];
    for (int i = -2; i <= 2; ++i) {
        const int32_t line = r->sy + i * ls;
        if (y == line) return y + 2 * dir;
        if (y == line + 1) return dir > 0 ? y + 1 : y - 2;
        if (y == line - 1) return dir < 0 ? y - 1 : y + 2;
    }
    return y;
}

// The bulge grows with the width, from 1 at under 6 units to 5 at over 100, times 1.5 unless flag
// is set. A width of 53 gives 1 + 4 * 47 / 94 = 3, then 4.5, which nearbyint rounds to the even 4
// in the default rounding mode. The nudge comes last because it must see the final row.
int32_t tiemiddley(const Tscore &score, uint16_t s, Tcurvepoint a, Tcurvepoint c, int dir, bool flag)
{
    const int lo = 1, hi = 5;
    const double factor = flag ? 1.0 : 1.5;
    const int w = std::abs(a.x - c.x);
    int f;
    if (w < 6) f = int(std::nearbyint(dir * lo * factor));
    else if (w > 100) f = int(std::nearbyint(dir * hi * factor));
    else f = int(std::nearbyint((lo + muldiv(hi - lo, w - 6, 94)) * dir * factor));
    return tiemidnudge(score, s, (a.y + c.y) / 2 + f, dir);
}

// Keeps the middle outside the ends on sloping arcs, where the bulge may be smaller than half the
// slope. Ends at 100 and 160 with the middle at 128 bulge upward, since 260 exceeds 256, so the
// middle goes to 100. If the arc is also higher than wide, it comes back by a sixth of the height,
// here to 110.
void tiemiddleclamp(Tcurvepoint (&p)[3])
{
    const bool up = p[0].y + p[2].y > 2 * p[1].y;
    if (p[0].y <= p[1].y && p[1].y <= p[2].y) p[1].y = up ? p[0].y : p[2].y;
    else if (p[2].y <= p[1].y && p[1].y <= p[0].y) p[1].y = up ? p[2].y : p[0].y;
    if (std::abs(p[0].x - p[2].x) < std::abs(p[0].y - p[2].y)) {
        const int g = std::abs(p[2].y - p[0].y) / 6;
        p[1].y += up ? g : -g;
    }
}

// Weights for the right end's y: w1 counts the stem end, w2 the head. 1 and 1 give the point
// halfway along the stem, 1 and 0 the stem end alone.
void slurendweights(const Tscore &score, uint16_t s, int left, int right, int &w1, int &w2)
{
    const Tnotedata &l = score.staves[s]->objects[left].note, &r = score.staves[s]->objects[right].note;
    if (stemless(l) || stemless(r)) {
        w1 = 0;
        w2 = 1;
        return;
    }
    const bool bothup = stemup(l) && stemup(r);
    if (r.t_ov == bothup && r.b_lf == 0 && (l.d == 2 || l.d == 3)) w1 = w2 = 1;
    else {
        w1 = 1;
        w2 = 0;
    }
}

// Places both ends and tells how: true when they sit at the heads and are final, false when they
// sit at the stems and tiepoints still has to adjust them. The stave and both slots must have been
// checked before the call.
bool slurends(const Tscore &score, const Tsession &session, uint16_t s, int left, int right, bool over, Tcurvepoint &a,
              Tcurvepoint &c)
{
    const Tstaverecord &r = *score.staves[s];
    const Tobjectrecord &lo = r.objects[left], &ro = r.objects[right];
    const Tnotedata &l = lo.note, &n = ro.note;
    Tobjectset setl, setr;
    notesatxstem(score, s, lo.x, l.s, setl);
    notesatxstem(score, s, ro.x, stemdirection(n), setr);
    // The right note belongs to its own chord whatever the search found, so lowr and highr have a
    // slot to name.
    setr.set(size_t(right));
    int lowl, highl, lowr, highr;
    chordextremes(score, s, setl, lowl, highl);
    chordextremes(score, s, setr, lowr, highr);
    // The stems carry the arc only if both notes have one, both point to the arc's side and the
    // heads differ in height. An arc over two stem-up notes at different heights goes to the
    // stems; the same arc under them goes to the heads.
    const bool heads = lo.y == ro.y || stemdirection(l) != stemdirection(n) || (!stemup(l) && over) ||
                       (stemup(n) && !over) || stemless(l) || stemless(n);
    if (heads) {
        // Indexed by the number of dots, so the arc starts to the right of them. The tables end at
        // three, hence the cap on dots below.
        static constexpr int startx[4] = {10, 15, 22, 26}, extrax[4] = {0, 14, 8, 12};
        const bool online = l.p % 2 == 0;
        const int overdy = online ? -3 : 0, underdy = online ? 3 : 0;
        const int dots = std::min<int>(l.dots, 3);
        a = {l.headx, lo.y};
        c = {n.headx, ro.y};
        if (stemup(l)) {
            // The outermost note on the arc's side has free space, so the arc starts above or
            // below its head. An inner note has neighbours there, and its arc starts beside the
            // head, past the dots.
            if (over) a = left == highl ? Tcurvepoint{a.x + 8, a.y - 5} : Tcurvepoint{a.x + startx[dots], a.y + overdy};
            else a = left == lowl ? Tcurvepoint{a.x + 4, a.y + 6} : Tcurvepoint{a.x + startx[dots], a.y + underdy};
        } else {
            if (over) a = left == highl ? Tcurvepoint{a.x + 4, a.y - 6} : Tcurvepoint{a.x + startx[dots], a.y + overdy};
            else a = left == lowl ? Tcurvepoint{a.x + 2, a.y + 6} : Tcurvepoint{a.x + startx[dots], a.y + underdy};
        }
        if (stemup(n)) {
            if (over) c = right == highr ? Tcurvepoint{c.x - 2, c.y - 5} : Tcurvepoint{c.x - 6, c.y + overdy};
            else c = right == lowr ? Tcurvepoint{c.x - 3, c.y + 6} : Tcurvepoint{c.x - 6, c.y + underdy};
        } else {
            if (over) c = right == highr ? Tcurvepoint{c.x - 3, c.y - 6} : Tcurvepoint{c.x - 6, c.y + overdy};
            else c = right == lowr ? Tcurvepoint{c.x - 6, c.y + 6} : Tcurvepoint{c.x - 6, c.y + underdy};
        }
        // Heads moved to the other side of the stem need more room, but only when dots are
        // present; one dot on an inner stem-up note adds 14.
        if (l.dots) {
            if (stemup(l) && left != lowl && left != highl && anyheadmoved(score, s, setl)) a.x += extrax[dots];
            else if (!stemup(l) && l.wrongside) a.x += 6;
        }
        return true;
    }
    // With d of 2 or 3 on both sides the arc meets the stems halfway up, and beams are not
    // consulted.
    const bool middles = (l.d == 2 || l.d == 3) && (n.d == 2 || n.d == 3);
    if (!middles && beamlinked(l)) {
        const Tnotedata b = beamlaid(score, s, left);
        a = {b.beamlinex, b.beamliney - 2};
    } else if (!middles) {
        a = {l.stemendx + 2, l.stemendy + 2 * stemside(l.s)};
    } else {
        a = {l.stemendx + 2, (l.stemendy + l.stemstarty) / 2};
    }
    if (!middles && beamlinked(n)) {
        const Tnotedata b = beamlaid(score, s, right);
        c = {b.beamlinex, b.beamliney - 2};
    } else if (!middles) {
        c = {n.stemendx + 2, n.stemendy - 2 * stemside(stemdirection(n))};
    } else {
        c = {n.stemendx - 2, (n.stemendy + n.stemstarty) / 2};
    }
    return false;
}

// The result says whether the arc is to be drawn flat. It is also false when a slot is out of
// range or not a note, and p is then left unwritten.
bool tiepoints(const Tscore &score, const Tsession &session, uint16_t s, int left, int right, bool over, bool flatlink,
               Tcurvepoint (&p)[3])
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || left < 1 || right < 1 || left >= objectslots || right >= objectslots) return false;
    if (r->objects[left].typ != oknote || r->objects[right].typ != oknote) return false;
    const int dir = over ? -1 : 1;
    const bool small = r->size != 0;
    Tcurvepoint a, c;
    const bool heads = slurends(score, session, s, left, right, over, a, c);
    Tcurvepoint &i = c.x > a.x ? c : a, &j = c.x > a.x ? a : c;
    // A curve needs some width, so the ends are pushed apart symmetrically. Each step adds 2: x of
    // 50 and 51 become 49 and 52, then 48 and 53, and the loop stops at a gap of 5.
    while (i.x - j.x < 4) {
        ++i.x;
        --j.x;
    }
    if (!heads) {
        const Tnotedata &l = r->objects[left].note, &n = r->objects[right].note;
        const bool bothdown = l.s == 1 && n.s == 1;
        // Distance from the beam or stem, downward when both stems point down and upward
        // otherwise. Drawing to a bitmap drops the upward gap on full-size staves.
        int dy = bothdown ? (small ? 16 : 4) : (small ? -10 : -3);
        const int dx = bothdown ? (small ? 2 : 0) : (small ? -2 : 0);
        if (rendertobitmap && !bothdown && !small) dy = 0;
        if (beamlinked(l)) {
            a.y = beamlaid(score, s, left).fby + dy;
            a.x += dx;
        } else {
            a.x += 3;
        }
        if (beamlinked(n)) {
            c.y = beamlaid(score, s, right).fby + dy;
            c.x += dx;
        } else {
            int w1 = 1, w2 = 0;
            slurendweights(score, s, left, right, w1, w2);
            // A stem end at 80 and a head at 108 with equal weights give 94, before dy. The max
            // keeps the divisor from being zero.
            c.y = (n.stemendy * w1 + r->objects[right].y * w2) / std::max(1, w1 + w2) + dy;
            c.x -= 3;
        }
    }
    // A flat link is given up on a steep arc, and the middle point and the returned value both
    // follow that choice.
    bool flat = flatlink && !steepcurve(a, c);
    Tcurvepoint m{(a.x + c.x) / 2, tiemiddley(score, s, a, c, dir, flat)};
    p[0] = a;
    p[1] = m;
    p[2] = c;
    if (over)
        for (Tcurvepoint &q : p) q.y -= 2;
    // Clamping and shrinking come last and in this order: the offsets above are in full-size
    // units, so the finished shape is scaled as a whole.
    tiemiddleclamp(p);
    shrinktosmallstave(score, s, p);
    return flat;
}

namespace {

void drawthreepoints(const Tscore &score, const Tsession &session, uint16_t s, const Tcurvepoint (&p)[3], int rendert,
                     bool dotted, bool flat, uint32_t colour, bool xorflag)
{
    const Tcurvepointi q[3] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}};
    // The bitmap path takes its thickness from rendert and ignores colour and xorflag; the screen
    // path does the opposite and passes a fixed 1.
    if (rendertobitmap) {
        drawcurve(q, 3, rendert, dotted, false, flat, 90, 90);
        return;
    }
    drawcurvescreen(q, 3, 1, 90, 90, flat, false, dotted, Tink{colour, xorflag});
    // Painting in paper colour also wipes the stave lines under the arc, so they are put back.
    if (colour == papercolour) redrawstavelines(score, session, s);
}

} // namespace

void drawtie(const Tscore &score, const Tsession &session, uint16_t s, const Tcurvepoint (&p)[3], Tink ink,
             uint8_t attributes, bool flatallowed)
{
    // The top attribute bit suppresses the tie altogether.
    if (attributes & 0x80) return;
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    drawthreepoints(score, session, s, p, 3 * (r->size != 0 ? 1 : 2), attributes & tiedotted,
                    (attributes & tieflat) && flatallowed, ink.colour, ink.xorflag);
}

// With fromstart the half runs from the left of the stave into note n; without it, from the note
// to the right edge, and only if a following system has this stave to receive it.
void drawtiehalf(const Tscore &score, const Tsession &session, uint16_t s, int n, bool fromstart, bool over,
                 uint32_t colour)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || n < 1 || n >= objectslots || r->objects[n].typ != oknote) return;
    const Tobjectrecord &o = r->objects[n];
    if (!fromstart) {
        if (!staverecord(score, nextsystemstave(score, s))) return;
        over = brokentieover(score, s, n, over);
    }
    const int dir = over ? -1 : 1;
    Tcurvepoint p[3];
    if (fromstart) {
        // The half starts after the last clef or key signature that precedes the note, or at the
        // left margin if there is none. The loop stops at the first object beyond the note, so it
        // relies on objects being in x order.
        int32_t x1 = r->minx;
        for (int i = 1; i <= lastobject(*r) && r->objects[i].x <= o.x; ++i) {
            const Tobjectrecord &c = r->objects[i];
            if (c.typ == okclef) x1 = c.x + symbolwidth(clefsymbolnumber(c.clef)) / 2;
            else if (c.typ == okkeysig) x1 = c.x + keywidth(packedkeysignature(c)) - keywidth(1);
        }
        p[0].x = x1;
        p[2].x = o.x - 6;
    } else {
        p[0].x = o.x + 6;
        p[2].x = r->maxx;
    }
    const bool flat = o.note.tieatt & tieflat;
    p[1].x = (p[0].x + p[2].x) / 2;
    // Both ends are level, 4 units off the note's y toward the bulge, so the clamp that sloping
    // ties need has no work here.
    p[0].y = p[2].y = o.y + 4 * dir;
    p[1].y = tiemiddley(score, s, p[0], p[2], dir, !flat);
    shrinktosmallstave(score, s, p);
    drawthreepoints(score, session, s, p, 6, false, flat, colour, false);
}

// A tie is drawn by its right-hand note: t_lf from 1 to 251 is the slot of the left partner, and
// 255 marks a partner on another system. A t_rt that names a slot draws nothing here, which keeps
// the tie from being drawn twice.
void drawnoteties(const Tscore &score, const Tsession &session, uint16_t s, int object, Tink ink)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    const Tnotedata &n = r->objects[object].note;
    if (n.t_lf >= 1 && n.t_lf <= 251) {
        Tcurvepoint p[3];
        const bool flat = tiepoints(score, session, s, n.t_lf, object, n.t_ov, n.tieatt & tieflat, p);
        drawtie(score, session, s, p, ink, n.tieatt, flat);
    } else if (n.t_lf == 255) {
        drawtiehalf(score, session, s, object, true, n.t_ov, ink.colour);
        const uint16_t prev = prevsystemstave(score, s);
        // The matching half on the neighbouring system is drawn only if that stave is on the same
        // page.
        if (staverecord(score, prev) && score.staves[prev]->pagen == r->pagen) {
            const int k = lastnoteatpitch(score, prev, n.p);
            if (k > 0)
                drawtiehalf(score, session, prev, k, false, score.staves[prev]->objects[k].note.t_ov, ink.colour);
        }
    }
    if (n.t_rt == 255) {
        drawtiehalf(score, session, s, object, false, n.t_ov, ink.colour);
        const uint16_t next = nextsystemstave(score, s);
        if (staverecord(score, next) && score.staves[next]->pagen == r->pagen) {
            const int k = firstnoteatpitch(score, next, n.p);
            if (k > 0) drawtiehalf(score, session, next, k, true, score.staves[next]->objects[k].note.t_ov, ink.colour);
        }
    }
}

void installtiedrawers()
{
    settiegeometry([](const Tscore &score, const Tsession &session, uint16_t s, int left, int right, bool over,
                      Tcurvepoint(&points)[3]) {
        const Tstaverecord *r = staverecord(score, s);
        if (!r || right < 1 || right >= objectslots) return false;
        const bool notes =
            left >= 1 && left < objectslots && r->objects[left].typ == oknote && r->objects[right].typ == oknote;
        // Holds the laid-out copy for as long as tiepoints reads from it; laid->score() must not
        // outlive it. Without two real notes there is nothing to lay out and the given score is
        // used.
        std::optional<Tpagelayout> laid;
        if (notes) laid.emplace(layouttie(score, session, s, left, right, over));
        tiepoints(laid ? laid->score() : score, session, s, left, right, over, r->objects[right].note.tieatt & tieflat,
                  points);
        return true;
    });
    installcurvedrawers();
}

} // namespace sv
