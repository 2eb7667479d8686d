// What reflowing needs around the bars: checks on the shape of the
// systems, closing barlines for trailing music, lines, hairpins and curves
// cut at every barline and joined again afterwards, courtesy clefs, keys
// and time signatures at system ends, and repeat barlines at system breaks.
// Barlines live on the first stave of each system only.
#pragma once

#include "model/common.h"

#include <vector>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

bool systemsizesequal(const Tscore &score, uint16_t first, uint16_t last, uint16_t n);
bool samesystemsizes(const Tscore &score, uint16_t first, uint16_t last);
bool samestavenames(const Tscore &score, uint16_t first, uint16_t last);
// The first clef, key or time signature, barline, note or accidental left
// of its stave's left end (-1) or more than 2 right of its right end (1);
// 0 and kind Nothing when none.
int32_t findofflimitsobject(Tscore &score, uint16_t first, uint16_t last, uint16_t &stave, uint8_t &kind,
                            int32_t &object);

// x of the barline with the highest index; 0 when none.
int32_t lastbarlinex(Tscore &score, uint16_t s);
bool needsclosingbarline(Tscore &score, uint16_t s);
void addclosingbarline(Tscore &score, uint16_t s);
int32_t removeclosingbarlines(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);

// The y of the natural cubic spline through the points (sorted by x, no
// two with one x) at x, rounded; one point gives its y, two their mean.
int32_t splinevalue(const std::vector<std::pair<int32_t, int32_t>> &points, int32_t x);

// Ties that cross a barline turned into curves on staves first..last, then
// the curves (by chain), lines and hairpins numbered through the range in
// stave and slot order, each kind from 1.
void tiesandnumbers(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
void cutspanningobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
void rejoinspanningobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
// One curve pass over a stave with ascending barline xs; returns the number
// of cuts and middle anchors added.
int32_t cutcurvesatbarlines(Tscore &score, uint16_t s, const std::vector<int32_t> &barlines);

bool timesignaturesagree(uint32_t a, uint32_t b);
// The time in force at the end of stave s of a score of n staves a system:
// its own last time signature `own`, or where it has none, the time in
// force at the end of stave s - n (element s - n of `inforce`).
uint32_t timeinforce(uint32_t own, const std::vector<uint32_t> &inforce, uint32_t s, int32_t n);
bool clefsagree(const Tscore &score, uint16_t s, uint16_t t);
bool keysagree(const Tscore &score, uint16_t s, uint16_t t);
bool timesagree(const Tscore &score, uint16_t s, uint16_t t);
void addcourtesyclefs(Tscore &score, const Tsession &session, uint16_t s, uint16_t t);
// Returns the barline x used, 0 when nothing was added.
int32_t addcourtesykeys(Tscore &score, const Tsession &session, uint16_t s, uint16_t t);
void addcourtesytimes(Tscore &score, const Tsession &session, uint16_t s, uint16_t t, int32_t rightend);
// What stands last on a stave: the clef kind of the last clef (none:
// clefnone), the last key signature (none: 0) and the packed last time
// signature (none: 0).
struct Tstaveends {
    uint8_t clef = 0;
    int8_t key = 0;
    uint32_t time = 0;
};
// Element s for every stave s of 1..last, each stave walked once.
std::vector<Tstaveends> staveends(const Tscore &score, uint16_t last);
// 0 nothing to do, 1 the user declined, 2 repaired.
int32_t checksystemchanges(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last, bool ask, bool unused = false);

// Repeat barlines at system ends; returns how many double repeats were split.
int32_t fixrepeatbarlines(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);

// Marks placed between the stave's left end and its system's music start
// move just after the music start, so that they travel with the first bar;
// a line or hairpin ending there is moved to end at the music start.
// Returns how many moved.
int32_t pullintofirstbar(Tscore &score, uint16_t s);
// The same with the music start of s's system given (firstmusicx of the
// system); startmoved tells that a mark the music start counts (a multi-bar
// rest) moved, so that the start must be found again.
int32_t pullintofirstbar(Tscore &score, uint16_t s, int32_t start, bool &startmoved);

// Fits s's system to the right end width (0: the first stave's own) when its
// last barline reaches the fraction of it: spread when short, squeezed when
// beyond.
void justifyifful(Tdocument &doc, const Tsession &session, uint16_t s, int32_t width, double fraction);

} // namespace sv
