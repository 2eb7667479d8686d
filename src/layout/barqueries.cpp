/*
 * Answers questions about where things stand on a stave or system: where its music begins, where
 * its signatures end, and which barlines lie around a position. The answers come from walking the
 * stave's object list, numbered from 1, forwards for the first match and backwards for the last.
 * System-wide answers take the smallest x over the staves, with INT32_MAX as the starting value
 * while nothing is found. What a caller gets when there is no match differs from query to query:
 * 0, INT32_MAX, the stave's end or type 9.
 */
#include "layout/barqueries.h"

#include "layout/layouthooks.h"
#include "layout/objectextents.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/staves.h"
#include "model/systems.h"
#include "operations/staveservices.h"
#include "services/rounding.h"

#include <algorithm>
#include <climits>

namespace sv {

namespace {

const Tstaverecord *stavefor(const Tscore &score, uint16_t s)
{
    return isstave(score, s) ? score.staves[s].get() : nullptr;
}

// A multi-bar rest is stored as a symbol, not a note, so searches for the first music must test
// for it separately.
bool ismultirestsymbol(const Tobjectrecord &o)
{
    return o.typ == oksymbol && o.sy == 137;
}

// The blue byte is the highest one in this colour order.
constexpr uint32_t blue = 0xFF0000;

} // namespace

// Moves start rightwards past the first clef, key and time signature, while ends keeps their right
// edge. The walk stops at the first music or barline, or once all three signs are seen. A barline
// replaces whatever start had reached.
int32_t recordmusicstart(const Tstaverecord &r, bool &startswithbarline)
{
    int32_t start = r.minx;
    int32_t ends = 0;
    int32_t notex = 0;
    bool clef = false, key = false, time = false, music = false;
    startswithbarline = false;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        switch (o.typ) {
        case okclef:
            if (!clef) {
                clef = true;
                const Tglyphbox &box = glyphboxes[clefsymbolnumber(o.clef)];
                start = std::max<int32_t>(start, o.x + box.right - 21) + 20;
                ends = std::max<int32_t>(ends, o.x + 10);
            }
            break;
        case okkeysig:
            if (!key) {
                key = true;
                const int32_t w = keywidth(packedkeysignature(o));
                start = std::max<int32_t>(start, o.x + w) + 20;
                ends = std::max<int32_t>(ends, o.x + w - 7);
            }
            break;
        case oktimesig:
            if (!time) {
                time = true;
                start = std::max<int32_t>(start, o.x + 10);
                ends = std::max<int32_t>(ends, o.x + 10);
            }
            break;
        case okbarline:
            start = o.x;
            startswithbarline = true;
            break;
        case oknote:
        case okaccidental:
            music = true;
            notex = o.x - 5;
            break;
        case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline: case okcurve:
        case oksymbol: case okarpeggiando: case okdynamic: case oktext: case okhairpin: case okdrawobject:
        case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc:
        case oktempo: case okhairpinend: case okpatch: case okothersym:
            if (ismultirestsymbol(o)) {
                music = true;
                notex = o.x - 20;
            }
            break;
        }
        if (music || startswithbarline || (clef && key && time)) break;
    }
    // Nothing but a clef or key, or nothing at all, was found, so the start moves on by a further
    // 20.
    if (!music && !startswithbarline && !time) start += 20;
    // Close music pulls the start back to halfway between the signs and the note. With ends at 20
    // and a note at x 30, notex is 25 and the start is at most 45 / 2 = 22.
    if (music) start = std::min<int32_t>(start, int32_t(divtrunc(int64_t(notex) + ends, 2)));
    if (layoutdebugging()) layouthooks().drawline(start, r.sy - 32, start, r.sy + 32, 2, blue);
    return start;
}

int32_t musicstart(const Tscore &score, uint16_t s, bool &startswithbarline)
{
    startswithbarline = false;
    const Tstaverecord *r = stavefor(score, s);
    return r ? recordmusicstart(*r, startswithbarline) : 0;
}

int32_t musicstartx(const Tscore &score, uint16_t s)
{
    bool flag;
    return musicstart(score, s, flag);
}

// Where a note typed at Home, or at once in a score just opened, stands:
// where the music starts, and clear of the stave's opening clef, key and
// time signatures by a space, since the music start allows a time signature
// only 10 units; never so far in that it reaches the stave's first note or
// barline.
int32_t typingstartx(const Tscore &score, uint16_t s)
{
    // Requires that s is an existing stave, since the record is used without the null test made
    // elsewhere here.
    const Tstaverecord &r = *score.staves[s];
    const int32_t start = std::max(r.minx + 20, musicstartx(score, s));
    int32_t signs = INT32_MIN, music = INT32_MAX;
    for (int k = 1; k <= lastobject(r) && music == INT32_MAX; ++k) {
        const uint8_t t = r.objects[k].typ;
        if (t == okclef || t == okkeysig || t == oktimesig || t == okcommontime)
            signs = std::max(signs, objectrightx(score, s, k, false));
        else if (t == oknote || t == okaccidental || t == okbarline)
            music = r.objects[k].x;
    }
    // Without opening signs there is nothing to clear, and the plain start holds.
    if (signs == INT32_MIN) return start;
    // A head reaches about 5 units left of its x.
    const int32_t clear = signs + stavespacing(score, s) + 5;
    // With start 40, signs ending at 45 and a spacing of 8, clear is 58. Music at 90 lets 58
    // stand, but music at 65 has its limit at 55, so the result is 40.
    return clear > start && clear < music - 10 ? clear : start;
}

namespace {

// However its chord places the head (moved a head's width and a half to the
// left at most), a note's right edge lies less than this left of its x: a
// note further right than this cannot be first, and its chord need not be
// laid out to know it.
constexpr int32_t notereach = 40;

} // namespace

// Gives the smallest right edge, not the smallest x, of the wanted kinds over the staves, or
// INT32_MAX if there are none. Asking for notes also brings in multi-bar rests.
int32_t firstofkinds(const Tscore &score, uint16_t first, uint16_t last, Tkindset kinds)
{
    int32_t m = INT32_MAX;
    for (uint32_t s = first; s <= last; ++s) {
        const Tstaverecord *r = stavefor(score, uint16_t(s));
        if (!r) continue;
        for (int i = 1; i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            const bool wanted = inkinds(kinds, o.typ) || (kinds[oknote] && ismultirestsymbol(o));
            if (!wanted) continue;
            // With m at 100, a note at x 140 is skipped unmeasured, while one at 139 could still
            // end left of 100 and is measured.
            if (o.typ == oknote && int32_t(o.x) - notereach >= m) continue;
            const int32_t right = objectrightx(score, uint16_t(s), i, false);
            // An object that does not better m leaves the search of this stave open; the first
            // that does ends it.
            if (right < m) {
                m = right;
                break;
            }
        }
    }
    return m;
}

namespace {

// The kind sets the music start weighs, each searched as firstofkinds
// searches it: they share no kind, so one walk serves all five.
enum Tstartset { ssbar, ssclef, sskey, sstime, ssother, sscount };

// Gives the one set an object belongs to, or -1 for kinds that have no say in the music start.
// Multi-bar rests join the notes, accidentals and arpeggios.
int startset(const Tobjectrecord &o)
{
    switch (o.typ) {
    case okbarline: return ssbar;
    case okclef: return ssclef;
    case okkeysig: return sskey;
    case oktimesig: return sstime;
    case oknote:
    case okaccidental:
    case okarpeggiando: return ssother;
    case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline: case okcurve:
    case oksymbol: case okdynamic: case oktext: case okhairpin: case okdrawobject: case okslur: case okheadertext:
    case okfootertext: case okfulltext: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch:
    case okothersym: break;
    }
    return ismultirestsymbol(o) ? ssother : -1;
}

// Runs five searches in one walk, each with its own smallest right edge in m. The edges carry over
// from stave to stave, so a later stave can only lower them.
std::array<int32_t, sscount> firstofstartsets(const Tscore &score, uint16_t first, uint16_t last)
{
    std::array<int32_t, sscount> m;
    m.fill(INT32_MAX);
    for (uint32_t s = first; s <= last; ++s) {
        const Tstaverecord *r = stavefor(score, uint16_t(s));
        if (!r) continue;
        // The sets still searching on this stave.
        unsigned open = (1u << sscount) - 1;
        // One bit stands for each set, starting from 31 for all five. When a clef betters its
        // edge, bit 1 is cleared and 29 remains; the stave is left early once no bit is set.
        for (int i = 1; open && i <= lastobject(*r); ++i) {
            const Tobjectrecord &o = r->objects[i];
            const int set = startset(o);
            if (set < 0 || !(open & (1u << set))) continue;
            if (o.typ == oknote && int32_t(o.x) - notereach >= m[set]) continue;
            const int32_t right = objectrightx(score, uint16_t(s), i, false);
            if (right < m[set]) {
                m[set] = right;
                // Must be cleared only on an improvement, as firstofkinds stops only then; closing
                // the set at its first object could miss a smaller edge further on.
                open &= ~(1u << set);
            }
        }
    }
    return m;
}

} // namespace

// Returns 10 beyond the last kind of sign present, looking for time, then key, then clef. With
// edges clef 30, key 50, time 70 and music at 100 the result is 80, and without the time signature
// 60. Music alone at 100 gives 80, and a system with none of these gives 0.
int32_t firstmusicxflag(const Tscore &score, uint16_t first, uint16_t last, bool &barlinefirst)
{
    const std::array<int32_t, sscount> found = firstofstartsets(score, first, last);
    const int32_t bar = found[ssbar];
    int32_t clef = found[ssclef];
    int32_t key = found[sskey];
    int32_t time = found[sstime];
    const int32_t other = found[ssother];
    // A barline wins only if it ends before any music. With no music at all, other is INT32_MAX,
    // so the barline still wins.
    if (bar != INT32_MAX && other > bar) {
        barlinefirst = true;
        return bar;
    }
    barlinefirst = false;
    // Signs that end beyond the first music are changes within the line and must not push the
    // start past that music.
    if (clef > other) clef = INT32_MAX;
    if (key > other) key = INT32_MAX;
    if (time > other) time = INT32_MAX;
    if (time != INT32_MAX) return time + 10;
    if (key != INT32_MAX) return key + 10;
    if (clef != INT32_MAX) return clef + 10;
    if (other == INT32_MAX) return 0;
    return std::max(other - 20, 0);
}

int32_t firstmusicx(const Tscore &score, uint16_t first, uint16_t last)
{
    bool flag;
    return firstmusicxflag(score, first, last, flag);
}

// Rests count here because they are notes too, but multi-bar rests do not. Returns INT32_MAX for a
// system without notes, which callers must test before adding to it.
int32_t firstnotexinsystem(const Tscore &score, uint16_t s)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    int32_t x = INT32_MAX;
    for (uint32_t t = first; t <= last; ++t) {
        const Tstaverecord *r = stavefor(score, uint16_t(t));
        if (!r) continue;
        for (int i = 1; i <= lastobject(*r); ++i)
            if (r->objects[i].typ == oknote) {
                x = std::min<int32_t>(x, r->objects[i].x);
                break;
            }
    }
    return x;
}

// A note gives its own x with no margin; only a system without notes falls back on firstmusicx,
// which covers multi-bar rests and bare signatures.
int32_t systemmusicstart(const Tscore &score, uint16_t s)
{
    const int32_t x = firstnotexinsystem(score, s);
    if (x != INT32_MAX) return x;
    uint16_t first, last;
    systemextent(score, s, first, last);
    return firstmusicx(score, first, last);
}

// Reads the first stave of the system, whichever stave s is. No barline gives INT32_MAX, which
// compares as beyond every position.
int32_t firstbarlinex(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, firststaveofsystem(score, s));
    if (!r) return INT32_MAX;
    for (int i = 1; i <= lastobject(*r); ++i)
        if (r->objects[i].typ == okbarline) return r->objects[i].x;
    return INT32_MAX;
}

int32_t keysignatureend(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = 1; i <= lastobject(*r); ++i)
        if (r->objects[i].typ == okkeysig) return r->objects[i].x + keywidth(packedkeysignature(r->objects[i]));
    return 0;
}

// Takes the last clef among the opening objects, so a clef change close to the start replaces the
// first one.
int32_t clefend(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    int32_t end = 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ == okclef) end = o.x + 10;
        // The test comes after the clef test, so the first object beyond 30 still counts: a clef
        // at 35 gives 45, but anything after it is ignored.
        if (o.x > 30) break;
    }
    return end;
}

// Searches backwards and gives up at a note, because a barline with notes after it does not close
// the stave. Objects are numbered from 1, so 0 can mean none.
uint8_t finalbarlineindex(const Tscore &score, uint16_t s)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = lastobject(*r); i >= 1; --i) {
        if (r->objects[i].typ == okbarline) return uint8_t(i);
        if (r->objects[i].typ == oknote) return 0;
    }
    return 0;
}

// Fills the list with the bar limits of stave s. An existing stave always yields at least one
// entry; a missing one yields count 0.
void barlinepositions(const Tscore &score, uint16_t s, std::array<int32_t, 256> &list, int32_t &count)
{
    list.fill(0);
    count = 0;
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return;
    int32_t a = firstnotexinsystem(score, s);
    // With no notes, a lies beyond any real barline, so no opening entry is inserted below.
    if (a == INT32_MAX) a = INT32_MAX - 100;
    // A barline beyond the 255th has no entry.
    for (int i = 1; i <= lastobject(*r) && count < 255; ++i)
        if (r->objects[i].typ == okbarline) list[count++] = r->objects[i].x;
    // Music before the first barline needs a left limit of its own. Barlines at 200 and 400 with
    // the first note at 60 become 45, 200, 400. Stopping at 255 barlines leaves room for this
    // extra entry in the 256.
    if (count > 0 && list[0] > a) {
        std::copy_backward(list.begin(), list.begin() + count, list.begin() + count + 1);
        list[0] = a - 15;
        ++count;
    }
    // A stave without barlines is one bar, closed by the stave's end.
    if (count == 0) {
        list[0] = r->maxx;
        count = 1;
    }
}

// A barline exactly at x counts as before it. With none there, the bar begins where the stave's
// music starts.
int32_t barlinebefore(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = lastobject(*r); i >= 1; --i)
        if (r->objects[i].typ == okbarline && r->objects[i].x <= x) return r->objects[i].x;
    return musicstartx(score, s);
}

// k is an object number, not an x, and the barline at k itself is passed over. Any k below 1
// searches from the first object.
int32_t nextbarlineafter(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = std::max(k + 1, 1); i <= lastobject(*r); ++i)
        if (r->objects[i].typ == okbarline) return r->objects[i].x;
    return r->maxx;
}

// Bit n of types admits barline type n, so 12 accepts types 2 and 3. Types from 16 up have no bit
// in the mask and never match; the stave's end is returned when nothing does.
int32_t nextbarlineoftype(const Tscore &score, uint16_t s, int32_t x, uint16_t types)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 0;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ == okbarline && o.x >= x && o.barline.btyp < 16 && (types & (1u << o.barline.btyp))) return o.x;
    }
    return r->maxx;
}

// Looks for types 2 to 4 at x or to the right of it; 9 stands for none.
uint8_t nextrepeatbarlinetype(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 9;
    for (int i = 1; i <= lastobject(*r); ++i) {
        const Tobjectrecord &o = r->objects[i];
        if (o.typ == okbarline && o.x >= x && o.barline.btyp >= 2 && o.barline.btyp <= 4) return o.barline.btyp;
    }
    return 9;
}

// Searches backwards, so the nearest barline at or left of x decides, whatever its type. 9 again
// means there is none.
uint8_t barlinetypebefore(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord *r = stavefor(score, s);
    if (!r) return 9;
    for (int i = lastobject(*r); i >= 1; --i)
        if (r->objects[i].typ == okbarline && r->objects[i].x <= x) return r->objects[i].barline.btyp;
    return 9;
}

int clearmusicstart(Tscore &score, uint16_t s)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    // The position comes from all staves of the system, so a signature on another stave also
    // affects where s is cleared.
    return clearmusicstartat(score, s, firstmusicx(score, first, last));
}

} // namespace sv
