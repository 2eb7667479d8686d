#include "model/selectiontests.h"

#include "model/compact.h"
#include "model/notevalues.h"
#include "model/selection.h"
#include "services/uihooks.h"

#include <cstdlib>

namespace sv {

namespace {

Tobjectrecord *objectat(int s, int k)
{
    if (s < 1 || s > stavecount || !staves[s]) return nullptr;
    Tstaverecord &r = *staves[s];
    return k >= 1 && k <= lastobject(r) ? &r.objects[k] : nullptr;
}

Tnotedata *noteat(int s, int k)
{
    Tobjectrecord *o = objectat(s, k);
    return o && o->typ == oknote ? &o->note : nullptr;
}

Tnotedata *plainnoteat(int s, int k)
{
    Tnotedata *n = noteat(s, k);
    return n && !n->rest ? n : nullptr;
}

bool beamable(const Tnotedata *n) { return n && !n->rest && n->d >= 4; }

const Tselectionentry *entry(int32_t i)
{
    return i >= 1 && i <= selectioncount && i < int32_t(selection.size()) ? &selection[i] : nullptr;
}

} // namespace

int32_t tupletunits(uint8_t d) { return d <= 7 ? 256 >> d : 0; }

bool tremolopairselected()
{
    if (selectioncount != 2) return false;
    const Tselectionentry &e1 = *entry(1), &e2 = *entry(2);
    if (std::abs(int(e1.stave) - int(e2.stave)) > 1) return false;
    Tnotedata *a = plainnoteat(e1.stave, e1.object), *b = plainnoteat(e2.stave, e2.object);
    if (!a || !b || a->d != b->d) return false;
    auto namesother = [](const Tnotedata &n, int other) {
        return (n.b_lf == 0 || n.b_lf == other) && (n.b_rt == 0 || n.b_rt == other);
    };
    if (!namesother(*a, e2.object) || !namesother(*b, e1.object)) return false;
    return std::abs(objectat(e1.stave, e1.object)->x - objectat(e2.stave, e2.object)->x) >= 20;
}

bool samestavebeampair()
{
    if (selectioncount != 2) return false;
    const Tselectionentry &e1 = *entry(1), &e2 = *entry(2);
    if (e1.stave != e2.stave) return false;
    Tnotedata *a = noteat(e1.stave, e1.object), *b = noteat(e2.stave, e2.object);
    if (!beamable(a) || !beamable(b)) return false;
    if (e2.object < e1.object) std::swap(a, b);
    return a->b_rt == 0 && b->b_lf == 0;
}

bool crossstavebeamlinked(uint16_t a, int i, uint16_t b, int j)
{
    const Tnotedata *n = noteat(a, i), *m = noteat(b, j);
    if (!n || !m || n->d < 4 || m->d < 4) return false;
    if (a == b) return n->b_rt == j || n->b_lf == j || m->b_rt == i || m->b_lf == i;
    if (std::abs(int(a) - int(b)) != 1) return false;
    if (a > b) {
        std::swap(a, b);
        std::swap(i, j);
        std::swap(n, m);
    }
    // n is on the upper stave
    return (n->b_rt == j && n->bodn) || (m->b_rt == i && m->boup);
}

bool crossstavebeampair()
{
    if (selectioncount != 2) return false;
    Tselectionentry u = *entry(1), l = *entry(2);
    if (u.stave > l.stave) std::swap(u, l);
    if (l.stave - u.stave != 1) return false;
    const Tnotedata *un = noteat(u.stave, u.object), *ln = noteat(l.stave, l.object);
    if (!beamable(un) || !beamable(ln) || !un->showtail || !ln->showtail) return false;
    if (crossstavebeamlinked(u.stave, u.object, l.stave, l.object)) return true;
    if (!staves[u.stave]->join) return false;
    const int32_t ux = objectat(u.stave, u.object)->x, lx = objectat(l.stave, l.object)->x;
    if (std::abs(ux - lx) <= 10) return false;
    if (lx < ux) return un->b_lf == 0 && ln->b_rt == 0;
    return un->b_rt == 0 && ln->b_lf == 0;
}

bool selectedbeamablechord()
{
    if (selectioncount < 1) return false;
    const Tselectionentry &e1 = *entry(1);
    const Tnotedata *first = noteat(e1.stave, e1.object);
    if (!first || first->d < 4 || first->s > 1) return false;
    for (int32_t i = 2; i <= selectioncount; ++i) {
        const Tselectionentry *e = entry(i);
        const Tnotedata *n = e ? noteat(e->stave, e->object) : nullptr;
        if (!n || e->stave != e1.stave || n->s != first->s || n->d < 4) return false;
    }
    return true;
}

bool beamedbackto(uint16_t a, int i, uint16_t b, int j)
{
    const Tnotedata *n = noteat(a, i), *m = noteat(b, j);
    return beamable(n) && beamable(m) && a == b && m->b_lf == i;
}

bool twonotebeam(uint16_t a, int i, uint16_t b, int j)
{
    const Tnotedata *n = noteat(a, i), *m = noteat(b, j);
    if (!n || !m || a != b) return false;
    return (n->b_rt == j && m->b_rt == 0 && n->b_lf == 0) || (n->b_lf == j && m->b_lf == 0 && n->b_rt == 0);
}

bool twonotebeamend(uint16_t s, int k)
{
    const Tnotedata *n = noteat(s, k);
    if (!n) return false;
    if (n->b_rt && !n->b_lf) {
        const Tnotedata *p = noteat(n->boup ? s - 1 : n->bodn ? s + 1 : s, n->b_rt);
        return p && p->b_rt == 0;
    }
    if (n->b_lf && !n->b_rt) {
        const Tnotedata *p = noteat(n->b_bup ? s - 1 : n->b_bdn ? s + 1 : s, n->b_lf);
        return p && p->b_lf == 0;
    }
    return false;
}

bool stemsnotmixed(uint16_t s, const Tobjectset &set)
{
    bool up = false, down = false;
    for (int k = 1; k < 256; ++k)
        if (set.test(k))
            if (const Tnotedata *n = noteat(s, k)) {
                up |= n->s == 0;
                down |= n->s == 1;
            }
    return !(up && down);
}

bool equaldurationpair(int n)
{
    if (selectioncount != n || n < 1) return false;
    const Tnotedata *first = noteat(entry(1)->stave, entry(1)->object);
    if (!first) return false;
    const double d = noteduration(*first, true);
    for (int32_t i = 2; i <= n; ++i) {
        const Tnotedata *m = noteat(entry(i)->stave, entry(i)->object);
        if (!m || noteduration(*m, false) != d) return false;
    }
    return true;
}

bool dupletselection()
{
    return selectioncount == 2 && entry(1)->stave == entry(2)->stave && equaldurationpair(2);
}

bool tupletendsselected()
{
    if (selectioncount != 2) return false;
    const Tselectionentry &e1 = *entry(1), &e2 = *entry(2);
    return e1.stave == e2.stave && noteat(e1.stave, e1.object) && noteat(e2.stave, e2.object);
}

bool unselectedvoicenotebetween(uint16_t s, int32_t x1, int32_t x2, uint8_t size, uint8_t stem)
{
    if (s < 1 || s > stavecount || !staves[s]) return false;
    const Tstaverecord &r = *staves[s];
    bool seen = false;
    int32_t lastx = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.x <= x1 || o.x >= x2 || o.note.nsize != size || o.note.s != stem) continue;
        if (seen && o.x == lastx) continue; // a chord is looked at once, by its first member
        seen = true;
        lastx = o.x;
        if (!isselected(s, k)) return true;
    }
    return false;
}

bool tupletpossible(int n)
{
    if (selectioncount < 2 || n < 1) return false;
    const uint16_t s = entry(1)->stave;
    for (int32_t i = 1; i <= selectioncount; ++i)
        if (entry(i)->stave != s || !noteat(s, entry(i)->object)) return false;
    sortselection();
    std::vector<int> kept;
    int32_t previousx = 0;
    for (int32_t i = 1; i <= selectioncount; ++i) {
        const int32_t x = objectat(s, entry(i)->object)->x;
        if (i == 1 || x != previousx) kept.push_back(entry(i)->object);
        previousx = x;
    }
    const Tobjectrecord &first = *objectat(s, kept.front());
    int32_t units = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const Tobjectrecord &o = *objectat(s, kept[i]);
        if (i > 0 && unselectedvoicenotebetween(s, first.x, o.x, first.note.nsize, first.note.s)) return false;
        units += tupletunits(o.note.d);
    }
    return units % n == 0;
}

bool isbeamcandidate(uint16_t s, int k)
{
    const Tnotedata *n = noteat(s, k);
    return n && n->s <= 1 && n->showtail;
}

int tupletbutton(bool &enabled)
{
    enabled = true;
    if (dupletselection()) return 2;
    if (tupletpossible(5)) return 5;
    enabled = tupletpossible(3);
    return 3;
}

void beamselection()
{
    sortselection();
    if (selectioncount < 1) return;
    const uint16_t s = entry(1)->stave;
    for (int32_t i = 1; i <= selectioncount; ++i)
        if (entry(i)->stave != s) return;
    if (selectioncount == 1) {
        focusstave = s;
        focusobject = entry(1)->object;
        uihooks().togglefocusbeam();
        return;
    }
    int previous = 0;
    for (int32_t i = 1; i <= selectioncount; ++i) {
        const int k = entry(i)->object;
        if (!isbeamcandidate(s, k)) continue;
        Tnotedata *n = noteat(s, k);
        if (previous == 0) {
            previous = k;
            continue;
        }
        if (n->rest) continue;
        noteat(s, previous)->b_rt = uint8_t(k);
        n->b_lf = uint8_t(previous);
        previous = k;
    }
}

void unbeamselection()
{
    for (int32_t i = 1; i <= selectioncount; ++i) {
        const Tselectionentry *e = entry(i);
        Tnotedata *n = e ? plainnoteat(e->stave, e->object) : nullptr;
        if (!n || n->b_lf == 0) continue;
        const int ps = n->b_bup ? e->stave - 1 : n->b_bdn ? e->stave + 1 : e->stave;
        if (Tnotedata *p = noteat(ps, n->b_lf)) {
            p->b_rt = 0;
            p->boup = p->bodn = false;
        }
        n->b_lf = 0;
        n->b_bup = n->b_bdn = false;
    }
}

void cleanselectiontielinks()
{
    for (int32_t i = 1; i <= selectioncount; ++i) {
        const Tselectionentry *e = entry(i);
        Tnotedata *n = e ? plainnoteat(e->stave, e->object) : nullptr;
        if (!n) continue;
        // Only a tie between notes of one pitch can be found again across
        // the break; any other link is dropped.
        if (n->t_lf != 0 && n->t_lf != tieacrosssystem && !isselected(e->stave, n->t_lf)) {
            Tnotedata *p = noteat(e->stave, n->t_lf);
            const bool same = p && p->p == n->p;
            if (p) p->t_rt = same ? tieacrosssystem : 0;
            n->t_lf = same ? tieacrosssystem : 0;
        }
        if (n->t_rt != 0 && n->t_rt != tieacrosssystem && !isselected(e->stave, n->t_rt)) {
            Tnotedata *p = noteat(e->stave, n->t_rt);
            const bool same = p && p->p == n->p;
            if (p) p->t_lf = same ? tieacrosssystem : 0;
            n->t_rt = same ? tieacrosssystem : 0;
        }
    }
}

namespace {

// The note of pitch p among the normal-size notes and rests at the first x
// met walking from k by step; 0 when that column holds none, -1 when there
// is no such column (the tie still crosses the break).
int neighbourofpitch(uint16_t s, int k, int step, int8_t p)
{
    const Tstaverecord &r = *staves[s];
    const int32_t x = r.objects[k].x;
    int32_t column = -1;
    for (int i = k + step; i >= 1 && i <= lastobject(r); i += step) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != oknote || o.note.nsize != 0 || o.x == x) continue;
        if (column >= 0 && o.x != column) break;
        column = o.x;
        if (!o.note.rest && o.note.p == p) return i;
    }
    return column >= 0 ? 0 : -1;
}

} // namespace

// A tie joins a note to the next column's note of its pitch; with none
// there the marker is dropped rather than tying to a later note, and with
// no column at all it still crosses the break.
void tiepartnerbefore(uint16_t s, int k)
{
    Tnotedata *n = noteat(s, k);
    if (!n) return;
    const int i = neighbourofpitch(s, k, -1, n->p);
    if (i <= 0) {
        if (i == 0) n->t_lf = 0;
        return;
    }
    staves[s]->objects[i].note.t_rt = uint8_t(k);
    n->t_lf = uint8_t(i);
}

void tiepartnerafter(uint16_t s, int k)
{
    Tnotedata *n = noteat(s, k);
    if (!n) return;
    const int i = neighbourofpitch(s, k, 1, n->p);
    if (i <= 0) {
        if (i == 0) n->t_rt = 0;
        return;
    }
    staves[s]->objects[i].note.t_lf = uint8_t(k);
    n->t_rt = uint8_t(i);
}

int resolvependingties(uint16_t a, uint16_t b)
{
    for (int s = std::max<int>(a, 1); s <= b && s <= stavecount; ++s) {
        if (!staves[s]) continue;
        compactstave(uint16_t(s), true);
        for (int k = 1; k <= lastobject(*staves[s]); ++k) {
            Tnotedata *n = plainnoteat(s, k);
            if (!n) continue;
            if (n->t_lf == tieacrosssystem) tiepartnerbefore(uint16_t(s), k);
            if (n->t_rt == tieacrosssystem) tiepartnerafter(uint16_t(s), k);
        }
    }
    return 0;
}

} // namespace sv
