#include "model/compact.h"

#include "model/common.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "model/pitch.h"
#include "model/score.h"
#include "model/session.h"
#include "model/staves.h"
#include "model/systems.h"
#include "model/stavewalk.h"
#include "services/library1.h"
#include "services/programstate.h"
#include "services/terminology.h"

#include "services/uihooks.h"
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace sv {

namespace {

bool inslots(int k) { return k >= 1 && k <= 251; }

Tstaverecord *stave(Tscore &score, int s)
{
    if (s < 0 || s > score.stavecount) return nullptr;
    return score.staves[s].get();
}

// The note an index names on a given stave, or null when there is none.
Tnotedata *noteat(Tscore &score, int s, int k)
{
    Tstaverecord *st = stave(score, s);
    if (!st || !inslots(k) || st->objects[k].typ != oknote) return nullptr;
    return &st->objects[k].note;
}

Tobjectrecord *objectat(Tscore &score, int s, int k)
{
    Tstaverecord *st = stave(score, s);
    if (!st || !inslots(k)) return nullptr;
    return &st->objects[k];
}

// Staves holding the partners of a note's two beam links.
int leftpartnerstave(int s, const Tnotedata &n) { return n.b_bup ? s - 1 : n.b_bdn ? s + 1 : s; }
int rightpartnerstave(int s, const Tnotedata &n) { return n.boup ? s - 1 : n.bodn ? s + 1 : s; }

bool isheadtextkind(uint8_t typ) { return typ == oktext || typ == okheadertext || typ == okfootertext; }

void nothing(Tobjectrecord &o) { initobjectrecord(o); }

void repairnote(Tscore &score, int s, int k, Tstaverecord &st)
{
    Tnotedata &n = st.objects[k].note;
    const int16_t x = st.objects[k].x;

    // Only quavers and shorter carry beams, unless a beam tremolo joins them.
    if (n.d < 4 && n.b_lf != 0 && !n.btrem) {
        const int left = n.b_lf;
        n.b_lf = 0;
        if (Tnotedata *p = noteat(score, s, left)) p->b_rt = 0;
    }
    if (n.d < 4 && n.b_rt != 0) {
        Tnotedata *p = noteat(score, s, n.b_rt);
        if (!p || !p->btrem) {
            n.b_rt = 0;
            if (p) p->b_lf = 0;
        }
    }

    if (n.b_rt > 250 || (n.b_rt == k && !n.boup && !n.bodn)) n.b_rt = 0;
    if (n.b_lf > 250 || (n.b_lf == k && !n.b_bup && !n.b_bdn)) n.b_lf = 0;

    if (n.t_rt > 250 && n.t_rt != tieacrosssystem) n.t_rt = 0;
    if (n.t_rt == tieacrosssystem) movetiemarkerforward(score, uint16_t(s), uint8_t(k));
    if (n.t_rt == k) n.t_rt = 0;
    if (n.t_lf > 250 && n.t_lf != tieacrosssystem) n.t_lf = 0;
    if (n.t_lf == k) n.t_lf = 0;

    const bool top = s == 1;
    const bool bottom = s == score.stavecount;
    if (top) {
        if (n.b_bup) { n.b_bup = false; n.b_lf = 0; }
        if (n.boup) { n.boup = false; n.b_rt = 0; }
    }
    if (bottom) {
        if (n.b_bdn) { n.b_bdn = false; n.b_lf = 0; }
        if (n.bodn) { n.bodn = false; n.b_rt = 0; }
    }

    if (int(n.tbars) <= int(n.d) - 3) {
        n.tbars = 0;
        n.strem = false;
        n.btrem = false;
    }

    if (n.b_lf != 0) {
        Tnotedata *p = noteat(score, leftpartnerstave(s, n), n.b_lf);
        if (!p || p->b_rt != k) {
            if (p) p->b_rt = 0;
            n.b_lf = 0;
        }
    }
    if (n.b_rt != 0) {
        Tnotedata *p = noteat(score, rightpartnerstave(s, n), n.b_rt);
        if (!p || p->b_lf != k) n.b_rt = 0;
    }

    if (n.b_rt != 0) {
        const int ps = rightpartnerstave(s, n);
        Tobjectrecord *po = objectat(score, ps, n.b_rt);
        if (po && po->typ == oknote && po->x == x) {
            po->note.b_lf = 0;
            po->note.b_bup = false;
            po->note.b_bdn = false;
            n.b_rt = 0;
        }
    }
    if (n.b_lf != 0) {
        const int ps = leftpartnerstave(s, n);
        Tobjectrecord *po = objectat(score, ps, n.b_lf);
        if (po && po->typ == oknote && po->x == x) {
            po->note.b_rt = 0;
            po->note.boup = false;
            po->note.bodn = false;
            n.b_lf = 0;
        }
    }

    if (n.t_lf != 0 && n.t_lf != tieacrosssystem) {
        Tnotedata *p = noteat(score, s, n.t_lf);
        if (!p || p->t_rt != k) n.t_lf = 0;
    }
    if (n.t_rt != 0 && n.t_rt != tieacrosssystem) {
        Tnotedata *p = noteat(score, s, n.t_rt);
        if (!p || p->t_lf != k) n.t_rt = 0;
    }

    if (top) n.b_bup = n.boup = false;
    if (bottom) n.b_bdn = n.bodn = false;

    // A cross-stave link stands only when the note over there answers it.
    auto answers = [&](int ps, int idx, auto flag) {
        const Tnotedata *p = noteat(score, ps, idx);
        return p && flag(*p);
    };
    if (n.b_bup && !answers(s - 1, n.b_lf, [](const Tnotedata &p) { return bool(p.bodn); })) n.b_bup = false;
    if (n.b_bdn && !answers(s + 1, n.b_lf, [](const Tnotedata &p) { return bool(p.boup); })) n.b_bdn = false;
    if (n.boup && !answers(s - 1, n.b_rt, [](const Tnotedata &p) { return bool(p.b_bdn); })) n.boup = false;
    if (n.bodn && !answers(s + 1, n.b_rt, [](const Tnotedata &p) { return bool(p.b_bup); })) n.bodn = false;
}

// True when the stave holds an accidental.
bool repairlinks(Tscore &score, int s, Tstaverecord &st)
{
    bool accidentals = false;
    for (int k = 1; k <= st.nobj; ++k) {
        Tobjectrecord &o = st.objects[k];
        switch (o.typ) {
        case okaccidental:
            accidentals = true;
            break;
        case okclef:
            o.sy = clefsymbolnumber(o.clef);
            break;
        case oknote:
            repairnote(score, s, k, st);
            break;
        case okcurve:
            if (o.curve.c_rt == k) o.curve.c_rt = 0;
            if (o.curve.c_lf == k) o.curve.c_lf = 0;
            break;
        case oksymbol:
            if (o.sy == 137 || o.sy == 224 || o.sy == 225) o.y = st.sy;
            break;
        case oktext:
        case okheadertext:
        case okfootertext: {
            const int link = o.text.link;
            if (link == k) {
                // A piece that names itself: the link goes, the text stays.
                o.text.link = 0;
            } else if (link != 0 && o.text.text.size() < 10) {
                // Only a text that fills its piece goes on into another.
                if (link <= 250) {
                    Tobjectrecord &p = st.objects[link];
                    if (isheadtextkind(p.typ) && (p.text.tatt & tacontinuation)) nothing(p);
                }
                o.text.link = 0;
            }
            if (o.text.link > 250) o.text.link = 0;
            break;
        }
        case okfulltext: {
            if (trimspaces(o.ftext.fstr.view(), true, true).empty()) nothing(o);
            break;
        }
        case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case oknothing:
        case okoldtext: case oktie: case okline: case okarpeggiando: case okdynamic: case okhairpin:
        case okdrawobject: case okslur: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch:
        case okothersym:
            break;
        }
    }
    return accidentals;
}

// Two flags that mean the same: either one set sets both.
void joinflags(uint8_t &a, uint8_t aflag, uint8_t &b, uint8_t bflag)
{
    const bool on = (a & aflag) || (b & bflag);
    setflag(a, aflag, on);
    setflag(b, bflag, on);
}

// Global, immobile and transposable live both in the text attributes and in
// gaset; a continuation piece sits at x 0 on the stave's line.
void fixtextattributes(Tobjectrecord &o, uint8_t &att, int32_t stavey)
{
    joinflags(att, taglobal, o.gaset, gaglobal);
    joinflags(att, tatransposable, o.gaset, gatransposable);
    joinflags(att, taimmobile, o.gaset, gaimmobile);
    if (att & tacontinuation) {
        o.x = 0;
        o.y = stavey;
    }
}

void raiselinc(Tnotedata &n, int least)
{
    if (n.linc < least) n.linc = int8_t(least);
}

void fixattributes(const Tscore &score, int s, Tstaverecord &st)
{
    for (int k = 1; k <= st.nobj; ++k) {
        Tobjectrecord &o = st.objects[k];
        switch (o.typ) {
        case okclef:
            if (o.clef.clef == clefnone) nothing(o);
            break;
        case oknote: {
            Tnotedata &n = o.note;
            if (n.b_lf == 0 && n.b_rt == 0 && n.strem && n.nsize != 1 && n.nsize != 5) {
                const int stem = stemdirection(n);
                if (n.tbars == 3) {
                    if (n.d == 4 && stem == 0) raiselinc(n, 1);
                } else if (n.tbars == 4) {
                    if (n.d == 3) raiselinc(n, 2);
                    else if (n.d == 4 && (stem == 0 || stem == 1)) raiselinc(n, stem == 0 ? 2 : 1);
                    else if (n.d == 5 && (stem == 0 || stem == 1)) raiselinc(n, 1);
                }
            }
            break;
        }
        case okaccidental:
            o.y = st.sy - (stavespacing(score, uint16_t(s)) * o.acc.ap) / 2;
            break;
        case okline:
            joinflags(o.line.lflags, lineglobal, o.gaset, gaglobal);
            if (o.line.ltyp == linepedal) sortlinepoints(o.line);
            break;
        case okcurve:
            joinflags(o.curve.cflags, curveglobal, o.gaset, gaglobal);
            if (o.curve.cgrad == 0) o.curve.cgrad = 90;
            break;
        case oktext:
            fixtextattributes(o, o.text.tatt, st.sy);
            break;
        case okfulltext:
            fixtextattributes(o, o.ftext.fatt, st.sy);
            break;
        case okdrawobject:
            joinflags(o.draw.dflags, drawglobal, o.gaset, gaglobal);
            break;
        case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case oknothing:
        case okoldtext: case oktie: case oksymbol: case okarpeggiando: case okdynamic: case okhairpin: case okslur:
        case okheadertext: case okfootertext: case okstavename: case okarc: case oktempo: case okhairpinend:
        case okpatch: case okothersym:
            break;
        }
        if (!mayspanstaves(o.typ)) o.gaset &= uint8_t(~gaglobal);
    }
}

// The kinds whose links renumber rewrites.
bool haslinks(uint8_t typ)
{
    return typ == oknote || typ == oktie || typ == okcurve || isheadtextkind(typ) || typ == okfulltext;
}

// Renumbers the links of object o (already at its new index k) through map;
// a beam link to the stave above or below keeps its value and the partner
// over there learns the new index instead.
void renumber(Tscore &score, int s, int k, Tobjectrecord &o, const uint8_t *map)
{
    switch (o.typ) {
    case oknote: {
        Tnotedata &n = o.note;
        if (n.bodn || n.boup) {
            if (Tnotedata *p = noteat(score, n.bodn ? s + 1 : s - 1, n.b_rt)) p->b_lf = uint8_t(k);
        } else {
            n.b_rt = map[n.b_rt];
        }
        if (n.b_bdn || n.b_bup) {
            if (Tnotedata *p = noteat(score, n.b_bdn ? s + 1 : s - 1, n.b_lf)) p->b_rt = uint8_t(k);
        } else {
            n.b_lf = map[n.b_lf];
        }
        if (n.t_rt != tieacrosssystem) n.t_rt = map[n.t_rt];
        if (n.t_lf != tieacrosssystem) n.t_lf = map[n.t_lf];
        break;
    }
    case oktie:
        o.tie.tleft = map[o.tie.tleft];
        o.tie.tright = map[o.tie.tright];
        break;
    case okcurve:
        o.curve.c_rt = map[o.curve.c_rt];
        o.curve.c_lf = map[o.curve.c_lf];
        break;
    case oktext:
    case okheadertext:
    case okfootertext:
        o.text.link = map[o.text.link];
        break;
    case okfulltext:
        o.ftext.flink = map[o.ftext.flink];
        break;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case okaccidental:
    case oknothing: case okoldtext: case okline: case oksymbol: case okarpeggiando: case okdynamic: case okhairpin:
    case okdrawobject: case okslur: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch:
    case okothersym:
        break;
    }
}

void rechaincurves(const Tscore &score, Tstaverecord &st, uint16_t s)
{
    std::bitset<256> visited;
    uint8_t chain[256];
    for (int k = 1; k <= st.nobj; ++k) {
        if (st.objects[k].typ != okcurve || visited.test(k)) continue;
        int count = 0;
        bool movesright = false;
        std::bitset<256> inchain;
        for (int at = curvehead(score, s, uint8_t(k)); inslots(at) && at <= st.nobj && st.objects[at].typ == okcurve && !inchain.test(at);
             at = st.objects[at].curve.c_rt) {
            if (count > 0 && st.objects[at].x > st.objects[chain[count - 1]].x) movesright = true;
            inchain.set(at);
            visited.set(at);
            chain[count++] = uint8_t(at);
        }
        if (!movesright) continue;
        std::stable_sort(chain, chain + count, [&](uint8_t a, uint8_t b) { return st.objects[a].x < st.objects[b].x; });
        for (int i = 0; i < count; ++i) {
            Tcurvedata &c = st.objects[chain[i]].curve;
            c.c_lf = i > 0 ? chain[i - 1] : 0;
            c.c_rt = i + 1 < count ? chain[i + 1] : 0;
        }
    }
}

// Payload from its second byte read as a length-prefixed text, kept inside
// the payload.
std::string_view payloadtext(const Tobjectrecord &o)
{
    const uint8_t *p = o.payload;
    const size_t room = objectpayloadsize - 2;
    const size_t len = std::min<size_t>(p[1], room);
    return {reinterpret_cast<const char *>(p + 2), len};
}

int effectivex(const Tobjectrecord &o)
{
    int x = o.x;
    if (o.typ == okaccidental) x -= o.acc.abrk ? 11 : 10;
    else if (o.typ == okbarline && o.barline.btyp == 3) x -= 5;
    if (o.sy == 146 || o.sy == 165 || o.sy == 242) x -= 20;
    return x;
}

Tobjectrecord workarea[objectslots];


} // namespace

bool objectorder(const Tobjectrecord &a, const Tobjectrecord &b)
{
    const int ax = effectivex(a), bx = effectivex(b);
    if (ax != bx) return ax < bx;
    if (a.typ == okaccidental) return true;
    if (a.y != b.y) return a.y < b.y;
    return payloadtext(a) < payloadtext(b);
}

namespace {

// Whether objectorder orders these objects (a strict weak ordering): it
// does unless an accidental shares its drawing x with another object.
bool ordersobjects(const Tstaverecord &st, int n, const int *drawx)
{
    // The accidentals' x, sorted; an object meets an accidental other than
    // itself when its x is there more often than it is one.
    int accx[256];
    int count = 0;
    for (int i = 1; i <= n; ++i)
        if (st.objects[i].typ == okaccidental) accx[count++] = drawx[i];
    if (count == 0) return true;
    std::sort(accx, accx + count);
    for (int i = 1; i <= n; ++i) {
        const auto [lo, hi] = std::equal_range(accx, accx + count, drawx[i]);
        if (hi - lo > (st.objects[i].typ == okaccidental ? 1 : 0)) return false;
    }
    return true;
}

// One exchange pass from the end over order[first..last]; true when it
// exchanged anything.
template <typename Before>
bool exchangepass(uint8_t *order, int first, int last, Before &&before)
{
    bool exchanged = false;
    for (int k = last; k > first; --k)
        if (before(order[k], order[k - 1])) {
            std::swap(order[k], order[k - 1]);
            exchanged = true;
        }
    return exchanged;
}

// The passes over a stave whose objects already rise in drawing x: no
// object then crosses into another x, so each run of one x goes its own
// way. A run from slot lo meets lo passes over all of it, then passes
// starting one slot further on each time. The whole passes soon repeat
// themselves (two accidentals of one x exchange at every pass): a run back
// where it was one or two passes ago stays so, or alternates.
template <typename Before>
void passesbyrun(const Tstaverecord &st, int n, uint8_t *order, Before &&before)
{
    for (int lo = 1; lo <= n;) {
        const int x = effectivex(st.objects[order[lo]]);
        int hi = lo;
        while (hi < n && effectivex(st.objects[order[hi + 1]]) == x) ++hi;
        if (hi > lo) {
            const size_t size = size_t(hi - lo + 1);
            uint8_t lastbutone[256] = {}, last[256] = {};
            for (int pass = 1; pass <= lo; ++pass) {
                std::memcpy(lastbutone, last, size);
                std::memcpy(last, order + lo, size);
                exchangepass(order, lo, hi, before);
                if (std::memcmp(last, order + lo, size) == 0) break;
                if (pass >= 2 && std::memcmp(lastbutone, order + lo, size) == 0) {
                    if ((lo - pass) % 2 == 1) std::memcpy(order + lo, last, size);
                    break;
                }
            }
            for (int pos = lo + 2; pos <= hi; ++pos) exchangepass(order, pos - 1, hi, before);
        }
        lo = hi + 1;
    }
}

} // namespace

bool drawingorder(const Tstaverecord &st, int n, uint8_t *order)
{
    for (int i = 0; i <= n; ++i) order[i] = uint8_t(i);
    // objectorder with each drawing x worked out once.
    int drawx[256];
    for (int i = 1; i <= n; ++i) drawx[i] = effectivex(st.objects[i]);
    const auto before = [&](uint8_t a, uint8_t b) {
        if (drawx[a] != drawx[b]) return drawx[a] < drawx[b];
        const Tobjectrecord &oa = st.objects[a], &ob = st.objects[b];
        if (oa.typ == okaccidental) return true;
        if (oa.y != ob.y) return oa.y < ob.y;
        return payloadtext(oa) < payloadtext(ob);
    };
    int k = n;
    while (k >= 2 && !before(order[k], order[k - 1])) --k;
    if (k < 2) return false;
    if (ordersobjects(st, n, drawx)) {
        // Exchange passes sort stably; so does this, in fewer steps. The
        // objects before the first one out of order are in order already
        // (a compacted stave with objects added at its end): only the rest
        // is sorted, then merged in behind them.
        int first = 2;
        while (!before(order[first], order[first - 1])) ++first;
        uint8_t tail[256];
        const int count = n + 1 - first;
        std::copy(order + first, order + n + 1, tail);
        if (count <= 32) {
            // Few added: inserted one by one, none passing an equal.
            for (int i = 1; i < count; ++i) {
                const uint8_t v = tail[i];
                int j = i;
                for (; j > 0 && before(v, tail[j - 1]); --j) tail[j] = tail[j - 1];
                tail[j] = v;
            }
        } else {
            std::stable_sort(tail, tail + count, before);
        }
        // Merged from the back; on a tie the one from the ordered part
        // stays in front.
        for (int i = first - 1, j = count - 1, out = n; j >= 0; --out) {
            if (i >= 1 && before(tail[j], order[i])) order[out] = order[i--];
            else order[out] = tail[j--];
        }
        return true;
    }
    bool rising = true;
    for (k = 2; k <= n && rising; ++k) rising = effectivex(st.objects[k - 1]) <= effectivex(st.objects[k]);
    if (rising) {
        passesbyrun(st, n, order, before);
        return true;
    }
    // Otherwise the passes themselves decide. A pass compares a subset of
    // the previous pass's pairs, so once a pass exchanges nothing no later
    // one would.
    for (int pos = 2; pos <= n && exchangepass(order, pos - 1, n, before); ++pos) {}
    return true;
}

void movetiemarkerforward(Tscore &score, uint16_t s, uint8_t k)
{
    Tstaverecord *st = stave(score, s);
    if (!st || !inslots(k) || st->objects[k].typ != oknote) return;
    const int8_t p = st->objects[k].note.p;
    int at = k;
    for (int i = k + 1; i <= lastobject(*st); ++i) {
        Tobjectrecord &o = st->objects[i];
        if (o.typ != oknote || o.note.rest || o.note.p != p) continue;
        o.note.t_rt = tieacrosssystem;
        st->objects[at].note.t_rt = 0;
        at = i;
    }
}

void compactstave(Tscore &score, const Tsession &session, uint16_t s, bool dropbarlines)
{
    if (debugoption('G')) return;
    Tstaverecord *stp = stave(score, s);
    if (!stp) return;
    Tstaverecord &st = *stp;
    st.nobj = uint8_t(lastobject(st));

    // Without an accidental, linking accidentals changes nothing; none
    // comes into being below.
    const bool accidentals = repairlinks(score, s, st);
    findduplicateobjects(score, s, true, false);
    if (accidentals) linkaccidentals(score, s);

    fixattributes(score, s, st);

    // Drop what is dead and close the gaps.
    uint8_t map[256] = {};
    const int oldn = st.nobj;
    const bool barlinesgo = dropbarlines && s >= 1 && !isfirstofsystem(score, s);
    int j = 0;
    for (int k = 1; k <= oldn; ++k) {
        Tobjectrecord &o = st.objects[k];
        bool keep = isliveobject(o, st);
        if (keep && barlinesgo && o.typ == okbarline) keep = false;
        if (keep) map[k] = uint8_t(++j);
    }
    for (int k = 1; k <= oldn; ++k) {
        if (map[k] == 0) continue;
        if (map[k] != k) st.objects[map[k]] = st.objects[k];
        Tobjectrecord &o = st.objects[map[k]];
        if (haslinks(o.typ)) renumber(score, s, map[k], o, map);
        if (o.typ == oknote) o.note.nalink = 0;
    }
    for (int k = j + 1; k <= oldn; ++k) initobjectrecord(st.objects[k]);
    st.nobj = uint8_t(j);

    const int n = st.nobj;
    uint8_t perm[256];
    const bool moved = drawingorder(st, n, perm);
    uint8_t inverse[256] = {};
    for (int i = 1; i <= n; ++i) inverse[perm[i]] = uint8_t(i);
    // In place, the renumbering through map above has already left every
    // link inside 1..n and told the partners across staves.
    // Only the objects that move go through the work area: those that stay
    // are renumbered where they are (renumbering writes to nothing else on
    // this stave).
    if (moved) {
        for (int i = 1; i <= n; ++i)
            if (perm[i] != i) workarea[i] = st.objects[perm[i]];
        for (int i = 1; i <= n; ++i) {
            Tobjectrecord &o = perm[i] != i ? workarea[i] : st.objects[i];
            if (haslinks(o.typ)) renumber(score, s, i, o, inverse);
        }
        for (int i = 1; i <= n; ++i)
            if (perm[i] != i) st.objects[i] = workarea[i];
    }

    rechaincurves(score, st, s);
    if (accidentals) linkaccidentals(score, s);
    if (s == session.currentstave) uihooks().showstatusline();
}

namespace {

// A note the repair, the attribute pass and the renumbering of a second
// compaction leave alone: every link names a note of this stave (n slots)
// that answers it, beams join notes at two x and only where the durations
// or tremolos allow them, and no tremolo waits to be cleared.
bool notekeeps(const Tstaverecord &st, int k, int n)
{
    const Tobjectrecord &o = st.objects[k];
    const Tnotedata &d = o.note;
    if (d.boup || d.bodn || d.b_bup || d.b_bdn || d.nalink != 0) return false;
    if (o.x < st.minx || o.x > st.maxx || o.x < -100) return false;
    if (int(d.tbars) <= int(d.d) - 3 && (d.tbars != 0 || d.strem || d.btrem)) return false;
    if (d.b_lf == 0 && d.b_rt == 0 && d.strem && d.nsize != 1 && d.nsize != 5) return false;
    const int last = std::min(n, 250);
    const auto partner = [&](int link) -> const Tobjectrecord * {
        if (link < 1 || link > last || link == k || st.objects[link].typ != oknote) return nullptr;
        return &st.objects[link];
    };
    if (d.b_rt != 0) {
        const Tobjectrecord *p = partner(d.b_rt);
        if (!p || p->note.b_lf != k || p->x == o.x || (d.d < 4 && !p->note.btrem)) return false;
    }
    if (d.b_lf != 0) {
        const Tobjectrecord *p = partner(d.b_lf);
        if (!p || p->note.b_rt != k || p->x == o.x || (d.d < 4 && !d.btrem)) return false;
    }
    if (d.t_rt != 0) {
        const Tobjectrecord *p = partner(d.t_rt);
        if (!p || p->note.t_lf != k) return false;
    }
    if (d.t_lf != 0) {
        const Tobjectrecord *p = partner(d.t_lf);
        if (!p || p->note.t_rt != k) return false;
    }
    return true;
}

bool sameflag(uint8_t a, uint8_t aflag, uint8_t b, uint8_t bflag) { return bool(a & aflag) == bool(b & bflag); }

} // namespace

bool compactedstaveisfixed(const Tscore &score, uint16_t s)
{
    if (s < 1 || s > score.stavecount) return false;
    const Tstaverecord &st = *score.staves[s];
    const int n = lastobject(st);
    if (n != st.nobj) return false;
    // Repeated objects went in the first compaction, and nothing it did
    // afterwards to these kinds changes what the duplicate test reads.
    // Drawing order is checked on the way, as drawingorder's first look
    // does: no object is to be drawn before the one in front of it. (An
    // accidental, which would weigh otherwise, makes no stave fixed.)
    int lastx = 0;
    for (int k = 1; k <= n; ++k) {
        const Tobjectrecord &o = st.objects[k];
        if (o.x < -100) return false;
        const int x = effectivex(o);
        if (k > 1 && x <= lastx) {
            const Tobjectrecord &p = st.objects[k - 1];
            if (x < lastx || o.y < p.y || (o.y == p.y && payloadtext(o) < payloadtext(p))) return false;
        }
        lastx = x;
        if (o.typ != okfulltext && (o.gaset & gaglobal)) return false;
        switch (o.typ) {
        case okclef:
            if (o.clef.clef == clefnone || o.sy != clefsymbolnumber(o.clef)) return false;
            break;
        case okkeysig:
        case oktimesig:
            break;
        case okbarline:
            if (o.barline.btyp >= 9) return false;
            break;
        case okhairpin:
            if (o.hairpin.hwid == 0) return false;
            break;
        case oknote:
            if (!notekeeps(st, k, n)) return false;
            break;
        case okfulltext: {
            const uint8_t att = o.ftext.fatt;
            if (o.ftext.flink > n || trimspaces(o.ftext.fstr.view(), true, true).empty()) return false;
            if (!sameflag(att, taglobal, o.gaset, gaglobal) || !sameflag(att, tatransposable, o.gaset, gatransposable) ||
                !sameflag(att, taimmobile, o.gaset, gaimmobile))
                return false;
            if ((att & tacontinuation) && (o.x != 0 || o.y != st.sy)) return false;
            break;
        }
        case okcommontime: case okother: case okaccidental: case oknothing: case okoldtext: case oktie: case okline:
        case okcurve: case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okdrawobject: case okslur:
        case okheadertext: case okfootertext: case okstavename: case okarc: case oktempo: case okhairpinend:
        case okpatch: case okothersym:
            return false;
        }
    }
    return true;
}

void compactfixedstave(const Tsession &session, uint16_t s)
{
    if (debugoption('G')) return;
    if (s == session.currentstave) uihooks().showstatusline();
}

void deleteobject(Tscore &score, uint16_t s, uint8_t k)
{
    Tstaverecord *st = stave(score, s);
    if (!st || !inslots(k)) return;
    Tobjectrecord &o = st->objects[k];
    switch (o.typ) {
    case oknote: {
        const Tnotedata &n = o.note;
        if (n.b_rt != 0) {
            if (n.boup || n.bodn) {
                if (Tnotedata *p = noteat(score, n.boup ? s - 1 : s + 1, n.b_rt)) {
                    p->b_lf = 0;
                    p->b_bup = p->b_bdn = false;
                }
            } else if (Tnotedata *p = noteat(score, s, n.b_rt)) {
                p->b_lf = n.b_lf;
            }
        }
        if (n.b_lf != 0) {
            if (n.b_bup || n.b_bdn) {
                if (Tnotedata *p = noteat(score, n.b_bup ? s - 1 : s + 1, n.b_lf)) {
                    p->b_rt = 0;
                    p->boup = p->bodn = false;
                }
            } else if (Tnotedata *p = noteat(score, s, n.b_lf)) {
                p->b_rt = n.b_rt;
            }
        }
        if (n.t_lf >= 1 && n.t_lf <= 250)
            if (Tnotedata *p = noteat(score, s, n.t_lf)) p->t_rt = 0;
        break;
    }
    case oktie:
        if (Tnotedata *p = noteat(score, s, o.tie.tleft)) p->t_rt = 0;
        if (Tnotedata *p = noteat(score, s, o.tie.tright)) p->t_lf = 0;
        break;
    case okcurve: {
        const Tcurvedata c = o.curve;
        if (Tobjectrecord *next = objectat(score, s, c.c_rt); next && next->typ == okcurve) next->curve.c_lf = c.c_lf;
        if (Tobjectrecord *prev = objectat(score, s, c.c_lf); prev && prev->typ == okcurve) prev->curve.c_rt = c.c_rt;
        break;
    }
    case oktext:
    case okheadertext:
    case okfootertext:
    case okfulltext: {
        std::bitset<256> seen;
        seen.set(k);
        int at = o.typ == okfulltext ? o.ftext.flink : o.text.link;
        while (inslots(at) && !seen.test(at)) {
            seen.set(at);
            Tobjectrecord &p = st->objects[at];
            const int next = p.typ == okfulltext ? p.ftext.flink : isheadtextkind(p.typ) ? p.text.link : 0;
            initobjectrecord(p);
            at = next;
        }
        break;
    }
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case okaccidental:
    case oknothing: case okoldtext: case okline: case oksymbol: case okarpeggiando: case okdynamic: case okhairpin:
    case okdrawobject: case okslur: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch:
    case okothersym:
        break;
    }
    std::memset(&o, 0, sizeof o);
    o.typ = oknothing;
    uihooks().setmodified(true);
}

bool sameclef(const Tclefdata &a, const Tclefdata &b)
{
    return a.clef == b.clef && a.csize == b.csize;
}

uint32_t packedtimesignature(const Tobjectrecord &o)
{
    uint32_t v;
    std::memcpy(&v, o.payload, 4);
    return v;
}

bool sametimesignature(uint32_t a, uint32_t b)
{
    const uint8_t aspec = uint8_t(a >> 24), bspec = uint8_t(b >> 24);
    if (aspec != 0 && aspec == bspec) return true;
    return (a & 0xFFFF) == (b & 0xFFFF);
}

bool samenotefordupes(const Tnotedata &a, const Tnotedata &b)
{
    int sa = a.s, sb = b.s;
    if (sa == 2 || sa == 3) sa = sb;
    else if (sb == 2 || sb == 3) sb = sa;
    if (a.p != b.p || sa != sb) return false;
    if (a.d == b.d) return true;
    return (a.d > 2) != (b.d > 2);
}

namespace {

// The kinds of which one object can repeat another; Nothing repeats nothing.
bool mayrepeat(uint8_t typ)
{
    switch (Tobjectkind(typ)) {
    case okclef: case okkeysig: case oktimesig: case okbarline: case oknote: case okaccidental:
    case okline: case oksymbol: case okarpeggiando: case okhairpin: case okdrawobject:
        return true;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okcurve: case okdynamic:
    case oktext: case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc:
    case oktempo: case okhairpinend: case okpatch: case okothersym: break;
    }
    return false;
}

} // namespace

int findduplicateobjects(Tscore &score, uint16_t s, bool del, bool report)
{
    Tstaverecord *stp = stave(score, s);
    if (!stp) return 0;
    Tstaverecord &st = *stp;
    int count = 0;
    int bar = 1;
    uint8_t clef = clefnone;
    char line[300];
    const int n = lastobject(st);
    // Only objects within one unit across can repeat each other: the later
    // ones near each object are found from the slots in order of x. An
    // object removed on the way keeps its place in that order but is
    // Nothing, which repeats nothing.
    // Slots that are Nothing at the start repeat nothing and are repeated
    // by nothing. When the others rise in x (a compacted stave nearly
    // always, and one with gaps left by joins) the later ones near an
    // object are those straight after it.
    uint8_t live[256];
    int16_t livex[256];
    int m = 0;
    for (int i = 1; i <= n; ++i)
        if (st.objects[i].typ != oknothing) {
            live[m] = uint8_t(i);
            livex[m++] = st.objects[i].x;
        }
    const bool rising = std::is_sorted(livex, livex + m);
    uint8_t byx[256];
    int16_t xs[256];
    int16_t rank[256];
    if (!rising) {
        // x and slot in one key: a plain sort keeps slots of one x in order.
        int32_t keys[256];
        for (int r = 0; r < m; ++r) {
            xs[live[r]] = livex[r];
            keys[r] = (int32_t(livex[r]) + 32768) * 256 + live[r];
        }
        // The rising run from the start (a compacted stave with objects
        // added at its end) is sorted already: only the rest is sorted,
        // then merged with it.
        const int head = int(std::is_sorted_until(livex, livex + m) - livex);
        std::sort(keys + head, keys + m);
        int32_t merged[256];
        std::merge(keys, keys + head, keys + head, keys + m, merged);
        std::copy(merged, merged + m, keys);
        for (int r = 0; r < m; ++r) byx[r] = uint8_t(keys[r] & 255);
        for (int r = 0; r < m; ++r) rank[byx[r]] = int16_t(r);
    }
    uint8_t near[256];
    // live[next] is the first slot after i that was not Nothing at the start.
    int next = 0;
    for (int i = 1; i <= n; ++i) {
        const Tobjectrecord &a = st.objects[i];
        if (next < m && live[next] == i) ++next;
        if (a.typ == okbarline) ++bar;
        if (a.typ == okclef) clef = a.clef.clef;
        // An object that is not Nothing now was not at the start either.
        if (!mayrepeat(a.typ)) continue;
        int nearcount = 0;
        if (rising) {
            const int x = livex[next - 1];
            for (int r = next; r < m && livex[r] <= x + 1; ++r) near[nearcount++] = live[r];
        } else {
            int lo = rank[i], hi = rank[i];
            while (lo > 0 && xs[byx[lo - 1]] >= xs[i] - 1) --lo;
            while (hi + 1 < m && xs[byx[hi + 1]] <= xs[i] + 1) ++hi;
            for (int r = lo; r <= hi; ++r)
                if (byx[r] > i) near[nearcount++] = byx[r];
            std::sort(near, near + nearcount);
        }
        for (int c = 0; c < nearcount; ++c) {
            const int j = near[c];
            Tobjectrecord &b = st.objects[j];
            if (b.typ != a.typ || std::abs(b.x - a.x) > 1 || std::abs(int64_t(b.y) - a.y) > 1) continue;
            bool dup = false;
            switch (a.typ) {
            case okclef: dup = sameclef(a.clef, b.clef); break;
            case okkeysig: dup = a.keysig.ks == b.keysig.ks && a.payload[2] == b.payload[2]; break;
            case oktimesig: dup = sametimesignature(packedtimesignature(a), packedtimesignature(b)); break;
            case okbarline: dup = a.barline.btyp == b.barline.btyp; break;
            case oknote: dup = samenotefordupes(a.note, b.note); break;
            case okaccidental:
                dup = a.acc.ap == b.acc.ap && a.acc.atyp == b.acc.atyp &&
                      a.acc.asz == b.acc.asz;
                break;
            case okline:
                dup = std::abs(a.line.relx - b.line.relx) <= 1 && std::abs(a.line.rely - b.line.rely) <= 1;
                break;
            case oksymbol: dup = a.sy == b.sy && a.symbol.rep == b.symbol.rep; break;
            case okarpeggiando: dup = a.arpeggio.ntw == b.arpeggio.ntw; break;
            case okhairpin: dup = a.hairpin.hwid == b.hairpin.hwid && a.hairpin.high == b.hairpin.high; break;
            case okdrawobject:
                dup = a.draw.solid == b.draw.solid && a.draw.dwhite == b.draw.dwhite && a.draw.dtyp == b.draw.dtyp;
                if (dup && a.draw.dtyp < 2) dup = a.draw.p1x == b.draw.p1x;
                else if (dup && a.draw.dtyp <= 3) dup = a.draw.p1x == b.draw.p1x && a.draw.p1y == b.draw.p1y;
                break;
            case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okcurve:
            case okdynamic: case oktext: case okslur: case okheadertext: case okfootertext: case okfulltext:
            case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
                break;
            }
            if (!dup) continue;
            if (report) {
                if (b.typ == oknote) {
                    std::snprintf(line, sizeof line, "Stave %2d, Object %2d, bar %1d, Note: %c %s", int(s), j, bar,
                                  noteletter(clef, b.note.p), termduration(b.note.d).c_str());
                } else if (b.typ == okaccidental) {
                    std::snprintf(line, sizeof line, "Stave %2d, bar %1d, Accidental: %c %s", int(s), bar,
                                  noteletter(clef, b.acc.ap), accidentalname(b.acc.atyp).c_str());
                } else {
                    std::snprintf(line, sizeof line, "Stave %2d, position (%3d,%3d) type = %s", int(s), int(b.x),
                                  int(b.y), b.typ < objectkindcount ? kindfacts[b.typ].shortname : "?");
                }
                uihooks().addreportline(line);
            }
            if (del) initobjectrecord(b);
            ++count;
        }
    }
    return count;
}

} // namespace sv
