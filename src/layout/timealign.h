// Time alignment: the notes of a system that sound at one moment are put at
// one x on every stave. Bar by bar, the stave whose notes cover the longest
// time leads; its times and xs form a grid that the other staves' times are
// interpolated into, and every stave is carried onto the grid by a
// piecewise linear map that keeps the barlines where they are.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

struct Ttimegridentry {
    double time = 0;
    int32_t x = 0;
    int16_t stave = 0;
};

// Used from element 1; rebuilt for each bar.
extern std::vector<Ttimegridentry> timegrid;
extern int32_t timegridcount;

// Aligns the system holding the stave; true when it has a single stave
// (then only its empty bars are filled with rests). sizerow 0 takes
// normal-size notes only, 1 also small ones.
bool timealign(Tscore &score, const Tsession &session, uint16_t s, int32_t tolerance, uint8_t sizerow);
// Puts the first chords of the staves' bar at one x when they differ.
void alignfirstnotes(Tscore &score, uint16_t first, uint16_t last, int32_t x0, int32_t x1);
// Runs of equal x among the normal-size notes with fromx <= x <= tox,
// full-bar rests left out.
int32_t notepositioncount(const Tscore &score, uint16_t s, int32_t fromx, int32_t tox);
// x of the first note beyond x that is not a full-bar rest; 0 when none.
int32_t firstnoteafter(const Tscore &score, uint16_t s, int32_t x);
// Index of the time in the grid; 0 when absent.
int32_t gridtime(double time);
// x of the time in the grid; 0 when absent.
int32_t gridx(double time);
// First (j, j + 1) with time(j) <= time < time(j + 1); (0, 0) when none.
std::pair<int32_t, int32_t> gridinterval(double time);

void resettimealign();

} // namespace sv
