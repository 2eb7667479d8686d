// Neaten: the music of one system respaced horizontally by time. The system
// is cut into columns of objects that belong together (opening clef, key
// and time, barlines, notes sounding at one moment, their grace notes and
// accidentals); fixed merge steps and opening gaps join them, the free width
// is shared among the timed columns by duration, equally or a blend, and
// every object moves through a piecewise linear map of the columns.
#pragma once

#include "layout/spacinggaps.h"

#include <cstdint>
#include <string>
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

// Used from element 1; rebuilt by every neatensystem call.
extern std::vector<Tneatencolumn> neatencolumns;
extern int32_t neatencolumncount;

// While set, a system without barlines is passed over without the error box:
// the tidy-up an import queues leaves such a line as it was converted.
extern bool neatenquietly;

void respacesystem(Tscore &score, Tsession &session, uint16_t s, int32_t proximity, double notespacing);
// False (with the error box) when no system start of the range has a barline.
bool neatensystem(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, uint8_t leftspacing, double notespacing, bool leaveout);
// The gap between columns i and j of the table: g, or wider for grace notes
// before a stem-down note that would otherwise collide.
int32_t gracenotegap(Tscore &score, int32_t i, int32_t j, int32_t g);
void centrebarrests(Tscore &score, const Tsession &session, uint16_t s);
// Knot arrays are used from element 1.
int32_t knotmap(int32_t x, const std::vector<double> &o, const std::vector<double> &n, int32_t count);
void relocateobject(Tscore &score, uint16_t s, int k, const std::vector<double> &o, const std::vector<double> &n, int32_t count);
void showneatencolumns(Tscore &score, const std::string &caption);

void resetneaten();

} // namespace sv
