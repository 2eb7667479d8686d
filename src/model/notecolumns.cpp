/*
 * Treats notes as columns by their x and as two voices by their stem setting, and numbers the bars
 * they fall in. Aligning gathers the notes of several staves into one sorted list, closes it into
 * groups, writes the new x back and only then compacts the staves and settles stem settings. Bar
 * numbering fills a file-wide barline list from the first stave of a system and looks up the other
 * staves' notes in it. That list stays until the next numbering or reset, so a later lookup
 * answers for the system numbered last.
 */
#include "model/notecolumns.h"

#include "model/chordsets.h"
#include "model/compact.h"
#include "model/score.h"
#include "model/session.h"
#include "model/selectiontests.h"
#include "model/stavelookups.h"
#include "model/systems.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace sv {

namespace {

// The barline x values of the current numbernotebars call, used from 1.
std::array<int32_t, 251> barlist;
// Number of barlines in use in barlist; entry 0 is not counted.
int32_t barlistcount = 0;

Tstaverecord *staverec(Tscore &score, uint16_t s) { return isstave(score, s) ? score.staves[s].get() : nullptr; }
const Tstaverecord *staverec(const Tscore &score, uint16_t s)
{
    return isstave(score, s) ? score.staves[s].get() : nullptr;
}

bool isplainnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

// The mean is rounded to the nearest integer, with halves going to the even one in the default
// rounding mode: 100 and 103 give 102, 100 and 101 give 100.
int32_t columnvalue(int g, int h, int64_t sum, int32_t min, bool usemean)
{
    if (!usemean) return min;
    return int32_t(std::nearbyint(double(sum) / double(h - g + 1)));
}

} // namespace

// Stave and object break ties in x, so distinct notes never compare equal and the sorted order
// does not depend on the sort's handling of ties.
bool columnentrybefore(const Tcolumnentry &a, const Tcolumnentry &b)
{
    if (a.x != b.x) return a.x < b.x;
    if (a.stave != b.stave) return a.stave < b.stave;
    return a.object < b.object;
}

void sortcolumnentries(std::vector<Tcolumnentry> &list, int from, int to)
{
    // Both bounds are inclusive, and a range that is reversed, single or outside the list is left
    // as it is.
    if (from < 0 || to >= int(list.size()) || from >= to) return;
    std::sort(list.begin() + from, list.begin() + to + 1, columnentrybefore);
}

int findalignpartner(const Tscore &score, uint16_t s, int32_t lo, int32_t hi, const Tobjectset &positions,
                     uint8_t stem, uint8_t size)
{
    const Tstaverecord *r = staverec(score, s);
    if (!r) return 0;
    for (int k = 1; k <= lastobject(*r); ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (!isplainnote(o) || o.x < lo || o.x > hi) continue;
        // Adding 128 maps the signed position -128..127 onto bits 0..255.
        if (o.note.s == stem && o.note.nsize == size && positions.test(size_t(o.note.p + 128))) return k;
    }
    return 0;
}

int alignnotecolumns(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t tolerance,
                     bool usemean, bool smallnotes, bool fullbarrests)
{
    // A dummy entry at index 0 lets the columns be counted from 1.
    std::vector<Tcolumnentry> list(1);
    // The test s >= first ends the loop when last is 65535 and the counter wraps to 0.
    for (uint16_t s = first; s <= last && s >= first; ++s) {
        Tstaverecord *r = staverec(score, s);
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            const Tobjectrecord &o = r->objects[k];
            if (o.typ != oknote) continue;
            if (o.note.nsize == 1 && !smallnotes) continue;
            if (!fullbarrests && isfullbarrest(score, o.note)) continue;
            list.push_back({s, uint8_t(k), o.x});
        }
    }
    const int n = int(list.size()) - 1;
    if (n < 2) return 0;
    sortcolumnentries(list, 1, n);

    int g = 1;
    int64_t sum = list[1].x;
    int32_t min = list[1].x;
    int32_t previous = list[1].x;
    // Gives entries g..h their common x in the list only; the objects are written later, when the
    // old and new x can be compared for the count.
    auto close = [&](int h) {
        const int32_t v = columnvalue(g, h, sum, min, usemean);
        for (int i = g; i <= h; ++i) list[i].x = v;
    };
    for (int i = 2; i <= n; ++i) {
        const int32_t x = list[i].x;
        // The gap is measured from the previous note, not from the column's start. With tolerance
        // 5, x values 100, 104, 108 and 120 form a column of the first three, at 100 by minimum or
        // 104 by mean, and 120 starts another.
        if (x - previous > tolerance) {
            close(i - 1);
            g = i;
            sum = x;
            min = x;
        } else {
            sum += x;
            min = std::min(min, x);
        }
        previous = x;
    }
    // A last column of one note already has its own x and needs no closing.
    if (g != n) close(n);

    int count = 0;
    for (int i = 1; i <= n; ++i) {
        Tobjectrecord &o = score.staves[list[i].stave]->objects[list[i].object];
        if (o.x != list[i].x) {
            o.x = int16_t(list[i].x);
            ++count;
        }
    }

    for (uint16_t s = first; s <= last && s >= first; ++s) {
        Tstaverecord *r = staverec(score, s);
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            const Tobjectrecord &o = r->objects[k];
            // For each stem-up note, a stem-down note of the same size up to 12 to its right, at
            // the same position or one step lower, is brought to the same x. These moves are not
            // part of the returned count.
            if (!isplainnote(o) || o.note.s != 0) continue;
            Tobjectset positions;
            positions.set(size_t(o.note.p + 128));
            // Position -128 has no step below it; the test keeps the bit number from going
            // negative.
            if (o.note.p > -128) positions.set(size_t(o.note.p + 127));
            const int j = findalignpartner(score, s, o.x, o.x + 12, positions, 1, o.note.nsize);
            if (j != 0) r->objects[j].x = o.x;
        }
    }

    // The list refers to notes by slot, and compaction may renumber slots, so every write through
    // the list has to be finished by now.
    for (uint16_t s = first; s <= last && s >= first; ++s)
        if (staverec(score, s)) compactstave(score, session, s, true);

    for (uint16_t s = first; s <= last && s >= first; ++s) {
        Tstaverecord *r = staverec(score, s);
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            Tobjectrecord &o = r->objects[k];
            // Notes of duration codes 0 and 1 take their stem setting from the longer codes' notes
            // at the same x. If those stand at positions 2 to 5, a note at 0 gets setting 1, one
            // at 7 gets 0, and one at 3 keeps its own.
            if (!isplainnote(o) || o.note.d > 1) continue;
            Tobjectset set;
            notesatxdurations(score, s, o.x, uint16_t(0xFC), set); // codes 2..7
            if (set.none()) continue;
            int lo = INT_MAX, hi = INT_MIN;
            for (int j = 1; j <= lastobject(*r); ++j) {
                if (!set.test(size_t(j))) continue;
                lo = std::min(lo, int(r->objects[j].note.p));
                hi = std::max(hi, int(r->objects[j].note.p));
            }
            Tobjectset withk = set;
            withk.set(size_t(k));
            // The note itself is included in the test, so a column whose stems count as mixed
            // stays untouched.
            if (!stemsnotmixed(score, s, withk)) continue;
            if (o.note.p < lo) o.note.s = 1;
            else if (o.note.p > hi) o.note.s = 0;
        }
    }
    return count;
}

int joinpartcolumns(Tstaverecord &r, int32_t tolerance)
{
    if (tolerance <= 0) return 0;
    std::vector<std::pair<int32_t, int>> notes; // x, object
    // Rests and stem settings above 1 are left out, so the setting can index the two-element array
    // below.
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == oknote && !o.note.rest && o.note.s <= 1) notes.emplace_back(o.x, k);
    }
    std::sort(notes.begin(), notes.end());
    int moved = 0;
    for (size_t g = 0; g < notes.size();) {
        size_t h = g + 1;
        while (h < notes.size() && notes[h].first - notes[h - 1].first <= tolerance) ++h;
        // Each part at one x, both parts present: one column.
        int32_t at[2] = {INT32_MIN, INT32_MIN};
        // Turns false once a part is found at two different x values in the group, which means the
        // group spans more than one column and must not be merged.
        bool single = true;
        for (size_t i = g; i < h; ++i) {
            int32_t &x = at[r.objects[notes[i].second].note.s];
            if (x != INT32_MIN && x != notes[i].first) single = false;
            x = notes[i].first;
        }
        if (single && at[0] != INT32_MIN && at[1] != INT32_MIN && at[0] != at[1]) {
            for (size_t i = g; i < h; ++i) {
                Tobjectrecord &o = r.objects[notes[i].second];
                if (o.x == at[0]) continue;
                // The shift is taken before x is overwritten, because the accidental needs the
                // same one. Upper part at 100, lower at 106: the note moves by -6 and its
                // accidental goes from 95 to 89.
                const int32_t shift = at[0] - o.x;
                o.x = int16_t(at[0]);
                const int a = o.note.nalink;
                if (a >= 1 && a <= lastobject(r) && r.objects[a].typ == okaccidental)
                    r.objects[a].x = int16_t(r.objects[a].x + shift);
                ++moved;
            }
        }
        g = h;
    }
    return moved;
}

int alignsystemcolumns(Tscore &score, const Tsession &session, uint16_t s, int32_t tolerance, bool usemean,
                       bool smallnotes, bool fullbarrests)
{
    if (!isfirstofsystem(score, s)) return 0;
    uint16_t first = 0, last = 0;
    systemextent(score, s, first, last);
    return alignnotecolumns(score, session, first, last, tolerance, usemean, smallnotes, fullbarrests);
}

// A note exactly at a barline's x belongs to the bar after it. With barlines at 200 and 400, x 150
// gives 1, 200 gives 2 and 450 gives 3.
int32_t barindexofx(int32_t x)
{
    for (int32_t i = 1; i <= barlistcount && i < int32_t(barlist.size()); ++i)
        if (barlist[size_t(i)] > x) return i;
    return barlistcount + 1;
}

int32_t numbernotebars(Tscore &score, uint16_t s, int32_t base)
{
    Tstaverecord *r = staverec(score, s);
    if (!r || !isfirstofsystem(score, s)) return 0;
    // Unused entries hold the largest value, so a leftover barline of an earlier system cannot be
    // met.
    barlist.fill(INT32_MAX);
    int32_t j = 1;
    for (int k = 1; k <= lastobject(*r); ++k) {
        Tobjectrecord &o = r->objects[k];
        if (o.typ == okbarline) {
            // A stave holds at most 250 objects, so the list cannot overrun.
            barlist[size_t(j)] = o.x;
            ++j;
        } else if (o.typ == oknote) {
            o.note.bar = uint16_t(j + base);
        }
    }
    barlistcount = j - 1;
    int32_t result = j + base;
    uint16_t first = 0, last = 0;
    systemextent(score, s, first, last);
    for (uint16_t t = uint16_t(s + 1); t <= last && t > s; ++t) {
        Tstaverecord *q = staverec(score, t);
        if (!q) continue;
        for (int k = 1; k <= lastobject(*q); ++k) {
            Tobjectrecord &o = q->objects[k];
            if (o.typ != oknote) continue;
            o.note.bar = uint16_t(barindexofx(o.x));
            result = std::max(result, int32_t(o.note.bar));
        }
    }
    return result;
}

int twopartsonstave(const Tscore &score, uint16_t s, bool anysize)
{
    const Tstaverecord *r = staverec(score, s);
    if (!r) return 0;
    int32_t last = 0;
    bool examined = false;
    const int n = lastobject(*r);
    for (int k = 1; k <= n; ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (o.typ != oknote || (!anysize && o.note.nsize != 0) || o.x == last) continue;
        int rests = 0, up = 0, down = 0;
        // Counting a column in one run relies on objects of equal x standing next to each other.
        for (int j = k; j <= n && r->objects[j].x == o.x; ++j) {
            const Tobjectrecord &q = r->objects[j];
            if (q.typ != oknote) continue;
            if (q.note.rest) ++rests;
            else if (q.note.s == 0) ++up;
            else if (q.note.s == 1) ++down;
        }
        // A rest beside notes of a single stem setting already counts as a second voice.
        if ((up && down) || (rests && up) || (rests && down)) return 2;
        last = o.x;
        examined = true;
    }
    return examined ? 1 : 0;
}

int firstnoteatx(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord *r = staverec(score, s);
    if (!r) return 0;
    for (int k = 1; k <= lastobject(*r); ++k)
        if (isplainnote(r->objects[k]) && r->objects[k].x == x) return k;
    return 0;
}

void setrestvoices(Tscore &score, uint16_t s)
{
    Tstaverecord *r = staverec(score, s);
    if (!r) return;
    for (int k = 1; k <= lastobject(*r); ++k) {
        Tobjectrecord &rest = r->objects[k];
        if (rest.typ != oknote || !rest.note.rest) continue;
        const int n = firstnoteatx(score, s, rest.x);
        if (n == 0) continue;
        Tobjectrecord &note = r->objects[n];
        // The rest always yields to the note's side, but the note's own setting changes only for
        // duration codes 0 and 1; other notes keep their stem direction.
        if (note.note.p > rest.note.p) {
            rest.note.s = 1;
            if (note.note.d <= 1) note.note.s = 0;
        } else if (note.note.p < rest.note.p) {
            rest.note.s = 0;
            if (note.note.d <= 1) note.note.s = 1;
        } else {
            // At equal positions the drawn height decides. Page y grows downward, so a larger
            // note.y means the note is lower and the rest belongs to the upper voice.
            rest.note.s = note.y > rest.y ? 0 : 1;
        }
    }
}

void resetnotecolumns()
{
    // With an empty list barindexofx answers 1 for every x.
    barlist.fill(INT32_MAX);
    barlistcount = 0;
}

} // namespace sv
