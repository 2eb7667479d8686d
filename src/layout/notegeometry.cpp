/*
 * Places the stems and beams of linked notes and finds how far a stave's lines reach from its
 * middle. A beam group goes through fixed stages: find the first note, settle flatness, copy the
 * notes rightward into a Tbeamgroup, take stem ends and sizes, sort by x, fit the line, then set
 * levels, stubs and stem ends. Each stage reads what earlier ones left in the copies, so their
 * order matters. Layout and drawing share this path; a null score to write turns off chord layout
 * and storing. A smaller y is higher on the page.
 */
#include "layout/notegeometry.h"

#include "model/chordlayout.h"
#include "model/objects.h"
#include "model/session.h"
#include "model/staves.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>

namespace sv {

namespace {

// Bounds each walk along the beam links, so a chain that loops without meeting its start still
// ends, and caps the notes gathered.
constexpr int maxgroup = 251;

// Staves and objects count from 1. A bad stave, an index out of range or an object of another type
// gives null, which the link walks use as their stop.
const Tnotedata *noteat(const Tscore &score, int s, int i)
{
    if (s < 1 || s > score.stavecount || !score.staves[s]) return nullptr;
    const Tstaverecord &r = *score.staves[s];
    if (i < 1 || i > lastobject(r) || r.objects[i].typ != oknote) return nullptr;
    return &r.objects[i].note;
}

Tnotedata *noteat(Tscore &score, int s, int i)
{
    if (s < 1 || s > score.stavecount || !score.staves[s]) return nullptr;
    Tstaverecord &r = *score.staves[s];
    if (i < 1 || i > lastobject(r) || r.objects[i].typ != oknote) return nullptr;
    return &r.objects[i].note;
}

// A link may lead to a neighbouring stave, above or below by one. The result is not range checked;
// noteat does that.
int leftstave(int s, const Tnotedata &n) { return n.b_bup ? s - 1 : n.b_bdn ? s + 1 : s; }
int rightstave(int s, const Tnotedata &n) { return n.boup ? s - 1 : n.bodn ? s + 1 : s; }

// After the chord layout moved the beam links onto its stem-end note, the
// note of the chord that now holds them.
int linkholder(const Tscore &score, int s, int i, bool wantleft)
{
    const Tnotedata *n = noteat(score, s, i);
    if (!n || (wantleft ? n->b_lf : n->b_rt) != 0) return i;
    const Tstaverecord &r = *score.staves[s];
    const uint8_t dir = stemdirection(*n);
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (k == i || o.typ != oknote || o.note.rest || o.x != r.objects[i].x || stemdirection(o.note) != dir) continue;
        if ((wantleft ? o.note.b_lf : o.note.b_rt) != 0) return k;
    }
    return i;
}

int lineY(double slope, double c, double x) { return static_cast<int>(roundeven(slope * x + c)); }

struct Tnoteref {
    int s = 0, i = 0;
};

// The first note of the group; a looping chain stops where it began.
Tnoteref firstgroupnote(const Tscore &score, uint16_t s, int note)
{
    Tnoteref f{s, note};
    for (int steps = 0; steps < maxgroup; ++steps) {
        const Tnotedata *n = noteat(score, f.s, f.i);
        if (!n || n->b_lf == 0) break;
        const int ps = leftstave(f.s, *n), pi = n->b_lf;
        // Stop before a dangling link, so f still names a real note, and before stepping back onto
        // the starting note.
        if (!noteat(score, ps, pi) || (ps == s && pi == note)) break;
        f = {ps, pi};
    }
    return f;
}

// A flat beam on any note but the last flattens the whole group; with a
// score to write, every note of the group is marked flat.
bool flattengroup(Tscore *write, const Tscore &score, Tnoteref first)
{
    bool flat = false;
    Tnoteref c = first;
    for (int steps = 0; steps < maxgroup; ++steps) {
        const Tnotedata *n = noteat(score, c.s, c.i);
        if (!n || n->b_rt == 0) break;
        flat = flat || n->flatb;
        c = {rightstave(c.s, *n), n->b_rt};
    }
    if (!flat || !write) return flat;
    c = first;
    for (int steps = 0; steps < maxgroup; ++steps) {
        Tnotedata *n = noteat(*write, c.s, c.i);
        if (!n) break;
        // Set before b_rt is tested, so the last note is marked too, though its own flag was not
        // consulted above.
        n->flatb = true;
        if (n->b_rt == 0) break;
        c = {rightstave(c.s, *n), n->b_rt};
    }
    return true;
}

// Works on a copy of the note: later stages change it freely, and the score sees that only when
// beamgroup writes it back.
Tbeamnote beamnote(int s, int i, const Tnotedata &n)
{
    Tbeamnote e;
    e.stave = static_cast<uint16_t>(s);
    e.index = i;
    e.n = n;
    fixstemdirection(e.n);
    e.basex = e.n.stemstartx;
    e.basey = e.n.stemstarty;
    e.small = e.n.nsize == 1 || e.n.nsize == 5;
    return e;
}

// The notes from the first rightward; with a score to write, laying out
// chords not yet computed.
void gathergroup(Tscore *write, const Tscore &score, const Tsession *session, Tnoteref first,
                 std::vector<Tbeamnote> &g)
{
    Tnoteref c = first;
    bool isfirst = true;
    while (static_cast<int>(g.size()) < maxgroup) {
        const Tnotedata *n = noteat(score, c.s, c.i);
        if (!n) break;
        if (write && !n->validated) {
            // The layout may move the beam links to another note of the chord, so index and
            // pointer are fetched again. score and *write are the same object here, so the const
            // reference shows the new values.
            computechordstems(*write, *session, static_cast<uint16_t>(c.s), score.staves[c.s]->objects[c.i].x, true);
            // The first note is found by its right link, later ones by the left link.
            c.i = linkholder(score, c.s, c.i, !isfirst);
            n = noteat(score, c.s, c.i);
        }
        bool seen = false;
        for (const Tbeamnote &e : g) seen = seen || (e.stave == c.s && e.index == c.i);
        if (seen) break;
        g.push_back(beamnote(c.s, c.i, *n));
        isfirst = false;
        if (n->b_rt == 0) break;
        c = {rightstave(c.s, *n), n->b_rt};
    }
}

// A stemendy of 0 counts as not laid out. With a score to write, the chord is computed and the
// copy replaced; otherwise the 0 is used as it stands.
void stempoints(Tscore *write, const Tscore &score, const Tsession *session, std::vector<Tbeamnote> &g)
{
    for (Tbeamnote &e : g) {
        if (write && e.n.stemendy == 0) {
            computechordstems(*write, *session, e.stave, score.staves[e.stave]->objects[e.index].x, true);
            e = beamnote(e.stave, e.index, score.staves[e.stave]->objects[e.index].note);
        }
        e.px = e.n.stemstartx;
        e.py = e.n.stemendy;
        e.up = e.n.s == 0;
        e.beams = beamcount(e.n);
    }
}

// Thickness, pitch and the least clearance from the heads; on a small
// stave the stems step aside and the heights shrink toward its middle line.
int groupsizes(Tbeamgroup &group, const Tstaverecord &home)
{
    for (const Tbeamnote &e : group.notes) group.smallnotes = group.smallnotes || e.small;
    const bool smallnotes = group.smallnotes;
    group.smallstave = home.size != 0;
    int gap, minclear;
    if (!group.smallstave) {
        // Full-size beams 4 thick with a gap of 2 give a pitch of 6; one small note in the group
        // brings that to 2 + 1 = 3.
        group.thickness = smallnotes ? 2 : 4;
        gap = smallnotes ? 1 : 2;
        minclear = smallnotes ? 10 : 20;
    } else {
        group.thickness = 2;
        gap = smallnotes ? 0 : 1;
        minclear = smallnotes ? 5 : 10;
        for (Tbeamnote &e : group.notes) {
            if (e.up) e.px -= 2;
            else if (!smallnotes) e.px += 2;
            // A stem end 40 above home.sy comes to 25 above it. The stave the caller named is the
            // reference for notes on neighbouring staves too.
            e.py = home.sy + muldiv(static_cast<int32_t>(e.py) - home.sy, 5, 8);
            e.basey = home.sy + muldiv(static_cast<int32_t>(e.basey) - home.sy, 5, 8);
        }
    }
    group.pitch = group.thickness + gap;
    return minclear;
}

// All stems one way: the line through the ends, pushed clear of the heads.
void onewayline(Tbeamgroup &group, bool up, bool flat, int minclear)
{
    std::vector<Tbeamnote> &g = group.notes;
    const Tbeamnote &p1 = g.front(), &pn = g.back();
    double slope = 0;
    // Half the slope between the outer stems, unless equal x would divide by zero. Ends at (100,
    // 50) and (140, 70) give 0.5 * -20 / -40 = 0.25.
    if (pn.px != p1.px && !flat) slope = clampslope(0.5 * (p1.py - pn.py) / (p1.px - pn.px));
    const double c1 = p1.py - slope * p1.px, cn = pn.py - slope * pn.px;
    // Of the parallel lines through both ends, take the one farther from the heads. In that
    // example c1 is 25 and cn 35; stems up take 25, so the last stem grows from y 70 to y 60.
    double c = up ? std::min(c1, cn) : std::max(c1, cn);
    const int t = group.thickness, gap = group.pitch - group.thickness;
    double worst = 1e9;
    for (const Tbeamnote &e : g) {
        // Depth of the further beams on the head side: three beams 4 thick with gaps of 2 need 2 *
        // 4 + 1 * 2 = 10.
        const int extra = e.beams <= 1 ? 0 : (e.beams - 1) * t + (e.beams - 2) * gap;
        const double line = lineY(slope, c, e.px);
        const double clear = e.up ? e.basey - line - extra : line - e.basey - extra;
        worst = std::min(worst, clear);
    }
    // Moves the whole line by what the tightest note lacks: a clearance of 14 against 20 shifts it
    // 6 away from the heads.
    if (worst < minclear) c += up ? -(minclear - worst) : (minclear - worst);
    group.slope = slope;
    group.c = c;
}

// Stems both ways: the line between the natural stem ends of both sides.
void mixedline(const Tscore &score, Tbeamgroup &group, uint16_t s, bool flat)
{
    std::vector<Tbeamnote> &g = group.notes;
    const int count = static_cast<int>(g.size());
    const double hs = stavespacing(score, s) / 2.0;
    double uptop = 1e9, downbottom = -1e9;
    int nup = 0, ndown = 0;
    for (Tbeamnote &e : g) {
        // Replaces the stem end taken earlier with a length that grows with linc and with each
        // beam after the first.
        const double l = hs * (e.n.linc + 6);
        const double ex = std::max(0, (e.beams - 1) * group.pitch);
        e.py = e.up ? e.basey - l - ex : e.basey + l + ex;
        if (e.up) {
            uptop = std::min(uptop, e.py);
            ++nup;
        } else {
            downbottom = std::max(downbottom, e.py);
            ++ndown;
        }
    }
    const Tbeamnote &p1 = g.front(), &pn = g.back();
    double slope = 0, c = 0;
    if (count == 2) {
        // Halves the slope and then centres the line between the ends: (100, 40) and (140, 60)
        // give slope 0.25 and c 20, so y is 50 at x 120.
        if (g[1].px != g[0].px) slope = clampslope((g[1].py - g[0].py) / (g[1].px - g[0].px) / 2);
        c = ((g[1].py - slope * g[1].px) + (g[0].py - slope * g[0].px)) / 2;
    } else if (uptop > downbottom) {
        // The up stems end below the down stems, so a sloped line fits between them; averaging c
        // carries it through the mean of the stem ends.
        if (pn.px != p1.px) slope = clampslope((pn.py - p1.py) / (pn.px - p1.px) / 2);
        double sum = 0;
        for (const Tbeamnote &e : g) sum += e.py - slope * e.px;
        c = sum / count;
    } else {
        // The two sides meet or overlap, so the line stays level, weighted by stem counts: two up
        // stems topping at 30 and one down stem ending at 60 give 120 / 3 = 40.
        c = (downbottom * ndown + uptop * nup) / count;
    }
    group.slope = flat ? 0 : slope;
    group.c = c;
}

// The levels each note spans, following its left neighbour.
void beamlevels(std::vector<Tbeamnote> &g)
{
    // Level 0 is the beam line and higher levels lie higher on the page. Alone, a note stacks its
    // beams toward its head: three beams span -2..0 on an up stem, 0..2 on a down stem.
    for (Tbeamnote &e : g) {
        const int nb = std::max(e.beams, 1) - 1;
        e.lo = e.up ? -nb : 0;
        e.hi = e.up ? 0 : nb;
    }
    for (size_t i = 1; i < g.size(); ++i) {
        Tbeamnote &a = g[i - 1], &b = g[i];
        const int na = std::max(a.beams, 1) - 1, nb = std::max(b.beams, 1) - 1;
        if (nb == na) {
            b.lo = a.lo;
            b.hi = a.hi;
        } else if (nb > na) {
            // More beams than the left neighbour: keep its far edge and grow toward the head.
            // After -1..0, a down stem with three beams gets -1..1.
            if (b.up) {
                b.hi = a.hi;
                b.lo = b.hi - nb;
            } else {
                b.lo = a.lo;
                b.hi = b.lo + nb;
            }
        } else if (a.lo > b.lo || a.hi < b.hi) {
            // Fewer beams, but a span that sticks out of the neighbour's, so it moves inside.
            // After -2..0, a down stem with two beams goes from 0..1 to -1..0.
            if (b.up) {
                b.lo = a.lo;
                b.hi = b.lo + nb;
            } else {
                b.hi = a.hi;
                b.lo = b.hi - nb;
            }
        }
    }
}

// Beams a note has beyond those joining it to a neighbour become stubs, on
// the side of the neighbour with more beams; a single-beam break turns
// stubs away from it, and the ends of the group point inward.
void beamstubs(std::vector<Tbeamnote> &g)
{
    const int count = static_cast<int>(g.size());
    auto b = [&](int i) { return g[i].beams; };
    for (int i = 1; i < count; ++i) g[i].joined = g[i].n.singleb ? 1 : std::min(b(i - 1), b(i));
    g[0].joined = g[1].joined;
    if (b(0) != g[1].joined) g[0].rightstubs = b(0) - g[1].joined;
    g[0].r = std::min(b(0), b(1));
    const int last = count - 1;
    if (b(last) != g[last].joined) g[last].leftstubs = b(last) - g[last].joined;
    g[last].r = std::min(b(last), b(last - 1));
    for (int i = 1; i < last; ++i) {
        const int w = b(i);
        if (g[i].joined == w || g[i + 1].joined == w) continue;
        // Beams 1, 3, 2 join by 1 and then 2. The right neighbour has more, so the middle note
        // gets 3 - 2 = 1 right stub with r = 2. When both neighbours have equal beams, the stub
        // goes left unless the right one has more dots.
        const bool left = b(i - 1) > b(i + 1) || (b(i - 1) == b(i + 1) && g[i - 1].n.dots >= g[i + 1].n.dots);
        if (left) {
            g[i].leftstubs = w - g[i].joined;
            g[i].r = g[i].joined;
        } else {
            g[i].rightstubs = w - g[i + 1].joined;
            g[i].r = g[i + 1].joined;
        }
    }
    for (int i = 1; i < count; ++i)
        if (g[i].n.singleb && g[i].leftstubs) {
            g[i].rightstubs += g[i].leftstubs;
            g[i].leftstubs = 0;
        }
    // Runs after the pass above, so a note with a break on both sides ends with its stubs on the
    // left.
    for (int i = 0; i < last; ++i)
        if (g[i + 1].n.singleb && g[i].rightstubs) {
            g[i].leftstubs += g[i].rightstubs;
            g[i].rightstubs = 0;
        }
    // Undoes an outward turn at the group's start: beams 2, 2 with singleb on the second move one
    // stub left above and back here, with r = 1.
    if (g[0].leftstubs) {
        g[0].rightstubs += g[0].leftstubs;
        g[0].r = g[0].leftstubs;
        g[0].leftstubs = 0;
    }
    if (g[last].rightstubs) {
        g[last].leftstubs += g[last].rightstubs;
        g[last].r = g[last].rightstubs;
        g[last].rightstubs = 0;
    }
}

// Each note's point on the beam line and the end of its stem at its
// outermost beam, kept in the note.
void stemends(Tbeamgroup &group)
{
    for (Tbeamnote &e : group.notes) {
        e.py = lineY(group.slope, group.c, e.px);
        e.n.beamlinex = static_cast<int32_t>(e.px);
        e.n.beamliney = static_cast<int32_t>(e.py);
        // The level farthest from the head. With hi 1, pitch 6, thickness 4 and the line at y 50,
        // fby is 50 - 6 - 2 = 42.
        const int level = e.up ? e.hi : e.lo;
        e.n.fbx = static_cast<int32_t>(e.px);
        e.n.fby = static_cast<int32_t>(e.py) - level * group.pitch - group.thickness / 2;
    }
}

} // namespace

int stavelinedistance(const Tstaverecord &r)
{
    if (r.stype >= 2 && r.stype <= 4) return tabspacing[std::clamp<int>(r.tabsize, tabspacing.low, tabspacing.high)];
    return linespacing[std::min<int>(r.size, 2)];
}

int staveline(int i) { return (i % 2 == 1) ? (i + 1) / 2 : -(i / 2); }

void stavelineextent(const Tstaverecord &r, int &top, int &bottom)
{
    const int d = stavelinedistance(r);
    top = bottom = 0;
    for (int i = 0; i < r.lines; ++i) {
        top = std::min(top, staveline(i) * d);
        bottom = std::max(bottom, staveline(i) * d);
    }
}

void layoutstavelines(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return;
    Tstaverecord &r = *score.staves[s];
    if (r.minx >= r.maxx || r.lines == 0) return;
    int top = 0, bottom = 0;
    stavelineextent(r, top, bottom);
    r.linetop = static_cast<int16_t>(top);
    r.linebottom = static_cast<int16_t>(bottom);
}

void layoutpage(Tscore &score, int page)
{
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s] && (score.staves[s]->pagen ? score.staves[s]->pagen : 1) == page)
            layoutstavelines(score, s);
}

void preparechord(Tscore &score, const Tsession &session, uint16_t s, int i)
{
    const Tnotedata *n = noteat(score, s, i);
    // The layout is asked for by x, not by note index. Its last argument lets the beam links move,
    // so note i may hold none afterwards.
    if (n && !n->validated) computechordstems(score, session, s, score.staves[s]->objects[i].x, true);
}

void preparestavechords(Tscore &score, const Tsession &session, uint16_t s)
{
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote && !o.note.rest && !o.note.validated) computechordstems(score, session, s, o.x, true);
    }
}

void invalidatestavechords(Tscore &score, uint16_t s)
{
    if (s < 1 || s > score.stavecount || !score.staves[s]) return;
    Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == oknote) r.objects[i].note.validated = false;
}

int Tbeamgroup::liney(double x) const { return lineY(slope, c, x); }

int beamcount(const Tnotedata &n) { return n.d <= 4 ? 1 : n.d - 3; }

double clampslope(double slope) { return std::clamp(slope, -0.4, 0.4); }

namespace {

// The beam group's geometry; with a score to write, its chords are laid out
// first and the points go back into its notes.
bool beamgroup(Tscore *write, const Tscore &score, const Tsession *session, uint16_t s, int note, Tbeamgroup &group)
{
    group = Tbeamgroup{};
    const Tnotedata *start = noteat(score, s, note);
    if (!start || (start->b_lf == 0 && start->b_rt == 0)) return false;
    const Tnoteref first = firstgroupnote(score, s, note);
    // Comes before gathering so the copies carry the flat mark; writing them back would otherwise
    // clear it.
    const bool flat = flattengroup(write, score, first);
    std::vector<Tbeamnote> &g = group.notes;
    gathergroup(write, score, session, first, g);
    if (g.size() < 2) return false;
    stempoints(write, score, session, g);

    bool anyup = false, anydown = false;
    for (const Tbeamnote &e : g) {
        anyup = anyup || e.up;
        anydown = anydown || !e.up;
    }
    // Must precede the sort and the fitting, since it moves px and py on a small stave.
    const int minclear = groupsizes(group, *score.staves[s]);
    // By x, equal x keeping their order.
    std::stable_sort(g.begin(), g.end(), [](const Tbeamnote &a, const Tbeamnote &b) { return a.px < b.px; });
    if (anyup && anydown) mixedline(score, group, s, flat);
    else onewayline(group, anyup, flat, minclear);
    beamlevels(g);
    beamstubs(g);
    stemends(group);
    // The whole payload goes back, overwriting what changed in these notes after they were copied.
    if (write)
        for (const Tbeamnote &e : g) write->staves[e.stave]->objects[e.index].note = e.n;
    return true;
}

} // namespace

bool layoutbeamgroup(Tscore &score, const Tsession &session, uint16_t s, int note, Tbeamgroup &group)
{
    // Passing the score both to write and to read lets later stages see the chords laid out on the
    // way.
    return beamgroup(&score, score, &session, s, note, group);
}

bool beamgroupgeometry(const Tscore &score, uint16_t s, int note, Tbeamgroup &group)
{
    return beamgroup(nullptr, score, nullptr, s, note, group);
}

void layoutbeamgroup(Tscore &score, const Tsession &session, uint16_t s, int note)
{
    Tbeamgroup group;
    layoutbeamgroup(score, session, s, note, group);
}

} // namespace sv
