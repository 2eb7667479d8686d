/*
 * Links notes on a stave after their objects have been placed, writing each tie or beam as a pair
 * of slot numbers, one in either note. The direct linkers take two given notes, while the curve
 * conversion finds its notes by searching around the curve's end points. That search collects the
 * nearby notes into a set, then filters it by stave position. Slot numbers are the only links, so
 * the stave is tidied after the last conversion and not between them.
 */
#include "model/importlinks.h"

#include "model/extents.h"
#include "model/score.h"
#include "model/stavelookups.h"

#include <bitset>
#include <cstdlib>

namespace sv {

namespace {

// Null stands both for a number past stavecount and for an empty entry, so callers need a single
// test.
Tstaverecord *staveat(Tscore &score, uint16_t s) { return s <= score.stavecount ? score.staves[s].get() : nullptr; }
const Tstaverecord *staveat(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}

bool isplainnote(const Tstaverecord &r, int k) { return k >= 1 && k <= lastobject(r) && isnotenotrest(r.objects[k]); }

bool near(const Tobjectrecord &o, QPoint p, int tolerance)
{
    return std::abs(int64_t(o.x) - p.x()) <= tolerance && std::abs(int64_t(o.y) - p.y()) <= tolerance;
}

QPoint pointof(const Tobjectrecord &o) { return QPoint(o.x, o.y); }

bool iscurveanchor(const Tstaverecord &r, int k) { return k >= 1 && k <= lastobject(r) && r.objects[k].typ == okcurve; }

// The anchors of the curve from j on, in chain order; the walk ends at a
// link that names no anchor or comes back to one already met.
std::vector<int> curvechain(const Tstaverecord &r, int j)
{
    std::vector<int> chain;
    // One bit per visited slot stops a chain that closes on itself: links 5 to 8 to 5 give 5, 8
    // and then end.
    std::bitset<256> seen;
    for (int k = j; iscurveanchor(r, k) && !seen.test(k); k = r.objects[k].curve.c_rt) {
        seen.set(k);
        chain.push_back(k);
    }
    return chain;
}

} // namespace

void tienotes(Tstaverecord &r, int a, int b)
{
    if (!isplainnote(r, a) || !isplainnote(r, b)) return;
    Tnotedata &first = r.objects[a].note;
    Tnotedata &second = r.objects[b].note;
    first.t_rt = uint8_t(b);
    second.t_lf = uint8_t(a);
    // Position 0 is the middle line, so positions 2 and 4 clear the flag, while 2 and 0 set it.
    second.t_ov = !(first.p >= 1 && second.p >= 1);
}

bool beamnotes(Tscore &score, uint16_t s, int a, int b)
{
    Tstaverecord *r = staveat(score, s);
    if (!r || !isplainnote(*r, a) || !isplainnote(*r, b)) return false;
    r->objects[a].note.b_rt = uint8_t(b);
    r->objects[b].note.b_lf = uint8_t(a);
    return true;
}

void notesnearpoint(const Tscore &score, uint16_t s, QPoint point, int tolerance, Tobjectset &out)
{
    out.reset();
    const Tstaverecord *r = staveat(score, s);
    if (!r) return;
    for (int k = 1; k <= lastobject(*r); ++k) {
        const Tobjectrecord &o = r->objects[k];
        // Stopping here relies on the objects standing in ascending x; in an unsorted stave, notes
        // behind a far object would be missed.
        if (o.x > int64_t(point.x()) + tolerance) break;
        if (isnotenotrest(o) && near(o, point, tolerance)) out.set(k);
    }
}

int notenearpoint(const Tscore &score, uint16_t s, QPoint point, int tolerance, std::optional<int8_t> position)
{
    Tobjectset near;
    notesnearpoint(score, s, point, tolerance, near);
    // A set bit means the stave was found, so its pointer needs no second test here.
    for (int k = 1; k < objectslots; ++k)
        if (near.test(k) && (!position || score.staves[s]->objects[k].note.p == *position)) return k;
    return 0;
}

bool hasnotewithposition(const Tscore &score, uint16_t s, int from, int to, int8_t position)
{
    const Tstaverecord *r = staveat(score, s);
    if (!r) return false;
    for (int k = std::max(from, 1); k <= to && k <= lastobject(*r); ++k)
        if (isnotenotrest(r->objects[k]) && r->objects[k].note.p == position) return true;
    return false;
}

int curvestoties(Tscore &score, const Tsession &session, uint16_t s)
{
    Tstaverecord *rp = staveat(score, s);
    if (!rp) return 0;
    Tstaverecord &r = *rp;
    int count = 0;
    for (int j = 1; j <= lastobject(r); ++j) {
        // Only an anchor with a right link and no left link starts a curve; this keeps inner
        // anchors from being taken as further starts.
        if (r.objects[j].typ != okcurve || r.objects[j].curve.c_rt == 0 || r.objects[j].curve.c_lf != 0) continue;
        Tobjectset starts;
        notesnearpoint(score, s, pointof(r.objects[j]), 10, starts);
        for (int k = 1; k < objectslots; ++k) {
            if (!starts.test(k)) continue;
            // A tie made from an earlier note has taken the curve away.
            if (r.objects[j].typ != okcurve) break;
            const std::vector<int> chain = curvechain(r, j);
            const int e = chain.back();
            const int8_t p = r.objects[k].note.p;
            const int a = notenearpoint(score, s, pointof(r.objects[e]), 10, p);
            // On a short curve both ends can find the same note, which cannot be tied to itself. A
            // note of the same position in between also rules the tie out.
            if (a == 0 || a == k || hasnotewithposition(score, s, k + 1, a - 1, p)) continue;
            r.objects[k].note.t_rt = uint8_t(a);
            r.objects[a].note.t_lf = uint8_t(k);
            r.objects[a].note.t_ov = chain.size() > 1 && r.objects[chain[1]].y < r.objects[j].y;
            // Clearing the anchors in place leaves all other slot numbers valid for the rest of
            // the loop; the stave is compacted once, after it.
            for (int anchor : chain) initobjectrecord(r.objects[anchor]);
            ++count;
        }
    }
    if (count > 0) updatestave(score, session, s);
    return count;
}

uint32_t packfourbytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // Each byte is widened before its shift, so a d of 128 or more does not run into a sign bit.
    // Bytes 4, 3, 0, 0 give 4 + 3 * 256 = 772.
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

} // namespace sv
