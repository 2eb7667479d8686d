// The timing of a performance without the performance: the notes and rests
// of a run of systems are given times in crotchets on one grid of columns,
// one column per distinct x at which events start, as the performance
// builder times them. Layout reads the column list to learn when an x of a
// system sounds (the length of an upbeat, spacing by time).
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "model/common.h"

namespace sv {

struct Tsession;

struct Tperformancecolumn {
    int32_t xkey = 0;      // x + 10000 x the system's number in the run (from 1)
    double time = 0;       // crotchets from the start of the run
    double shortest = 0;   // shortest and longest length starting here
    double longest = 0;
    uint8_t flag = 0;      // 1: the first column after a barline
};

// The column grid of one timing, owned by the run that made it: columns
// used from element 1 (element 0 holds nothing) to count. Times never
// decrease.
struct Tperformancecolumns {
    std::vector<Tperformancecolumn> columns = std::vector<Tperformancecolumn>(1);
    int32_t count = 0;
    Tperformancecolumn &operator[](int32_t k) { return columns[size_t(k)]; }
    const Tperformancecolumn &operator[](int32_t k) const { return columns[size_t(k)]; }
};

struct Ttimingoptions {
    int32_t proximity = 0;      // x distance within which staves' events share a column
    bool graceasnormal = false; // small notes are timed as ordinary notes
    bool tupletratios = true;   // note lengths include their tuplet ratio
    bool onebarmultirests = false;
};

// One note, rest, bar rest or multi-bar rest of the walk, or an event a
// caller adds (a repeat sign with length 0).
struct Ttimedevent {
    int32_t key = 0;        // x + 10000 x the system's number in the run
    int32_t voice = 0;      // 2s - 1 upper, 2s lower part of stave s
    double length = 0;      // own length, ties not included
    bool firstinbar = false;
    uint16_t stave = 0;
    uint8_t object = 0;     // index of the note or symbol; 0 for an empty bar's rest
    int32_t column = 0;
    double start = 0;
};

// The notes that sound within a two-chord tremolo led by another note: the
// leader's chord-mates and the whole second chord.
Tobjectset tremolochordset(const Tstaverecord &r);
// The second chord of the tremolo that note k leads; 0 when k leads none.
int tremolopartner(const Tstaverecord &r, int k);

// A stable sort that leaves a list already in order untouched: on a large
// score the sort's buffer is fresh memory, paid for page by page.
template <class It, class Less> void sortstable(It first, It last, Less less)
{
    if (!std::is_sorted(first, last, less)) std::stable_sort(first, last, less);
}

// The same order as sortstable, reached a run at a time: each stretch of
// elements with the same run (a system, a stave) is sorted alone, in cache,
// and only when the runs do not follow each other in order is the whole
// list sorted again (which a stable sort may do: within a run, equal
// elements kept their places).
template <class It, class Run, class Less> void sortstableinruns(It first, It last, Run run, Less less)
{
    for (It from = first; from != last;) {
        const auto r = run(*from);
        It to = std::next(from);
        while (to != last && run(*to) == r) ++to;
        sortstable(from, to, less);
        from = to;
    }
    sortstable(first, last, less);
}

// Walks the notes and rests of staves first..last of the systems from
// first's to last's, in stave order.
class Tplaystaves;
void walkperformanceevents(const Tplaystaves &w, uint16_t first, uint16_t last, const Ttimingoptions &options,
                           std::vector<Ttimedevent> &events);
// Gives every event its start on one grid of columns (made afresh in
// grid); leaves the events in voice order. False when there are none.
bool timeperformanceevents(std::vector<Ttimedevent> &events, int32_t proximity, Tperformancecolumns &grid);

// Times the systems from first's to last's (staves first..last only) into
// grid; false, with an empty grid, when nothing is timed.
bool buildperformancecolumns(Tscore &score, const Tsession &session, uint16_t first, uint16_t last,
                             const Ttimingoptions &options, Tperformancecolumns &grid);

// Adds a column after the last (neaten marks the end of a system's music).
void appendperformancecolumn(Tperformancecolumns &grid, const Tperformancecolumn &column);

} // namespace sv
