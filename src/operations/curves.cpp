/*
 * Turns ties and slurs into three-anchor curves and back, and merges, numbers, measures and
 * reshapes curves held as linked anchor records in a stave. Links are object indices within one
 * stave record, with 0 for no neighbour, so conversions to curves append their anchors at the end
 * and compact the stave only when their loop is done. Tie geometry and curve drawing come in
 * through two installed callbacks: without the first no tie becomes a curve, and without the
 * second nothing is drawn.
 */
#include "operations/curves.h"

#include "documents/readwrite.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/queries.h"
#include "operations/scoreservices.h"
#include "model/stavewalk.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/terminology.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <string>

namespace sv {

namespace {

Ttiegeometry tiegeometry;
Tcurvedrawer curvedrawer;

// Staves count from 1 here, so 0, negative numbers and numbers past the last stave all give null,
// which the callers test for.
Tstaverecord *staverecord(const Tscore &score, int s)
{
    return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr;
}

bool isanchor(const Tstaverecord &r, int k) { return k >= 1 && k <= lastobject(r) && r.objects[k].typ == okcurve; }

bool isnoteobject(const Tstaverecord &r, int k) { return k >= 1 && k <= lastobject(r) && r.objects[k].typ == oknote; }

// Passes the drawer the anchor chainend gives for a, because the drawer expects the curve's first
// anchor while callers hold whichever one was picked.
void drawcurve(Tscore &score, const Tsession &session, uint16_t s, int a, bool erase)
{
    if (curvedrawer) curvedrawer(score, session, s, chainend(score, s, a), erase);
}

// Three linked anchors at the points, appended to the stave; the index of
// the first. The caller has checked the room.
Tobjectrecord &appendanchor(Tstaverecord &r, const Tcurvepoint &p, uint8_t depth)
{
    // The count is raised first, so the new record lands just behind the former last object. The
    // links are left to the caller, which knows the neighbours' indices.
    Tobjectrecord &o = r.objects[++r.nobj];
    initobjectkind(o, okcurve);
    o.x = static_cast<int16_t>(p.x);
    o.y = p.y;
    o.curve.cdep = depth;
    o.curve.cgrad = 90;
    return o;
}

} // namespace

void settiegeometry(Ttiegeometry geometry) { tiegeometry = std::move(geometry); }
void setcurvedrawer(Tcurvedrawer drawer) { curvedrawer = std::move(drawer); }

// Afterwards conversions to curves leave the stave unchanged and drawing is skipped until new
// callbacks are installed.
void resetcurves()
{
    tiegeometry = nullptr;
    curvedrawer = nullptr;
}

int curvechainpoints(const Tstaverecord &r, int first, Tcurvepointi *p, int &endangle,
                     const std::function<void(const Tobjectrecord &)> &each)
{
    int n = 0;
    endangle = 90;
    bool seen[objectslots] = {};
    // p must have room for maxcurvepoints entries. The gradient is overwritten at each anchor, so
    // the last one reached decides it even when the limit cuts the chain short.
    for (int k = first; k >= 1 && k < objectslots && n < maxcurvepoints && !seen[k]; k = r.objects[k].curve.c_rt) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != okcurve) break;
        seen[k] = true;
        p[n++] = {o.x, o.y};
        endangle = o.curve.cgrad;
        if (each) each(o);
        if (o.curve.c_rt == 0) break;
    }
    // With r.sy at 1000, a point at 1080 moves to 1000 + 80 * 5 / 8 = 1050; x stays as it is.
    if (r.size != 0)
        for (int i = 0; i < n; ++i) p[i].y = r.sy + muldiv(p[i].y - r.sy, 5, 8);
    return n;
}

int chainend(const Tscore &score, uint16_t s, int a)
{
    // curvehead is given a byte, so an index outside 0 to 255 is handed back unchanged instead of
    // wrapping round to another object.
    return a >= 0 && a <= 255 ? curvehead(score, s, static_cast<uint8_t>(a)) : a;
}

// Follows c_lf on the record alone until the previous link is no anchor or has been met. In a
// closed loop 1, 2, 3 entered at 3 it goes to 2 and 1 and returns 1, whose link leads back to the
// seen 3. An a that is no anchor comes back unchanged.
int chainendrecord(const Tstaverecord &r, int a)
{
    std::bitset<256> seen;
    int at = a;
    while (isanchor(r, at) && !seen[at]) {
        seen.set(at);
        const int prev = r.objects[at].curve.c_lf;
        if (!isanchor(r, prev) || seen[prev]) return at;
        at = prev;
    }
    return at;
}

// Follows c_rt to the end in the same way, but gives 0 when a is no anchor; objects count from 1,
// so 0 cannot be mistaken for one.
int curvelastanchor(const Tscore &score, uint16_t s, int a)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || !isanchor(*r, a)) return 0;
    std::bitset<256> seen;
    int at = a;
    while (isanchor(*r, at) && !seen[at]) {
        seen.set(at);
        const int next = r->objects[at].curve.c_rt;
        if (!isanchor(*r, next) || seen[next]) return at;
        at = next;
    }
    return at;
}

void deletecurvechain(Tscore &score, uint16_t s, int a)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return;
    // The whole set is gathered before any record is emptied, since emptying an anchor loses the
    // links the walk needs.
    const Tobjectset chain = curvechainset(score, s, a);
    for (int k = 1; k < 256; ++k)
        if (chain[k]) initobjectrecord(r->objects[k]);
}

bool curvecrossesbarline(const Tscore &score, uint16_t s, int a)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || !isanchor(*r, a)) return false;
    const int f = chainend(score, s, a), l = curvelastanchor(score, s, a);
    return barlinebetween(score, s, r->objects[f].x, r->objects[l].x);
}

// Compares the mean height of the anchors between the ends with the midpoint of the ends; y grows
// downwards, so a smaller mean bends up. Ends at 100 and 120 give 110, and one inner anchor at 90
// makes the result true. With no inner anchor, the curve counts as bending up when its midpoint
// lies above r.sy.
bool curvebendsup(const Tscore &score, uint16_t s, int a)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || !isanchor(*r, a)) return false;
    const int f = chainend(score, s, a), l = curvelastanchor(score, s, f);
    const int32_t mid = (r->objects[f].y + r->objects[l].y) / 2;
    int64_t sum = 0;
    int count = 0;
    std::bitset<256> seen;
    for (int k = r->objects[f].curve.c_rt; isanchor(*r, k) && k != l && !seen[k]; k = r->objects[k].curve.c_rt) {
        seen.set(k);
        sum += r->objects[k].y;
        ++count;
    }
    if (count > 0) return sum / count < mid;
    return mid < r->sy;
}

// Accepts an anchor within tolerance of the head or anywhere along the stem. With the head at 200,
// s 0 and stemendy 150, an anchor at 170 passes although it is 30 from the head. For s other than
// 0 and 1 only the head counts.
bool anchornearnote(int32_t ay, int32_t ny, const Tnotedata &n, int tolerance)
{
    if (std::abs(ay - ny) <= tolerance) return true;
    if (n.s == 0) return n.stemendy <= ay && ay <= ny;
    if (n.s == 1) return ny <= ay && ay <= n.stemendy;
    return false;
}

int noteatanchor(const Tscore &score, uint16_t s, int a)
{
    const Tstaverecord *r = staverecord(score, s);
    if (!r || !isanchor(*r, a)) return 0;
    const Tobjectrecord &anchor = r->objects[a];
    // The first note in index order that fits is taken, not the nearest. It must lie less than 10
    // away in x; in y the stem end has a margin of its own, so an anchor 14 beyond the tip still
    // matches.
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (i == a || o.typ != oknote || std::abs(o.x - anchor.x) >= 10) continue;
        if (anchornearnote(anchor.y, o.y, o.note, 10) || std::abs(anchor.y - o.note.stemendy) < 15) return i;
    }
    return 0;
}

bool tietocurve(Tscore &score, const Tsession &session, uint16_t s, int n)
{
    Tstaverecord *r = staverecord(score, s);
    // Three anchors need room: from 247 objects the last new index is 250, which still fits the
    // one-byte links.
    if (!r || r->nobj > 247 || !isnoteobject(*r, n)) return false;
    const int t = r->objects[n].note.t_lf;
    if (!isnoteobject(*r, t)) return false;
    Tcurvepoint p[3];
    if (!tiegeometry || !tiegeometry(score, session, s, t, n, r->objects[n].note.t_ov, p)) return false;
    const int first = r->nobj + 1;
    for (int k = 0; k < 3; ++k) {
        Tobjectrecord &o = appendanchor(*r, p[k], 2);
        // With first at 21, the anchors 21, 22 and 23 get the left links 0, 21, 22 and the right
        // links 22, 23, 0.
        o.curve.c_lf = static_cast<uint8_t>(k > 0 ? first + k - 1 : 0);
        o.curve.c_rt = static_cast<uint8_t>(k < 2 ? first + k + 1 : 0);
    }
    // The tie is cut only once the anchors exist, so each false return above leaves it in place.
    r->objects[t].note.t_rt = 0;
    r->objects[n].note.t_lf = 0;
    return true;
}

int tiestocurves(Tscore &score, const Tsession &session, uint16_t s, bool acrossonly)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    int count = 0;
    const int last = lastobject(*r);
    for (int n = 1; n <= last; ++n) {
        const Tobjectrecord &o = r->objects[n];
        if (o.typ != oknote) continue;
        const int t = o.note.t_lf;
        // Pairs on the same stave position are skipped; what gets converted are the links that
        // convertslurtocurve treats as slurs.
        if (t < 1 || t > 254 || !isnoteobject(*r, t) || r->objects[t].note.p == o.note.p) continue;
        if (acrossonly && !barlinebetween(score, s, r->objects[t].x, o.x)) continue;
        if (tietocurve(score, session, s, n)) ++count;
    }
    // Compaction renumbers objects, so it has to wait until the loop no longer uses its indices.
    if (count > 0) compactstave(score, session, s, true);
    return count;
}

int curvestoties(Tscore &score, uint16_t s, bool acrossonly, const std::function<bool(const Tobjectrecord &)> &which)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    for (int a = 1; a <= lastobject(*r); ++a) {
        const Tobjectrecord &o = r->objects[a];
        // Only a first anchor with a successor starts a conversion, so inner anchors do not
        // trigger a second one and lone anchors stay.
        if (o.typ != okcurve || o.curve.c_lf != 0 || o.curve.c_rt == 0) continue;
        if (which && !which(o)) continue;
        if (acrossonly && !curvecrossesbarline(score, s, a)) continue;
        const int b = noteatanchor(score, s, a);
        if (b == 0) continue;
        const int c = noteatanchor(score, s, curvelastanchor(score, s, a));
        if (c == 0) continue;
        // Both notes have been found by now, so a curve with an unattached end is left whole.
        r->objects[b].note.t_rt = static_cast<uint8_t>(c);
        r->objects[c].note.t_lf = static_cast<uint8_t>(b);
        // The bend is read from the anchors and must be taken before they are emptied. The emptied
        // records keep their places, so the loop's indices stay valid.
        r->objects[c].note.t_ov = curvebendsup(score, s, a);
        deletecurvechain(score, s, a);
    }
    return 0;
}

// Numbers run on across the staves, in order of each curve's lowest anchor index. With a chain 4,
// 7, 9 and a lone anchor 5 on the first stave, 4, 7 and 9 get 1 and 5 gets 2; 7 and 9 are then
// skipped as visited.
int numbercurves(Tscore &score, uint16_t first, uint16_t last)
{
    int n = 0;
    for (int s = first; s <= last; ++s) {
        Tstaverecord *r = staverecord(score, s);
        if (!r) continue;
        std::bitset<256> visited;
        for (int k = 1; k <= lastobject(*r); ++k) {
            if (r->objects[k].typ != okcurve || visited[k]) continue;
            ++n;
            const Tobjectset members = curvemembers(*r, k);
            for (int m = 1; m < 256; ++m)
                if (members[m]) {
                    r->objects[m].curve.cid = static_cast<uint16_t>(n);
                    visited.set(m);
                }
            r->objects[k].curve.cid = static_cast<uint16_t>(n);
            visited.set(k);
        }
    }
    return n;
}

void mergetwocurves(Tdocument &doc, const Tsession &session)
{
    Tscore &score = doc.score;
    const auto &selection = session.selection;
    // The selected entries are read from index 1, so two of them need a size of at least 3.
    if (session.selectioncount < 2 || selection.size() < 3) return;
    const uint16_t s = selection[1].stave;
    Tstaverecord *r = staverecord(score, s);
    const int a1 = selection[1].object, a2 = selection[2].object;
    if (!r || selection[2].stave != s || !isanchor(*r, a1) || !isanchor(*r, a2)) return;
    Tedit edit(doc, s);
    Tobjectset set = curvemembers(*r, a1) | curvemembers(*r, a2);
    Tobjectrecord &o1 = r->objects[a1], &o2 = r->objects[a2];
    const int64_t dx = o2.x - o1.x, dy = int64_t(o2.y) - o1.y;
    // Anchors less than 25 units apart fuse into one at their midpoint; 15 across and 20 down
    // gives exactly 625 and keeps both. The differences are 64-bit so that the squares do not
    // overflow.
    if (dx * dx + dy * dy < 625) {
        o1.x = static_cast<int16_t>((o1.x + o2.x) / 2);
        o1.y = static_cast<int32_t>((int64_t(o1.y) + o2.y) / 2);
        set.reset(a2);
        initobjectrecord(o2);
    }
    int prev = 0;
    // Relinks in ascending object index, whatever the old links or the order of selection: members
    // 3, 8 and 12 become the chain 3, 8, 12. The old links are overwritten, and the outer ends get
    // 0.
    for (int k = 1; k < 256; ++k) {
        if (!set[k]) continue;
        r->objects[k].curve.c_lf = static_cast<uint8_t>(prev);
        if (prev) r->objects[prev].curve.c_rt = static_cast<uint8_t>(k);
        prev = k;
    }
    if (prev) r->objects[prev].curve.c_rt = 0;
    edit.commit(Tedit::redrawnone);
}

void adjustcurvegradient(Tscore &score, const Tsession &session, int32_t stave, int32_t anchor, bool lower)
{
    if (stave < 0 || anchor < 0) return;
    Tstaverecord *r = staverecord(score, stave);
    if (r && isanchor(*r, anchor)) {
        Tcurvedata &c = r->objects[anchor].curve;
        // An anchor with neighbours on both sides is not an end, and its gradient is left alone.
        if (c.c_rt == 0 || c.c_lf == 0) {
            const uint16_t s = static_cast<uint16_t>(stave);
            // The old shape must be erased while the record still holds the old gradient.
            drawcurve(score, session, s, anchor, true);
            int g = c.cgrad + (lower ? -5 : 5);
            // A step past one limit comes in at the other: 90 raised to 95 becomes -90, and -90
            // lowered to -95 becomes 90.
            if (g > 90) g = -90;
            else if (g < -90) g = 90;
            c.cgrad = static_cast<int8_t>(g);
            drawcurve(score, session, s, anchor, false);
        }
    }
    markactivewindowmodified(true);
}

bool togglecurveflat(Tscore &score, const Tsession &session, uint16_t s, int a)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r || !isanchor(*r, a)) return false;
    drawcurve(score, session, s, a, true);
    // Anchor a alone decides the new state and the whole chain takes it, so a chain with mixed
    // flags comes out uniform.
    const bool flat = !(r->objects[a].curve.catt & tieflat);
    const Tobjectset chain = curvechainset(score, s, a);
    for (int k = 1; k < 256; ++k) {
        if (!chain[k]) continue;
        uint8_t &att = r->objects[k].curve.catt;
        att = flat ? (att | tieflat) : (att & ~tieflat);
    }
    drawcurve(score, session, s, a, false);
    playclick();
    return true;
}

void convertslurtocurve(Tscore &score, const Tsession &session, uint16_t s, int n)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r || !isnoteobject(*r, n) || r->objects[n].note.rest) return;
    const int t = r->objects[n].note.t_lf;
    if (t < 1 || t > 254 || !isnoteobject(*r, t)) return;
    if (r->nobj >= 248) {
        showmessagebox("Stave full",
                       termstavecap() + " " + std::to_string(s) + " is too complex to convert. Operation abandoned.",
                       mterror, mbok);
        return;
    }
    // Ends on different stave positions make a slur, whose note links are cut below. A tie keeps
    // its links, so the notes stay joined, and is only marked invisible.
    const bool slur = r->objects[t].note.p != r->objects[n].note.p;
    Tcurvepoint p[3];
    if (!tiegeometry || !tiegeometry(score, session, s, t, n, r->objects[n].note.t_ov, p)) return;
    const int first = r->nobj + 1;
    for (int k = 0; k < 3; ++k) {
        Tobjectrecord &o = appendanchor(*r, p[k], 1);
        o.curve.catt = r->objects[n].note.tieatt;
        o.curve.c_lf = static_cast<uint8_t>(k > 0 ? first + k - 1 : 0);
        o.curve.c_rt = static_cast<uint8_t>(k < 2 ? first + k + 1 : 0);
        if (slur) {
            r->objects[t].note.t_rt = 0;
            r->objects[n].note.t_lf = 0;
        } else {
            r->objects[n].note.tieatt |= tieinvisible;
        }
    }
    compactstave(score, session, s, true);
}

bool isfarpoint(int32_t stavey, int32_t notey, int32_t pointy)
{
    // The same test the score writer applies before it keeps a point.
    return keepfbpoint(stavey, notey, pointy);
}

// Tests the two stored points of each pitched note separately. A note that loses both adds 2, so
// the result counts points, not notes.
int clearfarnotepoints(Tscore &score, uint16_t s)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    int count = 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        Tobjectrecord &o = r->objects[i];
        if (o.typ != oknote || o.note.rest) continue;
        if (isfarpoint(r->sy, o.y, o.note.stemendy)) {
            o.note.stemendx = o.note.stemendy = 0;
            ++count;
        }
        if (isfarpoint(r->sy, o.y, o.note.fby)) {
            o.note.fbx = o.note.fby = 0;
            ++count;
        }
    }
    if (count > 0) computestaveextents(score, *r);
    return count;
}

} // namespace sv
