/*
 * Follows and edits the index links that join notes into beams and ties, and brings the notes of a
 * chord into agreement. A link is an object index with 0 for none, and it is stored at both ends,
 * so code that cuts one also has to edit the partner. Small lookups turn a stave and an index into
 * a pointer or null, and the functions built on them then give a neutral result for a position
 * that holds no note. Beam walks go through one chain builder that survives rings. The playback
 * set is built per stave and afterwards only read, so it has to be rebuilt when notes, beams or
 * rests change.
 */
#include "model/notelinks.h"

#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/modelhelpers.h"
#include "model/objects.h"
#include "model/score.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "services/uihooks.h"

#include <algorithm>
#include <set>
#include <utility>

namespace sv {

namespace {

// Staves count from 1 here, so stave 0 gives null, as do a number past stavecount and an empty
// entry in the table.
const Tstaverecord *staveat(const Tscore &score, int s)
{
    return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr;
}
// The bounds checks live in the const overload alone; casting const away is sound because the
// score handed in was not const to begin with.
Tstaverecord *staveat(Tscore &score, int s) { return const_cast<Tstaverecord *>(staveat(std::as_const(score), s)); }

// Note (or rest) k of stave s; null when there is none.
const Tnotedata *noteat(const Tscore &score, int s, int k)
{
    const Tstaverecord *r = staveat(score, s);
    if (!r || k < 1 || k > lastobject(*r) || r->objects[k].typ != oknote) return nullptr;
    return &r->objects[k].note;
}
Tnotedata *noteat(Tscore &score, int s, int k) { return const_cast<Tnotedata *>(noteat(std::as_const(score), s, k)); }

// Rests are turned away here while noteat lets them through. Beam partners are mostly looked up
// with noteat, because a rest can stand inside a beam.
const Tnotedata *plainnoteat(const Tscore &score, int s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    return n && !n->rest ? n : nullptr;
}
Tnotedata *plainnoteat(Tscore &score, int s, int k)
{
    return const_cast<Tnotedata *>(plainnoteat(std::as_const(score), s, k));
}

// A back link's index counts on the stave this returns, not necessarily on s: with s 3 and b_bup
// set the partner is on stave 2, with b_bdn on stave 4. Reading b_lf against the note's own stave
// would find the wrong object.
int backstave(int s, const Tnotedata &n) { return s - n.b_bup + n.b_bdn; }
int onstave(int s, const Tnotedata &n) { return s - n.boup + n.bodn; }

// The notes of the beam chain through (s, k), first to last; a link that
// names no note or comes back to a note already met ends the walk.
std::vector<std::pair<int, int>> beamchain(const Tscore &score, int s, int k)
{
    std::vector<std::pair<int, int>> chain;
    if (!noteat(score, s, k)) return chain;
    // The first walk only finds the head of the chain and records nothing. Inserting into the set
    // fails on a note already met, so a ring of back links stops at the last new note instead of
    // looping for ever.
    std::set<std::pair<int, int>> seen{{s, k}};
    for (;;) {
        const Tnotedata &n = *noteat(score, s, k);
        const int ps = backstave(s, n), pk = n.b_lf;
        if (pk == 0 || !noteat(score, ps, pk) || !seen.insert({ps, pk}).second) break;
        s = ps;
        k = pk;
    }
    // The walk forward passes the same notes again, so the set has to start empty; otherwise the
    // chain would end at its head.
    seen.clear();
    for (;;) {
        chain.push_back({s, k});
        seen.insert({s, k});
        const Tnotedata &n = *noteat(score, s, k);
        const int ns = onstave(s, n), nk = n.b_rt;
        if (nk == 0 || !noteat(score, ns, nk) || seen.count({ns, nk})) break;
        s = ns;
        k = nk;
    }
    return chain;
}

// The cross-stave beam flags of n added to those of into.
void addcrossflags(Tnotedata &into, const Tnotedata &n)
{
    into.b_bup |= n.b_bup;
    into.b_bdn |= n.b_bdn;
    into.boup |= n.boup;
    into.bodn |= n.bodn;
}

// Overwrites all four flags where addcrossflags only adds, so a direction left over from an
// earlier beam cannot survive.
void copycrossflags(Tnotedata &into, const Tnotedata &from)
{
    into.b_bup = from.b_bup;
    into.b_bdn = from.b_bdn;
    into.boup = from.boup;
    into.bodn = from.bodn;
}

// The direction flags go together with the index. Left behind, they would send the next link
// stored in b_rt to a neighbouring stave.
void cutforward(Tnotedata &n)
{
    n.b_rt = 0;
    n.boup = false;
    n.bodn = false;
}

void cutbackward(Tnotedata &n)
{
    n.b_lf = 0;
    n.b_bup = false;
    n.b_bdn = false;
}

} // namespace

bool payloadhasbeamlinks(const Tnotedata &n) { return n.b_rt != 0 || n.b_lf != 0; }

bool hasbeamlinks(const Tobjectrecord &o) { return o.typ == oknote && payloadhasbeamlinks(o.note); }

// Duration codes rise as values get shorter: 3 is a crotchet, 4 a quaver. That is why a lower
// bound on d means "short enough for a beam".
bool isfreebeamablenote(const Tnotedata &n) { return n.d >= 4 && n.showtail && !n.rest && !payloadhasbeamlinks(n); }

bool isbeamednote(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = plainnoteat(score, s, k);
    if (!n || n->d < 5 || n->b_lf == 0) return false;
    // The partner may be a rest, since noteat does not turn one away; only its duration counts.
    const Tnotedata *partner = noteat(score, backstave(s, *n), n->b_lf);
    return partner && partner->d >= 5;
}

bool tailmarkbeamstart(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    return n && n->b_lf == 0 && n->b_rt != 0 && ((n->emp >= 4 && n->emp <= 6) || (n->stac >= 3 && n->stac <= 4));
}

// Goes by the flags alone and does not ask whether b_rt is set; what is not a note gives s back.
uint16_t forwardbeamstave(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    return n ? uint16_t(onstave(s, *n)) : s;
}

uint16_t backwardbeamstave(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = noteat(score, s, k);
    return n ? uint16_t(backstave(s, *n)) : s;
}

// The chain comes back empty only when (s, k) is no note; the position passed in is then handed
// back unchanged.
void lastbeamnote(const Tscore &score, uint16_t s, int k, uint16_t &stave, int &last)
{
    const std::vector<std::pair<int, int>> chain = beamchain(score, s, k);
    stave = chain.empty() ? s : uint16_t(chain.back().first);
    last = chain.empty() ? k : chain.back().second;
}

void tagchain(Tscore &score, uint16_t s, int k, bool value)
{
    for (auto [cs, ck] : beamchain(score, s, k)) {
        Tnotedata &n = *noteat(score, cs, ck);
        if (n.b_rt != 0) n.flatb = value;
    }
}

void chainstaverange(const Tscore &score, uint16_t s, int k, uint16_t &lo, uint16_t &hi)
{
    // Set before the checks, so that the caller has a valid range on the early return too.
    lo = hi = s;
    const Tnotedata *n = plainnoteat(score, s, k);
    if (!n || n->d < 3) return;
    for (auto [cs, ck] : beamchain(score, s, k)) {
        lo = std::min<uint16_t>(lo, uint16_t(cs));
        hi = std::max<uint16_t>(hi, uint16_t(cs));
    }
}

// lo and hi must hold a range on entry, since they are only widened: 2..2 with a chain reaching
// stave 3 becomes 2..3. The inner call overwrites its outputs, hence the locals a and b.
void chainstaverangeonstave(const Tscore &score, uint16_t s, uint16_t &lo, uint16_t &hi)
{
    const Tstaverecord *r = staveat(score, s);
    if (!r) return;
    for (int k = 1; k <= lastobject(*r); ++k) {
        if (!plainnoteat(score, s, k)) continue;
        uint16_t a, b;
        chainstaverange(score, s, k, a, b);
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
}

bool findnextsystemtiepartner(const Tscore &score, uint16_t s, int k, uint16_t &stave, Tnotedata &payload, int &index)
{
    stave = 0;
    index = 0;
    const Tnotedata *n = plainnoteat(score, s, k);
    if (!n || n->t_rt == 0) return false;
    if (n->t_rt == tieacrosssystem) {
        const uint16_t next = nextsystemstave(score, s);
        const Tstaverecord *r = staveat(score, next);
        if (!r) return false;
        // The search runs from the end, so of several notes that match in position and carry the
        // break mark the one with the highest index is taken.
        for (int j = lastobject(*r); j >= 1; --j) {
            const Tobjectrecord &o = r->objects[j];
            if (isnotenotrest(o) && o.note.p == n->p && o.note.t_lf == tieacrosssystem) {
                stave = next;
                index = j;
                break;
            }
        }
    } else if (plainnoteat(score, s, n->t_rt)) {
        // A tie inside a system stays on its stave, so t_rt indexes the same stave and no flags
        // are consulted.
        stave = s;
        index = n->t_rt;
    }
    if (index == 0) return false;
    payload = score.staves[stave]->objects[index].note;
    return true;
}

void untienote(Tscore &score, uint16_t s, int k)
{
    Tnotedata *n = plainnoteat(score, s, k);
    if (!n) return;
    // The link value picks the branch, so it is cleared only afterwards. Looking up index 0 gives
    // null, which lets the lookup run before the test for a link.
    if (n->t_lf == tieacrosssystem) setprevsystemtie(score, s, n->p, 0);
    else if (Tnotedata *partner = noteat(score, s, n->t_lf); n->t_lf != 0 && partner) partner->t_rt = 0;
    n->t_lf = 0;
    if (n->t_rt != 0) {
        uint16_t ps;
        Tnotedata copy;
        int pk;
        // The partner is found through this note's t_rt, so that link must still be set here; it
        // is zeroed below even when no partner turned up.
        if (findnextsystemtiepartner(score, s, k, ps, copy, pk)) score.staves[ps]->objects[pk].note.t_lf = 0;
    }
    n->t_rt = 0;
}

void unbeamnote(Tscore &score, uint16_t s, int k)
{
    Tnotedata *n = plainnoteat(score, s, k);
    if (!n) return;
    // The partner is cut first, because its stave is worked out from this note's flags and
    // cutbackward clears them. The two halves are independent: cutting backward leaves b_rt and
    // its flags as they were.
    if (n->b_lf != 0) {
        if (Tnotedata *partner = noteat(score, backstave(s, *n), n->b_lf)) cutforward(*partner);
        cutbackward(*n);
    }
    if (n->b_rt != 0) {
        if (Tnotedata *partner = noteat(score, onstave(s, *n), n->b_rt)) cutbackward(*partner);
        cutforward(*n);
    }
}

void matchchordnotes(Tscore &score, uint16_t s, int k)
{
    const Tnotedata *kn = plainnoteat(score, s, k);
    if (!kn) return;
    const Tnotedata source = *kn;
    Tobjectset chord;
    notesatxstemrecord(*score.staves[s], score.staves[s]->objects[k].x, source.s, chord);
    if (chord.count() < 2) return;
    // Members with beam links are noted down, k among them, and cut only after the whole chord has
    // its new values.
    std::vector<int> carriers;
    for (int j = 1; j < objectslots; ++j) {
        if (!chord.test(j)) continue;
        Tnotedata &n = score.staves[s]->objects[j].note;
        if (j != k) {
            n.d = source.d;
            n.dots = source.dots;
            n.emp = source.emp;
            n.stac = source.stac;
            n.linc = source.linc;
            n.flatb = source.flatb;
            n.bar = source.bar;
            n.xautosh = source.xautosh;
        }
        if (payloadhasbeamlinks(n)) carriers.push_back(j);
    }
    // Crotchets and longer take no beam.
    if (source.d <= 3)
        for (int j : carriers) unbeamnote(score, s, j);
}

// Works in two passes: the first gathers the chord's values, the second writes them to each
// member. The highest duration code wins, so codes 4 and 5 with 0 and 1 dots leave both notes with
// code 5 and one dot. If several members hold a link of the same kind, the one with the highest
// index supplies it, while the cross-stave flags add up.
void mergechordsettings(Tscore &score, uint16_t s, int k)
{
    const Tnotedata *kn = plainnoteat(score, s, k);
    if (!kn) return;
    Tobjectset chord;
    notesatxstemrecord(*score.staves[s], score.staves[s]->objects[k].x, kn->s, chord);
    if (chord.count() < 2) return;
    Tnotedata merged{};
    bool strem = false;
    for (int j = 1; j < objectslots; ++j) {
        if (!chord.test(j)) continue;
        const Tnotedata &n = score.staves[s]->objects[j].note;
        merged.d = std::max(merged.d, n.d);
        merged.tbars = std::max(merged.tbars, n.tbars);
        merged.dots = std::max(merged.dots, n.dots);
        if (n.b_lf) merged.b_lf = n.b_lf;
        if (n.b_rt) merged.b_rt = n.b_rt;
        addcrossflags(merged, n);
        merged.singleb |= n.singleb;
        merged.btrem |= n.btrem;
        strem |= n.strem;
    }
    // Asked once, before the second pass starts to rewrite the links, so that every member is
    // treated by the same answer.
    const bool beamed = chordhasbeamedstem(score, s, chord, kn->s);
    for (int j = 1; j < objectslots; ++j) {
        if (!chord.test(j)) continue;
        Tnotedata &n = score.staves[s]->objects[j].note;
        n.d = merged.d;
        n.tbars = merged.tbars;
        n.dots = merged.dots;
        n.b_lf = beamed ? merged.b_lf : 0;
        n.b_rt = beamed ? merged.b_rt : 0;
        copycrossflags(n, beamed ? merged : Tnotedata{});
        n.singleb = beamed && merged.singleb;
        n.btrem = beamed && merged.btrem;
        // A stem tremolo needs no beam: an unbeamed chord keeps it.
        n.strem = strem;
    }
}

// Values combine in different ways: dots and tremolo bars take the maximum, marks and links the
// last nonzero value, flags add up. Fields that are not combined, such as the duration, come from
// the last matching note.
uint8_t chordsummaryat(const Tscore &score, uint16_t s, int32_t x, uint8_t stemset, Tnotedata &out, bool &found)
{
    out = Tnotedata{};
    found = false;
    const Tstaverecord *r = staveat(score, s);
    if (!r) return 0;
    const int last = lastobject(*r);
    Tnotedata sum{};
    bool strem = false;
    for (int j = 1; j <= last; ++j) {
        const Tobjectrecord &o = r->objects[j];
        // stemset is a mask of eight bits, so a stem value above 7 is rejected before the shift. A
        // set of 5 (binary 101) accepts stem values 0 and 2.
        if (!isnotenotrest(o) || o.x != x || o.note.s > 7 || !(stemset & (1u << o.note.s))) continue;
        const Tnotedata &n = o.note;
        out = n;
        found = true;
        sum.dots = std::max(sum.dots, n.dots);
        if (n.b_lf) sum.b_lf = n.b_lf;
        if (n.b_rt) sum.b_rt = n.b_rt;
        if (n.stac) sum.stac = n.stac;
        if (n.emp) sum.emp = n.emp;
        sum.tbars = std::max(sum.tbars, n.tbars);
        sum.btrem |= n.btrem;
        strem |= n.strem;
        addcrossflags(sum, n);
    }
    if (!found) return 0;
    out.dots = sum.dots;
    out.b_lf = sum.b_lf;
    out.b_rt = sum.b_rt;
    out.stac = sum.stac;
    out.emp = sum.emp;
    out.tbars = sum.tbars;
    out.btrem = sum.btrem;
    out.strem = strem;
    copycrossflags(out, sum);
    return sum.tbars;
}

bool chordhasnote(const Tscore &score, uint16_t s, int32_t x, const Tnotedata &n)
{
    const Tstaverecord *r = staveat(score, s);
    if (!r) return false;
    for (int j = 1; j <= lastobject(*r); ++j) {
        const Tobjectrecord &o = r->objects[j];
        if (isnotenotrest(o) && o.x == x && o.note.s == n.s && o.note.p == n.p) return true;
    }
    return false;
}

// The payload's stem is first resolved by stemdirection, then compared with the stem value as
// stored in the chord's notes.
int chordbeamcarrier(const Tscore &score, uint16_t s, int32_t x, const Tnotedata &n)
{
    const Tstaverecord *r = staveat(score, s);
    if (!r) return 0;
    const uint8_t stem = stemdirection(n);
    for (int j = 1; j <= lastobject(*r); ++j) {
        const Tobjectrecord &o = r->objects[j];
        if (isnotenotrest(o) && o.x == x && o.note.s == stem && o.note.b_lf != 0) return j;
    }
    return 0;
}

bool nextbeamtremolo(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = plainnoteat(score, s, k);
    if (!n || n->b_rt == 0) return false;
    // The tremolo is read from the note at the far end of the link: the marks that count are on
    // the note that is beamed back, not on k.
    const Tnotedata *partner = plainnoteat(score, onstave(s, *n), n->b_rt);
    return partner && partner->b_lf != 0 && partner->tbars != 0 && partner->btrem;
}

bool stemtremolo(const Tscore &score, uint16_t s, int k)
{
    const Tnotedata *n = plainnoteat(score, s, k);
    return n && n->tbars != 0 && n->strem;
}

// dm packs two numbers into its low and high bytes. 0x0203 gives 3 and 2, a tuplet; 0x0202 has
// equal halves and 0x0003 lacks one, so neither counts.
bool istuplet(const Tnotedata &n)
{
    const uint8_t lo = n.dm & 0xFF, hi = n.dm >> 8;
    return lo != 0 && hi != 0 && lo != hi;
}

namespace {

// forward chooses the half to clear: t_rt on a stave before the break, t_lf on one after it. Ties
// within the stave hold other values and are left alone.
void clearbreakties(Tscore &score, uint16_t other, int8_t p, bool erase, bool forward)
{
    Tstaverecord *r = staveat(score, other);
    if (!r) return;
    for (int j = 1; j <= lastobject(*r); ++j) {
        Tobjectrecord &o = r->objects[j];
        if (o.typ != oknote || o.note.p != p) continue;
        uint8_t &link = forward ? o.note.t_rt : o.note.t_lf;
        if (link != tieacrosssystem) continue;
        // The hook runs while the link still carries its break mark; the last argument is 0 for
        // the forward half and 1 for the backward half.
        if (erase) uihooks().erasetiehalf(other, j, forward ? 0 : 1);
        link = 0;
    }
}

} // namespace

void clearprevsystemties(Tscore &score, uint16_t s, int8_t p, bool erase)
{
    // An outgoing half on the previous system is a forward link, hence true. A stave number that
    // names no stave ends in clearbreakties without any change.
    clearbreakties(score, prevsystemstave(score, s), p, erase, true);
}

void clearnextsystemties(Tscore &score, uint16_t s, int8_t p, bool erase)
{
    clearbreakties(score, nextsystemstave(score, s), p, erase, false);
}

void clearnotecaches(Tscore &score, uint16_t s)
{
    Tstaverecord *r = staveat(score, s);
    if (!r) return;
    for (int j = 1; j <= lastobject(*r); ++j) {
        Tobjectrecord &o = r->objects[j];
        // Rests pass this test too, so their cached values are dropped along with those of the
        // notes.
        if (o.typ != oknote) continue;
        o.note.stemendx = 0;
        o.note.stemendy = 0;
        o.note.validated = false;
    }
}

// Reads the set that buildchordobjectset last stored and works nothing out itself.
bool instaveobjectset(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = staveat(score, s);
    return r && k >= 0 && k < 256 && r->chordobjectset.test(k);
}

// The first pass adds chords with a beam tremolo, the second adds full-bar rests bar by bar. The
// second depends on barlines standing among the objects in index order, since a bar is whatever
// lies between two of them.
void buildchordobjectset(Tscore &score, uint16_t s)
{
    Tstaverecord *r = staveat(score, s);
    if (!r) return;
    Tobjectset &set = r->chordobjectset;
    set.reset();
    const int n = lastobject(*r);
    for (int k = 1; k <= n; ++k) {
        const Tobjectrecord &o = r->objects[k];
        // A chord already added is skipped, so its other members do not gather it again.
        if (!isnotenotrest(o) || set.test(k)) continue;
        Tobjectset chord;
        // Gathered by x alone, so notes of both stem directions go in together as soon as one of
        // them has the tremolo.
        notesatxrecord(*r, o.x, chord);
        bool tremolo = false;
        for (int j = 1; j < objectslots && !tremolo; ++j) {
            if (!chord.test(j)) continue;
            const Tnotedata &c = r->objects[j].note;
            tremolo = c.b_lf != 0 && c.tbars != 0 && c.btrem;
        }
        if (tremolo) set |= chord;
    }
    // Rests wait here until a barline closes the bar. One rest and two notes put the rest in the
    // set, as do two rests alone; a single rest with music at 0 is left out.
    Tobjectset rests;
    int music = 0;
    for (int k = 1; k <= n; ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (o.typ == okbarline) {
            // A bar of one full-bar rest and nothing else is not played as such.
            if (rests.any() && !(rests.count() == 1 && music == 0)) set |= rests;
            rests.reset();
            music = 0;
        } else if (objectisfullbarrest(score, o)) {
            rests.set(k);
        } else if (o.typ == oknote) {
            ++music;
        }
    }
}

} // namespace sv
