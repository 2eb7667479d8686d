/*
 * Answers questions about the selected notes, such as whether they can take a beam, tremolo or
 * tuplet, and changes the beam and tie links between notes. The tests go from selection entries
 * through noteat to the note data, and a null pointer there means that the entry names no such
 * note. Links are object indices, 0 for none, and the functions that make or cut one write both of
 * its ends. Ties cut by cleanselectiontielinks hold tieacrosssystem until resolvependingties, run
 * afterwards, looks for a partner again.
 */
#include "model/selectiontests.h"

#include "model/compact.h"
#include "model/notevalues.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/session.h"
#include "services/uihooks.h"

#include <cstdlib>
#include <type_traits>

namespace sv {

namespace {

// Const as the score it is asked of.
template <class Score>
auto *objectat(Score &score, int s, int k)
{
    using Record = std::conditional_t<std::is_const_v<Score>, const Tobjectrecord, Tobjectrecord>;
    // Numbers count from 1 and a stave slot can be empty, so an entry gone stale may end here as
    // null. Both returns need the same cast, because the deduced return type must agree.
    if (s < 1 || s > score.stavecount || !score.staves[s]) return static_cast<Record *>(nullptr);
    Tstaverecord &r = *score.staves[s];
    return k >= 1 && k <= lastobject(r) ? static_cast<Record *>(&r.objects[k]) : nullptr;
}

// Rests pass here too, since they share the kind oknote; plainnoteat is the one that refuses them.
template <class Score>
auto *noteat(Score &score, int s, int k)
{
    auto *o = objectat(score, s, k);
    return o && o->typ == oknote ? &o->note : nullptr;
}

template <class Score>
auto *plainnoteat(Score &score, int s, int k)
{
    auto *n = noteat(score, s, k);
    return n && !n->rest ? n : nullptr;
}

// Null gives false, so a noteat result can be passed in unchecked. Higher duration codes are
// shorter notes, as tupletunits shows.
bool beamable(const Tnotedata *n) { return n && !n->rest && n->d >= 4; }

const Tselectionentry *entry(const Tsession &session, int32_t i)
{
    return i >= 1 && i <= session.selectioncount && i < int32_t(session.selection.size()) ? &session.selection[i]
                                                                                           : nullptr;
}

} // namespace

// Code 0 gives 256 units, 3 gives 32 and 7 gives 2; a code above 7 adds nothing.
int32_t tupletunits(uint8_t d) { return d <= 7 ? 256 >> d : 0; }

bool tremolopairselected(const Tscore &score, const Tsession &session)
{
    if (session.selectioncount != 2) return false;
    const Tselectionentry &e1 = *entry(session, 1), &e2 = *entry(session, 2);
    if (std::abs(int(e1.stave) - int(e2.stave)) > 1) return false;
    const Tnotedata *a = plainnoteat(score, e1.stave, e1.object), *b = plainnoteat(score, e2.stave, e2.object);
    if (!a || !b || a->d != b->d) return false;
    // Each link must be 0 or hold the other note's index: for partners 7 and 9, note 7 may hold 9,
    // but a 12 on either side refuses the pair.
    auto namesother = [](const Tnotedata &n, int other) {
        return (n.b_lf == 0 || n.b_lf == other) && (n.b_rt == 0 || n.b_rt == other);
    };
    if (!namesother(*a, e2.object) || !namesother(*b, e1.object)) return false;
    return std::abs(objectat(score, e1.stave, e1.object)->x - objectat(score, e2.stave, e2.object)->x) >= 20;
}

bool samestavebeampair(const Tscore &score, const Tsession &session)
{
    if (session.selectioncount != 2) return false;
    const Tselectionentry &e1 = *entry(session, 1), &e2 = *entry(session, 2);
    if (e1.stave != e2.stave) return false;
    const Tnotedata *a = noteat(score, e1.stave, e1.object), *b = noteat(score, e2.stave, e2.object);
    if (!beamable(a) || !beamable(b)) return false;
    // The lower index counts as the left note, whichever was selected first. After the swap the
    // two facing sides must be free; links on the outer sides do not matter.
    if (e2.object < e1.object) std::swap(a, b);
    return a->b_rt == 0 && b->b_lf == 0;
}

bool crossstavebeamlinked(const Tscore &score, uint16_t a, int i, uint16_t b, int j)
{
    const Tnotedata *n = noteat(score, a, i), *m = noteat(score, b, j);
    if (!n || !m || n->d < 4 || m->d < 4) return false;
    if (a == b) return n->b_rt == j || n->b_lf == j || m->b_rt == i || m->b_lf == i;
    if (std::abs(int(a) - int(b)) != 1) return false;
    // Stave, index and note must be swapped together, or the flags below would be read for the
    // wrong neighbour. The index alone does not tell the stave: bodn sends a right link down, boup
    // sends it up.
    if (a > b) {
        std::swap(a, b);
        std::swap(i, j);
        std::swap(n, m);
    }
    // n is on the upper stave
    return (n->b_rt == j && n->bodn) || (m->b_rt == i && m->boup);
}

bool crossstavebeampair(const Tscore &score, const Tsession &session)
{
    if (session.selectioncount != 2) return false;
    // Copies, not references, so that putting the upper stave first does not reorder the session's
    // selection.
    Tselectionentry u = *entry(session, 1), l = *entry(session, 2);
    if (u.stave > l.stave) std::swap(u, l);
    if (l.stave - u.stave != 1) return false;
    const Tnotedata *un = noteat(score, u.stave, u.object), *ln = noteat(score, l.stave, l.object);
    if (!beamable(un) || !beamable(ln) || !un->showtail || !ln->showtail) return false;
    // A pair already linked passes before join and distance are looked at, so an existing beam is
    // recognised where a new one would be refused.
    if (crossstavebeamlinked(score, u.stave, u.object, l.stave, l.object)) return true;
    if (!score.staves[u.stave]->join) return false;
    const int32_t ux = objectat(score, u.stave, u.object)->x, lx = objectat(score, l.stave, l.object)->x;
    // At 10 or less apart neither note counts as the left one: 100 and 110 are refused, 100 and
    // 111 go on. Then x decides which sides must be free.
    if (std::abs(ux - lx) <= 10) return false;
    if (lx < ux) return un->b_lf == 0 && ln->b_rt == 0;
    return un->b_rt == 0 && ln->b_lf == 0;
}

// The first entry sets the stave and stem the others must share. Their x is not compared, rests
// pass, and a single entry is enough.
bool selectedbeamablechord(const Tscore &score, const Tsession &session)
{
    if (session.selectioncount < 1) return false;
    const Tselectionentry &e1 = *entry(session, 1);
    const Tnotedata *first = noteat(score, e1.stave, e1.object);
    if (!first || first->d < 4 || first->s > 1) return false;
    for (int32_t i = 2; i <= session.selectioncount; ++i) {
        const Tselectionentry *e = entry(session, i);
        const Tnotedata *n = e ? noteat(score, e->stave, e->object) : nullptr;
        if (!n || e->stave != e1.stave || n->s != first->s || n->d < 4) return false;
    }
    return true;
}

bool beamedbackto(const Tscore &score, uint16_t a, int i, uint16_t b, int j)
{
    const Tnotedata *n = noteat(score, a, i), *m = noteat(score, b, j);
    return beamable(n) && beamable(m) && a == b && m->b_lf == i;
}

bool twonotebeam(const Tscore &score, uint16_t a, int i, uint16_t b, int j)
{
    const Tnotedata *n = noteat(score, a, i), *m = noteat(score, b, j);
    if (!n || !m || a != b) return false;
    return (n->b_rt == j && m->b_rt == 0 && n->b_lf == 0) || (n->b_lf == j && m->b_lf == 0 && n->b_rt == 0);
}

bool twonotebeamend(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    if (!n) return false;
    if (n->b_rt && !n->b_lf) {
        // boup and bodn give the stave of a right partner, b_bup and b_bdn that of a left one. A
        // link upwards from stave 1 leads to stave 0, where noteat gives null and the answer is
        // false.
        const Tnotedata *p = noteat(score, n->boup ? s - 1 : n->bodn ? s + 1 : s, n->b_rt);
        return p && p->b_rt == 0;
    }
    if (n->b_lf && !n->b_rt) {
        const Tnotedata *p = noteat(score, n->b_bup ? s - 1 : n->b_bdn ? s + 1 : s, n->b_lf);
        return p && p->b_lf == 0;
    }
    return false;
}

bool stemsnotmixed(const Tscore &score, uint16_t s, const Tobjectset &set)
{
    bool up = false, down = false;
    // Members that are not notes, and stems other than 0 and 1, have no say, so an empty set
    // counts as unmixed.
    for (int k = 1; k < 256; ++k)
        if (set.test(k))
            if (const Tnotedata *n = noteat(score, s, k)) {
                up |= n->s == 0;
                down |= n->s == 1;
            }
    return !(up && down);
}

bool equaldurationpair(const Tscore &score, const Tsession &session, int n)
{
    if (session.selectioncount != n || n < 1) return false;
    const Tnotedata *first = noteat(score, entry(session, 1)->stave, entry(session, 1)->object);
    if (!first) return false;
    // The first entry is measured with true and the others with false, so swapping the entries can
    // change the answer. The comparison of the durations is exact, with no tolerance.
    const double d = noteduration(*first, true);
    for (int32_t i = 2; i <= n; ++i) {
        const Tnotedata *m = noteat(score, entry(session, i)->stave, entry(session, i)->object);
        if (!m || noteduration(*m, false) != d) return false;
    }
    return true;
}

bool dupletselection(const Tscore &score, const Tsession &session)
{
    return session.selectioncount == 2 && entry(session, 1)->stave == entry(session, 2)->stave &&
           equaldurationpair(score, session, 2);
}

bool tupletendsselected(const Tscore &score, const Tsession &session)
{
    if (session.selectioncount != 2) return false;
    const Tselectionentry &e1 = *entry(session, 1), &e2 = *entry(session, 2);
    return e1.stave == e2.stave && noteat(score, e1.stave, e1.object) && noteat(score, e2.stave, e2.object);
}

bool unselectedvoicenotebetween(const Tscore &score, const Tsession &session, uint16_t s, int32_t x1, int32_t x2,
                                uint8_t size, uint8_t stem)
{
    if (s < 1 || s > score.stavecount || !score.staves[s]) return false;
    const Tstaverecord &r = *score.staves[s];
    bool seen = false;
    int32_t lastx = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        // Both bounds are exclusive: between 100 and 160 a note at 130 is looked at, those at 100
        // and 160 are not. Size and stem together make the voice, and its rests count too.
        if (o.typ != oknote || o.x <= x1 || o.x >= x2 || o.note.nsize != size || o.note.s != stem) continue;
        if (seen && o.x == lastx) continue; // a chord is looked at once, by its first member
        seen = true;
        lastx = o.x;
        if (!isselected(session, s, k)) return true;
    }
    return false;
}

bool tupletpossible(const Tscore &score, Tsession &session, int n)
{
    if (session.selectioncount < 2 || n < 1) return false;
    const uint16_t s = entry(session, 1)->stave;
    // Runs before the sort, so a selection refused here keeps its order. It also ensures that the
    // objectat results below are not null.
    for (int32_t i = 1; i <= session.selectioncount; ++i)
        if (entry(session, i)->stave != s || !noteat(score, s, entry(session, i)->object)) return false;
    // Puts the leftmost note first and brings notes of equal x together. Duplicates can drop out,
    // so selectioncount must be read again afterwards.
    sortselection(score, session);
    std::vector<int> kept;
    int32_t previousx = 0;
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        const int32_t x = objectat(score, s, entry(session, i)->object)->x;
        // One note stands for a whole chord, or its duration would be summed once per member. The
        // test on i covers a first note at x 0.
        if (i == 1 || x != previousx) kept.push_back(entry(session, i)->object);
        previousx = x;
    }
    const Tobjectrecord &first = *objectat(score, s, kept.front());
    int32_t units = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const Tobjectrecord &o = *objectat(score, s, kept[i]);
        if (i > 0 && unselectedvoicenotebetween(score, session, s, first.x, o.x, first.note.nsize, first.note.s))
            return false;
        units += tupletunits(o.note.d);
    }
    // Three notes of code 3 make 96 units, which 3 divides but 5 does not. Unequal notes can pass
    // too: codes 3 and 4 make 48, which 3 divides.
    return units % n == 0;
}

bool isbeamcandidate(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    return n && n->s <= 1 && n->showtail;
}

int tupletbutton(const Tscore &score, Tsession &session, bool &enabled)
{
    enabled = true;
    // Must come before the tupletpossible calls: they can sort the selection, and dupletselection
    // depends on which note is the first entry.
    if (dupletselection(score, session)) return 2;
    if (tupletpossible(score, session, 5)) return 5;
    enabled = tupletpossible(score, session, 3);
    return 3;
}

void beamselection(Tscore &score, Tsession &session)
{
    // Links are made in entry order, so the entries must run from left to right before the loop
    // below.
    sortselection(score, session);
    if (session.selectioncount < 1) return;
    const uint16_t s = entry(session, 1)->stave;
    for (int32_t i = 1; i <= session.selectioncount; ++i)
        if (entry(session, i)->stave != s) return;
    if (session.selectioncount == 1) {
        session.focusstave = s;
        session.focusobject = entry(session, 1)->object;
        uihooks().togglefocusbeam();
        return;
    }
    int previous = 0;
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        const int k = entry(session, i)->object;
        if (!isbeamcandidate(score, s, k)) continue;
        Tnotedata *n = noteat(score, s, k);
        if (previous == 0) {
            previous = k;
            continue;
        }
        if (n->rest) continue;
        // Both ends are written together. Notes 3, 5 and 8 become 3 to 5 and 5 to 8, while the
        // left link of 3 and the right link of 8 keep what they held.
        noteat(score, s, previous)->b_rt = uint8_t(k);
        n->b_lf = uint8_t(previous);
        previous = k;
    }
}

void unbeamselection(Tscore &score, const Tsession &session)
{
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        const Tselectionentry *e = entry(session, i);
        Tnotedata *n = e ? plainnoteat(score, e->stave, e->object) : nullptr;
        // Cuts a selected note from the one on its left. A right link goes when the note at its
        // other end is selected, so selecting just the first note of a beam changes nothing.
        if (!n || n->b_lf == 0) continue;
        // Worked out before the flags are cleared, since they tell the partner's stave. The note's
        // own side is cleared even if no partner is found.
        const int ps = n->b_bup ? e->stave - 1 : n->b_bdn ? e->stave + 1 : e->stave;
        if (Tnotedata *p = noteat(score, ps, n->b_lf)) {
            p->b_rt = 0;
            p->boup = p->bodn = false;
        }
        n->b_lf = 0;
        n->b_bup = n->b_bdn = false;
    }
}

void cleanselectiontielinks(Tscore &score, const Tsession &session)
{
    // A tie with both notes selected is left alone. If 6 is selected and tied right to an
    // unselected 9 of the same pitch, 6 gets the marker in t_rt and 9 in t_lf; with different
    // pitches both get 0.
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        const Tselectionentry *e = entry(session, i);
        Tnotedata *n = e ? plainnoteat(score, e->stave, e->object) : nullptr;
        if (!n) continue;
        // Only a tie between notes of one pitch can be found again across
        // the break; any other link is dropped.
        if (n->t_lf != 0 && n->t_lf != tieacrosssystem && !isselected(session, e->stave, n->t_lf)) {
            Tnotedata *p = noteat(score, e->stave, n->t_lf);
            const bool same = p && p->p == n->p;
            if (p) p->t_rt = same ? tieacrosssystem : 0;
            n->t_lf = same ? tieacrosssystem : 0;
        }
        if (n->t_rt != 0 && n->t_rt != tieacrosssystem && !isselected(session, e->stave, n->t_rt)) {
            Tnotedata *p = noteat(score, e->stave, n->t_rt);
            const bool same = p && p->p == n->p;
            if (p) p->t_lf = same ? tieacrosssystem : 0;
            n->t_rt = same ? tieacrosssystem : 0;
        }
    }
}

namespace {

// The note of pitch p among the normal-size notes and rests of the nearest
// column after k (step 1) or before it (step -1), by x, so that objects an
// edit has just appended are found where they stand; 0 when that column
// holds none, -1 when there is no such column (the tie still crosses the
// break).
int neighbourofpitch(const Tscore &score, uint16_t s, int k, int step, int8_t p)
{
    const Tstaverecord &r = *score.staves[s];
    const int32_t x = r.objects[k].x;
    // Leaves out whatever stands at the x of k, so one chord member cannot become another's
    // partner.
    const auto incolumn = [&](const Tobjectrecord &o) { return o.typ == oknote && o.note.nsize == 0 && o.x != x; };
    int32_t column = -1;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (!incolumn(o) || (step > 0 ? o.x < x : o.x > x)) continue;
        // Closes in on the nearest x of the wanted side. From 100, with notes at 140 and 180, step
        // 1 settles on 140, and a match at 180 is not considered.
        if (column < 0 || (step > 0 ? o.x < column : o.x > column)) column = o.x;
    }
    if (column < 0) return -1;
    int found = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        // A rest helps to choose the column but is no partner, so a rest alone in the next column
        // gives 0.
        if (!incolumn(o) || o.x != column || o.note.rest || o.note.p != p) continue;
        found = i;
        if (step > 0) break; // the nearest in stored order, as a walk from k meets it
    }
    return found;
}

void resolvemarkers(Tscore &score, uint16_t s)
{
    for (int k = 1; k <= lastobject(*score.staves[s]); ++k) {
        Tnotedata *n = plainnoteat(score, s, k);
        if (!n) continue;
        // A partner found here gets its own end written too, so its marker may be gone before the
        // loop reaches it.
        if (n->t_lf == tieacrosssystem) tiepartnerbefore(score, s, k);
        if (n->t_rt == tieacrosssystem) tiepartnerafter(score, s, k);
    }
}

} // namespace

// A tie joins a note to the next column's note of its pitch; with none
// there the marker is dropped rather than tying to a later note, and with
// no column at all it still crosses the break.
void tiepartnerbefore(Tscore &score, uint16_t s, int k)
{
    Tnotedata *n = noteat(score, s, k);
    if (!n) return;
    const int i = neighbourofpitch(score, s, k, -1, n->p);
    if (i <= 0) {
        if (i == 0) n->t_lf = 0;
        return;
    }
    score.staves[s]->objects[i].note.t_rt = uint8_t(k);
    n->t_lf = uint8_t(i);
}

void tiepartnerafter(Tscore &score, uint16_t s, int k)
{
    Tnotedata *n = noteat(score, s, k);
    if (!n) return;
    const int i = neighbourofpitch(score, s, k, 1, n->p);
    if (i <= 0) {
        if (i == 0) n->t_rt = 0;
        return;
    }
    score.staves[s]->objects[i].note.t_lf = uint8_t(k);
    n->t_rt = uint8_t(i);
}

int resolvependingties(Tscore &score, const Tsession &session, uint16_t a, uint16_t b)
{
    for (int s = std::max<int>(a, 1); s <= b && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        // Compaction hands a marker into the next system on to the last
        // note of its pitch: the note an edit has just brought after it
        // must be found first, or the tie would leave from a later note.
        resolvemarkers(score, uint16_t(s));
        compactstave(score, session, uint16_t(s), true);
        // Compaction can pass a marker on to another note, which then needs a search of its own.
        resolvemarkers(score, uint16_t(s));
    }
    return 0;
}

} // namespace sv
