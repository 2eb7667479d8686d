/*
 * Prepares a range of staves for being laid out anew and repairs it afterwards. Curves, lines and
 * hairpins that cross barlines are cut into pieces, each carrying the number of the object it came
 * from; the joining code later pairs pieces on one stave by that number, so numbering must come
 * before cutting and cutting before joining. The checks compare each system with the one a
 * system's height below it, and courtesy signs are squeezed in before the closing barline where
 * clef, key or time differ. Further passes move repeat barlines between systems, pull early marks
 * to the music start and fit full systems to the width. Most edits blank a slot or append to the
 * end of the stave, then call compactstave, after which slot numbers held from before no longer
 * apply.
 */
#include "layout/reflowsupport.h"

#include "layout/barqueries.h"
#include "layout/justify.h"
#include "layout/reflowbars.h"
#include "model/compact.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/curvechains.h"
#include "operations/curves.h"
#include "operations/queries.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <iterator>

namespace sv {

namespace {

// Gives null for a number isstave rejects, so callers can test the stave and fetch it in one step.
Tstaverecord *staveat(Tscore &score, uint16_t s)
{
    return isstave(score, s) ? score.staves[s].get() : nullptr;
}

// Saturates instead of wrapping: 40000 becomes 32767, so a coordinate pushed too far stays on its
// own side of the page.
int16_t tox16(int64_t x)
{
    return int16_t(std::clamp<int64_t>(x, INT16_MIN, INT16_MAX));
}

// Appends o to the stave when it holds fewer than limit objects; the new
// index, or 0.
int appendobject(Tstaverecord &r, const Tobjectrecord &o, int limit = objectslots - 1)
{
    // Slots count from 1, which leaves 0 free to mean that nothing was added. Callers that must
    // not lose an object check the room themselves before changing anything else.
    if (r.nobj >= limit) return 0;
    r.objects[++r.nobj] = o;
    return r.nobj;
}

// The loaded string n is the format itself, so it must hold two integer conversions, for a and b
// in that order. Text beyond 511 characters is cut off.
std::string formatpair(int n, int a, int b)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, loadstr(n).c_str(), a, b);
    return buf;
}

bool isfirstbarlinestave(const Tscore &score, uint16_t s)
{
    return isstave(score, s) && isfirstofsystem(score, s);
}

// Last means the highest slot, not the greatest x; the two are the same only while the stave's
// barlines stand in x order.
int lastbarlineindex(const Tstaverecord &r)
{
    for (int i = lastobject(r); i >= 1; --i)
        if (r.objects[i].typ == okbarline) return i;
    return 0;
}

// The work mark of a curve anchor: a middle anchor added to a two-anchor
// piece, and an anchor of a curve the score held before the cut (not one
// made from a tie), which stays a curve when the pieces are joined.
constexpr uint8_t middlemark = 1, drawnmark = 2;

// The cast drops the fraction, so half is added away from zero first: 2.5 gives 3 and -2.5 gives
// -3. Lines going up and down are thus cut alike.
int64_t roundhalfaway(double v)
{
    return int64_t(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace

// ---- Checks

bool systemsizesequal(const Tscore &score, uint16_t first, uint16_t last, uint16_t n)
{
    // The counter is wider than the stave numbers, so a range ending at 65535 still ends the loop.
    // An empty range counts as equal.
    for (uint32_t s = first; s <= last && s <= score.stavecount;) {
        uint16_t a, b;
        systemextent(score, uint16_t(s), a, b);
        if (b - a + 1 != n) return false;
        // Steps a whole system at a time, so each system is measured once however many staves it
        // has.
        s = uint32_t(b) + 1;
    }
    return true;
}

bool samesystemsizes(const Tscore &score, uint16_t first, uint16_t last)
{
    uint16_t a, b;
    systemextent(score, first, a, b);
    // The first system sets the size and is not measured again; the comparison begins at the stave
    // after it.
    return systemsizesequal(score, uint16_t(b + 1), last, uint16_t(b - a + 1));
}

bool samestavenames(const Tscore &score, uint16_t first, uint16_t last)
{
    // The position arithmetic below holds only when the systems have the same number of staves, so
    // unequal sizes end the check here.
    if (!samesystemsizes(score, first, last)) return false;
    uint16_t a, b;
    systemextent(score, first, a, b);
    const int n = b - a + 1;
    for (uint32_t s = uint32_t(b) + 1; s <= last && s <= score.stavecount; ++s) {
        // Finds the stave at the same place in the first system. With a = 1 and n = 3, stave 8
        // gives 1 + 7 % 3 = 2, the second stave.
        const uint16_t model = uint16_t(a + (s - a) % n);
        if (!samenameloose(score.staves[s]->sname.str(), score.staves[model]->sname.str())) return false;
    }
    return true;
}

// Returns -1 for an object left of its stave, 1 for one right of it and 0 when there is none, in
// which case the three outputs stay cleared. The search goes by stave and then by slot, so the
// object reported is the first in that order, not the one furthest out.
int32_t findofflimitsobject(Tscore &score, uint16_t first, uint16_t last, uint16_t &stave, uint8_t &kind,
                            int32_t &object)
{
    kind = oknothing;
    stave = 0;
    object = 0;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        const Tstaverecord *r = staveat(score, uint16_t(s));
        if (!r) continue;
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            if (o.typ != okclef && o.typ != okkeysig && o.typ != oktimesig && o.typ != okbarline && o.typ != oknote &&
                o.typ != okaccidental)
                continue;
            // The right edge has a tolerance of 2 units and the left edge none: with maxx 500, an
            // object at 502 passes and one at 503 is reported.
            const int32_t side = o.x < r->minx ? -1 : o.x > r->maxx + 2 ? 1 : 0;
            if (side == 0) continue;
            stave = uint16_t(s);
            kind = o.typ;
            object = i;
            return side;
        }
    }
    return 0;
}

// ---- Closing barlines

int32_t lastbarlinex(Tscore &score, uint16_t s)
{
    const Tstaverecord *r = staveat(score, s);
    if (!r) return 0;
    const int k = lastbarlineindex(*r);
    return k ? r->objects[k].x : 0;
}

// Looks at the whole system but measures from the last barline of its first stave. A clef, key,
// time signature or note on any of its staves at or after that barline means that a bar is still
// open. Without a barline on the first stave the answer is yes at once.
bool needsclosingbarline(Tscore &score, uint16_t s)
{
    uint16_t a, b;
    systemextent(score, s, a, b);
    const Tstaverecord *head = staveat(score, a);
    if (!head) return false;
    if (!lastbarlineindex(*head)) return true;
    const int32_t from = lastbarlinex(score, a);
    for (uint32_t t = a; t <= b; ++t) {
        prefetchstaves(score, t);
        const Tstaverecord &r = *score.staves[t];
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            // Objects more than 10 units past the right edge do not count as music of an open bar.
            if ((o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig || o.typ == oknote) && o.x >= from &&
                o.x <= r.maxx + 10)
                return true;
        }
    }
    return false;
}

void addclosingbarline(Tscore &score, uint16_t s)
{
    Tstaverecord *r = staveat(score, s);
    if (!r) return;
    Tobjectrecord o;
    initobjectkind(o, okbarline);
    o.x = r->maxx;
    o.y = r->sy;
    // Type 9 is the mark by which removeclosingbarlines finds these barlines again, so the two
    // must use the same value.
    o.barline.btyp = 9;
    appendobject(*r, o);
}

// Undoes addclosingbarline on the first stave of each system in the range and returns how many
// barlines went. Closing barlines on lower staves are not looked for.
int32_t removeclosingbarlines(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    int32_t n = 0;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!isfirstbarlinestave(score, uint16_t(s))) continue;
        Tstaverecord &r = *score.staves[s];
        bool any = false;
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].typ == okbarline && r.objects[i].barline.btyp == 9) {
                initobjectrecord(r.objects[i]);
                any = true;
                ++n;
            }
        // Compacting waits until the slot loop is over, since it renumbers the slots the loop
        // counts through.
        if (any) compactstave(score, session, uint16_t(s), false);
    }
    return n;
}

// ---- Cutting and joining

int32_t splinevalue(const std::vector<std::pair<int32_t, int32_t>> &p, int32_t x)
{
    const int n = int(p.size());
    if (n == 0) return 0;
    if (n == 1) return p[0].second;
    // Two points give their mean height whatever x is: (0, 10) and (100, 20) give 15 even at x =
    // 90.
    if (n == 2) return (p[0].second + p[1].second) / 2;
    // Second derivatives of the natural spline (zero at both ends).
    std::vector<double> m(std::size_t(n), 0.0), u(std::size_t(n), 0.0);
    // Forward sweep of the tridiagonal system for the inner points. Until the backward pass, m
    // holds the factor that ties each unknown to the next one and u the reduced right side.
    for (int i = 1; i < n - 1; ++i) {
        const double sig = double(p[i].first - p[i - 1].first) / double(p[i + 1].first - p[i - 1].first);
        const double q = sig * m[i - 1] + 2.0;
        m[i] = (sig - 1.0) / q;
        const double d = double(p[i + 1].second - p[i].second) / double(p[i + 1].first - p[i].first) -
                         double(p[i].second - p[i - 1].second) / double(p[i].first - p[i - 1].first);
        u[i] = (6.0 * d / double(p[i + 1].first - p[i - 1].first) - sig * u[i - 1]) / q;
    }
    m[n - 1] = 0.0;
    // Runs from the end because each second derivative needs the one after it; m turns from
    // factors into the final values as it goes.
    for (int i = n - 2; i >= 0; --i) m[i] = m[i] * m[i + 1] + u[i];
    m[0] = 0.0;
    // Picks the segment whose right end is the first point at or beyond x. An x outside the points
    // falls to the first or last segment, whose cubic is then simply continued.
    int hi = 1;
    while (hi < n - 1 && p[hi].first < x) ++hi;
    const int lo = hi - 1;
    const double h = double(p[hi].first - p[lo].first);
    const double a = double(p[hi].first - x) / h, b = double(x - p[lo].first) / h;
    // The straight line between the two points plus the bending term, which is zero at both ends
    // of the segment, so the curve passes through the points themselves.
    const double y = a * p[lo].second + b * p[hi].second +
                     ((a * a * a - a) * m[lo] + (b * b * b - b) * m[hi]) * h * h / 6.0;
    return roundeven32(y);
}

namespace {

// A link of 0 fails this test, since slots start at 1, so the end of a chain and a link to
// something other than a curve are handled alike.
bool isanchor(const Tstaverecord &r, int k)
{
    return k >= 1 && k <= lastobject(r) && r.objects[k].typ == okcurve;
}

int chainstart(const Tstaverecord &r, int k)
{
    // The guard bounds the walk, so a chain linked in a ring ends at some member instead of
    // looping forever.
    for (int guard = 0; guard < objectslots && isanchor(r, r.objects[k].curve.c_lf); ++guard)
        k = r.objects[k].curve.c_lf;
    return k;
}

// What a chain's walk reads of a stave's anchors, kept from before a cut.
struct Tanchorslots {
    struct Tslot {
        bool anchor = false;
        uint8_t next = 0;
        int16_t x = 0;
        int32_t y = 0;
    };
    std::array<Tslot, objectslots> slots;

    explicit Tanchorslots(const Tstaverecord &r)
    {
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == okcurve) slots[std::size_t(k)] = {true, o.curve.c_rt, o.x, o.y};
        }
    }
};

bool isanchor(const Tanchorslots &r, int k)
{
    return k >= 1 && k < objectslots && r.slots[std::size_t(k)].anchor;
}
int nextanchor(const Tanchorslots &r, int k) { return r.slots[std::size_t(k)].next; }
std::pair<int32_t, int32_t> anchorpoint(const Tanchorslots &r, int k)
{
    return {r.slots[std::size_t(k)].x, r.slots[std::size_t(k)].y};
}
int nextanchor(const Tstaverecord &r, int k) { return r.objects[k].curve.c_rt; }
std::pair<int32_t, int32_t> anchorpoint(const Tstaverecord &r, int k) { return {r.objects[k].x, r.objects[k].y}; }

// The points of the chain from its first anchor, sorted by x, a point within
// 1 of the one before it in the sorted list dropped.
template <class Anchors>
std::vector<std::pair<int32_t, int32_t>> chainpoints(const Anchors &r, int first)
{
    std::vector<std::pair<int32_t, int32_t>> all;
    std::vector<bool> seen(objectslots + 1, false);
    // Stops at a missing link, at an anchor already seen or at 100 points, so damaged or
    // ring-shaped chains end as well.
    for (int k = first; isanchor(r, k) && !seen[k] && all.size() < 100; k = nextanchor(r, k)) {
        seen[k] = true;
        all.push_back(anchorpoint(r, k));
    }
    std::stable_sort(all.begin(), all.end(), [](auto &a, auto &b) { return a.first < b.first; });
    std::vector<std::pair<int32_t, int32_t>> kept;
    // The gap is measured to the neighbour in the sorted list even when that one was dropped: x of
    // 10, 11 and 12 keep only 10. Points that remain are at least 2 apart, so splinevalue does not
    // divide by zero.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (i == 0 || all[i].first - all[i - 1].first > 1) kept.push_back(all[i]);
    return kept;
}

} // namespace

// Makes one pass and returns the number of cuts and middle anchors it added, which lets the caller
// repeat until nothing changes. A link between two anchors is cut at most once in a pass, at the
// first barline beyond its left anchor, so the barlines must come in ascending order.
int32_t cutcurvesatbarlines(Tscore &score, uint16_t s, const std::vector<int32_t> &barlines)
{
    Tstaverecord *rp = staveat(score, s);
    if (!rp || barlines.empty()) return 0;
    Tstaverecord &r = *rp;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &o = r.objects[i];
        if (o.typ != okcurve) continue;
        for (int32_t bx : barlines) {
            // Clears the places where cut ends are put. For a barline at 100, anchors at 99 and
            // 100 go to 98 and one at 101 goes to 102. This also moves the ends made by an earlier
            // pass: an end left at 100 would count as crossing the barline and be cut again.
            if (o.x == bx || o.x == bx - 1) {
                o.x = tox16(bx - 2);
                break;
            }
            if (o.x == bx + 1) {
                o.x = tox16(bx + 2);
                break;
            }
        }
    }
    bool curves = false;
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okcurve) {
            // Remembers where the chain began before this pass. New anchors copy the value from
            // their neighbours, so the middle anchors below can find the whole chain in the saved
            // copy.
            r.objects[i].curve.cfirst = uint8_t(chainstart(r, i));
            curves = true;
        }
    // Only curves are cut: a stave without one needs no copy.
    if (!curves) return 0;
    const Tanchorslots saved(r);

    int32_t count = 0;
    // Anchors added in this pass lie beyond this count and wait for the next pass.
    const int present = lastobject(r);
    std::vector<bool> skip(objectslots + 1, false);
    for (int a = 1; a <= present; ++a) {
        if (skip[a] || !isanchor(r, a)) continue;
        const int nb = r.objects[a].curve.c_rt;
        if (!isanchor(r, nb)) continue;
        const int32_t ax = r.objects[a].x, nx = r.objects[nb].x;
        std::size_t at = barlines.size();
        for (std::size_t j = 0; j < barlines.size(); ++j)
            if (ax < barlines[j] && barlines[j] <= nx) {
                at = j;
                break;
            }
        // A cut takes two slots, one for each side; on a stave with more than 248 objects the link
        // stays whole.
        if (at == barlines.size() || r.nobj > 248) continue;
        const int32_t bx = barlines[at];
        // Both new ends get this one height, so the pieces meet at the barline. It is read from
        // the chain as it stands now, which an earlier cut in this pass may already have
        // shortened.
        const int32_t y = splinevalue(chainpoints(r, chainstart(r, a)), bx);
        // The ends copy the anchors they are joined to, and with them the curve number and marks
        // that rejoincurves relies on. Their outer links are 0, which is how an open end is
        // recognised.
        Tobjectrecord end = r.objects[a];
        end.x = tox16(bx);
        end.y = y;
        end.curve.c_rt = 0;
        end.curve.c_lf = uint8_t(a);
        Tobjectrecord start = r.objects[nb];
        start.x = tox16(bx + 1);
        start.y = y;
        start.curve.c_lf = 0;
        start.curve.c_rt = uint8_t(nb);
        const int e = appendobject(r, end);
        const int st = appendobject(r, start);
        r.objects[a].curve.c_rt = uint8_t(e);
        r.objects[nb].curve.c_lf = uint8_t(st);
        ++count;
        // The right anchor stands at or beyond the last barline, so no link starting from it can
        // cross another one.
        if (at + 1 == barlines.size()) skip[nb] = true;
    }
    for (int a = 1; a <= lastobject(r); ++a) {
        if (!isanchor(r, a)) continue;
        const Tcurvedata &c = r.objects[a].curve;
        // Selects chains of exactly two anchors: a has nothing to its left and its right neighbour
        // nothing to its right. An uncut curve of two anchors qualifies too.
        if (c.c_lf != 0 || !isanchor(r, c.c_rt) || r.objects[c.c_rt].curve.c_rt != 0) continue;
        if (r.nobj >= objectslots - 1) break;
        const int b = c.c_rt;
        Tobjectrecord mid = r.objects[a];
        mid.x = tox16((int32_t(r.objects[a].x) + r.objects[b].x) / 2);
        // The height comes from the chain as saved before the cuts, so a short piece keeps the
        // bend of the whole curve, which its own two ends could not show.
        mid.y = splinevalue(chainpoints(saved, r.objects[a].curve.cfirst), mid.x);
        mid.curve.c_lf = uint8_t(a);
        mid.curve.c_rt = uint8_t(b);
        // Keeps whether the curve was drawn or made from a tie, and adds the mark by which
        // rejoincurves finds this anchor and takes it out.
        mid.curve.cmark = uint8_t((mid.curve.cmark & drawnmark) | middlemark);
        const int k = appendobject(r, mid);
        r.objects[a].curve.c_rt = uint8_t(k);
        ++count;
    }
    return count;
}

namespace {

// Describes the same line from its other end: x 50 with relx -20 becomes x 30 with relx 20.
// Cutting and joining can then take relx as not negative.
void reverseline(Tobjectrecord &o)
{
    o.x = tox16(int32_t(o.x) + o.line.relx);
    o.y += o.line.rely;
    o.line.relx = int16_t(-o.line.relx);
    o.line.rely = int16_t(-o.line.rely);
}

} // namespace

namespace {

// What cutting one object at a barline did.
enum class Tcut { none, piece, full };

Tcut cutlineat(Tstaverecord &r, int i, int32_t bx)
{
    Tobjectrecord &o = r.objects[i];
    if (o.line.relx < 0) reverseline(o);
    const int32_t x = o.x, relx = o.line.relx, rely = o.line.rely, end = x + relx;
    // The end is excluded, so a line ending on the barline stays whole, while one starting on it
    // is cut into a part of no length and a piece with all the rest. Passing this test also means
    // that relx is above zero, so the divisions below hold.
    if (!(x <= bx && bx < end)) return Tcut::none;
    if (r.nobj >= objectslots - 1) return Tcut::full;
    Tobjectrecord piece = o;
    o.line.relx = tox16(bx - x);
    // The height is shared out by length. A line at x 10 with relx 30 and rely 10, cut at 20,
    // keeps round(3.33) = 3, and the piece gets round(6.67) = 7, so the two still add up to 10.
    o.line.rely = tox16(roundhalfaway(double(bx - x) * rely / relx));
    // The left part gives up bit 0x04 and the piece bit 0x02, so neither carries that bit at the
    // cut. rejoinlines combines the bits of both and so gets them back.
    o.line.wend &= uint8_t(~0x04);
    piece.x = tox16(bx);
    piece.y = o.y + o.line.rely;
    piece.line.relx = tox16(end - bx);
    piece.line.rely = tox16(roundhalfaway(double(rely) * (end - bx) / relx));
    piece.line.wend &= uint8_t(~0x02);
    appendobject(r, piece);
    return Tcut::piece;
}

Tcut cuthairpinat(Tstaverecord &r, int i, int32_t bx)
{
    Tobjectrecord &o = r.objects[i];
    const int32_t x = o.x, end = x + o.hairpin.hwid;
    // A negative width means a hairpin drawn leftwards, so both directions are tested. In each the
    // start may lie on the barline or the end may, but not in the same way: rightwards the end is
    // excluded, leftwards the start.
    if (!((x <= bx && bx < end) || (end <= bx && bx < x))) return Tcut::none;
    if (r.nobj >= objectslots - 1) return Tcut::full;
    Tobjectrecord piece = o;
    // The piece cut off goes with the bar its start stands in: one drawn
    // rightwards starts just after the barline (one at the barline would
    // travel with the bar before it), one drawn leftwards at the barline.
    // It keeps the hairpin's own end, so joining restores it.
    const int32_t start = end > x ? bx + 1 : bx;
    piece.x = tox16(start);
    // Measured from the piece's own start to the old end. A hairpin at 10 with width 40, cut at
    // 30, keeps width 20, and the piece starts at 31 with width 19, still ending at 50.
    piece.hairpin.hwid = tox16(end - start);
    o.hairpin.hwid = tox16(bx - x);
    appendobject(r, piece);
    return Tcut::piece;
}

// Cuts the objects of one kind at a barline, in slot order as they stood
// when the cut began: those listed are the stave's objects of that kind,
// and the pieces cut off join the list.
template <class Cut> void cutlisted(Tstaverecord &r, std::vector<int> &listed, int32_t bx, Cut cut)
{
    // The count is fixed before the loop so that pieces made here are not offered to the same
    // barline again. A line piece starts exactly on the barline and would be cut there over and
    // over until the stave was full. The next barline does see the new pieces.
    const size_t present = listed.size();
    for (size_t k = 0; k < present; ++k) {
        const Tcut done = cut(r, listed[k], bx);
        if (done == Tcut::full) return;
        if (done == Tcut::piece) listed.push_back(r.nobj);
    }
}

} // namespace

// Turns ties into curves, then numbers curves, lines and hairpins, each kind with its own counter.
// The counters run on from stave to stave rather than starting again. All anchors of one curve
// share a number, and the pieces cut later inherit it.
void tiesandnumbers(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    // A stave's turn of ties into curves changes nothing that the numbers
    // of another stave depend on, and a curve chain holds only curves: the
    // three numberings go along with the ties, each stave read once.
    uint16_t curveid = 0, lineid = 0, hairpinid = 0;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        tiestocurves(score, session, uint16_t(s), true);
        Tstaverecord *r = score.staves[s].get();
        if (!r) continue;
        // Slots of curves already numbered; without it, each further anchor of a chain would start
        // a new number.
        std::bitset<256> visited;
        for (int k = 1; k <= lastobject(*r); ++k) {
            Tobjectrecord &o = r->objects[k];
            if (o.typ == okline) {
                o.line.lid = ++lineid;
            } else if (o.typ == okhairpin) {
                o.hairpin.hid = ++hairpinid;
            } else if (o.typ == okcurve && !visited[std::size_t(k)]) {
                ++curveid;
                const Tobjectset members = curvemembers(*r, k);
                for (int m = 1; m < 256; ++m)
                    if (members[std::size_t(m)]) {
                        r->objects[m].curve.cid = curveid;
                        visited.set(std::size_t(m));
                    }
                o.curve.cid = curveid;
                visited.set(std::size_t(k));
            }
        }
    }
}

// Marks the curves already present, turns ties into curves, numbers everything and then cuts stave
// by stave. The marking has to come first, because afterwards a curve made from a tie looks like a
// drawn one. The range should begin at the first stave of a system, since the barlines are
// gathered there and reused for the staves below it.
void cutspanningobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    // Only the curves made from ties go back to ties when the pieces are
    // joined: a slur drawn between two notes of one pitch is no tie.
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        if (Tstaverecord *r = staveat(score, uint16_t(s)))
            for (int i = 1; i <= lastobject(*r); ++i)
                if (r->objects[i].typ == okcurve) r->objects[i].curve.cmark = drawnmark;
    }
    tiesandnumbers(score, session, first, last);
    std::vector<int32_t> bars;
    std::vector<int> lines, hairpins;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        if (isfirstofsystem(score, uint16_t(s))) {
            // Only real barlines cut (a bar start put first is not one):
            // the x of each barline of the system's first stave.
            uint16_t a, b;
            systemextent(score, uint16_t(s), a, b);
            const Tstaverecord &head = *score.staves[a];
            bars.clear();
            for (int i = 1; i <= lastobject(head); ++i)
                if (head.objects[i].typ == okbarline) bars.push_back(head.objects[i].x);
            // cutcurvesatbarlines takes the first barline it meets beyond an anchor, so the order
            // matters; a repeated x would only repeat the work.
            std::sort(bars.begin(), bars.end());
            bars.erase(std::unique(bars.begin(), bars.end()), bars.end());
        }
        // The stave's curves, lines and hairpins are found in one walk;
        // cutting curves adds only curves. Without a curve the curve
        // passes change nothing.
        if (Tstaverecord *r = staveat(score, uint16_t(s))) {
            lines.clear();
            hairpins.clear();
            bool curves = false;
            for (int i = 1; i <= lastobject(*r); ++i) {
                const uint8_t typ = r->objects[i].typ;
                if (typ == okline) lines.push_back(i);
                else if (typ == okhairpin) hairpins.push_back(i);
                else if (typ == okcurve) curves = true;
            }
            if (curves) {
                // A link over several barlines loses one crossing in a pass, so passes go on until
                // one reports no change. Ten is the limit in case the changes do not settle.
                for (int pass = 0; pass < 10 && cutcurvesatbarlines(score, uint16_t(s), bars) != 0; ++pass) {
                }
                cutcurvesatbarlines(score, uint16_t(s), bars);
            }
            // Barlines go from left to right, so the piece cut off a line at one barline is there
            // to be cut at the next.
            for (int32_t bx : bars) {
                cutlisted(*r, lines, bx, cutlineat);
                cutlisted(*r, hairpins, bx, cuthairpinat);
            }
        }
        // The cuts appended their pieces at the end of the stave, out of place, so each stave is
        // compacted before the next is cut.
        compactstave(score, session, uint16_t(s), false);
    }
}

namespace {

// The joins walk only the slots listed for their kind (in slot order, as
// they stood before the joins; a join turns objects into Nothing and makes
// none of its kind).
bool rejoincurves(Tstaverecord &r, const std::vector<int> &curves)
{
    bool joined = false;
    for (int i : curves) {
        Tobjectrecord &o = r.objects[i];
        if (o.typ != okcurve || !(o.curve.cmark & middlemark)) continue;
        const int l = o.curve.c_lf, rt = o.curve.c_rt;
        if (isanchor(r, l) && isanchor(r, rt)) {
            r.objects[rt].curve.c_lf = uint8_t(l);
            r.objects[l].curve.c_rt = uint8_t(rt);
            initobjectrecord(o);
            joined = true;
        } else {
            // A neighbour is gone, so the anchor is now an end of its piece and stays as an
            // ordinary one.
            o.curve.cmark = uint8_t(o.curve.cmark & ~middlemark);
        }
    }
    for (size_t jj = 0; jj < curves.size(); ++jj) {
        const int j = curves[jj];
        const Tobjectrecord &oj = r.objects[j];
        // Looks for the right end of a piece: linked on the left, open on the right. Its partner
        // further on must be the reverse and bear the same number.
        if (oj.typ != okcurve || oj.curve.c_rt != 0 || oj.curve.c_lf == 0) continue;
        for (size_t kk = jj + 1; kk < curves.size(); ++kk) {
            const int k = curves[kk];
            const Tobjectrecord &ok = r.objects[k];
            if (ok.typ != okcurve || ok.curve.cid != oj.curve.cid || ok.curve.c_lf != 0 || ok.curve.c_rt == 0)
                continue;
            // Both cut ends are dropped and their inner neighbours linked directly, so a chain a,
            // end, start, b becomes a, b again.
            const int l = oj.curve.c_lf, rt = ok.curve.c_rt;
            if (isanchor(r, l)) r.objects[l].curve.c_rt = uint8_t(rt);
            if (isanchor(r, rt)) r.objects[rt].curve.c_lf = uint8_t(l);
            initobjectrecord(r.objects[j]);
            initobjectrecord(r.objects[k]);
            joined = true;
            break;
        }
    }
    return joined;
}

// Merges all lines of one number into the one in the lowest slot, without testing whether they
// touch; the number alone decides. The list must have been made after the last compaction, because
// the first loop takes each slot to be a line without checking.
bool rejoinlines(Tstaverecord &r, const std::vector<int> &lines)
{
    for (int i : lines)
        if (r.objects[i].line.relx < 0) reverseline(r.objects[i]);
    bool any = false;
    for (bool again = true; again;) {
        again = false;
        for (size_t ii = 0; ii < lines.size(); ++ii) {
            Tobjectrecord &a = r.objects[lines[ii]];
            if (a.typ != okline) continue;
            for (size_t jj = ii + 1; jj < lines.size(); ++jj) {
                Tobjectrecord &b = r.objects[lines[jj]];
                if (b.typ != okline || b.line.lid != a.line.lid) continue;
                // The joined line runs from the start of a to the end of b. Parts at 10 with relx
                // 10 and at 20 with relx 20 give 20 + 20 - 10 = 30, the length before the cut.
                a.line.relx = tox16(int32_t(b.x) + b.line.relx - a.x);
                a.line.rely = tox16(int64_t(b.y) + b.line.rely - a.y);
                a.line.wend |= b.line.wend;
                initobjectrecord(b);
                again = any = true;
            }
        }
    }
    return any;
}

// Unlike lines, hairpin pieces must also meet, one's end lying within 10 units of the other's
// start. After each join the search begins again, since the longer hairpin may now reach a further
// piece.
bool rejoinhairpins(Tstaverecord &r, const std::vector<int> &hairpins)
{
    bool any = false;
    for (bool again = true; again;) {
        again = false;
        for (size_t ii = 0; ii < hairpins.size() && !again; ++ii) {
            const int i = hairpins[ii];
            if (r.objects[i].typ != okhairpin) continue;
            for (size_t jj = ii + 1; jj < hairpins.size() && !again; ++jj) {
                const int j = hairpins[jj];
                if (r.objects[j].typ != okhairpin || r.objects[j].hairpin.hid != r.objects[i].hairpin.hid) continue;
                // Tries the pair both ways round, because for a hairpin drawn leftwards the piece
                // holding the original start may be in the later slot.
                for (int turn = 0; turn < 2 && !again; ++turn) {
                    Tobjectrecord &a = r.objects[turn ? j : i];
                    Tobjectrecord &b = r.objects[turn ? i : j];
                    if (std::abs(int32_t(a.x) + a.hairpin.hwid - b.x) < 10) {
                        // Pieces at 10 with width 20 and at 31 with width 19 are 1 apart and join
                        // to 31 + 19 - 10 = 40, so the unit skipped at the barline is recovered.
                        a.hairpin.hwid = tox16(int32_t(b.x) + b.hairpin.hwid - a.x);
                        initobjectrecord(b);
                        again = any = true;
                    }
                }
            }
        }
    }
    return any;
}

} // namespace

// Undoes cutspanningobjects on each stave: curves, lines and hairpins are joined, then the curves
// that began as ties become ties again. Pieces are looked for only within one stave, so those of
// an object that now lie on different staves stay separate.
void rejoinspanningobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    std::vector<int> curves, lines, hairpins;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        Tstaverecord *r = staveat(score, uint16_t(s));
        if (!r) continue;
        // The kinds' slots listed in one walk, again after a compaction
        // (which renumbers them).
        const auto list = [&] {
            curves.clear();
            lines.clear();
            hairpins.clear();
            for (int i = 1; i <= lastobject(*r); ++i) {
                const uint8_t typ = r->objects[i].typ;
                if (typ == okcurve) curves.push_back(i);
                else if (typ == okline) lines.push_back(i);
                else if (typ == okhairpin) hairpins.push_back(i);
            }
        };
        list();
        bool compacted = false;
        if (!curves.empty() && rejoincurves(*r, curves)) {
            compactstave(score, session, uint16_t(s), false);
            compacted = true;
            list();
        }
        if (!lines.empty() && rejoinlines(*r, lines)) {
            compactstave(score, session, uint16_t(s), false);
            compacted = true;
            list();
        }
        if (!hairpins.empty() && rejoinhairpins(*r, hairpins)) {
            compactstave(score, session, uint16_t(s), false);
            compacted = true;
        }
        // A join that finds nothing leaves hairpins as they were and
        // touches only curves and lines, which a fixed stave does not
        // hold; without curves no tie comes back either.
        const bool fixed = compacted && compactedstaveisfixed(score, uint16_t(s));
        curvestoties(score, uint16_t(s), true,
                     [](const Tobjectrecord &a) { return !(a.curve.cmark & drawnmark); });
        // The marks are working data and are cleared only now, since the choice of ties just above
        // reads them.
        for (int i = 1; i <= lastobject(*r); ++i)
            if (r->objects[i].typ == okcurve) r->objects[i].curve.cmark = 0;
        if (fixed) compactfixedstave(session, uint16_t(s));
        else compactstave(score, session, uint16_t(s), false);
    }
}

// ---- Courtesy signatures

bool timesignaturesagree(uint32_t a, uint32_t b)
{
    // The low two bytes hold the top and bottom figures. When both are zero there is no signature
    // to compare, which counts as agreement.
    if ((a & 0xFFFF) == 0 || (b & 0xFFFF) == 0) return true;
    return sametimesignature(a, b);
}

namespace {

uint16_t systemsize(const Tscore &score, uint16_t s)
{
    uint16_t a, b;
    systemextent(score, s, a, b);
    return uint16_t(b - a + 1);
}

} // namespace

// A stave with no signature of its own takes the one in force n staves earlier, the same place in
// the system above. The entries must be filled in ascending order: with n = 2, stave 5 reads entry
// 3, which may itself have come from entry 1.
uint32_t timeinforce(uint32_t own, const std::vector<uint32_t> &inforce, uint32_t s, int32_t n)
{
    return (own & 0xFF) == 0 && n > 0 && int32_t(s) - n > 0 ? inforce[s - uint32_t(n)] : own;
}

// Compares the last clef of each stave in the system of s with the first clef of the stave n
// further on, where n is the system's size. This pairs the right staves only if the next system is
// as tall. Staves without a partner are passed over.
bool clefsagree(const Tscore &score, uint16_t s, uint16_t t)
{
    uint16_t a, b;
    systemextent(score, s, a, b);
    const int n = b - a + 1;
    for (int i = a; i <= b; ++i)
        if (isstave(score, uint16_t(i + n)) && lastclef(score, uint16_t(i)).clef != firstclef(score, uint16_t(i + n)).clef)
            return false;
    (void)t;
    return true;
}

bool keysagree(const Tscore &score, uint16_t s, uint16_t t)
{
    uint16_t a, b;
    systemextent(score, s, a, b);
    const int n = b - a + 1;
    for (int i = a; i <= b; ++i)
        if (isstave(score, uint16_t(i + n)) && lastkeysig(score, uint16_t(i)) != stavekeysig(score, uint16_t(i + n))) return false;
    (void)t;
    return true;
}

namespace {

uint32_t openingtime(const Tscore &score, uint16_t s)
{
    // Passes zeros where timesagree passes 4 and 4, so that timesignaturesagree can tell a stave
    // without a signature of its own.
    return stavetimesig(score, s, 0, 0);
}

} // namespace

bool timesagree(const Tscore &score, uint16_t s, uint16_t t)
{
    uint16_t a, b;
    systemextent(score, s, a, b);
    const int n = b - a + 1;
    for (int i = a; i <= b; ++i) {
        if (!isstave(score, uint16_t(i + n))) continue;
        const uint32_t opening = stavetimesig(score, uint16_t(i + n), 4, 4);
        if (!sametimesignature(timesigbystep(score, uint16_t(i), n), opening)) return false;
    }
    (void)t;
    return true;
}

void addcourtesyclefs(Tscore &score, const Tsession &session, uint16_t s, uint16_t t)
{
    (void)t;
    uint16_t a, b;
    systemextent(score, s, a, b);
    const int n = b - a + 1;
    const int32_t x = lastbarlinex(score, a);
    // Moves the music of the whole system, not only of the staves that get a clef, so that the
    // staves stay aligned. For a barline at 500 the music before 498 now ends at 484, and the clef
    // goes at 490.
    squeezestaves(score, a, b, x - 2, x - 16);
    for (int i = a; i <= b; ++i) {
        if (!isstave(score, uint16_t(i + n))) continue;
        const Tclefdata next = firstclef(score, uint16_t(i + n));
        if (lastclef(score, uint16_t(i)).clef == next.clef) continue;
        Tstaverecord &r = *score.staves[i];
        Tobjectrecord o;
        initobjectkind(o, okclef);
        o.clef = next;
        o.clef.csize = 1;
        o.x = tox16(x - 10);
        o.y = r.sy;
        o.sy = clefsymbolnumber(o.clef);
        appendobject(r, o);
        compactstave(score, session, uint16_t(i), false);
    }
}

// Measures first and writes second: the room must suit the widest key on any stave before the
// music is moved once for all of them. Returns the x the closing barline had, or 0 when nothing
// was added.
int32_t addcourtesykeys(Tscore &score, const Tsession &session, uint16_t s, uint16_t t)
{
    (void)t;
    uint16_t a, b;
    systemextent(score, s, a, b);
    const int n = b - a + 1;
    int32_t w = 0;
    for (int i = a; i <= b; ++i) {
        if (!isstave(score, uint16_t(i + n))) continue;
        if (lastkeysig(score, uint16_t(i)) == stavekeysig(score, uint16_t(i + n))) continue;
        int32_t k = 0;
        findstavekeysig(score, uint16_t(i + n), k);
        if (k <= 0) continue;
        Tkeyrecord last{};
        last.ks = lastkeysig(score, uint16_t(i));
        w = std::max(w, keysigwidth(score, uint16_t(i + n), k, packkey(last)));
    }
    const int fb = finalbarlineindex(score, a);
    if (w == 0 || fb == 0) return 0;
    Tobjectrecord &bar = score.staves[a]->objects[fb];
    int32_t room = 10;
    // A barline of type 0 becomes type 1 in front of a key change, and 4 more units of room are
    // kept for it.
    if (bar.barline.btyp == 0) {
        bar.barline.btyp = 1;
        room = 14;
    }
    // Read before the squeeze, which starts at bx + 1 and so moves the barline as well. With bx
    // 500, w 20 and room 10, music up to 501 is drawn in to 470 and the key stands at 485.
    const int32_t bx = bar.x;
    squeezestaves(score, a, b, bx + 1, bx - w - room);
    for (int i = a; i <= b; ++i) {
        if (!isstave(score, uint16_t(i + n))) continue;
        const int8_t next = stavekeysig(score, uint16_t(i + n));
        if (lastkeysig(score, uint16_t(i)) == next) continue;
        Tstaverecord &r = *score.staves[i];
        Tobjectrecord o;
        initobjectkind(o, okkeysig);
        o.keysig.ks = next;
        o.keysig.nat = false;
        o.x = tox16(bx - w + 5);
        o.y = r.sy;
        o.sy = nosymbol;
        appendobject(r, o);
        compactstave(score, session, uint16_t(i), false);
    }
    return bx;
}

// Chooses the staves and finds the widest signature first, then squeezes once and writes. A
// rightend of 0 stands for the right edge of the system's first stave.
void addcourtesytimes(Tscore &score, const Tsession &session, uint16_t s, uint16_t t, int32_t rightend)
{
    (void)t;
    uint16_t a, b;
    systemextent(score, s, a, b);
    const int n = b - a + 1;
    const int32_t end = rightend ? rightend : score.staves[a]->maxx;
    int32_t f = 0;
    std::vector<int> wanted;
    for (int i = a; i <= b; ++i) {
        if (!isstave(score, uint16_t(i + n))) continue;
        const uint32_t opening = openingtime(score, uint16_t(i + n));
        if (timesignaturesagree(timesigbystep(score, uint16_t(i), n), opening)) continue;
        wanted.push_back(i);
        f = std::max(f, timesigwidth(opening));
    }
    if (f == 0) return;
    squeezestaves(score, a, b, end + 1, end - f - 15);
    for (int i : wanted) {
        Tstaverecord &r = *score.staves[i];
        const uint32_t opening = openingtime(score, uint16_t(i + n));
        Tobjectrecord o;
        initobjectkind(o, oktimesig);
        // Unpacks the signature from the low byte up: top, bottom, the fig1 flag, then spec.
        o.timesig.top = uint8_t(opening & 0xFF);
        o.timesig.bot = uint8_t((opening >> 8) & 0xFF);
        o.timesig.fig1 = ((opening >> 16) & 0xFF) != 0;
        o.timesig.spec = uint8_t((opening >> 24) & 0xFF);
        o.x = tox16(end - 10);
        o.y = r.sy;
        o.sy = nosymbol;
        appendobject(r, o);
        compactstave(score, session, uint16_t(i), false);
    }
}

// Gathers the last clef, key and time of each stave in one walk, so that checksystemchanges need
// not search a stave again for each comparison. Entry 0 is unused, so stave numbers serve as
// indices; a stave that does not exist keeps the defaults.
std::vector<Tstaveends> staveends(const Tscore &score, uint16_t last)
{
    std::vector<Tstaveends> ends(std::size_t(last) + 1);
    for (uint32_t s = 1; s <= last; ++s) {
        prefetchstaves(score, s);
        Tstaveends &e = ends[s];
        e.clef = clefnone;
        const Tstaverecord *r = s <= score.stavecount ? score.staves[s].get() : nullptr;
        if (!r) continue;
        // From the end, until the last of each kind is found.
        bool clef = false, key = false, time = false;
        for (int i = lastobject(*r); i >= 1 && !(clef && key && time); --i) {
            const Tobjectrecord &o = r->objects[i];
            // A clef object holding clefnone is passed over, and the search goes on to an earlier
            // one.
            if (!clef && o.typ == okclef && o.clef.clef != clefnone) {
                e.clef = o.clef.clef;
                clef = true;
            } else if (!key && o.typ == okkeysig) {
                e.key = o.keysig.ks;
                key = true;
            } else if (!time && o.typ == oktimesig) {
                e.time = packedtimesignature(o);
                time = true;
            }
        }
    }
    return ends;
}

// Returns 0 when nothing changes between systems, 1 when the user declines and 2 when courtesy
// signs were put in. Staves are paired by the size of the first system, so the systems in the
// range should be equally tall. With ask false the signs are added without a question.
int32_t checksystemchanges(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last, bool ask, bool)
{
    Tscore &score = doc.score;
    if (!isstave(score, first)) return 0;
    last = std::min<uint16_t>(last, score.stavecount);
    const int n = systemsize(score, first);
    uint16_t a, b;
    systemextent(score, first, a, b);
    // The range may end inside a system; the search goes on to that system's last stave so that
    // its lower staves are compared too.
    uint16_t lastsystemend = last;
    {
        uint16_t c, d;
        systemextent(score, last, c, d);
        lastsystemend = d;
    }
    int clefat = 0, keyat = 0, timeat = 0;
    const std::vector<Tstaveends> ends = staveends(score, lastsystemend);
    std::vector<uint32_t> intime(ends.size(), 0);
    for (std::size_t s = 1; s < ends.size(); ++s) intime[s] = timeinforce(ends[s].time, intime, uint32_t(s), n);
    for (int t = b + 1; t <= lastsystemend; ++t) {
        prefetchstaves(score, uint32_t(t));
        const int s = t - n;
        if (s < 1) continue;
        // Each of the three keeps only the first stave that differs, which is what the message
        // names; the passes further down find the other places themselves.
        if (!clefat && ends[std::size_t(s)].clef != firstclef(score, uint16_t(t)).clef) clefat = t;
        if (!keyat && ends[std::size_t(s)].key != stavekeysig(score, uint16_t(t))) keyat = t;
        if (!timeat && !timesignaturesagree(intime[std::size_t(s)], openingtime(score, uint16_t(t)))) timeat = t;
        if (clefat && keyat && timeat) break;
    }
    if (!clefat && !keyat && !timeat) return 0;
    std::string text;
    if (clefat) text += formatpair(msgclefchange, clefat - n, clefat);
    if (keyat) text += formatpair(msgkeychange, keyat - n, keyat);
    if (timeat) text += formatpair(msgtimechange, timeat - n, timeat);
    if (ask) {
        text += loadstr(msgfixfirst);
        if (showmessagebox("Reflow", text, mterror, mbyes | mbno) != mryes) return 1;
    }
    int earliest = 0;
    for (int t : {clefat, keyat, timeat})
        if (t && (!earliest || t < earliest)) earliest = t;
    // Opened before the first change. It starts at the system above the earliest difference,
    // because that is where the courtesy signs are written.
    Tedit edit(doc, firststaveofsystem(score, uint16_t(earliest - n)), last, uorange);
    // Runs one kind of check over the first stave of each system that has a partner below, and
    // calls the fix only where the two disagree.
    auto passes = [&](auto agree, auto fix) {
        for (uint32_t s = first; s + n <= last; ++s)
            if (isfirstofsystem(score, uint16_t(s)) && !agree(uint16_t(s), uint16_t(s + n))) fix(uint16_t(s));
    };
    if (clefat)
        passes([&](uint16_t s, uint16_t t) { return clefsagree(score, s, t); },
               [&](uint16_t s) { addcourtesyclefs(score, session, s, uint16_t(s + n)); });
    int32_t keyx = 0;
    if (keyat)
        passes([&](uint16_t s, uint16_t t) { return keysagree(score, s, t); },
               [&](uint16_t s) { keyx = addcourtesykeys(score, session, s, uint16_t(s + n)); });
    if (timeat)
        passes([&](uint16_t s, uint16_t t) { return timesagree(score, s, t); },
               [&](uint16_t s) { addcourtesytimes(score, session, s, uint16_t(s + n), keyx); });
    edit.commit(Tedit::redrawnone);
    return 2;
}

// ---- Repeat barlines

namespace {

// Gives each repeat direction its own bit, so the roles of two barlines can be combined with or:
// types 3 and 2 give 1 | 2 = 3, which mergedcode turns into type 4.
int barlinerole(uint8_t btyp)
{
    return btyp == 2 ? 2 : btyp == 3 ? 1 : 0;
}

uint8_t mergedcode(int roles)
{
    return roles == 3 ? 4 : roles == 1 ? 3 : roles == 2 ? 2 : 0;
}

bool inlastsystem(const Tscore &score, uint16_t s)
{
    return laststaveofsystem(score, s) >= score.stavecount;
}

// The match is exact, so x must come from the barline itself, as the musicstart result does when
// it reports a bar.
int barlineatx(const Tstaverecord &r, int32_t x)
{
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okbarline && r.objects[i].x == x) return i;
    return 0;
}

// Whether a lower stave of s's system has music strictly between x1 and x2:
// a bar empty on the top stave (a voice resting under a piano) is a bar.
bool musicbelowbetween(const Tscore &score, uint16_t s, int32_t x1, int32_t x2)
{
    const uint16_t last = laststaveofsystem(score, s);
    for (uint32_t t = uint32_t(s) + 1; t <= last && t <= score.stavecount; ++t) {
        const Tstaverecord &r = *score.staves[t];
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            const bool music = o.typ == okclef || o.typ == oktimesig || o.typ == oknote || o.typ == okaccidental ||
                               o.typ == okarpeggiando || (o.typ == oksymbol && o.sy == 137);
            if (music && o.x > x1 && o.x < x2) return true;
        }
    }
    return false;
}

// Joins two barlines that have no music between them into one that keeps the repeats of both. The
// walk remembers one barline at a time; a note, clef, time signature or the like on this stave
// forgets it. After a merge nothing is remembered, so a third barline begins a new pair.
void mergebarlinepairs(Tscore &score, const Tsession &session, uint16_t s)
{
    Tstaverecord &r = *score.staves[s];
    int remembered = 0, roles = 0;
    bool changed = false, keybetween = false;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &o = r.objects[i];
        if (o.typ == okkeysig && remembered) keybetween = true;
        if (o.typ == okbarline) {
            roles |= barlinerole(o.barline.btyp);
            if (!remembered) {
                remembered = i;
                keybetween = false;
                continue;
            }
            // The top stave is empty here but a lower one is not, so this is a real bar. The later
            // barline becomes the one to pair from.
            if (musicbelowbetween(score, s, r.objects[remembered].x, o.x)) {
                remembered = i;
                roles = barlinerole(o.barline.btyp);
                keybetween = false;
                continue;
            }
            Tobjectrecord &keep = r.objects[remembered];
            keep.barline.btyp = mergedcode(roles);
            // A key change between the two follows the merged barline
            // rather than standing on it.
            const int32_t mid = (int32_t(keep.x) + o.x) / 2;
            if (mid > 0 && !keybetween) keep.x = tox16(mid);
            initobjectrecord(o);
            remembered = 0;
            roles = 0;
            changed = true;
        } else if (o.typ == okclef || o.typ == oktimesig || o.typ == oknote || o.typ == okaccidental ||
                   o.typ == okarpeggiando) {
            remembered = 0;
            roles = 0;
        } else if (o.typ == oksymbol && o.sy == 137) {
            remembered = 0;
        }
    }
    if (changed) compactstave(score, session, s, false);
}

} // namespace

namespace {

// A start repeat put at x on the stave s that begins a system: the music of
// the system from x0 on moves right until its first ink clears the
// repeat's dots (which reach 11 units right of the barline) by 6.
void clearstartrepeat(Tscore &score, uint16_t s, int32_t x, int32_t x0)
{
    int32_t inkleft = INT32_MAX;
    const uint16_t last = laststaveofsystem(score, s);
    for (uint32_t t = s; t <= last && t <= score.stavecount; ++t) {
        const Tstaverecord &r = *score.staves[t];
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.x < x0) continue;
            if (o.typ == oknote) inkleft = std::min<int32_t>(inkleft, o.x - 5);
            else if (o.typ == okaccidental) inkleft = std::min<int32_t>(inkleft, o.x - 12);
        }
    }
    // No note or accidental stands from x0 on, so there is nothing for the dots to touch.
    if (inkleft == INT32_MAX) return;
    // The 17 is the 11 of the dots plus the 6 of clearance. With the repeat at 95 and the first
    // note at 103, the ink begins at 98, so the shift is 95 + 17 - 98 = 14. Music that is already
    // clear is not drawn back.
    const int32_t shift = x + 17 - inkleft;
    if (shift <= 0) return;
    for (uint32_t t = s; t <= last && t <= score.stavecount; ++t) {
        Tstaverecord &r = *score.staves[t];
        // Each object from x0 on moves by the same amount on every stave of the system, so notes
        // that sounded together stay in line.
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].x >= x0) r.objects[i].x = tox16(int32_t(r.objects[i].x) + shift);
    }
}

} // namespace

// Three passes in a fixed order: start repeats that end a system move to the next one, double
// repeats at a system's end are divided between the two systems, and then neighbouring barlines
// are merged, including those the first two passes put in. Returns only the number of double
// repeats divided.
int32_t fixrepeatbarlines(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    last = std::min<uint16_t>(last, score.stavecount);
    auto heads = [&] {
        std::vector<uint16_t> v;
        for (uint32_t s = first; s <= last; ++s)
            if (isfirstbarlinestave(score, uint16_t(s))) v.push_back(uint16_t(s));
        return v;
    };
    for (uint16_t s : heads()) {
        Tstaverecord &r = *score.staves[s];
        const int k = lastbarlineindex(r);
        // The last system has no following one to take the repeat, so it is left alone; this also
        // ensures that stave next exists.
        if (!k || r.objects[k].barline.btyp != 2 || inlastsystem(score, s)) continue;
        const uint16_t next = uint16_t(laststaveofsystem(score, s) + 1);
        Tstaverecord &nr = *score.staves[next];
        bool isbar = false;
        const int32_t x0 = musicstart(score, next, isbar);
        const int at = isbar ? barlineatx(nr, x0) : 0;
        if (at) {
            nr.objects[at].barline = r.objects[k].barline;
        } else {
            // With no room on the next stave the start repeat stays where it is.
            Tobjectrecord o = r.objects[k];
            o.x = tox16(x0 - 5);
            o.y = nr.sy;
            // Tested before clearstartrepeat, so a full stave does not have its music moved for a
            // barline that cannot be added.
            if (nr.nobj >= objectslots - 1) continue;
            clearstartrepeat(score, next, o.x, x0);
            if (!appendobject(nr, o)) continue;
            compactstave(score, session, next, false);
        }
        // The system still ends its last bar: without a barline there the
        // bar would run on into the next system's first.
        r.objects[k].barline.btyp = 0;
    }
    int32_t split = 0;
    for (uint16_t s : heads()) {
        Tstaverecord &r = *score.staves[s];
        const int k = lastbarlineindex(r);
        if (!k || r.objects[k].barline.btyp != 4 || inlastsystem(score, s)) continue;
        const uint16_t next = uint16_t(laststaveofsystem(score, s) + 1);
        Tstaverecord &nr = *score.staves[next];
        bool isbar = false;
        const int32_t x0 = musicstart(score, next, isbar);
        const int at = isbar ? barlineatx(nr, x0) : 0;
        if (at) {
            // The next system already opens with a barline at its music start, so that one is
            // changed and no music has to move.
            nr.objects[at].barline.btyp = 2;
        } else {
            if (nr.nobj >= objectslots - 1) continue;   // the double repeat stays whole
            clearstartrepeat(score, next, x0 - 5, x0);
            Tobjectrecord o;
            initobjectkind(o, okbarline);
            o.barline.btyp = 2;
            o.x = tox16(x0 - 5);
            o.y = nr.sy;
            appendobject(nr, o);
        }
        // Reached only once the next system has its start repeat, so this half of the double
        // repeat is not given up early.
        r.objects[k].barline.btyp = 3;
        compactstave(score, session, next, false);
        ++split;
    }
    // The heads are listed again and each is merged last, when a moved repeat may stand beside a
    // barline that was already there.
    for (uint16_t s : heads()) mergebarlinepairs(score, session, s);
    return split;
}

// ---- Marks before the music

int32_t pullintofirstbar(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return 0;
    uint16_t first, last;
    systemextent(score, s, first, last);
    bool startmoved = false;
    return pullintofirstbar(score, s, firstmusicx(score, first, last), startmoved);
}

// Moves marks that lie between the stave's left edge and the music start to the start of the first
// bar, and returns how many changed place. Marks at or left of minx stay, as do text
// continuations.
int32_t pullintofirstbar(Tscore &score, uint16_t s, int32_t start, bool &startmoved)
{
    startmoved = false;
    if (!isstave(score, s)) return 0;
    Tstaverecord &r = *score.staves[s];
    // Without an opening sign this stays at its maximum, and chord names are then pulled like
    // other marks.
    int32_t openingx = INT32_MAX;
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okclef || r.objects[i].typ == okkeysig || r.objects[i].typ == oktimesig)
            openingx = std::min<int32_t>(openingx, r.objects[i].x);
    int32_t moved = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &o = r.objects[i];
        if (!pulledwithbar(o.typ)) continue;
        if (o.typ == okfulltext && istextcontinuation(o)) continue;
        if (o.x <= r.minx || o.x > start) continue;
        // A chord name after the opening's first sign travels with the bar
        // of the note it names; pulled to the music start it would name the
        // note after.
        if (o.typ == okfulltext && (o.ftext.fatt & tatransposable) && o.x >= openingx) continue;
        const int32_t width = o.typ == okline ? o.line.relx : o.typ == okhairpin ? o.hairpin.hwid : 0;
        const bool endsbefore = (o.typ == okline || o.typ == okhairpin) && o.x + width <= start;
        // A line or hairpin that ends before the music is moved so that its end lands on the
        // start: with start 80, a line at 30 of width 20 goes to 60. Others go to 81. The cap at
        // maxx matters for negative widths, where start - width lies right of the start.
        const int32_t x = endsbefore ? std::min<int32_t>(start - width, r.maxx) : start + 1;
        if (x == o.x) continue;
        if (o.typ == oksymbol && o.sy == 137) startmoved = true;   // a multi-bar rest
        o.x = int16_t(x);
        ++moved;
    }
    return moved;
}

// ---- Fitting a full system to the width

void justifyifful(Tdocument &doc, const Tsession &session, uint16_t s, int32_t width, double fraction)
{
    Tscore &score = doc.score;
    if (!isstave(score, s)) return;
    uint16_t first, last;
    systemextent(score, s, first, last);
    // The music may go on after the last barline (a last bar left open);
    // a squeeze that stopped at the barline would leave it past the end.
    int32_t c = 0;
    for (uint16_t t = first; t <= last; ++t) {
        c = std::max(c, lastbarlinex(score, t));
        const Tstaverecord &r = *score.staves[t];
        for (int k = 1; k <= lastobject(r); ++k) {
            const uint8_t kind = r.objects[k].typ;
            if (kind == oknote || kind == okaccidental || kind == okclef || kind == okkeysig || kind == oktimesig)
                c = std::max<int32_t>(c, r.objects[k].x);
        }
    }
    const int32_t a = width ? width : score.staves[first]->maxx;
    // A zero width is turned away first because the ratio divides by it.
    if (a == 0 || double(c) / a < fraction) return;
    // The new right edge is set on all staves of the system before either branch moves the music.
    for (uint16_t t = first; t <= last; ++t) score.staves[t]->maxx = int16_t(a);
    if (c < a)
        justifysystem(doc, session, first, systemopeningend(score, first, last, 0), false);
    else
        squeezestaves(score, first, last, c, a);
}

} // namespace sv
