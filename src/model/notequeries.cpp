/*
 * Looks up, counts and compares notes, and places the note being typed into a score together with
 * its beam and tie links. To try a pending object without touching the real score, a partial copy
 * is borrowed from a pool, the object is placed there, and the copy goes back to the pool for the
 * next key. Both the real insertion and the trial depend on the session's template and its
 * inserting flag. The searches mostly return an object index with 0 for no match, which works
 * because objects count from 1.
 */
#include "model/notequeries.h"

#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "model/stavewalk.h"

#include <cstring>
#include <utility>
#include <vector>
#include "model/systems.h"
#include "model/edit.h"
#include "model/modelhelpers.h"
#include "model/undo.h"
#include "model/conversions.h"
#include "model/score.h"
#include "model/session.h"
#include "services/library1.h"

#include <climits>
#include <cstdlib>
#include <type_traits>

namespace sv {

namespace {

// Const as the score it is asked of.
template <class Score>
auto *stavep(Score &score, int s)
{
    using Record = std::conditional_t<std::is_const_v<Score>, const Tstaverecord, Tstaverecord>;
    // Unlike a lookup that starts at 1, this one accepts stave 0, so a function that must not
    // touch stave 0 tests for it separately.
    return static_cast<Record *>(s >= 0 && s <= score.stavecount ? score.staves[s].get() : nullptr);
}

bool isplainnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

// Rests are returned as well; only the index range and the object type are checked.
template <class Score>
auto *noteat(Score &score, int s, int k)
{
    auto *r = stavep(score, s);
    return r && k >= 1 && k <= lastobject(*r) && r->objects[k].typ == oknote ? &r->objects[k].note : nullptr;
}

// Bit v of the mask stands for size v, so a mask of 5 accepts sizes 0 and 2. Sizes from 8 up are
// refused before the shift.
bool insizes(uint8_t sizes, uint8_t nsize) { return nsize < 8 && (sizes >> nsize) & 1; }

} // namespace

// With stem 0 the note with the greatest p wins, with any other stem value the one with the
// smallest: of p 3 and p 7 that is 7 for stem 0 and 3 for stem 1. Equal positions keep the lower
// index.
int chordmainnote(const Tscore &score, uint16_t s, int32_t x, uint8_t stem)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r || s == 0) return 0;
    int best = 0;
    for (int k = 1; k <= lastobject(*r); ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (!isplainnote(o) || o.x != x || o.note.s != stem) continue;
        if (!best) best = k;
        else if (stem == 0 ? o.note.p > r->objects[best].note.p : o.note.p < r->objects[best].note.p) best = k;
    }
    return best;
}

// Moves the links held by the other members of a chord to its main note and points the partners at
// that note. If two members hold a link of the same kind, the later one by index ends up on the
// main note. A single note has nothing to gather.
bool gatherchordbeamlinks(Tscore &score, uint16_t s, int32_t x, uint8_t stem)
{
    Tobjectset chord;
    notesatxstem(score, s, x, stem, chord);
    if (chord.count() < 2) return false;
    const int main = chordmainnote(score, s, x, stem);
    if (!main) return false;
    Tstaverecord &r = *score.staves[s];
    bool moved = false;
    for (int k = 1; k <= lastobject(r); ++k) {
        if (!chord.test(k) || k == main) continue;
        Tnotedata &m = r.objects[k].note;
        if (m.b_rt) {
            // The partner's stave comes from the member that held the link, because the index is
            // only valid on that stave.
            const int ps = m.boup ? s - 1 : m.bodn ? s + 1 : s;
            if (Tnotedata *partner = noteat(score, ps, m.b_rt)) partner->b_lf = uint8_t(main);
            r.objects[main].note.b_rt = m.b_rt;
            m.b_rt = 0;
            moved = true;
        }
        if (m.b_lf) {
            const int ps = m.b_bup ? s - 1 : m.b_bdn ? s + 1 : s;
            if (Tnotedata *partner = noteat(score, ps, m.b_lf)) partner->b_rt = uint8_t(main);
            r.objects[main].note.b_lf = m.b_lf;
            m.b_lf = 0;
            moved = true;
        }
    }
    return moved;
}

namespace {

// The pending note in slot `last` takes over the beam of the chord note
// with its stem.
void takechordbeam(Tscore &score, const Tsession &session, uint16_t s, int last)
{
    Tstaverecord &r = *score.staves[s];
    Tnotedata &nn = r.objects[last].note;
    Tobjectset chord;
    notesatx(score, s, session.inserttemplate.x, chord);
    // Slot `last` is the pending note itself and is left out of the search.
    for (int j = 1; j < last; ++j) {
        if (!chord.test(size_t(j))) continue;
        Tnotedata &old = r.objects[j].note;
        if (old.s != stemdirection(nn) || old.b_lf == 0) continue;
        nn.b_lf = old.b_lf;
        nn.b_bup = old.b_bup;
        nn.b_bdn = old.b_bdn;
        // Worked out before the flags of the old note are cleared just below.
        const uint16_t ps = old.b_bup ? uint16_t(s - 1) : old.b_bdn ? uint16_t(s + 1) : s;
        old.b_lf = 0;
        old.b_bup = old.b_bdn = false;
        if (ps >= 1 && ps <= score.stavecount && score.staves[ps] && nn.b_lf < objectslots) {
            Tnotedata &partner = score.staves[ps]->objects[nn.b_lf].note;
            partner.b_rt = uint8_t(last);
            // The two ends name opposite directions: a note on stave 3 that reaches back to stave
            // 2 has b_bup set, while its partner on stave 2 reaches on with bodn.
            if (nn.b_bup) partner.bodn = true;
            if (nn.b_bdn) partner.boup = true;
        }
        // The first chord note with a back link gives up its beam and the search ends.
        break;
    }
}

} // namespace

void placependingnote(Tscore &score, const Tsession &session, uint16_t s, int32_t x, bool show)
{
    Tstaverecord *r = stavep(score, s);
    if (!r || s == 0) return;
    Tobjectrecord t = session.inserttemplate;
    // The gathering runs whether or not an insertion is going on, because it comes first in the
    // condition. When links moved, the pending note in the last slot may have received them, so it
    // is read back; writing the plain template over it would lose them.
    if (gatherchordbeamlinks(score, s, x, t.note.s) && session.inserting && r->nobj >= 1)
        t = r->objects[lastobject(*r)];
    if (session.inserting && r->nobj >= 1) r->objects[lastobject(*r)] = t;
    const int last = lastobject(*r);
    if (show && session.inserting && last >= 1 && last < objectslots) {
        r->objects[last] = t;
        takechordbeam(score, session, s, last);
    }
    // Comes last, since the links that decide the stems have just changed.
    invalidatechordstems(score, s, x);
}

namespace {

// Stave of the note a backward beam link of n reaches.
uint16_t backwardstave(uint16_t s, const Tnotedata &n)
{
    // With both flags set the stave above wins, because b_bup is tested first.
    return n.b_bup ? uint16_t(s - 1) : n.b_bdn ? uint16_t(s + 1) : s;
}

} // namespace

// Appends the template as a new object and returns its slot, or 0 when nothing is being inserted,
// the stave is unusable or the stave is full. The new slot is at most objectslots - 1, the last
// index an object can have.
int placepending(Tscore &score, const Tsession &session)
{
    Tstaverecord *r = stavep(score, session.currentstave);
    if (!session.inserting || !r || session.currentstave == 0 || r->nobj >= objectslots - 1) return 0;
    const uint16_t s = session.currentstave;
    const Tobjectrecord &t = session.inserttemplate;
    const int slot = ++r->nobj;
    r->objects[slot] = t;
    // Called after the count has grown, so that the new accidental takes part.
    if (t.typ == okaccidental) linkaccidentals(score, s);
    if (!isplainnote(t)) return slot;
    const Tnotedata &n = t.note;
    // The old back beams of the chord are cut before the new note's own link is written. In the
    // other order, a partner shared by both would first be pointed at the new slot and then have
    // that link zeroed.
    if (session.pendingunbeam) {
        Tobjectset chord;
        notesatxstem(score, s, t.x, n.s, chord);
        for (int j = 1; j < slot; ++j) {
            if (!chord.test(size_t(j))) continue;
            Tnotedata &m = r->objects[j].note;
            if (!m.b_lf) continue;
            if (Tnotedata *partner = noteat(score, backwardstave(s, m), m.b_lf)) {
                partner->b_rt = 0;
                partner->boup = partner->bodn = false;
            }
            m.b_lf = 0;
            m.b_bup = m.b_bdn = false;
        }
    }
    if (n.b_lf)
        if (Tnotedata *partner = noteat(score, backwardstave(s, n), n.b_lf)) partner->b_rt = uint8_t(slot);
    // A tie over a system break is marked on the previous system. A tie within the stave must name
    // an earlier object than the new slot, and that object must be a note, before its forward link
    // is written.
    if (n.t_lf == tieacrosssystem) setprevsystemtie(score, s, n.p, tieacrosssystem);
    else if (n.t_lf && n.t_lf < slot && r->objects[n.t_lf].typ == oknote) r->objects[n.t_lf].note.t_rt = uint8_t(slot);
    return slot;
}

namespace {

// Copies made around a stave, lent out or kept for the next. A kept copy
// keeps its stave records: the next key mostly finds the same staves, and
// comparing one costs far less than copying it afresh.
struct Tlentscratch {
    // Held by pointer, so the score keeps its address when the pool grows; Tscratchreturn
    // recognises a copy by that address.
    std::unique_ptr<Tscore> score;
    std::vector<uint16_t> held;                       // staves present, stave 0 among them
    std::vector<std::unique_ptr<Tstaverecord>> spare; // records kept for reuse
    // Set by lendaround and cleared by Tscratchreturn; the contents stay for the next loan.
    bool lent = false;
};
// One pool for the whole run. It grows only when every copy is out, so it ends up as large as the
// greatest number lent at once.
std::vector<Tlentscratch> &scratchpool()
{
    static std::vector<Tlentscratch> pool;
    return pool;
}

// The plain fields are compared as raw bytes, padding included. Two staves with equal fields can
// thus count as different, which costs a needless copy but never leaves an outdated one.
bool samestave(const Tstaverecord &a, const Tstaverecord &b)
{
    return std::memcmp(static_cast<const Tstavefields *>(&a), static_cast<const Tstavefields *>(&b),
                       sizeof(Tstavefields)) == 0 &&
           a.objects.sameas(b.objects);
}

// The copy's stave t becomes the score's, copied only where it differs.
void copystave(Tlentscratch &e, const Tscore &score, uint16_t t)
{
    std::unique_ptr<Tstaverecord> &mine = e.score->staves[t];
    if (!mine) {
        // A spare record still holds an older stave; it is taken to save an allocation and
        // overwritten in full below.
        if (!e.spare.empty()) {
            mine = std::move(e.spare.back());
            e.spare.pop_back();
        } else {
            mine = std::make_unique<Tstaverecord>();
        }
    } else if (samestave(*mine, *score.staves[t])) {
        return;
    }
    *mine = *score.staves[t];
}

// Lends a kept copy holding stave 0 and staves first..last as the score has
// them, every other stave absent.
Tscore *lendaround(const Tscore &score, uint16_t first, uint16_t last)
{
    Tlentscratch *e = nullptr;
    // Any free copy will do, but one whose highest held stave is also `last` is preferred, as it
    // probably holds the same staves already. held is filled in ascending order, so its back is
    // the highest.
    for (Tlentscratch &c : scratchpool())
        if (!c.lent && (!e || (!c.held.empty() && c.held.back() == last))) e = &c;
    if (!e) {
        // Growing the vector can move its entries, so the pointer is taken only after the push.
        scratchpool().push_back({std::make_unique<Tscore>()});
        e = &scratchpool().back();
    }
    e->lent = true;
    Tscore &copy = *e->score;
    const auto wanted = [&](uint16_t t) { return score.staves[t] && (t == 0 || (t >= first && t <= last)); };
    // Unwanted staves are moved to the spares before any copying, so that copystave can reuse them
    // at once and the copy holds nothing outside the range.
    for (uint16_t t : e->held)
        if (!wanted(t) && copy.staves[t]) e->spare.push_back(std::move(copy.staves[t]));
    e->held.clear();
    // Jumps from stave 0 straight to first: for 5..7 it visits 0, 5, 6 and 7. An empty range,
    // 1..0, visits stave 0 alone. The 32-bit counter can step past the highest 16-bit stave number
    // without wrapping.
    for (uint32_t t = 0; t <= score.stavecount && t <= last; t = t == 0 ? first : t + 1)
        if (wanted(uint16_t(t))) {
            copystave(*e, score, uint16_t(t));
            e->held.push_back(uint16_t(t));
        }
    if (!copy.scorefonts.sameas(score.scorefonts)) copy.scorefonts = score.scorefonts;
    return &copy;
}

} // namespace

// Only marks the copy as free; the pool keeps ownership and nothing is destroyed. A pointer that
// is not from the pool matches no entry and has no effect.
void Tscratchreturn::operator()(Tscore *score) const
{
    for (Tlentscratch &e : scratchpool())
        if (e.score.get() == score) e.lent = false;
}

Tscratchscore scratchscore(const Tscore &score, uint16_t around)
{
    return scratchscore(score, around, around);
}

Tscratchscore scratchscore(const Tscore &score, uint16_t from, uint16_t to)
{
    // Only stave 0 and the staves' systems and the systems either side are
    // there, so that a key costs the same on any score.
    uint16_t first = 1, last = 0;
    // When the staves are unusable or in the wrong order, the range stays empty and the copy has
    // stave 0 at most.
    if (isstave(score, from) && isstave(score, to) && from <= to) {
        uint16_t ignored = 0;
        first = from;
        last = to;
        systemextent(score, from, first, ignored);
        systemextent(score, to, ignored, last);
        // Widens by one system on each side. With systems of three staves and both ends on stave
        // 5, the range is first 4..6; looking up staves 3 and 7 then makes it 1..9.
        if (first > 1) systemextent(score, uint16_t(first - 1), first, ignored);
        if (last < score.stavecount) systemextent(score, uint16_t(last + 1), ignored, last);
    }
    Tscratchscore held(lendaround(score, first, last));
    // The copy may have served another loan, so its old system list is emptied first.
    held->systemlist.clear();
    held->systemlistcount = 0;
    // The full count is kept, so stave numbers mean the same as in the real score; staves outside
    // the range are null, and code that uses the copy must expect that.
    held->stavecount = score.stavecount;
    copyscorewide(*held, score);
    return held;
}

Tplacedpending placedpending(const Tscore &score, const Tsession &session)
{
    Tplacedpending placed{scratchscore(score, session.currentstave)};
    // A slot of 0 tells that nothing was placed; the copy is returned all the same.
    placed.slot = placepending(*placed.score, session);
    return placed;
}

void unifychordduration(Tscore &score, uint16_t s, int32_t x, uint8_t stem)
{
    Tstaverecord *r = stavep(score, s);
    if (!r || s == 0) return;
    // -1 stands for "no such note", as 0 is a valid duration code. Codes 3 and 5 in one chord both
    // become 5.
    int largest = -1;
    for (int k = 1; k <= lastobject(*r) && r->objects[k].x <= x; ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (isplainnote(o) && o.x == x && o.note.s == stem) largest = std::max<int>(largest, o.note.d);
    }
    if (largest < 0) return;
    for (int k = 1; k <= lastobject(*r); ++k) {
        Tobjectrecord &o = r->objects[k];
        if (isplainnote(o) && o.x == x && o.note.s == stem) o.note.d = uint8_t(largest);
    }
}

// Decides by vote which way the stems of a beamed group go, 0 up and 1 down, with p measured from
// the middle line at 0. The vote is held only for a note with stem value 3, short enough for a
// beam and already linked back; any other note gets its own stemdirection.
uint8_t beamgroupstemdirection(const Tscore &score, uint16_t s, const Tnotedata &note)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r || note.s != 3 || note.rest || note.d < 4 || note.b_lf == 0) return stemdirection(note);
    int n = 1, below = 0, onmiddle = 0, above = 0;
    int highest = note.p, lowest = note.p;
    auto count = [&](const Tnotedata &m) {
        if (m.p < 0) ++below;
        else if (m.p == 0) ++onmiddle;
        else ++above;
        highest = std::max<int>(highest, m.p);
        lowest = std::min<int>(lowest, m.p);
    };
    count(note);
    // A guard of one step per slot ends a walk that meets a damaged cycle.
    int k = note.b_lf;
    for (int guard = 0; k && guard < objectslots; ++guard) {
        const Tnotedata *m = noteat(score, s, k);
        // Indexes are looked up on stave s alone. A note whose forward link leads to another stave
        // is not the neighbour sought, so the count ends there.
        if (!m || m->boup || m->bodn) break;
        count(*m);
        ++n;
        k = m->b_lf;
    }
    k = note.b_rt;
    for (int guard = 0; k && guard < objectslots; ++guard) {
        const Tnotedata *m = noteat(score, s, k);
        // The same test on the way forward, made with the back flags.
        if (!m || m->b_bup || m->b_bdn) break;
        count(*m);
        ++n;
        k = m->b_rt;
    }
    // No neighbour could be counted, so the note decides for itself.
    if (n == 1) return stemdirection(note);
    // Compares the two extremes, a tie going to the upper one: p -3 and 2 give false and stems up,
    // p -3 and 3 give true and stems down.
    const bool fartherup = std::abs(highest) >= std::abs(lowest);
    if (n == 2) {
        if (below == 2) return 0;
        if (onmiddle == 0) return fartherup ? 1 : 0;
        if (onmiddle == 1) return below == 1 ? 1 : 0;
        return 1;
    }
    // From three notes on, the majority decides and notes on the middle line count with those
    // above. For p -4, 0 and 1 that is 2 against 1, so the stems go down.
    const int a = onmiddle + above, b = below;
    if (b < a) return 1;
    if (b == a) return fartherup ? 1 : 0;
    return 0;
}

int nearestbeamablenote(const Tstaverecord &r, const Tnotedata &newnote, int32_t x)
{
    // Works on a copy with its stem direction fixed, so that it can be compared with the stems
    // stored in the stave.
    Tnotedata fixed = newnote;
    fixstemdirection(fixed);
    int best = 0;
    int32_t bestdistance = INT32_MAX;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        // A candidate must lie strictly before x, take a beam, agree in stem and size, have no
        // beam going on from it yet and carry the chord's tail.
        if (!isplainnote(o) || o.x >= x || o.note.d < 4 || o.note.s != fixed.s || o.note.nsize != fixed.nsize ||
            o.note.b_rt != 0 || !o.note.showtail)
            continue;
        if (x - o.x < bestdistance) {
            bestdistance = x - o.x;
            best = k;
        }
    }
    return best;
}

namespace {

// Returns the note with the greatest x before the limit; among notes at one x the lowest index
// stays. Rests reach the predicate too, so it must refuse them where they are unwanted.
template <typename Pred>
int nearestbefore(const Tstaverecord &r, int32_t x, Pred pred)
{
    int best = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == oknote && o.x < x && pred(o.note) && (!best || o.x > r.objects[best].x)) best = k;
    }
    return best;
}

} // namespace

int previoustiepartner(const Tstaverecord &r, int k)
{
    if (k < 1 || k > lastobject(r) || !isnotenotrest(r.objects[k])) return 0;
    const Tobjectrecord &o = r.objects[k];
    const Tnotedata &n = o.note;
    // Two notes can share position and x, one for each part. The tie partner must then also have
    // the same stem value, so that each part is tied to its own earlier note; without a unison the
    // stem does not matter.
    bool unison = false;
    for (int j = 1; j <= lastobject(r) && !unison; ++j)
        unison = j != k && isnotenotrest(r.objects[j]) && r.objects[j].x == o.x && r.objects[j].note.p == n.p;
    return nearestbefore(r, o.x, [&n, unison](const Tnotedata &m) {
        return !m.rest && m.p == n.p && (!unison || m.s == n.s);
    });
}

// Compares the resolved stem direction rather than the stored value, so notes with automatic stems
// are found as well.
int previousnotewithstem(const Tstaverecord &r, uint8_t stem, int32_t x)
{
    return nearestbefore(r, x, [stem](const Tnotedata &n) { return !n.rest && stemdirection(n) == stem; });
}

bool samenotebody(const Tnotedata &a, const Tnotedata &b)
{
    return a.d == b.d && a.p == b.p && a.dots == b.dots && a.s == b.s && a.b_lf == b.b_lf && a.b_rt == b.b_rt &&
           a.rest == b.rest;
}

bool selectionhasduplicatenotes(const Tscore &score, const Tsession &session)
{
    // Entries can point at objects that are gone or are not notes, so each is checked against the
    // stave before it is compared.
    auto selected = [&score, &session](int32_t i, Tobjectrecord &o) {
        const Tselectionentry &e = session.selection[i];
        const Tstaverecord *r = stavep(score, e.stave);
        if (!r || e.object < 1 || e.object > lastobject(*r)) return false;
        o = r->objects[e.object];
        return isplainnote(o);
    };
    // Entries count from 1, and both the count and the vector's size bound the loop.
    for (int32_t i = 1; i <= session.selectioncount && i < int32_t(session.selection.size()); ++i) {
        Tobjectrecord a;
        if (!selected(i, a)) continue;
        for (int32_t j = i + 1; j <= session.selectioncount && j < int32_t(session.selection.size()); ++j) {
            Tobjectrecord b;
            // Notes up to 4 units apart count as duplicates: x 100 and 104 match, 100 and 105 do
            // not.
            if (selected(j, b) && samenotebody(a.note, b.note) && std::abs(a.x - b.x) < 5) return true;
        }
    }
    return false;
}

// Rests are counted here, unlike in countnotesinsizesetafter.
int32_t countnotesinsizeset(const Tscore &score, uint16_t first, uint16_t last, uint8_t sizes)
{
    int32_t n = 0;
    for (int s = std::max<int>(first, 1); s <= last && s <= score.stavecount; ++s)
        if (const Tstaverecord *r = stavep(score, s))
            for (int k = 1; k <= lastobject(*r); ++k)
                if (r->objects[k].typ == oknote && insizes(sizes, r->objects[k].note.nsize)) ++n;
    return n;
}

// The limit x holds only in the system of the first stave. If that system ends at stave 3, notes
// on stave 4 and beyond count wherever they stand.
int32_t countnotesinsizesetafter(const Tscore &score, uint16_t first, uint16_t last, uint8_t sizes, int32_t x)
{
    const uint16_t firstsystemend = laststaveofsystem(score, first);
    int32_t n = 0;
    for (int s = std::max<int>(first, 1); s <= last && s <= score.stavecount; ++s)
        if (const Tstaverecord *r = stavep(score, s))
            for (int k = 1; k <= lastobject(*r); ++k) {
                const Tobjectrecord &o = r->objects[k];
                if (isplainnote(o) && insizes(sizes, o.note.nsize) && (s > firstsystemend || o.x > x)) ++n;
            }
    return n;
}

// Returns 1 when the range is free of notes and 0 at the first one found; both ends of the x range
// belong to it.
int nonotesbetween(const Tscore &score, uint16_t first, uint16_t last, int32_t xfrom, bool restsalso, int32_t xto)
{
    for (int s = std::max<int>(first, 1); s <= last && s <= score.stavecount; ++s)
        if (const Tstaverecord *r = stavep(score, s))
            for (int k = 1; k <= lastobject(*r); ++k) {
                const Tobjectrecord &o = r->objects[k];
                if (o.x < xfrom || o.x > xto) continue;
                if (isplainnote(o) || (restsalso && (o.typ == oknote || ismultirest(o)))) return 0;
            }
    return 1;
}

int32_t nextnoteorbarline(const Tscore &score, int32_t x, uint16_t s, uint8_t sizes)
{
    uint16_t first = 0, last = 0;
    systemextent(score, s, first, last);
    // Holds the smallest distance from x found on any stave of the system; the largest value means
    // none yet.
    int64_t f = INT32_MAX;
    for (int t = std::max<int>(first, 1); t <= last && t <= score.stavecount; ++t) {
        const Tstaverecord *r = stavep(score, t);
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            const Tobjectrecord &o = r->objects[k];
            if (o.x <= x) continue;
            if (o.typ == oknote && insizes(sizes, o.note.nsize)) {
                // The first hit ends the search of this stave, which relies on its objects being
                // ordered by x.
                f = std::min<int64_t>(f, o.x - x);
                break;
            }
            if (o.typ == okbarline) {
                // A barline counts as standing 10 units earlier: at 500 and asked from 100, the
                // result is 490. Asked from 495 the distance is -5 and the result again 490, which
                // lies before x.
                f = std::min<int64_t>(f, int64_t(o.x) - 10 - x);
                break;
            }
        }
    }
    // Nothing follows: the largest value, not an overflowed sum.
    if (f == INT32_MAX) return INT32_MAX;
    return int32_t(std::clamp<int64_t>(x + f, INT32_MIN, INT32_MAX));
}

int notewithinreach(const Tscore &score, uint16_t s, int k, int32_t distance)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r || k < 1 || k > lastobject(*r)) return 0;
    const int32_t x0 = r->objects[k].x;
    // Returns the first match by index, not the nearest. An object at the same x does not qualify,
    // one exactly at the distance does.
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (i != k && o.typ == oknote && o.x > x0 && o.x - x0 <= distance && (o.note.nsize == 0 || o.note.rest))
            return i;
    }
    return 0;
}

// Bit 0 is left out because objects count from 1.
int chordcount(const Tobjectset &set)
{
    return int(set.count() - (set.test(0) ? 1 : 0));
}

// A which of 0 looks for a forward beam link, any other value for a back link.
int firstlinkedinset(const Tscore &score, uint16_t s, int which, const Tobjectset &set)
{
    const Tstaverecord *r = stavep(score, s);
    if (!r) return 0;
    for (int k = 1; k <= lastobject(*r); ++k)
        if (set.test(k) && r->objects[k].typ == oknote &&
            (which == 0 ? r->objects[k].note.b_rt : r->objects[k].note.b_lf))
            return k;
    return 0;
}

uint32_t timesigatstavestart(const Tscore &score, uint16_t s) { return timesigat(score, s, INT32_MIN); }

// Each dot adds half of the previous addition: 256 ticks become 384, 448 and 480. Multiplying
// before dividing keeps the remainder from being lost early, and more than three dots count as
// none.
int32_t dottedlength(uint8_t code, uint8_t dots)
{
    const int32_t t = durationticks(code);
    switch (dots) {
    case 1: return t * 3 / 2;
    case 2: return t * 7 / 4;
    case 3: return t * 15 / 8;
    default: return t;
    }
}

// Finds the longest plain value that fits into ticks and expresses the length as a ratio to half
// of that value, so that ticks equals half * den / num. Less than one tick gives code 8, the ratio
// 1:1 and false.
bool tickstoduration(int32_t ticks, uint8_t &code, int32_t &num, int32_t &den)
{
    if (ticks < 1) {
        code = 8;
        num = den = 1;
        return false;
    }
    code = ticks >= 1024 ? 0 : ticks >= 512 ? 1 : ticks >= 256 ? 2 : ticks >= 128 ? 3 : ticks >= 64 ? 4
         : ticks >= 32 ? 5 : ticks >= 16 ? 6 : 7;
    // For 96 ticks the code is 4; if that value lasts 64 ticks, h is 32, the common factor 32, num
    // 1 and den 3. An exact 64 gives 1 and 2.
    const int32_t h = durationticks(code) / 2;
    const int32_t g = highestcommonfactor(ticks, h);
    num = h / g;
    den = ticks / g;
    return true;
}

// Applies the chosen settings to every stave as one edit, opened before the first change and
// committed after the last. The result tells whether the score has any note that is not a rest,
// whatever the options were.
bool formatforghb(Tdocument &doc, const Tghboptions &o)
{
    Tscore &score = doc.score;
    Tedit edit(doc, 1, score.stavecount, uorange);
    if (o.temperament) score.scoreoptions.temperament = 4;
    // Comes after the setting above, so remove wins when both are asked for; the stave fields
    // below follow the same order.
    if (o.remove) score.scoreoptions.temperament = 0;
    bool notes = false;
    for (int s = 1; s <= score.stavecount; ++s) {
        Tstaverecord *r = stavep(score, s);
        if (!r) continue;
        if (o.transpose) r->xpose = 1;
        if (o.impliedkey) r->impliedkeysig = 2;
        if (o.sound) r->midiU = r->midiD = 110;
        if (o.remove) {
            r->xpose = 0;
            r->impliedkeysig = 0;
            r->midiU = r->midiD = 0;
        }
        for (int k = 1; k <= lastobject(*r); ++k) {
            Tobjectrecord &ob = r->objects[k];
            if (!isplainnote(ob)) continue;
            notes = true;
            // Stem changes go by size: size 0 can be turned down and size 1 up, while other sizes
            // keep their stems.
            if (ob.note.nsize == 0 && o.largestemdown) ob.note.s = 1;
            if (ob.note.nsize == 1) {
                if (o.gracestemup) ob.note.s = 0;
                if (o.gracethreebeams) ob.note.d = 6;
            }
        }
    }
    edit.commit(Tedit::redrawnone);
    return notes;
}

} // namespace sv
