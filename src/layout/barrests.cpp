/*
 * Fills empty bars with rests and tidies hairpins and lines, stave by stave. Filling takes the bar
 * limits from the first stave of the system, tests the bars of the wanted stave for notes, blanks
 * old rests there and puts in one full-bar rest, or a row of rests as long as the other staves
 * play. Rests are deleted by blanking their records in place, which keeps the indices of a running
 * loop valid; when a rest is added, compactstave follows at once. The small text and numbering
 * helpers stand apart from this path.
 */
#include "layout/barrests.h"

#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "model/compact.h"
#include "model/extents.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/notequeries.h"
#include "model/notevalues.h"
#include "operations/performancetiming.h"
#include "operations/playbackprep.h"
#include "operations/queries.h"
#include "services/terminology.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace sv {

// The value is cut to its whole part and the remainder compared with a half, a quarter and three
// quarters within 0.001, so rounding noise does not cost the character: 3.5 gives 3½, 0.5 gives
// 0½. Other remainders print with three decimals, 2.3333 as 2.333.
std::string fractiontext(double v)
{
    const double n = std::trunc(v), f = v - n;
    const std::string whole = std::to_string(static_cast<long long>(n));
    if (f < 0.0001) return whole;
    if (std::fabs(f - 0.5) < 0.001) return whole + '\xBD';
    if (std::fabs(f - 0.25) < 0.001) return whole + '\xBC';
    if (std::fabs(f - 0.75) < 0.001) return whole + '\xBE';
    char text[64];
    std::snprintf(text, sizeof text, "%1.3f", v);
    return text;
}

// The word is plural for every value, 1 included.
std::string formatcrotchets(double v)
{
    return fractiontext(v) + " " + (language == 0 ? "crotchets" : "quarter notes");
}

// Counts from 1 on this stave alone. Multi-bar rests and earlier systems are not taken into
// account, as they are in recountbars.
void numberbarlines(Tscore &score, uint16_t s)
{
    Tstaverecord &r = *score.staves[s];
    uint16_t n = 0;
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okbarline) r.objects[i].barline.bn = ++n;
}

// Takes the first hit in stored order, which is the nearest barline only while the objects are in
// order of x.
int32_t barnumberat(const Tscore &score, uint16_t s, int32_t x)
{
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == okbarline && r.objects[i].x >= x) return r.objects[i].barline.bn;
    return 0;
}

// Both ends belong to the range. The records are blanked, not taken out, so nobj and the other
// indices stay as they were; the callers here add a rest next, and addrest compacts the stave.
int32_t deleterestsbetween(Tscore &score, uint16_t s, int32_t x1, int32_t x2)
{
    Tstaverecord &r = *score.staves[s];
    int32_t n = 0;
    for (int i = 1; i <= lastobject(r); ++i) {
        Tobjectrecord &o = r.objects[i];
        if (o.typ == oknote && o.note.rest && o.x >= x1 && o.x <= x2) {
            initobjectrecord(o);
            ++n;
        }
    }
    return n;
}

namespace {

// Appends the rest as the last record whatever its x, so the stave has to be compacted afterwards.
// On a full stave nothing is appended, but the compacting still runs, which matters after
// deleterestsbetween has blanked records.
void addrest(Tscore &score, const Tsession &session, uint16_t s, int32_t x, uint8_t d, uint8_t dots, bool temporary)
{
    Tstaverecord &r = *score.staves[s];
    if (r.nobj < maxobjects) {
        Tobjectrecord &o = r.objects[++r.nobj];
        initobjectrecord(o);
        o.typ = oknote;
        o.x = int16_t(x);
        // A one-line stave has its rest at position -2, other staves at 0. The y follows from it:
        // each position step moves the rest by one linespacing unit of the stave's size, with
        // sizes above 2 using the entry for 2.
        o.note.p = r.lines == 1 ? -2 : 0;
        o.y = r.sy - linespacing[std::min<int>(r.size, 2)] * o.note.p;
        o.note.d = d;
        o.note.dots = dots;
        o.note.rest = true;
        o.note.dm = 0x0101;
        o.note.s = 1;
        o.sy = noteglyphs[d][1][0];
        if (temporary) o.gaset |= gatemporary;
    }
    compactstave(score, session, s, true);
}

} // namespace

void addfullbarrest(Tscore &score, const Tsession &session, uint16_t s, int32_t x, bool temporary)
{
    addrest(score, session, s, x, score.scoreoptions.fullbarrest, 0, temporary);
}

// Blanks the matching rests without compacting the staves; rests of other lengths stay.
int32_t deletefullbarrests(Tscore &score, uint16_t first, uint16_t last)
{
    int32_t n = 0;
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        for (int i = 1; i <= lastobject(r); ++i) {
            Tobjectrecord &o = r.objects[i];
            if (o.typ == oknote && o.note.rest && isfullbarrest(score, o.note)) {
                initobjectrecord(o);
                ++n;
            }
        }
    }
    return n;
}

namespace {

// x of the stave's first note or rest, -1 when it has none. Unlike the function of the same name
// in barqueries.h it looks at one stave and at no signatures.
int32_t firstmusicx(Tscore &score, uint16_t s)
{
    const Tstaverecord &r = *score.staves[s];
    for (int i = 1; i <= lastobject(r); ++i)
        if (r.objects[i].typ == oknote) return r.objects[i].x;
    return -1;
}

// Where no time signature is in force a full-bar rest lasts four
// crotchets, whatever the bar's music lasts. Such a bar of stave s gets
// rests of its length as the system plays it, each at a column of the bar:
// 1 when written, 0 when no plain or dotted rests starting at the bar's
// columns make that length (the bar is left as it was), -1 when the bar
// plays as long as a full-bar rest.
int fillbaraslong(Tscore &score, const Tsession &session, uint16_t s, uint16_t sf, uint16_t sl, int32_t a, int32_t b)
{
    // The whole system is walked and timed, because the length of the bar is known only from what
    // its other staves play.
    std::vector<Ttimedevent> events;
    const Tplaystaves live(score, session);
    walkperformanceevents(live, sf, sl, Ttimingoptions{}, events);
    Tperformancecolumns timing;
    timeperformanceevents(events, 0, timing);
    std::map<double, int32_t> starts;   // time -> x of the bar's columns
    double end = 0;
    for (const Ttimedevent &e : events) {
        const int32_t x = e.key % 10000;
        // Events of stave s itself are left out, since its old rests must not decide the length.
        // The limits are exclusive, so an event standing on a barline's x belongs to neither bar.
        if (e.stave == s || x <= a || x >= b) continue;
        // emplace keeps the first x found for a time; later events with the same start change only
        // the end.
        starts.emplace(e.start, x);
        end = std::max(end, e.start + e.length);
    }
    constexpr double near = 1e-6;
    // No other stave plays in the bar, or the bar lasts four crotchets: the caller then puts in
    // the ordinary full-bar rest.
    if (starts.empty() || std::fabs(end - starts.begin()->first - 4.0) < near) return -1;
    std::vector<std::pair<int32_t, Tnotedata>> rests;
    for (double t = starts.begin()->first; t < end - near;) {
        // Times are sums of floating-point lengths, so a column matches within near instead of
        // exactly. A rest that would start between two columns has no x to stand at, and the bar
        // is given up.
        const auto at = starts.lower_bound(t - near);
        if (at == starts.end() || at->first > t + near) return 0;
        // The longest plain or dotted rest that fits.
        Tnotedata n{};
        bool found = false;
        // Longer values come first and the dotted form before the plain one. With 5 crotchets
        // left, the dotted four-crotchet rest (6) is too long and the plain one (4) is taken; a
        // column must then exist 4 crotchets later for the remaining one.
        for (uint8_t d = 0; d <= 7 && !found; ++d)
            for (int dots = 1; dots >= 0 && !found; --dots) {
                n.d = d;
                n.dots = uint8_t(dots);
                found = noteduration(n, false) <= end - t + near;
            }
        if (!found) return 0;
        rests.emplace_back(at->second, n);
        t += noteduration(n, false);
    }
    // The stave is first touched here, when the whole row of rests is known; every failure above
    // returns before this point.
    deleterestsbetween(score, s, a, b);
    for (const auto &[x, n] : rests) addrest(score, session, s, x, n.d, n.dots, false);
    return 1;
}

// The bars of stave i are the gaps between neighbouring entries of p: bar k runs from p[k] to p[k
// + 1]. Only x values are kept, so adding and compacting records between bars cannot upset the
// loop.
int32_t fillemptybars(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool temporary, int32_t &removed, bool aslong)
{
    removed = 0;
    int32_t added = 0;
    for (uint16_t i = first; i <= last && i <= score.stavecount; ++i) {
        if (!score.staves[i]) continue;
        uint16_t sf = i, sl = i;
        systemextent(score, i, sf, sl);
        // Only the system that starts with stave 1 can open with an upbeat; its short first bar is
        // left without a rest.
        const bool upbeat = sf == 1 && firstbarisshort(score, session, 1);
        // A system without barlines is one bar to its right end; the first
        // bar begins just before the music, after the signatures.
        std::array<int32_t, 256> bars{};
        int32_t count = 0;
        barlinepositions(score, sf, bars, count);
        std::vector<int32_t> p(1, 0);
        p.insert(p.end(), bars.begin(), bars.begin() + count);
        const int n = int(count);
        if (n == 0) return added;
        // The earliest note or rest on any stave of the system, or 0 when it has none.
        int32_t start = -1;
        for (uint16_t t = sf; t <= sl; ++t) {
            const int32_t x = score.staves[t] ? firstmusicx(score, t) : -1;
            if (x >= 0 && (start < 0 || x < start)) start = x;
        }
        if (start < 0) start = 0;
        int from = 1;
        // Music left of the first listed position means that p[1] closes the first bar, which then
        // begins at the clef's end. Otherwise p[1] is already a bar start and bar 0 is skipped:
        // positions 100, 300, 600 with the first note at 120 give the bars 100 to 300 and 300 to
        // 600.
        if (start < p[1]) {
            p[0] = clefend(score, i);
            from = 0;
        }
        for (int k = from; k < n; ++k) {
            if (k == from && upbeat) continue;
            if (!nonotesbetween(score, i, i, p[k], temporary, p[k + 1])) continue;
            // The time signature is looked up at the middle of the bar, clear of signatures
            // standing near its barlines.
            if (aslong && !temporary && timesigat(score, i, (p[k] + p[k + 1]) / 2) == 0) {
                const int filled = fillbaraslong(score, session, i, sf, sl, p[k], p[k + 1]);
                // 0 and 1 both settle the bar; only -1 goes on to the full-bar rest below.
                if (filled >= 0) {
                    added += filled;
                    continue;
                }
            }
            // Old rests go first, or the full-bar rest would stand beside them.
            removed += deleterestsbetween(score, i, p[k], p[k + 1]);
            addfullbarrest(score, session, i, (p[k] + p[k + 1]) / 2, temporary);
            ++added;
        }
    }
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s)
        if (score.staves[s]) updatestave(score, session, s);
    return added;
}

} // namespace

int32_t fillemptybars(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool temporary, int32_t &removed)
{
    return fillemptybars(score, session, first, last, temporary, removed, false);
}

int32_t fillemptybarswithrests(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool temporary)
{
    int32_t removed = 0;
    return fillemptybars(score, session, first, last, temporary, removed);
}

// Here temporary is false, as the bars that get rests of the played length need it to be.
int32_t fillemptybarsasplayed(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    int32_t removed = 0;
    return fillemptybars(score, session, first, last, false, removed, true);
}

// Two passes: the means are complete before any y is changed. Hairpins above the stave's y form
// one group, those at or below it the other, so with the stave at 100, hairpins at 80 and 90 both
// move to 85. The sign of height is ignored, and half of it is stored, 9 giving 4.
int32_t uniformhairpins(Tstaverecord &stave, int32_t height, bool align)
{
    int64_t sum[2] = {0, 0};
    int32_t count[2] = {0, 0}, n = 0;
    const int last = lastobject(stave);
    for (int i = 1; i <= last; ++i) {
        const Tobjectrecord &o = stave.objects[i];
        if (o.typ != okhairpin) continue;
        const int g = o.y < stave.sy ? 0 : 1;
        sum[g] += o.y;
        ++count[g];
    }
    for (int i = 1; i <= last; ++i) {
        Tobjectrecord &o = stave.objects[i];
        if (o.typ != okhairpin) continue;
        ++n;
        o.hairpin.high = int16_t(std::abs(height) / 2);
        if (align) {
            const int g = o.y < stave.sy ? 0 : 1;
            // The count cannot be zero, because this hairpin was itself counted in the same group
            // by the first pass.
            o.y = int32_t(sum[g] / count[g]);
        }
    }
    return n;
}

// Indices are collected first and deleted afterwards, so the scan never runs over records that are
// shifting.
int32_t deletedegenerateobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    int32_t total = 0;
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        std::vector<uint8_t> doomed;
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            // A line must have no extent in either direction, a hairpin must be less than 2 wide.
            // Drawn objects of type 0 or 1 need only a zero p1x; types 2 and 3 need a zero p1y as
            // well.
            const bool degenerate =
                (o.typ == okline && o.line.relx == 0 && o.line.rely == 0) ||
                (o.typ == okhairpin && std::abs(o.hairpin.hwid) < 2) ||
                (o.typ == okdrawobject && o.draw.p1x == 0 && (o.draw.dtyp <= 1 || (o.draw.dtyp <= 3 && o.draw.p1y == 0)));
            if (degenerate) doomed.push_back(uint8_t(i));
        }
        if (doomed.empty()) continue;
        total += int32_t(doomed.size());
        // From the end, so earlier indices stay valid.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) deleteobject(score, s, *it);
        compactstave(score, session, s, false);
    }
    return total;
}

// Swaps the ends of lines that run leftwards; vertical lines, with relx 0, are left alone. A line
// at x 200, y 100 with relx -50, rely 10 becomes x 150, y 110 with relx 50, rely -10.
int32_t normaliselines(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    int32_t n = 0;
    for (uint16_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        Tstaverecord &r = *score.staves[s];
        bool changed = false;
        for (int i = 1; i <= lastobject(r); ++i) {
            Tobjectrecord &o = r.objects[i];
            if (o.typ != okline || o.line.relx >= 0) continue;
            // The same two ends, the start now the left one.
            o.x = int16_t(o.x + o.line.relx);
            o.y += o.line.rely;
            o.line.relx = int16_t(-o.line.relx);
            o.line.rely = int16_t(-o.line.rely);
            changed = true;
            ++n;
        }
        // The new start x may lie before that of earlier records, so the stave is compacted once
        // after its last change.
        if (changed) compactstave(score, session, s, false);
    }
    return n;
}

} // namespace sv
