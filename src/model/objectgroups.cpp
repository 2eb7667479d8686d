/*
 * Finds, selects, blanks and merges groups of objects on one stave, passed around as bit sets
 * indexed by object slot. Deleting runs in two steps: members are blanked in place, which keeps
 * the set's indexes valid, and then compactstave tidies the stave, after which slot numbers held
 * by a caller may be out of date. Stave numbers go through stavefor, and a null from it makes the
 * operation do nothing or return a neutral value. Text-type guessing comes from two function
 * pointers that are shared by the whole program and stay null until installed.
 */
#include "model/objectgroups.h"

#include "model/compact.h"
#include "model/objectpoints.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/systems.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <climits>
#include <type_traits>

namespace sv {

namespace {

// Indexed by btyp; where barlines coincide the highest rank stays. Repeat-both, type 4, ranks 50,
// above types 2 and 3 with 30 each.
constexpr int barlinerank[10] = {10, 20, 30, 30, 50, 25, 5, 7, 3, 0};

// A btyp past the table ranks 0, so it loses to types 0 to 8.
int rankof(uint8_t btyp)
{
    return btyp < 10 ? barlinerank[btyp] : 0;
}

// Const as the score it is asked of.
template <class Score>
auto *stavefor(Score &score, uint16_t s)
{
    using Record = std::conditional_t<std::is_const_v<Score>, const Tstaverecord, Tstaverecord>;
    // The cast to Record keeps the records of a const score read-only for the caller.
    return static_cast<Record *>(isstave(score, s) ? score.staves[s].get() : nullptr);
}

// Blanked slots keep their places, so indexes in the set still hold afterwards; slot 0 is left
// alone.
void clearmembers(Tstaverecord &r, const Tobjectset &set)
{
    for (int i = 1; i < objectslots; ++i)
        if (set.test(i)) initobjectrecord(r.objects[i]);
}

Ttexttypeguesser texttypeguesser = nullptr;
Ttexttypeguess texttypeguess = nullptr;

// Symbols that belong to the note column they stand over.
bool iscolumnsymbol(uint8_t sy)
{
    // Built once, on the first call; both ends of each pair belong to its range.
    static const auto set = [] {
        std::bitset<256> b;
        for (int v : {65, 66, 71, 91, 92, 110, 120, 129, 130, 146, 159, 160, 161, 162, 164, 165, 166, 168, 215})
            b.set(v);
        for (auto [lo, hi] : {std::pair{73, 76}, {105, 108}, {133, 136}, {138, 143}, {192, 212}, {221, 225},
                              {244, 253}})
            for (int v = lo; v <= hi; ++v) b.set(v);
        return b;
    }();
    return set.test(sy);
}

bool istabmarksymbol(uint8_t sy)
{
    for (int v : {37, 38, 57, 59, 61, 63, 79, 89, 95, 97, 179})
        if (sy == v) return true;
    return false;
}

// Decides whether object k is attached to the column at x although its stored x may differ. Marks
// on stave types 2 to 4 are judged by stored x, the other kinds by their reference point, because
// symbols and texts are stored away from their visual middle.
bool iscolumnmark(const Tscore &score, uint16_t s, const Tstaverecord &r, int k, int32_t x)
{
    const Tobjectrecord &o = r.objects[k];
    const bool tab = r.stype >= 2 && r.stype <= 4;
    // With the column at 100 this takes marks stored from 86 to 114.
    if (tab && std::abs(o.x - x) <= 14 &&
        ((o.typ == oksymbol && istabmarksymbol(o.sy)) || (o.typ == okfulltext && o.ttyp == 15)))
        return true;
    const bool fulltext = o.typ == okfulltext && (o.ttyp == 1 || o.ttyp == 8);
    const bool symbol = o.typ == oksymbol && iscolumnsymbol(o.sy);
    if (!fulltext && !symbol && o.typ != okarpeggiando) return false;
    Tpagepoint p{o.x, o.y};
    objectreferencepoint(score, s, k, p);
    // An arpeggiando belongs to the column on its right: for x 100 it must stand from 92 to 100.
    if (o.typ == okarpeggiando) return p.x >= x - 8 && p.x <= x;
    return std::abs(p.x - x) <= 5;
}

} // namespace

void installtexttypeguesser(Ttexttypeguesser guesser)
{
    texttypeguesser = guesser;
}

int32_t guesstexttypesinrange(Tscore &score, uint16_t first, uint16_t last, bool overwrite)
{
    return texttypeguesser ? texttypeguesser(score, first, last, overwrite) : 0;
}

void installtexttypeguess(Ttexttypeguess guess)
{
    texttypeguess = guess;
}

uint8_t guessedtexttype(const Tscore &score, uint16_t s, int k, bool overwrite)
{
    // Without a guesser the record is read directly, so s and k must name an existing object.
    return texttypeguess ? texttypeguess(score, s, k, overwrite) : score.staves[s]->objects[k].ttyp;
}

// Leaves out empty when the stave or k is invalid; otherwise k itself is a member, whatever its
// kind.
void objectgroupset(const Tscore &score, uint16_t s, int k, Tobjectset &out)
{
    out.reset();
    const Tstaverecord *r = stavefor(score, s);
    if (!r || k < 1 || k >= objectslots) return;
    out.set(k);
    if (r->objects[k].typ != okcurve) return;
    // Follow the chain both ways; a link to a slot already met ends it.
    for (int dir = 0; dir < 2; ++dir) {
        // Both passes start again from k: for anchor 5 with left link 3 and right link 8, the
        // first pass adds 3 and the second adds 8.
        int i = k;
        for (;;) {
            const Tobjectrecord &o = r->objects[i];
            const int next = dir == 0 ? o.curve.c_lf : o.curve.c_rt;
            if (next < 1 || next >= objectslots || out.test(next) || r->objects[next].typ != okcurve) break;
            out.set(next);
            i = next;
        }
    }
}

// Matches by position alone, so the first object at that point wins even if its kind differs from
// the record's. The old selection is dropped only once a match is found; a return of 0 leaves it
// as it was.
int32_t selectobjectgroup(const Tscore &score, Tsession &session, uint16_t s, const Tobjectrecord &o)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        if (r->objects[i].x != o.x || r->objects[i].y != o.y) continue;
        clearselection(session);
        Tobjectset group;
        objectgroupset(score, s, i, group);
        for (int k = 1; k < objectslots; ++k)
            if (group.test(k)) selectobject(session, s, k);
        sortselection(score, session);
        return i;
    }
    return 0;
}

int32_t selectobjectsatheight(const Tscore &score, Tsession &session, uint16_t s, Tkindset kinds, int32_t y)
{
    // Cleared before the stave is checked, so an invalid stave ends with nothing selected.
    clearselection(session);
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (std::abs(o.y - y) <= 2 && inkinds(kinds, o.typ)) selectobject(session, s, i);
    }
    return session.selectioncount;
}

int32_t selectcolumn(Tscore &score, Tsession &session, uint16_t s, Tkindset kinds, int32_t x)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    // This must come before the walk, since iscolumnmark decides on full texts by their ttyp.
    if (texttypeguesser) texttypeguesser(score, first, last, false);
    clearselection(session);
    for (uint32_t t = first; t <= last; ++t) {
        const Tstaverecord *r = stavefor(score, uint16_t(t));
        if (!r) continue;
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            // Stopping here relies on the objects standing in x order. The margin of 20 is needed
            // because a mark may be stored right of its column: tab marks by up to 14, and a
            // symbol's reference point starts from its x less 20.
            if (o.x > x + 20) break;
            if ((o.x == x && inkinds(kinds, o.typ)) || iscolumnmark(score, uint16_t(t), *r, i, x))
                selectobject(session, t, i);
        }
    }
    return session.selectioncount;
}

void clearobjectset(Tscore &score, uint16_t s, const Tobjectset &set)
{
    if (Tstaverecord *r = stavefor(score, s)) clearmembers(*r, set);
}

void deleteobjectset(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    clearmembers(*r, set);
    compactstave(score, session, s, true);
}

void deleteobjectsetunflagged(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    // Spared members are taken out of a copy, so the caller's set stays as it was.
    Tobjectset keep = set;
    for (int i = 1; i < objectslots; ++i)
        if (keep.test(i) && (r->objects[i].gaset & galinestart)) keep.reset(i);
    deleteobjectset(score, session, s, keep);
}

int32_t deletekeepingimmobiletexts(Tscore &score, const Tsession &session, uint16_t s, Tobjectset set)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = 1; i < objectslots; ++i)
        if (set.test(i) && r->objects[i].typ == okfulltext && (r->objects[i].gaset & gaimmobile)) set.reset(i);
    deleteobjectset(score, session, s, set);
    // Counted after the spared texts were dropped from this function's own copy of the set.
    return int32_t(set.count());
}

// The caller vouches that the members are barlines at one x; btyp is read without checking typ or
// position. Fewer than two members leave the stave alone.
void mergecoincidentbarlines(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set)
{
    Tstaverecord *r = stavefor(score, s);
    if (!r || set.count() < 2) return;
    uint16_t types = 0;
    int last = 0;
    for (int i = 1; i < objectslots; ++i) {
        if (!set.test(i)) continue;
        // Types are gathered as bits, so types 2 and 3 give 4 + 8 = 12; the mask keeps the shift
        // within 16 bits.
        types |= uint16_t(1u << (r->objects[i].barline.btyp & 15));
        last = i;
    }
    // Only types 2 and 3 may be present, though each may occur more than once; with a third type
    // among them the ranking below decides.
    if (types == ((1u << 2) | (1u << 3))) {
        for (int i = 1; i < last; ++i)
            if (set.test(i)) initobjectrecord(r->objects[i]);
        // The highest slot is kept and changed to repeat-both. The others are blanked without
        // compaction on this path, so slots do not move.
        r->objects[last].barline.btyp = 4;
        return;
    }
    // The strict comparison lets the lowest slot win among equal ranks; types 0 and 4 together
    // leave type 4, with 50 against 10.
    int best = 0;
    for (int i = 1; i < objectslots; ++i)
        if (set.test(i) && (!best || rankof(r->objects[i].barline.btyp) > rankof(r->objects[best].barline.btyp)))
            best = i;
    Tobjectset others = set;
    others.reset(best);
    deleteobjectset(score, session, s, others);
}

int32_t removeduplicatebarlines(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    int32_t count = 0;
    for (uint32_t s = first; s <= last; ++s) {
        Tstaverecord *r = stavefor(score, uint16_t(s));
        if (!r) continue;
        Tobjectset group;
        int32_t groupx = 0;
        // A group of three barlines adds 2 to the count, as one survives the merge; a single
        // barline is simply forgotten.
        auto flush = [&] {
            if (group.count() > 1) {
                count += int32_t(group.count()) - 1;
                mergecoincidentbarlines(score, session, uint16_t(s), group);
            }
            group.reset();
        };
        // Walking down keeps the lower indexes valid when a merge compacts.
        for (int i = lastobject(*r); i >= 1; --i) {
            const Tobjectrecord &o = r->objects[i];
            if (o.typ != okbarline) continue;
            // Barlines sharing an x are gathered even with other objects between them, but they
            // must follow one another among the barlines, which x order ensures.
            if (group.any() && o.x != groupx) flush();
            group.set(i);
            groupx = o.x;
        }
        // The leftmost group has no further barline to trigger its merge, so it is handled here.
        flush();
    }
    return count;
}

bool hasbarnumbers(const Tscore &score)
{
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].typ == okbarline && r.objects[i].barline.bn != 0) return true;
    }
    return false;
}

bool isbarlikeobject(const Tobjectrecord &o)
{
    return o.typ == okbarline || (o.typ == oksymbol && (o.sy == 70 || o.sy == 137));
}

int32_t objectsetminy(const Tscore &score, uint16_t s, const Tobjectset &set)
{
    // This start value also comes back when the stave does not exist, so callers should test for
    // it before using the result as a height.
    int32_t y = INT32_MAX;
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = 1; i < objectslots; ++i)
            if (set.test(i)) y = std::min(y, r->objects[i].y);
    return y;
}

int32_t objectsetmaxy(const Tscore &score, uint16_t s, const Tobjectset &set)
{
    int32_t y = -INT32_MAX;
    if (const Tstaverecord *r = stavefor(score, s))
        for (int i = 1; i < objectslots; ++i)
            if (set.test(i)) y = std::max(y, r->objects[i].y);
    return y;
}

bool beginsystemforbarnumbers(const Tscore &score, uint16_t s)
{
    if (s == 1) return true;
    // The previous stave must exist: after an empty slot the answer is false, not true.
    return s >= 2 && s <= score.stavecount && score.staves[s - 1] && !score.staves[s - 1]->join;
}

// Clips the range to the score and only switches showbn on; staves that already show numbers are
// not reset.
void showbarnumbersrange(Tscore &score, uint16_t first, uint16_t last)
{
    const int a = std::max<int>(1, first);
    const int b = std::min<int>(last, score.stavecount);
    for (int s = a; s <= b; ++s)
        if (score.staves[s] && beginsystemforbarnumbers(score, uint16_t(s))) score.staves[s]->showbn = true;
}

bool systemsizesdiffer(const Tscore &score)
{
    if (score.stavecount == 0) return false;
    uint16_t a, b;
    const int32_t size = systemextent(score, 1, a, b);
    // Steps from one system to the first stave of the next. Only larger systems count: sizes 4, 2,
    // 4 give false, while 2, 4 gives true.
    for (int s = laststaveofsystem(score, 1) + 1; s <= score.stavecount; s = laststaveofsystem(score, uint16_t(s)) + 1)
        if (systemextent(score, uint16_t(s), a, b) > size) return true;
    return false;
}

} // namespace sv
