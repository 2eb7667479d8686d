#include "operations/performancetiming.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/continuation.h"
#include "model/notevalues.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/score.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/playbackprep.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace sv {

namespace {

double barlength(uint32_t packed)
{
    return packed == 0 ? 4.0 : crotchetsperbar(packed);
}

bool noteofsystembetween(const Tplaystaves &w, uint16_t first, uint16_t last, int32_t a, int32_t b)
{
    for (uint32_t t = first; t <= last; ++t) {
        if (!w.isstave(uint16_t(t))) continue;
        const Tstaverecord &r = w[uint16_t(t)];
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if ((o.typ == oknote || (o.typ == oksymbol && o.sy == 137)) && o.x > a && o.x < b) return true;
        }
    }
    return false;
}

// Parts 0 upper, 1 lower: a note's resolved stem; rests go with the upper
// part unless their stem is set down.
int partof(const Tnotedata &n)
{
    if (n.rest) return n.s == 1 ? 1 : 0;
    return stemdirection(n) == 1 ? 1 : 0;
}

// The parts sounding at each x of a stave, found once: asked at each new
// place, a walk over the stave would make its walk quadratic.
class Tpartsbyx {
public:
    explicit Tpartsbyx(const Tstaverecord &r)
    {
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ == oknote && !o.note.rest) at_.push_back({o.x, partof(o.note) ? lowerpart : upperpart});
        }
        std::sort(at_.begin(), at_.end());
    }
    bool twopartsat(int32_t x) const
    {
        int parts = 0;
        for (auto it = std::lower_bound(at_.begin(), at_.end(), std::pair<int32_t, int>{x, 0});
             it != at_.end() && it->first == x; ++it)
            parts |= it->second;
        return parts == (upperpart | lowerpart);
    }

private:
    static constexpr int upperpart = 1, lowerpart = 2;
    std::vector<std::pair<int32_t, int>> at_;
};

// A fermata between the barlines around object k doubles a full bar's rest.
bool fermatainbar(const Tstaverecord &r, int k)
{
    int32_t from = INT32_MIN, to = INT32_MAX;
    const int32_t x = r.objects[k].x;
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ != okbarline) continue;
        if (o.x <= x) from = std::max<int32_t>(from, o.x);
        else to = std::min<int32_t>(to, o.x);
    }
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        if (o.typ == oksymbol && (o.sy == 65 || o.sy == 66) && o.x > from && o.x < to) return true;
    }
    return false;
}

} // namespace

int tremolopartner(const Tstaverecord &r, int k)
{
    const Tobjectrecord &o = r.objects[k];
    if (o.typ != oknote || o.note.rest) return 0;
    const int j = o.note.b_rt;
    if (j < 1 || j > lastobject(r)) return 0;
    const Tnotedata &n = r.objects[j].note;
    return r.objects[j].typ == oknote && n.btrem && n.tbars > 0 ? j : 0;
}

Tobjectset tremolochordset(const Tstaverecord &r)
{
    Tobjectset set;
    for (int k = 1; k <= lastobject(r); ++k) {
        const int j = tremolopartner(r, k);
        if (!j) continue;
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ != oknote || o.note.rest || i == k) continue;
            // Only the tremolo's own part: the other part's notes at either chord sound as written.
            if ((o.x == r.objects[j].x && o.note.s == r.objects[j].note.s) ||
                (o.x == r.objects[k].x && o.note.s == r.objects[k].note.s))
                set.set(size_t(i));
        }
    }
    return set;
}

namespace {

void walkstave(const Tplaystaves &w, const Tstavelinks &links, uint16_t t, int32_t system, uint16_t sysfirst,
               uint16_t syslast, const Ttimingoptions &options, std::vector<Ttimedevent> &events)
{
    const Tstaverecord &r = w[t];
    double bar = barlength(timesigat(w.score(), links, t, r.minx));
    bool noteseen = false;        // since the last barline
    bool havebar = false;
    int32_t lastbarx = 0;
    // Two-part state: the flag and the time each part owes.
    bool twovoices = false;
    double owed[2] = {0, 0};
    int32_t lastkey = 0;
    double lastlength = 0;
    int lastpart = -1;
    const int32_t upper = 2 * t - 1;
    const Tobjectset chordset = tremolochordset(r);
    const Tpartsbyx parts(r);
    for (int i = 1; i <= lastobject(r); ++i) {
        const Tobjectrecord &o = r.objects[i];
        const int32_t key = system * 10000 + o.x;
        if (o.typ == oktimesig) {
            bar = barlength(packedtimesignature(o));
        } else if (o.typ == okbarline) {
            if (havebar && !noteseen && o.barline.btyp <= 1 && t == sysfirst &&
                !noteofsystembetween(w, sysfirst, syslast, lastbarx, o.x)) {
                events.push_back({system * 10000 + (lastbarx + o.x) / 2, upper, bar, true, t, 0});
            }
            havebar = true;
            lastbarx = o.x;
            noteseen = false;
        } else if (o.typ == oksymbol && o.sy == 137) {
            // A live walk caches the count as drawing does; a build only reads it.
            const int count = options.onebarmultirests ? 1
                              : w.live()               ? multirestbars(*w.livescore(), t, uint8_t(i))
                                                       : multirestcount(w.score(), t, uint8_t(i));
            const int bars = std::max(1, count);
            events.push_back({key, upper, bar * bars, !noteseen, t, uint8_t(i)});
            noteseen = true;
        } else if (o.typ == oknote) {
            const Tnotedata &n = o.note;
            if (n.nsize != 0 && !options.graceasnormal) continue;
            if (!n.rest && stemdirection(n) > 1) continue;
            if (chordset.test(size_t(i))) continue;
            const double length = isfullbarrest(w.score(), n) ? bar * (fermatainbar(r, i) ? 2 : 1)
                                                   : noteduration(n, options.tupletratios);
            const int part = partof(n);
            const bool newposition = lastpart < 0 || key != lastkey;
            if (newposition && twovoices) {
                owed[0] -= lastlength;
                owed[1] -= lastlength;
            }
            if (!newposition && part != lastpart) {
                twovoices = true;
                owed[lastpart] = lastlength;
                owed[part] = length;
            } else if (newposition && parts.twopartsat(o.x)) {
                twovoices = true;
                owed[part] = length;
                owed[1 - part] = 0;
            }
            if (twovoices && newposition) {
                if (std::fabs(owed[0] - owed[1]) <= 1e-6)
                    twovoices = false;
                else
                    owed[part] += length;
            }
            if (!twovoices) owed[0] = owed[1] = 0;
            events.push_back({key, twovoices && part == 1 ? 2 * t : upper, length, !noteseen, t, uint8_t(i)});
            noteseen = true;
            lastkey = key;
            lastlength = length;
            lastpart = part;
        }
    }
}

} // namespace

void walkperformanceevents(const Tplaystaves &w, uint16_t first, uint16_t last, const Ttimingoptions &options,
                           std::vector<Ttimedevent> &events)
{
    const Tscore &score = w.score();
    const Tstavelinks links(score);
    int32_t system = 0;
    for (uint32_t s = firststaveofsystem(score, first); s >= 1 && s <= last && s <= score.stavecount;) {
        uint16_t a, b;
        systemextent(score, uint16_t(s), a, b);
        ++system;
        for (uint32_t t = std::max<uint32_t>(a, first); t <= std::min<uint32_t>(b, last); ++t)
            if (w.isstave(uint16_t(t))) walkstave(w, links, uint16_t(t), system, a, b, options, events);
        s = uint32_t(b) + 1;
    }
}

bool timeperformanceevents(std::vector<Ttimedevent> &events, int32_t proximity, Tperformancecolumns &timing)
{
    timing = {};
    if (events.empty()) return false;

    // The grid: one column per key, keys of one system within the
    // proximity of a column's first key joining it.
    // The walk gives the events system by system: each system's are put in
    // order alone, and so in the second sort, whose voices (staves) also
    // follow the systems.
    const auto system = [](const Ttimedevent &e) { return e.key / 10000; };
    sortstableinruns(events.begin(), events.end(), system, [](const Ttimedevent &p, const Ttimedevent &q) { return p.key < q.key; });
    std::vector<Tperformancecolumn> grid(1);
    for (Ttimedevent &e : events) {
        Tperformancecolumn &c = grid.back();
        if (grid.size() > 1 && e.key / 10000 == c.xkey / 10000 && e.key - c.xkey <= proximity) {
            c.shortest = std::min(c.shortest, e.length);
            c.longest = std::max(c.longest, e.length);
        } else {
            grid.push_back({e.key, -1, e.length, e.length, uint8_t(e.firstinbar ? 1 : 0)});
        }
        e.column = int32_t(grid.size()) - 1;
    }
    const int32_t n = int32_t(grid.size()) - 1;
    if (n >= 2) grid[1].time = 0;

    // Voices come in stave order, so a shift finds the columns of later
    // systems still untimed: it need not run past the last column timed.
    int32_t lasttimed = n >= 2 ? 1 : 0;
    auto shiftfrom = [&](int32_t k, double d) {
        for (int32_t j = k; j <= lasttimed; ++j)
            if (grid[j].time >= 0) grid[j].time += d;
    };
    sortstableinruns(events.begin(), events.end(), system, [](const Ttimedevent &p, const Ttimedevent &q) {
        return p.voice != q.voice ? p.voice < q.voice : p.key < q.key;
    });
    for (std::size_t i = 0; i < events.size(); ++i) {
        Ttimedevent &e = events[i];
        const bool voicestart = i == 0 || events[i - 1].voice != e.voice;
        if (voicestart || events[i - 1].column != e.column) {
            const double earliest = voicestart ? 0 : events[i - 1].start + events[i - 1].length;
            Tperformancecolumn &c = grid[e.column];
            if (c.time < 0) {
                c.time = earliest;
                lasttimed = std::max(lasttimed, e.column);
            } else if (c.time < earliest)
                shiftfrom(e.column, earliest - c.time);
        }
        e.start = grid[e.column].time;
    }
    // A column no later than the one before it starts after that one's
    // shortest note, and all after it move as far: the moves are carried
    // as one running offset.
    double moved = 0;
    for (int32_t k = 2; k <= n; ++k) {
        grid[k].time += moved;
        const double at = grid[k - 1].time + grid[k - 1].shortest;
        if (grid[k].time <= grid[k - 1].time) {
            moved += at - grid[k].time;
            grid[k].time = at;
        }
    }
    timing.columns = std::move(grid);
    timing.count = n;
    // Barlines stand on a system's first stave only: the other staves learn
    // which notes open a bar from the column they share.
    for (Ttimedevent &e : events) {
        e.start = timing[e.column].time;
        e.firstinbar = timing[e.column].flag != 0;
    }
    return true;
}

bool buildperformancecolumns(Tscore &score, const Tsession &session, uint16_t first, uint16_t last,
                             const Ttimingoptions &options, Tperformancecolumns &grid)
{
    grid = {};
    std::vector<Ttimedevent> events;
    const Tplaystaves live(score, session);
    walkperformanceevents(live, first, last, options, events);
    return timeperformanceevents(events, options.proximity, grid);
}

void appendperformancecolumn(Tperformancecolumns &grid, const Tperformancecolumn &column)
{
    ++grid.count;
    if (int32_t(grid.columns.size()) <= grid.count) grid.columns.resize(size_t(grid.count) + 1);
    grid[grid.count] = column;
}

} // namespace sv
