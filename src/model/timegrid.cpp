#include "model/timegrid.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/notecolumns.h"
#include "model/notelinks.h"
#include "model/notevalues.h"
#include "model/objects.h"
#include "model/score.h"
#include "model/stavelookups.h"
#include "model/stems.h"
#include "model/systems.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace sv {

std::vector<Ttimegridevent> timegridevents;

namespace {

// Marks of the notes of each stave as its last collection left them.
std::vector<std::vector<Tgridmark>> gridmarks;

void setgridmark(uint16_t s, int k, Tgridmark mark)
{
    if (gridmarks.size() <= s) gridmarks.resize(size_t(s) + 1);
    std::vector<Tgridmark> &marks = gridmarks[s];
    if (marks.size() <= size_t(k)) marks.resize(size_t(k) + 1);
    marks[size_t(k)] = mark;
}

Tstaverecord *staverec(Tscore &score, uint16_t s) { return isstave(score, s) ? score.staves[s].get() : nullptr; }

struct Txtotentry {
    int32_t x = 0;
    double time = 0;
    double longest = 0;
    double shortest = 0;
};

// Element 0 stays all zero: an x not in the table reads time 0.
std::vector<Txtotentry> xtotpositions(1);

bool nearlyequal(double a, double b) { return std::fabs(a - b) < 1e-6; }

bool eventbeforebyx(const Ttimegridevent &a, const Ttimegridevent &b)
{
    if (a.x != b.x) return a.x < b.x;
    return a.row < b.row;
}

bool eventbeforebyrow(const Ttimegridevent &a, const Ttimegridevent &b)
{
    if (a.row != b.row) return a.row < b.row;
    return a.x < b.x;
}

void sorteventsbyx() { std::stable_sort(timegridevents.begin(), timegridevents.end(), eventbeforebyx); }
void sorteventsbyrow() { std::stable_sort(timegridevents.begin(), timegridevents.end(), eventbeforebyrow); }

size_t findxtotposition(int32_t x)
{
    auto begin = xtotpositions.begin() + 1;
    auto it = std::lower_bound(begin, xtotpositions.end(), x,
                               [](const Txtotentry &e, int32_t v) { return e.x < v; });
    if (it == xtotpositions.end() || it->x != x) return 0;
    return size_t(it - xtotpositions.begin());
}

// A full-bar rest fills its bar only when no other normal-size note or rest
// stands in that bar; the bars are those of the system's first stave.
bool aloneinbar(const Tscore &score, uint16_t s, int k)
{
    const Tstaverecord &r = *score.staves[s];
    const Tstaverecord &head = *score.staves[firststaveofsystem(score, s)];
    const int32_t x = r.objects[k].x;
    int32_t left = INT32_MIN, right = INT32_MAX;
    for (int j = 1; j <= lastobject(head); ++j) {
        const Tobjectrecord &b = head.objects[j];
        if (b.typ != okbarline) continue;
        if (b.x <= x) left = std::max(left, int32_t(b.x));
        else right = std::min(right, int32_t(b.x));
    }
    for (int j = 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &o = r.objects[j];
        if (j != k && o.typ == oknote && o.note.nsize == 0 && o.x > left && o.x < right) return false;
    }
    return true;
}

// A small note leading, alone or through a run of small notes each within
// a grace's reach of the next, to a normal-size note or rest close after it
// is a grace: it takes none of its part's time. (Playback reads graces so.)
bool isgrace(const Tstaverecord &r, int k)
{
    const Tobjectrecord &g = r.objects[k];
    if (g.typ != oknote || g.note.rest || g.note.nsize == 0) return false;
    int from = k;
    for (int j = k + 1; j <= lastobject(r); ++j) {
        const Tobjectrecord &o = r.objects[j];
        if (o.typ != oknote || o.x == r.objects[from].x) continue;
        if (o.x < r.objects[from].x || !gracereaches(r.objects[from], o)) return false;
        if (o.note.nsize == 0) return true;
        if (o.note.rest) return false;
        from = j;
    }
    return false;
}

// Moves position i and every later known position by delta.
void shiftxtottimes(size_t i, double delta)
{
    for (size_t j = i; j < xtotpositions.size(); ++j)
        if (xtotpositions[j].time >= 0) xtotpositions[j].time += delta;
}

// Appends the events of stave s of the group starting at groupfirst: notes
// whose resolved stem is in stemset (bits 0, 1), size in sizeset and head in
// headset; barlines only when asked. Marks every timed note with its row and
// whether it lies in a two-part passage.
void collectevents(Tscore &score, uint16_t s, uint16_t groupfirst, uint8_t stemset, uint8_t sizeset,
                   uint16_t headset, bool includebarlines)
{
    Tstaverecord *r = staverec(score, s);
    if (!r) return;
    if (s < gridmarks.size()) gridmarks[s].clear();
    const uint16_t base = uint16_t(2 * (s - groupfirst));
    double clock[2] = {0, 0};
    bool twopart = false;
    uint8_t previouspart = 2;
    double previousduration = 0;
    int32_t previousx = -INT32_MAX;
    auto insizes = [sizeset](uint8_t size) { return size < 8 && (sizeset >> size & 1); };
    buildchordobjectset(score, s);
    for (int k = 1; k <= lastobject(*r); ++k) {
        Tobjectrecord &o = r->objects[k];
        Ttimegridevent e{s, o.x, 0.0, 0};
        e.index = uint8_t(k);
        e.row = uint16_t(base + 1);
        if (o.typ == oktimesig) {
            e.kind = gridtimesig;
            e.timesig = packedtimesignature(o);
            timegridevents.push_back(e);
        } else if (o.typ == okbarline) {
            if (!includebarlines) continue;
            e.kind = gridbarline;
            timegridevents.push_back(e);
        } else if (ismultirest(o)) {
            e.kind = gridtimed;
            e.timed = true;
            uint32_t ts = timesigat(score, s, o.x);
            e.duration = ts ? crotchetsperbar(ts) : 4.0;
            previousx = o.x;
            previousduration = e.duration;
            timegridevents.push_back(e);
        } else if (o.typ == oknote) {
            if (!insizes(o.note.nsize) && !o.note.rest) continue;
            Tnotedata body = o.note;
            const uint8_t stem = fixstemdirection(body);
            bool timed;
            if (body.rest) timed = insizes(body.nsize);
            else
                timed = stem <= 1 && (stemset >> stem & 1) && insizes(body.nsize) && body.head < 16 &&
                        (headset >> body.head & 1) && !instaveobjectset(score, s, k);
            if (!timed) continue;
            const uint8_t part = o.note.s;
            double duration = noteduration(body, true);
            // A lone full-bar rest lasts its whole bar. Beside other notes it
            // is either a rest of its own value in one voice or, placed off
            // the middle line, one voice's bar rest beside the other voice,
            // which the other voice's notes already time.
            if (isfullbarrest(score, body)) {
                if (aloneinbar(score, s, k)) {
                    uint32_t ts = timesigat(score, s, o.x);
                    duration = ts ? crotchetsperbar(ts) : 4.0;
                } else if (body.p != 0) {
                    continue;
                }
            }
            if (isgrace(*r, k)) {
                // Marked as the part it belongs to stands, the clocks untouched.
                e.row = uint16_t(twopart && part == 1 ? base + 2 : base + 1);
                setgridmark(s, k, {e.row, twopart});
                e.kind = gridtimed;
                e.timed = true;
                e.duration = duration;
                timegridevents.push_back(e);
                continue;
            }
            if (twopart && o.x != previousx) {
                clock[0] -= previousduration;
                clock[1] -= previousduration;
            }
            if (o.x == previousx && part != previouspart) {
                twopart = true;
                if (previouspart <= 1 && part <= 1) {
                    clock[previouspart] = previousduration;
                    clock[part] = duration;
                }
            } else if (o.x != previousx && twopartsat(score, s, o.x, false)) {
                twopart = true;
                if (part <= 1) {
                    clock[part] = duration;
                    clock[1 - part] = 0;
                }
            } else if (twopart && o.x != previousx) {
                if (nearlyequal(clock[0], clock[1])) {
                    twopart = false;
                    clock[0] = clock[1] = 0;
                } else if (part <= 1) {
                    clock[part] += duration;
                }
            }
            if (!twopart) clock[0] = clock[1] = 0;
            e.row = uint16_t(twopart && part == 1 ? base + 2 : base + 1);
            previousx = o.x;
            previousduration = duration;
            previouspart = part;
            setgridmark(s, k, {e.row, twopart});
            e.kind = gridtimed;
            e.timed = true;
            e.duration = duration;
            timegridevents.push_back(e);
        }
    }
}

// Walks each row in order, placing its notes one after the other; a
// position another row already placed earlier moves later, with all after it.
void propagaterowtimes()
{
    size_t i = 0;
    while (i < timegridevents.size()) {
        const uint16_t row = timegridevents[i].row;
        double previousonset = 0, previousduration = 0, nextonset = 0;
        int32_t previousx = 0;
        bool any = false;
        for (; i < timegridevents.size() && timegridevents[i].row == row; ++i) {
            const Ttimegridevent &e = timegridevents[i];
            if (e.kind != gridtimed) continue;
            if (!any || e.x > previousx) nextonset = previousonset + previousduration;
            any = true;
            const size_t p = findxtotposition(e.x);
            if (p == 0) continue;
            Txtotentry &position = xtotpositions[p];
            if (position.time < 0) position.time = nextonset;
            else if (position.time < nextonset) shiftxtottimes(p, nextonset - position.time);
            previousx = e.x;
            previousonset = position.time;
            previousduration = e.duration;
        }
    }
}

} // namespace

Tgridmark gridmark(uint16_t s, int k)
{
    if (s >= gridmarks.size() || k < 0 || size_t(k) >= gridmarks[s].size()) return {};
    return gridmarks[s][size_t(k)];
}

void resettimegrid() { timegridevents.clear(); }

void cleartimegrid() { timegridevents.clear(); }

void collectstaveevents(Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return;
    if (twopartsonstave(score, s, true) == 2) setrestvoices(score, s);
    collectevents(score, s, s, 0x03, 0x7F, 0x0001, false);
}

void collectsystemevents(Tscore &score, uint16_t first, uint16_t last, uint16_t headset, bool braced)
{
    (void)braced;
    for (uint32_t s = first; s <= last && s <= score.stavecount; ++s) {
        if (!isstave(score, uint16_t(s))) continue;
        // The checks that collect a system read the score: the rests' parts
        // (and the stems of the whole notes beside them) that setrestvoices
        // gives serve the collection only, and the stave is put back.
        std::unique_ptr<Tstaverecord> kept;
        if (twopartsonstave(score, uint16_t(s), false) == 2) {
            kept = std::make_unique<Tstaverecord>(*score.staves[s]);
            setrestvoices(score, uint16_t(s));
        }
        collectevents(score, uint16_t(s), first, 0x03, 0x01, headset, s == first);
        if (kept) *score.staves[s] = *kept;
    }
    sorteventsbyx();
    Ttimegridevent end{1, timegridevents.empty() ? 20 : timegridevents.back().x + 20, 0.0, gridend};
    end.row = 1;
    end.timed = true;
    timegridevents.push_back(end);
}

void aligneventtimes(uint16_t first, uint16_t last)
{
    (void)first;
    (void)last;
    xtotpositions.assign(1, Txtotentry{});
    bool any = false;
    int32_t previousx = 0;
    for (const Ttimegridevent &e : timegridevents) {
        if (!e.timed || (e.kind != gridtimed && e.kind != gridend)) continue;
        if (!any || e.x != previousx) {
            xtotpositions.push_back({e.x, -1.0, e.duration, e.duration});
        } else {
            Txtotentry &p = xtotpositions.back();
            p.longest = std::max(p.longest, e.duration);
            p.shortest = std::min(p.shortest, e.duration);
        }
        any = true;
        previousx = e.x;
    }
    if (xtotpositions.size() > 2) xtotpositions[1].time = 0.0;
    sorteventsbyrow();
    propagaterowtimes();
    for (size_t i = 2; i < xtotpositions.size(); ++i) {
        const Txtotentry &before = xtotpositions[i - 1];
        if (xtotpositions[i].time > before.time) continue;
        // A position no row reached (the end marker) moves as well.
        const double delta = before.time + before.shortest - xtotpositions[i].time;
        xtotpositions[i].time += delta;
        shiftxtottimes(i + 1, delta);
    }
    for (Ttimegridevent &e : timegridevents) e.time = xtotpositions[findxtotposition(e.x)].time;
}

bool computebartimes(const Tscore &score, uint16_t first, uint16_t last, int32_t x)
{
    sorteventsbyx();
    if (timegridevents.empty()) return false;
    uint16_t sysfirst = first, syslast = last;
    systemextent(score, timegridevents.front().stave, sysfirst, syslast);
    const bool firstsystem = sysfirst == 1;
    uint32_t timesig = stavetimesig(score, timegridevents.front().stave, 0, 0);
    if (timesig == 0) timesig = timesigat(score, timegridevents.front().stave, x);
    const bool governed = timesig != 0;
    if (!governed) timesig = packtimesig(4, 4);
    double bartime = 0, firstbarend = 0;
    bool begun = false, firstbarline = true;
    for (Ttimegridevent &e : timegridevents) {
        if (e.kind == gridtimesig) {
            timesig = e.timesig;
        } else if (e.kind == gridtimed) {
            if (firstsystem && firstbarline) firstbarend = e.time + e.duration;
            begun = true;
        } else if (e.kind == gridbarline) {
            if (!begun) {
                begun = true;
                continue;
            }
            if (firstsystem && firstbarline) bartime = std::min(crotchetsperbar(timesig), firstbarend);
            else bartime += crotchetsperbar(timesig);
            firstbarline = false;
            e.time = bartime;
        }
    }
    return governed;
}

} // namespace sv
