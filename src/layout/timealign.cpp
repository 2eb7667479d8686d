/*
 * Moves the notes of one system so that equal times share an x across its staves. timealign
 * prepares the staves, cuts the system into bars, brings the first notes of the bars together with
 * alignfirstnotes and then runs alignbar on each bar. alignbar has timestaveobjects write a
 * timepos into the notes, fills the global timegrid from those times, and only then moves objects.
 * The grid lookups read that one shared grid, so their answers hold only for the bar handled last.
 */
#include "layout/timealign.h"

#include "layout/barqueries.h"
#include "layout/barrests.h"
#include "layout/neaten.h"
#include "layout/objectextents.h"
#include "layout/timepositions.h"
#include "model/chordsets.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/notecolumns.h"
#include "model/notevalues.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "services/rounding.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sv {

std::vector<Ttimegridentry> timegrid;
int32_t timegridcount = 0;

namespace {

// A system of 250 bars is still aligned; with 251 timealign skips both bar passes but still
// compacts the staves and fills the empty bars.
constexpr int maxbars = 250;

// Times are sums of durations kept as floats, so the same moment reached by different additions
// can differ slightly; exact comparison would give it two grid entries.
bool sametime(double a, double b) { return std::fabs(a - b) < 0.000001; }

bool isplainnote(const Tobjectrecord &o) { return o.typ == oknote && o.note.nsize == 0; }

bool insizerow(const Tobjectrecord &o, uint8_t sizerow)
{
    return o.typ == oknote && (o.note.nsize == 0 || (sizerow == 1 && o.note.nsize == 1));
}

// Saturates at the int16_t limits, so that a large shift cannot wrap round to the other side of
// the page.
int16_t tox16(int64_t x) { return int16_t(std::clamp<int64_t>(x, INT16_MIN, INT16_MAX)); }

void cleargrid()
{
    // Element 0 stays unused, which leaves index 0 free to mean "absent" in gridtime and
    // gridinterval.
    timegrid.assign(65, Ttimegridentry{});
    timegridcount = 0;
}

void appendgrid(double time, int32_t x, uint16_t s)
{
    // Element count + 1 is written next, so room is made first: with 64 entries in the initial 65
    // elements, the vector grows to 97 before element 65 is filled.
    if (size_t(timegridcount + 1) >= timegrid.size()) timegrid.resize(timegrid.size() + 32);
    timegrid[size_t(++timegridcount)] = Ttimegridentry{time, x, int16_t(s)};
}

void sortgrid()
{
    // Swaps neighbours only on a strictly greater time, so equal times keep their order. With
    // fewer than two entries neither loop runs.
    for (int32_t pass = 1; pass < timegridcount; ++pass)
        for (int32_t j = 1; j < timegridcount; ++j)
            if (timegrid[size_t(j)].time > timegrid[size_t(j + 1)].time)
                std::swap(timegrid[size_t(j)], timegrid[size_t(j + 1)]);
}

// Whether note k of s takes part in the grid: a rest, or a note outside
// the set that playback keeps.
bool gridnote(const Tstaverecord &r, int k, uint8_t sizerow)
{
    const Tobjectrecord &o = r.objects[k];
    return insizerow(o, sizerow) && (o.note.rest || !r.chordobjectset[size_t(k)]);
}

// Time from the first note after x0 to the end of the last note before x1.
double notespan(const Tscore &score, uint16_t s, int32_t x0, int32_t x1)
{
    // Reads timepos, so the stave must have been timed for this range beforehand. A full-bar rest
    // cannot set the start, and a bar holding nothing else gives 0.
    const Tstaverecord &r = *score.staves[s];
    bool found = false;
    double start = 0, end = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (!isplainnote(o) || o.x <= x0 || o.x >= x1) continue;
        if (!found && !objectisfullbarrest(score, o)) {
            start = o.timepos;
            found = true;
        }
        end = std::max(end, double(o.timepos) + noteduration(o.note, true));
    }
    return found ? end - start : 0;
}

// Run for its effect on the stave, the timepos values; alignbar ignores the returned set.
Tobjectset timepass(Tscore &score, const Tsession &session, uint16_t s, int32_t x0, int32_t x1, bool smallnotes)
{
    Tobjectset result;
    timestaveobjects(score, session, s, x0, x1, smallnotes, 0, false, result);
    return result;
}

// Works on one bar in three steps: choose the leading stave, build the grid from its notes and
// then from the other staves, and map each stave onto it. Objects keep their x until the grid is
// complete, because the grid is built from the old positions.
void alignbar(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t x0, int32_t x1, uint8_t sizerow)
{
    for (uint16_t t = first; t <= last; ++t) timepass(score, session, t, x0, x1, false);
    uint16_t leader = first;
    float best = -1;
    for (uint16_t t = first; t <= last; ++t) {
        timepass(score, session, t, x0, x1, false);
        // The factor 1000 lets the time covered decide, and the number of note positions mainly
        // settles ties: 4 crotchets with 3 positions weigh 4003, 3 crotchets with 8 positions
        // 3008. On equal weight the upper stave keeps the lead, since only a greater weight
        // replaces it.
        const float weight = float(notepositioncount(score, t, x0, x1)) + float(notespan(score, t, x0, x1) * 1000.0);
        if (weight > best) {
            best = weight;
            leader = t;
        }
    }
    cleargrid();
    timepass(score, session, leader, x0, x1, sizerow == 1);
    const Tstaverecord &lr = *score.staves[leader];
    for (int k = 1; k <= lastobject(lr); ++k) {
        const Tobjectrecord &o = lr.objects[k];
        if (o.x < x0 || o.x > x1 || !gridnote(lr, k, sizerow)) continue;
        // The first note met at a time supplies its x; later notes of the chord find the time
        // present and add nothing.
        if (gridtime(o.timepos) == 0) appendgrid(o.timepos, o.x, leader);
    }
    for (uint16_t t = first; t <= last; ++t) {
        if (t == leader) continue;
        const Tstaverecord &r = *score.staves[t];
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.x < x0 || o.x > x1 || !gridnote(r, k, sizerow)) continue;
            const double time = o.timepos;
            if (gridtime(time) != 0) continue;
            // The grid is still unsorted here. The leader's entries stand at the front, so their
            // intervals are tried before those formed by times appended from other staves.
            const auto [j, j1] = gridinterval(time);
            int32_t x = o.x;
            if (j != 0) {
                const Ttimegridentry &a = timegrid[size_t(j)], &b = timegrid[size_t(j1)];
                // Linear between the two neighbours: with time 0 at x 100 and time 2 at x 180,
                // time 0.5 lands on 120. A time outside the intervals keeps the x of its own note.
                x = int32_t(roundeven((time - a.time) * (b.x - a.x) / (b.time - a.time) + a.x));
            }
            appendgrid(time, x, t);
        }
    }
    sortgrid();
    for (uint16_t t = first; t <= last; ++t) {
        Tstaverecord &r = *score.staves[t];
        // Matching old and new positions for relocateobject, used from element 1. The bar's ends
        // map to themselves: a bar from 100 to 200 whose note goes from 150 to 160 gives 100, 150,
        // 200 and 100, 160, 200, with count 3.
        std::vector<double> oldx{0, double(x0)}, newx{0, double(x0)};
        oldx.reserve(33);
        newx.reserve(33);
        double lasttime = -1;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.x < x0 || o.x > x1 || !insizerow(o, sizerow)) continue;
            // Notes that follow at the same time add no second pair; the first one's x stands for
            // the chord.
            if (oldx.size() > 2 && sametime(o.timepos, lasttime)) continue;
            lasttime = o.timepos;
            // A time the grid lacks (a note only playback's set holds) stays put.
            const int32_t g = gridtime(o.timepos) != 0 ? gridx(o.timepos) : o.x;
            oldx.push_back(o.x);
            newx.push_back(g);
        }
        oldx.push_back(x1);
        newx.push_back(x1);
        const int32_t count = int32_t(oldx.size()) - 1;
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].x >= x0 && r.objects[k].x <= x1) relocateobject(score, t, k, oldx, newx, count);
    }
}

} // namespace

int32_t gridtime(double time)
{
    // A plain search that needs no order, because alignbar asks for times while it is still
    // appending.
    for (int32_t j = 1; j <= timegridcount; ++j)
        if (sametime(timegrid[size_t(j)].time, time)) return j;
    return 0;
}

int32_t gridx(double time)
{
    // An entry may itself lie at x 0, so a caller that must tell that from a missing time asks
    // gridtime first, as alignbar does.
    const int32_t j = gridtime(time);
    return j == 0 ? 0 : timegrid[size_t(j)].x;
}

std::pair<int32_t, int32_t> gridinterval(double time)
{
    // The upper bound is strict, so the two times found differ and the interpolation in alignbar
    // never divides by zero. A time at or beyond the last entry has no interval.
    for (int32_t j = 1; j < timegridcount; ++j)
        if (timegrid[size_t(j)].time <= time && time < timegrid[size_t(j + 1)].time) return {j, j + 1};
    return {0, 0};
}

int32_t notepositioncount(const Tscore &score, uint16_t s, int32_t fromx, int32_t tox)
{
    if (!isstave(score, s)) return 0;
    const Tstaverecord &r = *score.staves[s];
    int32_t count = 0, lastx = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (!isplainnote(o) || objectisfullbarrest(score, o) || o.x < fromx || o.x > tox) continue;
        // Only a change from the previous note counts, so the xs 100, 100, 140 give 2. Testing
        // count as well lets a first note at x 0 count although lastx starts at 0.
        if (count == 0 || o.x != lastx) ++count;
        lastx = o.x;
    }
    return count;
}

int32_t firstnoteafter(const Tscore &score, uint16_t s, int32_t x)
{
    if (!isstave(score, s)) return 0;
    const Tstaverecord &r = *score.staves[s];
    // Takes the first match in object order, which is the nearest note as long as the objects
    // stand in order of x.
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (isplainnote(o) && o.x > x && !objectisfullbarrest(score, o)) return o.x;
    }
    return 0;
}

namespace {

// What stands in front of a note and goes where the note goes.
bool goeswithnote(const Tobjectrecord &o)
{
    return o.typ == okaccidental || o.typ == okarpeggiando || (o.typ == oknote && o.note.nsize != 0);
}

// A change of clef, key or time at the start of a bar, which stays put.
bool barstartsign(const Tobjectrecord &o)
{
    return o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig || o.typ == okcommontime;
}

// The first note of the stave in x0..x1 (the walk stops beyond x1); 0 when none.
int32_t firstnoteinbar(const Tscore &score, const Tstaverecord &r, int32_t x0, int32_t x1)
{
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.x > x1) break;
        if (isplainnote(o) && o.x > x0 && !objectisfullbarrest(score, o)) return o.x;
    }
    return 0;
}

// The leftmost x the note at `at` may take: 15 units clear of the bar
// start or of a sign standing there, with what goes with it in front.
int32_t leftmostfirstnote(const Tscore &score, uint16_t s, int32_t x0, int32_t at)
{
    const Tstaverecord &r = *score.staves[s];
    int32_t lead = at, clear = x0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.x <= x0 || o.x >= at) continue;
        if (goeswithnote(o)) lead = std::min<int32_t>(lead, o.x);
        else if (barstartsign(o)) clear = std::max(clear, objectrightx(score, s, k, false));
    }
    // With the bar start at 100, an accidental at 120 before a note at 130 and a clef ending at
    // 118, the result is 10 + 118 + 15 = 143. With neither in front it is x0 + 15.
    return at - lead + clear + 15;
}

} // namespace

void alignfirstnotes(Tscore &score, uint16_t first, uint16_t last, int32_t x0, int32_t x1)
{
    // lo and hi start crossed, so lo >= hi below holds both when no first note was found and when
    // they already share one x.
    int32_t lo = INT32_MAX, hi = INT32_MIN, f = 0;
    int32_t target = x0 + 15, limit = INT32_MAX;
    for (uint16_t t = first; t <= last; ++t) {
        f = firstnoteafter(score, t, x0);
        if (f > 0 && f < x1) {
            lo = std::min(lo, f);
            hi = std::max(hi, f);
            target = std::max(target, leftmostfirstnote(score, t, x0, f));
            // A first note moved right must not pass its stave's next one.
            const Tstaverecord &r = *score.staves[t];
            for (int k = 1; k <= lastobject(r); ++k)
                if (isplainnote(r.objects[k]) && r.objects[k].x > f && r.objects[k].x < x1)
                    limit = std::min<int32_t>(limit, r.objects[k].x - 1);
        }
    }
    if (f == 0 || lo >= hi) return;
    // The common x goes no further right than the rightmost first note or the limit, but the 15
    // units after the bar start win over both. First notes at 120 and 140, the second with an
    // accidental 10 units before it, meet at 125 when the bar starts at 100.
    target = std::max(x0 + 15, std::min({target, hi, limit}));
    for (uint16_t t = first; t <= last; ++t) {
        Tstaverecord &r = *score.staves[t];
        const int32_t at = firstnoteinbar(score, r, x0, x1);
        if (at == 0) continue;
        const int32_t shift = target - at;
        Tobjectset chord, rests, moving;
        notesatx(score, t, at, chord);
        restsatx(score, t, at, rests);
        chord |= rests;
        // A sign standing over the chord's heads (a pause, an accent) too.
        int32_t headright = at;
        for (int k = 1; k <= lastobject(r); ++k)
            if (chord[size_t(k)]) headright = std::max(headright, objectrightx(score, t, k, false));
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            // The set is collected in full before anything moves, because these tests compare with
            // the old x. It also makes an accidental found both by place and by link move only
            // once.
            if (chord[size_t(k)] || (o.x > x0 && o.x < at && goeswithnote(o)) ||
                (o.typ == oksymbol && o.x >= at && o.x <= headright))
                moving.set(size_t(k));
            if (chord[size_t(k)] && o.note.nalink != 0 && o.note.nalink <= lastobject(r)) moving.set(o.note.nalink);
        }
        for (int k = 1; k <= lastobject(r); ++k)
            if (moving[size_t(k)]) r.objects[k].x = tox16(r.objects[k].x + shift);
    }
}

bool timealign(Tscore &score, const Tsession &session, uint16_t s, int32_t tolerance, uint8_t sizerow)
{
    if (!isstave(score, s)) return false;
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    fillemptybarswithrests(score, session, first, last, false);
    if (first == last) return true;
    // The two parts of a stave written a little apart are one column, as
    // the performance hears them within the score's proximity.
    for (uint32_t t = first; t <= last; ++t)
        if (isstave(score, uint16_t(t))) joinpartcolumns(*score.staves[t], score.scoreoptions.proximity);
    alignsystemcolumns(score, session, first, tolerance, true, false, sizerow != 0);
    deletefullbarrests(score, first, last);

    // Neighbouring entries bound one bar. Barlines at or before the first music are passed over:
    // music from 80 and barlines at 20, 300 and 550 give 80, 300, 550, which is two bars.
    std::vector<int32_t> bars{firstmusicx(score, first, last)};
    const Tstaverecord &head = *score.staves[first];
    for (int k = 1; k <= lastobject(head); ++k)
        if (head.objects[k].typ == okbarline && head.objects[k].x > bars[0]) bars.push_back(head.objects[k].x);
    // More bars than the grid takes: nothing is moved.
    if (int(bars.size()) - 1 <= maxbars) {
        // This pass covers the whole system first, since alignbar takes its grid xs from where the
        // first notes now stand.
        for (size_t i = 1; i < bars.size(); ++i) alignfirstnotes(score, first, last, bars[i - 1], bars[i]);
        for (size_t i = 1; i < bars.size(); ++i) alignbar(score, session, first, last, bars[i - 1], bars[i], sizerow);
    }
    // The timing pass lent the head's barlines to the other staves.
    for (uint16_t t = uint16_t(first + 1); t <= last; ++t) compactstave(score, session, t, true);
    // Counterpart of deletefullbarrests above: bars emptied there get their rests back, so a new
    // return between the two calls would leave them empty.
    fillemptybarswithrests(score, session, first, last, false);
    return false;
}

void resettimealign()
{
    // The count must drop together with the entries, or the lookups would read elements that are
    // gone.
    timegrid.clear();
    timegridcount = 0;
}

} // namespace sv
