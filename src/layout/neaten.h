// Neaten: the music of one system respaced horizontally by time. The system
// is cut into columns of objects that belong together (opening clef, key
// and time, barlines, notes sounding at one moment, their grace notes and
// accidentals); fixed merge steps and opening gaps join them, the free width
// is shared among the timed columns by duration, equally or a blend, and
// every object moves through a piecewise linear map of the columns.
#pragma once

#include "layout/spacinggaps.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

inline constexpr int neatenmembers = 200;

struct Tneatenmember {
    uint16_t stave = 0;
    uint8_t object = 0;
};

struct Tneatencolumn {
    uint8_t cls = ncpadding;
    double time = -1.0;
    int32_t left = 0, right = 0;
    int32_t objleft = 0, objright = 0;
    uint16_t laststave = 0;
    std::vector<Tneatenmember> members;   // at most neatenmembers
};

// The columns of the system one neaten run respaces (used from element 1,
// count of them) and that system's staves.
struct Tneatencolumns {
    std::vector<Tneatencolumn> columns = std::vector<Tneatencolumn>(1);
    int32_t count = 0;
    uint16_t first = 0, last = 0;
    // The sort's scratch, kept for the run's later sorts.
    std::vector<std::pair<int32_t, int32_t>> sortplaces;
    std::vector<Tneatencolumn> sorted;
    // While the columns are gathered, in table order: those of each class.
    std::array<std::vector<int32_t>, ncmultirest + 1> byclass;
    Tneatencolumn &operator()(int32_t i) { return columns[size_t(i)]; }
    const Tneatencolumn &operator()(int32_t i) const { return columns[size_t(i)]; }
};

void respacesystem(Tscore &score, Tsession &session, uint16_t s, int32_t proximity, double notespacing);
// False (with the error box) when no system start of the range has a
// barline; the session's neatenquietly passes such a line over without it.
// timing: the system's performance columns, keys without their system
// number; the system's end is appended.
struct Tperformancecolumns;
bool neatensystem(Tscore &score, const Tsession &session, Tperformancecolumns &timing, uint16_t first, uint16_t last,
                  uint8_t leftspacing, double notespacing, bool leaveout);
// The gap between columns i and j: g, or wider for grace notes before a
// stem-down note that would otherwise collide.
int32_t gracenotegap(const Tneatencolumns &col, Tscore &score, int32_t i, int32_t j, int32_t g);
void centrebarrests(Tscore &score, const Tsession &session, uint16_t s);
// Knot arrays are used from element 1.
int32_t knotmap(int32_t x, const std::vector<double> &o, const std::vector<double> &n, int32_t count);
void relocateobject(Tscore &score, uint16_t s, int k, const std::vector<double> &o, const std::vector<double> &n, int32_t count);
void showneatencolumns(const Tneatencolumns &col, Tscore &score, const std::string &caption);

} // namespace sv
