// Beam groups: gathered across staves from any member, laid out (slope,
// clearance, levels, stubs), stored into the notes and drawn with their
// stems.
#include "render/notedraw.h"

#include "model/chordlayout.h"
#include "model/objects.h"
#include "model/staves.h"
#include "render/draw.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sv {

namespace {

constexpr int maxgroup = 251;

struct Tbeamentry {
    uint16_t stave = 0;
    int index = 0;
    Tnotedata n{};
    double basex = 0, basey = 0;
    double px = 0, py = 0;
    bool up = true;
    int beams = 0;
    int lo = 0, hi = 0;
    int joined = 0;
    int leftstubs = 0, rightstubs = 0;
    int r = 0;
};

Tnotedata *noteat(int s, int i)
{
    if (s < 1 || s > stavecount || !staves[s]) return nullptr;
    Tstaverecord &r = *staves[s];
    if (i < 1 || i > lastobject(r) || r.objects[i].typ != oknote) return nullptr;
    return &r.objects[i].note;
}

int leftstave(int s, const Tnotedata &n) { return n.b_bup ? s - 1 : n.b_bdn ? s + 1 : s; }
int rightstave(int s, const Tnotedata &n) { return n.boup ? s - 1 : n.bodn ? s + 1 : s; }

// After the chord layout moved the beam links onto its stem-end note, the
// note of the chord that now holds them.
int linkholder(int s, int i, bool wantleft)
{
    const Tnotedata *n = noteat(s, i);
    if (!n || (wantleft ? n->b_lf : n->b_rt) != 0) return i;
    const Tstaverecord &r = *staves[s];
    const uint8_t dir = stemdirection(*n);
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (k == i || o.typ != oknote || o.note.rest || o.x != r.objects[i].x || stemdirection(o.note) != dir) continue;
        if ((wantleft ? o.note.b_lf : o.note.b_rt) != 0) return k;
    }
    return i;
}

int lineY(double slope, double c, double x) { return static_cast<int>(roundeven(slope * x + c)); }

// Beam band on screen: one level between two x, or one stub.
void beamband(double slope, double c, int x1, int x2, int offset, int t, uint32_t colour)
{
    const int y1 = lineY(slope, c, x1) + offset;
    const int y2 = y1 + static_cast<int>(roundeven((x2 - x1) * slope));
    const int h = -(t / 2) - 1;
    const QPoint p[4] = {QPoint(x1, y1 + h), QPoint(x1, y1 + h + t - 1), QPoint(x2, y2 + h + t - 1),
                         QPoint(x2, y2 + h)};
    drawrenderpolygon(p, colour, false, y1 == y2);
}

void beambandreal(double slope, double c, double x1, double x2, double offset, int t, uint32_t colour)
{
    const double y1 = slope * x1 + c + offset;
    const double y2 = y1 + (x2 + 1 - x1) * slope;
    const double h = -t / 2.0;
    const QPointF p[4] = {QPointF(x1, y1 + h), QPointF(x1, y1 + h + t - 1), QPointF(x2 + 1.0 / 3, y2 + h + t - 1),
                          QPointF(x2 + 1.0 / 3, y2 + h)};
    drawrenderpolygonreal(p, colour, roundeven(3 * y1) == roundeven(3 * y2));
}

bool smallnote(const Tnotedata &n) { return n.nsize == 1 || n.nsize == 5; }

double renderxoffset(const Tbeamentry &e)
{
    if (smallnote(e.n)) return e.up ? 2.0 : 7.0 / 3;
    return e.up ? 1.0 / 3 : 2.0 / 3;
}

} // namespace

int beamcount(const Tnotedata &n) { return n.d <= 4 ? 1 : n.d - 3; }

double clampslope(double slope) { return std::clamp(slope, -0.4, 0.4); }

void drawbeams(uint16_t s, int note, uint32_t colour, bool xorflag, bool draw)
{
    Tnotedata *start = noteat(s, note);
    if (!start || (start->b_lf == 0 && start->b_rt == 0)) return;

    // 1. The first note of the group; a looping chain stops where it began.
    int fs = s, fi = note;
    for (int steps = 0; steps < maxgroup; ++steps) {
        const Tnotedata *n = noteat(fs, fi);
        if (!n || n->b_lf == 0) break;
        const int ps = leftstave(fs, *n), pi = n->b_lf;
        if (!noteat(ps, pi) || (ps == s && pi == note)) break;
        fs = ps;
        fi = pi;
    }

    // 2. A flat beam on any note but the last flattens the whole group.
    bool flat = false;
    {
        int cs = fs, ci = fi;
        for (int steps = 0; steps < maxgroup; ++steps) {
            const Tnotedata *n = noteat(cs, ci);
            if (!n || n->b_rt == 0) break;
            flat = flat || n->flatb;
            const int ns = rightstave(cs, *n);
            ci = n->b_rt;
            cs = ns;
        }
        if (flat) {
            cs = fs;
            ci = fi;
            for (int steps = 0; steps < maxgroup; ++steps) {
                Tnotedata *n = noteat(cs, ci);
                if (!n) break;
                n->flatb = true;
                if (n->b_rt == 0) break;
                const int ns = rightstave(cs, *n);
                ci = n->b_rt;
                cs = ns;
            }
        }
    }

    // 3. Collect, laying out chords not yet computed.
    std::vector<Tbeamentry> g;
    {
        int cs = fs, ci = fi;
        bool first = true;
        while (static_cast<int>(g.size()) < maxgroup) {
            Tnotedata *n = noteat(cs, ci);
            if (!n) break;
            if (!n->validated) {
                computechordstems(static_cast<uint16_t>(cs), staves[cs]->objects[ci].x, true);
                ci = linkholder(cs, ci, !first);
                n = noteat(cs, ci);
            }
            bool seen = false;
            for (const Tbeamentry &e : g) seen = seen || (e.stave == cs && e.index == ci);
            if (seen) break;
            Tbeamentry e;
            e.stave = static_cast<uint16_t>(cs);
            e.index = ci;
            e.n = *n;
            fixstemdirection(e.n);
            e.basex = e.n.stemstartx;
            e.basey = e.n.stemstarty;
            g.push_back(e);
            first = false;
            if (n->b_rt == 0) break;
            const int ns = rightstave(cs, *n);
            ci = n->b_rt;
            cs = ns;
        }
    }
    const int count = static_cast<int>(g.size());
    if (count < 2) return;

    // 4. Stem points.
    for (Tbeamentry &e : g) {
        if (e.n.stemendy == 0) {
            computechordstems(e.stave, staves[e.stave]->objects[e.index].x, true);
            e.n = staves[e.stave]->objects[e.index].note;
            fixstemdirection(e.n);
            e.basex = e.n.stemstartx;
            e.basey = e.n.stemstarty;
        }
        e.px = e.n.stemstartx;
        e.py = e.n.stemendy;
        e.up = e.n.s == 0;
        e.beams = beamcount(e.n);
        if (debugoption('E')) drawdisc(static_cast<int>(e.px), static_cast<int>(e.py), 2, 0x0000FF);
    }

    // 5. Group properties.
    bool anyup = false, anydown = false, smallnotes = false;
    for (const Tbeamentry &e : g) {
        anyup = anyup || e.up;
        anydown = anydown || !e.up;
        smallnotes = smallnotes || smallnote(e.n);
    }
    const Tstaverecord &home = *staves[s];
    const bool smallstave = home.size != 0;
    int t, gap, minclear;
    if (!smallstave) {
        t = smallnotes ? 2 : 4;
        gap = smallnotes ? 1 : 2;
        minclear = smallnotes ? 10 : 20;
    } else {
        t = 2;
        gap = smallnotes ? 0 : 1;
        minclear = smallnotes ? 5 : 10;
    }
    const int pitch = t + gap;

    // 6. Small stave: stems aside and heights toward the middle line.
    if (smallstave) {
        for (Tbeamentry &e : g) {
            if (e.up) e.px -= 2;
            else if (!smallnotes) e.px += 2;
            e.py = home.sy + muldiv(static_cast<int32_t>(e.py) - home.sy, 5, 8);
            e.basey = home.sy + muldiv(static_cast<int32_t>(e.basey) - home.sy, 5, 8);
        }
    }

    // 7. By x, equal x keeping their order.
    std::stable_sort(g.begin(), g.end(), [](const Tbeamentry &a, const Tbeamentry &b) { return a.px < b.px; });
    Tbeamentry &p1 = g.front();
    Tbeamentry &pn = g.back();

    // 8. The beam line.
    double slope = 0, c = 0;
    if (!(anyup && anydown)) {
        if (pn.px != p1.px && !flat) slope = clampslope(0.5 * (p1.py - pn.py) / (p1.px - pn.px));
        const double c1 = p1.py - slope * p1.px, cn = pn.py - slope * pn.px;
        c = anyup ? std::min(c1, cn) : std::max(c1, cn);
        // 9. Clearance from the heads.
        double worst = 1e9;
        for (const Tbeamentry &e : g) {
            const int extra = e.beams <= 1 ? 0 : (e.beams - 1) * t + (e.beams - 2) * gap;
            const double line = lineY(slope, c, e.px);
            const double clear = e.up ? e.basey - line - extra : line - e.basey - extra;
            worst = std::min(worst, clear);
        }
        if (worst < minclear) c += anyup ? -(minclear - worst) : (minclear - worst);
    } else {
        const double hs = stavespacing(s) / 2.0;
        double uptop = 1e9, downbottom = -1e9;
        int nup = 0, ndown = 0;
        for (Tbeamentry &e : g) {
            const double l = hs * (e.n.linc + 6);
            const double ex = std::max(0, (e.beams - 1) * pitch);
            e.py = e.up ? e.basey - l - ex : e.basey + l + ex;
            if (e.up) {
                uptop = std::min(uptop, e.py);
                ++nup;
            } else {
                downbottom = std::max(downbottom, e.py);
                ++ndown;
            }
        }
        if (count == 2) {
            if (g[1].px != g[0].px) slope = clampslope((g[1].py - g[0].py) / (g[1].px - g[0].px) / 2);
            c = ((g[1].py - slope * g[1].px) + (g[0].py - slope * g[0].px)) / 2;
        } else if (uptop > downbottom) {
            if (pn.px != p1.px) slope = clampslope((pn.py - p1.py) / (pn.px - p1.px) / 2);
            double sum = 0;
            for (const Tbeamentry &e : g) sum += e.py - slope * e.px;
            c = sum / count;
        } else {
            slope = 0;
            c = (downbottom * ndown + uptop * nup) / count;
        }
        if (flat) slope = 0;
    }

    // 10. Beam levels.
    for (Tbeamentry &e : g) {
        const int nb = std::max(e.beams, 1) - 1;
        e.lo = e.up ? -nb : 0;
        e.hi = e.up ? 0 : nb;
    }
    for (int i = 1; i < count; ++i) {
        Tbeamentry &a = g[i - 1], &b = g[i];
        const int na = std::max(a.beams, 1) - 1, nb = std::max(b.beams, 1) - 1;
        if (nb == na) {
            b.lo = a.lo;
            b.hi = a.hi;
        } else if (nb > na) {
            if (b.up) {
                b.hi = a.hi;
                b.lo = b.hi - nb;
            } else {
                b.lo = a.lo;
                b.hi = b.lo + nb;
            }
        } else if (a.lo > b.lo || a.hi < b.hi) {
            if (b.up) {
                b.lo = a.lo;
                b.hi = b.lo + nb;
            } else {
                b.hi = a.hi;
                b.lo = b.hi - nb;
            }
        }
    }

    // 11. Beam line points.
    for (Tbeamentry &e : g) {
        e.py = lineY(slope, c, e.px);
        e.n.beamlinex = static_cast<int32_t>(e.px);
        e.n.beamliney = static_cast<int32_t>(e.py);
        if (debugoption('E')) drawdisc(e.n.beamlinex, e.n.beamliney, 3, 0xFF8000);
    }

    // 12. Stubs.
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
    for (int i = 0; i < last; ++i)
        if (g[i + 1].n.singleb && g[i].rightstubs) {
            g[i].leftstubs += g[i].rightstubs;
            g[i].rightstubs = 0;
        }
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

    // 13. Stems and stored points.
    for (Tbeamentry &e : g) {
        const int level = e.up ? e.hi : e.lo;
        e.n.fbx = static_cast<int32_t>(e.px);
        e.n.fby = static_cast<int32_t>(e.py) - level * pitch - t / 2;
        if (debugoption('E')) drawdisc(e.n.fbx, e.n.fby, 8, 0x00FFFF);
        if (!draw) continue;
        double basey = e.basey;
        if (e.up && smallstave) basey -= 1;
        if (!rendertobitmap) {
            drawthickline(e.n.fbx, static_cast<int>(basey), e.n.fbx, e.n.fby, -1, colour, xorflag);
        } else {
            const double rx = renderxoffset(e);
            const double nudge = smallnote(e.n) ? (e.up ? 1 : -1) : 0;
            drawrealsegment(-1, colour, xorflag, e.px + rx, basey, e.px + rx, e.n.fby + rx + nudge, true);
        }
    }

    if (draw) {
        // 14. Full beams.
        for (int i = 0; i < last; ++i) {
            const Tbeamentry &a = g[i], &z = g[i + 1];
            auto band = [&](int level) {
                if (!rendertobitmap) {
                    beamband(slope, c, static_cast<int>(a.px), static_cast<int>(z.px), -level * pitch, t, colour);
                } else {
                    double off = -level * pitch;
                    if (a.up && (a.n.nsize == 1 || z.n.nsize == 1)) off += 2;
                    beambandreal(slope, c, a.px + renderxoffset(a), z.px + renderxoffset(z), off, t, colour);
                }
            };
            if (z.n.singleb) {
                band(z.up ? a.hi : a.lo);
            } else {
                for (int level = a.lo; level <= a.hi; ++level)
                    if (level >= z.lo && level <= z.hi) band(level);
            }
        }
        // 15. Stubs, a head wide.
        for (const Tbeamentry &e : g) {
            const int len = headwidth(e.n, smallstave);
            auto stub = [&](int x1, int x2, int offset) {
                if (!rendertobitmap) {
                    beamband(slope, c, x1, x2, offset, t, colour);
                } else {
                    const double rx = renderxoffset(e);
                    beambandreal(slope, c, x1 + rx, x2 + rx, offset + (e.up && smallnotes ? 2 : 0), t, colour);
                }
            };
            const int x = static_cast<int>(e.px);
            for (int k = 1; k <= e.leftstubs; ++k)
                stub(x - len, x, (e.up ? 1 - e.lo - k : k - 1 - e.hi) * pitch);
            for (int k = 1; k <= e.rightstubs; ++k)
                stub(x, x + len, (e.up ? 1 : -1) * (e.r + k - 1) * pitch);
        }
    }

    // 16. Write back.
    for (const Tbeamentry &e : g) staves[e.stave]->objects[e.index].note = e.n;
}

} // namespace sv
