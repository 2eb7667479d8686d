#include "operations/accidentals.h"

#include "model/chordlayout.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/presets.h"
#include "operations/enharmonic.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <vector>

namespace sv {

namespace {

using Tpositionset = std::bitset<256>;

// Kern tables: row the accidental being placed, column the other one, both
// in the order 0, 1, 2, 3, 4, -1, -2, -3, -4.
constexpr int kernlower[9][9] = {
    {0, -4, 0, -7, -7, 0, -5, -10, -5},
    {-3, -10, -10, -10, -10, -6, -8, -12, -7},
    {0, 0, 0, 0, 0, -9, -9, -10, -8},
    {-5, -7, -5, -7, -7, -5, -5, -7, -5},
    {-12, -13, 0, -15, -15, -12, -12, -15, -12},
    {-3, -3, 0, 0, 0, -4, -5, 0, -5},
    {-4, -7, 0, 0, 0, -10, -10, -13, -10},
    {0, 0, 0, 0, 0, -3, -3, -7, 0},
    {-5, 0, 0, 0, 0, -7, -7, -10, -10},
};
constexpr int kernhigher[9][9] = {
    {0, -9, 0, -5, -12, -7, -14, -7, -12},
    {-7, -8, 0, -5, -13, -4, -13, -5, -10},
    {-6, -6, 0, 0, 0, -7, -10, -5, -7},
    {-9, -9, -3, -5, -15, -9, -12, -6, -10},
    {-7, -7, 0, -5, -13, -9, -12, -5, -10},
    {-5, -7, 0, -5, -12, -7, -10, -5, -10},
    {-10, -12, 0, -4, -10, -10, -10, -5, -10},
    {-8, -10, 0, -5, -13, -8, -13, -4, -10},
    {-4, -7, -7, -3, -10, -5, -11, -5, -8},
};

int kernindex(int8_t t)
{
    if (t >= 0 && t <= 4) return t;
    if (t >= -4 && t <= -1) return 4 - t;
    return -1;
}

Tstaverecord *staverecord(const Tscore &score, uint16_t s)
{
    return s <= score.stavecount ? score.staves[s].get() : nullptr;
}


// The accidental object a note links to, or null.
Tobjectrecord *linkedaccidental(Tstaverecord &r, const Tobjectrecord &note)
{
    const int a = note.note.nalink;
    if (a < 1 || a > lastobject(r) || r.objects[a].typ != okaccidental) return nullptr;
    return &r.objects[a];
}

// One chord's working state. Only the positions of the chord's accidentals
// are ever read: the table is filled at those alone.
struct Tarrangement {
    std::array<Taccidentaldata, 256> table;  // by position + 128
    std::array<int, 256> index{};
    Tpositionset shiftedleft;
    int shiftedby = 8; // how far the pushed heads stand left
    std::array<int, 256> xoff{};
};

int accidentaloffset(const Tarrangement &w, int p, const std::vector<int> &placed)
{
    int best = 0;
    const Taccidentaldata &a = w.table[p + 128];
    for (int q : placed) {
        const Taccidentaldata &b = w.table[q + 128];
        const int d = std::abs(p - q);
        const bool lower = p < q;
        int c;
        if (d == 0) c = 10;
        else if (d <= 3) c = accidentalgap(a, b) - d;
        else if (d == 4) {
            const int8_t highertype = lower ? b.atyp : a.atyp;
            c = highertype < 0 ? accidentalkern(lower, a.atyp, b.atyp) : accidentalgap(a, b) - 3;
        } else if (d == 5) c = accidentalkern(lower, a.atyp, b.atyp);
        else c = 0;
        c += w.xoff[q + 128];
        best = std::min(best, c);
    }
    return best;
}

// Whether a head pushed left of a down stem stands level with the glyph of
// the accidental at position p: the accidental then goes left of that head.
bool besidepushedhead(const Tarrangement &w, int p)
{
    const Taccidentaldata &a = w.table[p + 128];
    const uint8_t g = accidentalglyph(a.atyp, a.asz);
    // The glyph's cell stands with its point (20, 32) at the accidental.
    const int top = -4 * p + symboloffsets[g].y + symbolboxes[g].top - 32;
    const int bottom = -4 * p + symboloffsets[g].y + symbolboxes[g].bottom - 32;
    for (size_t q = w.shiftedleft._Find_first(); q < w.shiftedleft.size(); q = w.shiftedleft._Find_next(q)) {
        const int head = -4 * (int(q) - 128);
        if (top <= head + 4 && bottom >= head - 4) return true;
    }
    return false;
}

// A head pushed left of a down stem at p or a step below, or level with
// the sign's glyph: the sign then stands left of that head.
bool besidepushed(const Tarrangement &w, int p)
{
    return w.shiftedleft[p + 128] || (p > -128 && w.shiftedleft[p + 127]) || besidepushedhead(w, p);
}

void placeinorder(Tarrangement &w, std::vector<int> order)
{
    const int p0 = order[0];
    w.xoff[p0 + 128] = besidepushed(w, p0) ? -w.shiftedby : 0;
    for (size_t k = 0; k + 1 < order.size(); ++k)
        if (order[k + 1] == order[k] + 1) std::swap(order[k], order[k + 1]);
    std::vector<int> placed{order[0]};
    // The later signs too: one that interlocks with a sign a fifth or a
    // sixth away could otherwise stand on a pushed head.
    for (size_t k = 1; k < order.size(); ++k) {
        int off = accidentaloffset(w, order[k], placed);
        if (besidepushed(w, order[k])) off = std::min(off, -w.shiftedby);
        w.xoff[order[k] + 128] = static_cast<int8_t>(off);
        placed.push_back(order[k]);
    }
}

int placeaccidentalgroup(Tstaverecord &r, Tarrangement &w, const Tpositionset &group, int32_t x)
{
    std::vector<int> list; // highest first
    for (size_t k = group._Find_first(); k < group.size(); k = group._Find_next(k)) list.push_back(int(k) - 128);
    std::reverse(list.begin(), list.end());
    const int n = static_cast<int>(list.size());
    if (n == 0) return 0;
    std::vector<int> pick;
    switch (n) {
    case 1: pick = {1}; break;
    case 2: pick = {1, 2}; break;
    case 3: pick = {1, 3, 2}; break;
    case 4: pick = {1, 4, 2, 3}; break;
    case 5: pick = {1, 4, 2, 5, 3}; break;
    case 6: pick = {1, 4, 6, 2, 5, 3}; break;
    default:
        pick = {1, n};
        for (int k = 2; k < n; ++k) pick.push_back(k);
        break;
    }
    std::vector<int> order;
    for (int k : pick) order.push_back(list[k - 1]);
    placeinorder(w, order);
    int changed = 0;
    for (int p : list) {
        const int a = w.index[p + 128];
        if (a < 1) continue;
        const int32_t nx = x + static_cast<int8_t>(w.xoff[p + 128]);
        if (r.objects[a].x != nx) {
            r.objects[a].x = static_cast<int16_t>(nx);
            ++changed;
        }
    }
    return changed;
}

} // namespace

uint8_t accidentalglyph(int8_t type, uint8_t size)
{
    const bool normal = size == 0;
    switch (type) {
    case 0: return normal ? 48 : 123;
    case 1: return normal ? 46 : 122;
    case 2: return 47;
    case 3: return 228;
    case 4: return 229;
    case -1: return normal ? 44 : 121;
    case -2: return 45;
    case -3: return 117;
    case -4: return 118;
    default: return 0;
    }
}

int accidentalgap(const Taccidentaldata &a, const Taccidentaldata &b)
{
    const uint8_t ga = accidentalglyph(a.atyp, a.asz), gb = accidentalglyph(b.atyp, b.asz);
    int gap = -((symboloffsets[ga].x + symbolboxes[ga].right) - (symboloffsets[gb].x + symbolboxes[gb].left) + 2);
    if (a.abrk) gap -= 8;
    return gap;
}

int accidentalkern(bool placedlower, int8_t placed, int8_t other)
{
    const int row = kernindex(placed), col = kernindex(other);
    if (row < 0 || col < 0) return 0;
    return placedlower ? kernlower[row][col] : kernhigher[row][col];
}

namespace {

// The accidentals of the notes of chord, all at x. A chord holding a
// hand-placed accidental is left alone and reported through handplaced.
int arrangechordatx(Tscore &score, uint16_t s, int32_t x, const Tobjectset &chord, bool &handplaced)
{
    Tstaverecord *r = score.staves[s].get();
    handplaced = false;
    Tarrangement w;
    Tpositionset seen, plainacc, shiftedup, shifteddown;
    // The set bits only: this runs for every chord with an accidental.
    for (size_t i = chord._Find_next(0); i < chord.size(); i = chord._Find_next(i)) {
        const Tobjectrecord &o = r->objects[i];
        const int k = o.note.p + 128;
        if (seen[k]) continue;
        seen.set(k);
        const Tobjectrecord *acc = linkedaccidental(*r, o);
        if (acc && acc->acc.auser) {
            handplaced = true;
            return o.x;
        }
        // Which heads stand on the other side of the stem follows from the
        // chord as it is now: the layout stored in the notes may be older
        // than the last pitch change, or not made yet for a page not drawn.
        const bool shifted = placechordnote(score, s, int(i), chord).headmoved;
        if (shifted && o.note.s == 1) {
            w.shiftedleft.set(k);
            w.shiftedby = std::max(w.shiftedby, headwidth(o.note, false));
        }
        if (!acc) continue;
        if (!shifted) plainacc.set(k);
        else if (o.note.s == 0) shiftedup.set(k);
        else if (o.note.s == 1) shifteddown.set(k);
        w.table[k] = acc->acc;
        w.index[k] = o.note.nalink;
    }
    Tpositionset all = plainacc | shiftedup | shifteddown;
    int result = 0;
    while (all.any()) {
        Tpositionset group;
        int prev = -1;
        for (size_t at = all._Find_first(); at < all.size(); at = all._Find_next(at)) {
            const int k = int(at);
            if (prev >= 0 && k - prev >= 6) break;
            group.set(at);
            prev = k;
        }
        all &= ~group;
        result += placeaccidentalgroup(*r, w, group, x);
    }
    return result;
}

// The chord at x of stave record r, as arrangechordatx.
int arrangeatx(Tscore &score, uint16_t s, const Tstaverecord &r, int32_t x, bool &handplaced)
{
    Tobjectset chord;
    notesatxrecord(r, x, chord);
    return arrangechordatx(score, s, x, chord, handplaced);
}

} // namespace

int arrangeaccidentalsatx(Tscore &score, uint16_t s, int32_t x)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    bool handplaced = false;
    return arrangeatx(score, s, *r, x, handplaced);
}

int arrangechordaccidentals(Tscore &score, uint16_t s, int32_t x)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    // A hand-placed chord moves nothing: it counts none, not its x.
    int result = 0;
    bool handplaced = false;
    if (x != 0) {
        const int moved = arrangeatx(score, s, *r, x, handplaced);
        if (!handplaced) result = moved;
    } else {
        // Every chord found once, not by a walk over the stave a chord:
        // placing accidentals moves no note.
        const std::vector<Tchord> chords = stavechords(*r);
        std::vector<bool> done(chords.size());
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            if (o.typ != oknote || o.note.rest || !linkedaccidental(*r, o)) continue;
            const auto at = std::lower_bound(chords.begin(), chords.end(), int32_t(o.x),
                                             [](const Tchord &c, int32_t x) { return c.x < x; });
            const size_t c = size_t(at - chords.begin());
            if (done[c]) continue;
            done[c] = true;
            const int moved = arrangechordatx(score, s, o.x, at->notes, handplaced);
            if (!handplaced) result += moved;
        }
    }
    markactivewindowmodified(true);
    return result;
}

int arrangestaveaccidentals(Tscore &score, uint16_t first, uint16_t last)
{
    int sum = 0;
    for (int s = first; s <= last; ++s) sum += arrangechordaccidentals(score, static_cast<uint16_t>(s), 0);
    return sum;
}

int notewithaccidental(const Tscore &score, uint16_t s, int a)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r || a < 1) return 0;
    for (int i = 1; i <= lastobject(*r); ++i)
        if (r->objects[i].typ == oknote && r->objects[i].note.nalink == a) return i;
    return 0;
}

int arrangeaccidentalsoflink(Tscore &score, uint16_t s, int a)
{
    const int n = notewithaccidental(score, s, a);
    return arrangeaccidentalsatx(score, s, n ? score.staves[s]->objects[n].x : 0);
}

int resetchordaccidentals(Tscore &score, uint16_t s, int32_t x)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    Tobjectset chord;
    notesatxrecord(*r, x, chord);
    int count = 0;
    for (int i = 1; i < 256; ++i) {
        if (!chord[i]) continue;
        if (Tobjectrecord *acc = linkedaccidental(*r, r->objects[i])) {
            acc->acc.auser = false;
            ++count;
        }
    }
    return count;
}

int resetaccidentalsofnote(Tscore &score, uint16_t s, int a)
{
    const int n = notewithaccidental(score, s, a);
    if (n == 0) return 0;
    return resetchordaccidentals(score, s, score.staves[s]->objects[n].x);
}

int clearuserplacedaccidentals(Tscore &score, uint16_t s)
{
    Tstaverecord *r = staverecord(score, s);
    if (!r) return 0;
    int count = 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        Tobjectrecord &o = r->objects[i];
        if (o.typ == okaccidental && o.acc.auser) {
            o.acc.auser = false;
            ++count;
        }
    }
    return count;
}

void droppitches(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return;
    Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k)
        if (r.objects[k].typ == oknote) r.objects[k].note.m = 0;
}

int setnoteaccidental(Tscore &score, const Tsession &session, uint16_t s, int k, int8_t kind)
{
    if (!isstave(score, s) || kind < -4 || kind > 4) return 0;
    Tstaverecord &r = *score.staves[s];
    if (k < 1 || k > lastobject(r) || r.objects[k].typ != oknote) return 0;
    const uint8_t a = r.objects[k].note.nalink;
    if (a != 0) {
        if (a > lastobject(r) || r.objects[a].typ != okaccidental) return 0;
        r.objects[a].acc.atyp = kind;
        r.objects[a].sy = accidentalcodeglyph(kind);
        r.objects[k].note.naccid = kind;
        arrangechordaccidentals(score, s, r.objects[k].x);
        droppitches(score, s);
        return k;
    }
    if (!addnoteaccidental(score, s, k, kind)) return 0;
    r.objects[k].note.naccid = kind;
    droppitches(score, s);
    Tobjectrecord &made = r.objects[r.objects[k].note.nalink];
    made.sy = accidentalcodeglyph(kind);
    made.acc.abrk = false;
    made.acc.asz = r.objects[k].note.nsize;
    arrangechordaccidentals(score, s, r.objects[k].x);
    // Compaction puts the new accidental in drawing order and may move the
    // note: it is found again by its place and shape.
    const Tobjectrecord was = r.objects[k];
    compactstave(score, session, s, false);
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &o = r.objects[j];
        if (o.typ == oknote && !o.note.rest && o.x == was.x && o.note.p == was.note.p && o.note.s == was.note.s &&
            o.note.d == was.note.d)
            return j;
    }
    return k;
}

} // namespace sv
