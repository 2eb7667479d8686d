/*
 * Answers questions about the selected notes and about single notes: which value of a field they
 * share, whether they can be beamed, and how ties, slurs and beams link them. Nothing here changes
 * the score. Lookups go through noteat, which yields null for a bad stave or slot, so a link can
 * be followed first and judged by the result. The functions that find a shared value hand a field
 * reader to common, which walks the selection.
 */
#include "model/noteselection.h"

#include "model/score.h"
#include "model/session.h"
#include "model/stavelookups.h"

#include <functional>

namespace sv {

namespace {

// Staves and slots count from 1, so 0, which the link fields use for no link, gives null, as does
// an absent stave. The pointer leads into the score's own record and is not a copy.
const Tobjectrecord *objectat(const Tscore &score, uint16_t s, int k)
{
    if (s < 1 || s > score.stavecount || !score.staves[s]) return nullptr;
    const Tstaverecord &r = *score.staves[s];
    if (k < 1 || k > lastobject(r)) return nullptr;
    return &r.objects[k];
}

// Rests pass too, since they have the same object type and differ by the rest flag; callers that
// need a pitch test that flag themselves.
const Tnotedata *noteat(const Tscore &score, uint16_t s, int k)
{
    const Tobjectrecord *o = objectat(score, s, k);
    return o && o->typ == oknote ? &o->note : nullptr;
}

// A beam link stores only a slot; these flags tell its stave, s + 1 for down and s - 1 for up.
// From stave 1, up gives 0, which noteat refuses.
uint16_t backstave(uint16_t s, const Tnotedata &n) { return n.b_bdn ? uint16_t(s + 1) : n.b_bup ? uint16_t(s - 1) : s; }
uint16_t onstave(uint16_t s, const Tnotedata &n) { return n.bodn ? uint16_t(s + 1) : n.boup ? uint16_t(s - 1) : s; }

// Calls f for every selected note or rest until it returns false.
void eachselectednote(const Tscore &score, const Tsession &session,
                      const std::function<bool(uint16_t, int, const Tnotedata &)> &f)
{
    for (int32_t i = 1; i <= session.selectioncount && i < int32_t(session.selection.size()); ++i) {
        const Tselectionentry &e = session.selection[size_t(i)];
        if (const Tnotedata *n = noteat(score, e.stave, e.object))
            if (!f(e.stave, e.object, *n)) return;
    }
}

// Values are compared with the first one and the walk stops at a difference: dots 1, 1, 2 give
// nochange, while 1, 1 give 1. A selection without notes also gives nochange.
template <class T>
T common(const Tscore &score, const Tsession &session, T nochange,
         const std::function<T(uint16_t, int, const Tnotedata &)> &field)
{
    bool first = true, same = true;
    T value = nochange;
    eachselectednote(score, session, [&](uint16_t s, int k, const Tnotedata &n) {
        const T v = field(s, k, n);
        if (first) value = v;
        else if (v != value) same = false;
        first = false;
        return same;
    });
    return first || !same ? nochange : value;
}

} // namespace

// Stricter than common, which skips objects other than notes: here one such object makes the
// answer false.
bool allrests(const Tscore &score, const Tsession &session)
{
    if (session.selectioncount < 1) return false;
    for (int32_t i = 1; i <= session.selectioncount && i < int32_t(session.selection.size()); ++i) {
        const Tnotedata *n = noteat(score, session.selection[size_t(i)].stave, session.selection[size_t(i)].object);
        if (!n || !n->rest) return false;
    }
    return true;
}

bool canbeamselection(const Tscore &score, const Tsession &session)
{
    if (session.selectioncount < 1 || session.selection.size() < 2) return false;
    const Tselectionentry first = session.selection[1];
    const Tnotedata *f = noteat(score, first.stave, first.object);
    // Only fixed stems, up (0) or down (1), qualify, and code 4, the quaver, is the longest length
    // accepted. The first entry must not be a rest; later ones may be, if stave and stem match.
    if (!f || f->rest || f->s > 1 || f->d < 4) return false;
    for (int32_t i = 2; i <= session.selectioncount && i < int32_t(session.selection.size()); ++i) {
        const Tselectionentry &e = session.selection[size_t(i)];
        const Tnotedata *n = noteat(score, e.stave, e.object);
        if (!n || e.stave != first.stave || n->s != f->s || n->d < 4) return false;
    }
    return true;
}

uint8_t commonduration(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 8, [](uint16_t, int, const Tnotedata &n) { return n.d; });
}

uint8_t commonstem(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 4, [](uint16_t, int, const Tnotedata &n) { return n.s; });
}

int32_t commondots(const Tscore &score, const Tsession &session)
{
    return common<int32_t>(score, session, -1, [](uint16_t, int, const Tnotedata &n) { return int32_t(n.dots); });
}

uint8_t commonnotesize(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 6, [](uint16_t, int, const Tnotedata &n) { return n.nsize; });
}

int32_t commonstemlength(const Tscore &score, const Tsession &session)
{
    return common<int32_t>(score, session, INT32_MAX,
                           [](uint16_t, int, const Tnotedata &n) { return int32_t(n.linc); });
}

uint8_t commonheadshape(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 15, [](uint16_t, int, const Tnotedata &n) { return n.head; });
}

uint8_t commonstaccato(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 5, [](uint16_t, int, const Tnotedata &n) { return n.stac; });
}

uint8_t commonaccent(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 7, [](uint16_t, int, const Tnotedata &n) { return n.emp; });
}

uint8_t commontie(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 3,
                           [&score](uint16_t s, int k, const Tnotedata &) { return tiestate(score, s, k); });
}

uint8_t commonslur(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 3,
                           [&score](uint16_t s, int k, const Tnotedata &) { return slurstate(score, s, k); });
}

// The answer inverts the flag: 0 when xautosh is set, 1 when clear, 2 when mixed.
uint8_t commonautoshorten(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 2,
                           [](uint16_t, int, const Tnotedata &n) { return uint8_t(n.xautosh ? 0 : 1); });
}

uint8_t commonheadcolour(const Tscore &score, const Tsession &session)
{
    return common<uint8_t>(score, session, 2,
                           [](uint16_t, int, const Tnotedata &n) { return uint8_t(n.white ? 1 : 0); });
}

// Ties and slurs share the link t_lf, and equal pitch makes it a tie: pitch 60 linked back to 60
// gives 1 (t_ov set) or 2 here and 0 in slurstate; linked back to 62, the reverse.
uint8_t tiestate(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    if (!n || n->t_lf == 0) return 0;
    // tieacrosssystem is a marker, not a slot, so there is no partner pitch to compare; it counts
    // as a tie, and slurstate returns 0 for it.
    if (n->t_lf != tieacrosssystem) {
        const Tnotedata *p = noteat(score, s, n->t_lf);
        if (!p || p->rest || p->p != n->p) return 0;
    }
    return n->t_ov ? 1 : 2;
}

uint8_t slurstate(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    if (!n || n->t_lf == 0 || n->t_lf == tieacrosssystem) return 0;
    const Tnotedata *p = noteat(score, s, n->t_lf);
    if (!p || p->rest || p->p == n->p) return 0;
    return n->t_ov ? 1 : 2;
}

// Reads only the second note's backward link, so k1 must be the earlier note. With an up or down
// flag set, b_lf would be a slot on a neighbouring stave that might equal k1 by chance.
bool isbeamedback(const Tscore &score, uint16_t s1, int k1, uint16_t s2, int k2)
{
    const Tnotedata *a = noteat(score, s1, k1), *b = noteat(score, s2, k2);
    return a && b && s1 == s2 && !a->rest && !b->rest && a->d >= 4 && b->d >= 4 && !a->btrem && !b->btrem &&
           b->b_lf == k1 && !b->b_bup && !b->b_bdn;
}

bool intwonotebeam(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    if (!n || (n->b_lf == 0 && n->b_rt == 0)) return false;
    // Back to the group's first note, then count along it.
    uint16_t cs = s;
    int ck = k;
    // The guard ends the walk should the links form a loop. The partner is looked up before
    // moving, so a broken link leaves ck on the last note found.
    for (int guard = 0; guard < objectslots; ++guard) {
        const Tnotedata *c = noteat(score, cs, ck);
        if (!c || c->b_lf == 0) break;
        const uint16_t ps = backstave(cs, *c);
        if (!noteat(score, ps, c->b_lf)) break;
        ck = c->b_lf;
        cs = ps;
    }
    // Asked about slot 5 of a beam over slots 3, 5 and 8, the walk starts again from 3 and counts
    // three, so the answer is false.
    int count = 0;
    for (int guard = 0; guard < objectslots && ck; ++guard) {
        const Tnotedata *c = noteat(score, cs, ck);
        if (!c) break;
        ++count;
        if (c->b_rt == 0) break;
        cs = onstave(cs, *c);
        ck = c->b_rt;
    }
    return count == 2;
}

// The two links must agree in slot and stave, and the outer ends must be free, so two neighbours
// within a longer beam fail. The notes may be given in either order.
bool formtwonotebeam(const Tscore &score, uint16_t s1, int k1, uint16_t s2, int k2)
{
    auto pair = [&score](uint16_t ls, int lk, uint16_t rs, int rk) {
        const Tnotedata *l = noteat(score, ls, lk), *r = noteat(score, rs, rk);
        return l && r && l->b_rt == rk && onstave(ls, *l) == rs && r->b_lf == lk && backstave(rs, *r) == ls &&
               l->b_lf == 0 && r->b_rt == 0;
    };
    return pair(s1, k1, s2, k2) || pair(s2, k2, s1, k1);
}

// A link alone is not enough: the partner must exist, not be a rest and be a quaver or shorter.
// One such side suffices.
bool beamlinkednote(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    if (!n || n->rest || n->d < 4) return false;
    auto beamable = [](const Tnotedata *p) { return p && !p->rest && p->d >= 4; };
    return (n->b_lf && beamable(noteat(score, backstave(s, *n), n->b_lf))) ||
           (n->b_rt && beamable(noteat(score, onstave(s, *n), n->b_rt)));
}

} // namespace sv
