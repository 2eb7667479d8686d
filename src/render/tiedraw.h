// Ties and slurs: the three points of the arc between two notes, whole ties
// and the halves of a tie that crosses a system break.
#pragma once

#include "model/common.h"
#include "render/ink.h"
#include "operations/curves.h"

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

bool stemless(const Tnotedata &n);
// Lowest- and highest-step notes of the set, the first of equals.
void chordextremes(const Tscore &score, uint16_t s, const Tobjectset &set, int &low, int &high);
bool anyheadmoved(const Tscore &score, uint16_t s, const Tobjectset &set);
bool steepcurve(Tcurvepoint a, Tcurvepoint b);
int32_t tiemidnudge(const Tscore &score, uint16_t s, int32_t y, int dir);
int32_t tiemiddley(const Tscore &score, uint16_t s, Tcurvepoint a, Tcurvepoint c, int dir, bool flag);
void tiemiddleclamp(Tcurvepoint (&points)[3]);
void slurendweights(const Tscore &score, uint16_t s, int left, int right, int &w1, int &w2);
// The two ends; true when they sit at the heads rather than the stems.
bool slurends(const Tscore &score, const Tsession &session, uint16_t s, int left, int right, bool over, Tcurvepoint &a,
              Tcurvepoint &c);
// Start, middle and end; returns the flat flag to draw with.
bool tiepoints(const Tscore &score, const Tsession &session, uint16_t s, int left, int right, bool over, bool flatlink,
               Tcurvepoint (&points)[3]);
void drawtie(const Tscore &score, const Tsession &session, uint16_t s, const Tcurvepoint (&points)[3], Tink ink,
             uint8_t attributes, bool flatallowed);
void drawtiehalf(const Tscore &score, const Tsession &session, uint16_t s, int n, bool fromstart, bool over,
                 uint32_t colour);
// The ties of one note: to its left partner and across system breaks.
void drawnoteties(const Tscore &score, const Tsession &session, uint16_t s, int object, Tink ink);
// Installs the tie geometry and the curve drawer in the curve operations.
void installtiedrawers();

} // namespace sv
