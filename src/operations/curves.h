// Curves, ties and slurs as operations: walks over curve anchor chains, a
// tie or slur turned into a three-anchor curve and back, merging curves,
// the end gradient and flat shape of a curve, curve numbers for reflow and
// the clearing of stored note points that lie far away.
#pragma once

#include "model/curvespline.h"

#include "model/common.h"
#include "model/score.h"
#include "model/session.h"
#include "operations/curvechains.h"

#include <functional>

namespace sv {

struct Tcurvepoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The three points (start, middle, end) of the tie or slur from note left
// to note right of stave s: the tie geometry of the drawing, which installs
// it. False when it cannot give them.
using Ttiegeometry = std::function<bool(const Tscore &score, const Tsession &session, uint16_t s, int left, int right,
                                        bool over, Tcurvepoint (&points)[3])>;
// Erases (paper colour) or draws (ink) the curve whose first anchor is a.
using Tcurvedrawer =
    std::function<void(const Tscore &score, const Tsession &session, uint16_t s, int first, bool erase)>;
void settiegeometry(Ttiegeometry geometry);
void setcurvedrawer(Tcurvedrawer drawer);

int chainend(const Tscore &score, uint16_t s, int a);
// The anchors of the curve whose first anchor is `first` on stave record r,
// in order along it (at most maxcurvepoints; a chain that loops stops where
// it comes back), placed as drawn: on a small stave at 5/8 of their distance
// from its line. The last anchor's gradient goes in endangle (90 with none);
// `each` sees every anchor record as it is reached. Returns the count.
int curvechainpoints(const Tstaverecord &r, int first, Tcurvepointi *p, int &endangle,
                     const std::function<void(const Tobjectrecord &)> &each = nullptr);
int chainendrecord(const Tstaverecord &r, int a);
int curvelastanchor(const Tscore &score, uint16_t s, int a);
// Every anchor of a's curve becomes an empty record; no compaction.
void deletecurvechain(Tscore &score, uint16_t s, int a);
bool curvecrossesbarline(const Tscore &score, uint16_t s, int a);
bool curvebendsup(const Tscore &score, uint16_t s, int a);
bool anchornearnote(int32_t ay, int32_t ny, const Tnotedata &n, int tolerance);
// The note or rest attached to anchor a; 0 when none.
int noteatanchor(const Tscore &score, uint16_t s, int a);

// The tie or slur ending at note n becomes a three-anchor curve.
bool tietocurve(Tscore &score, const Tsession &session, uint16_t s, int n);
int tiestocurves(Tscore &score, const Tsession &session, uint16_t s, bool acrossonly);
// Only the chains whose first anchor passes `which`, when one is given.
int curvestoties(Tscore &score, uint16_t s, bool acrossonly,
                 const std::function<bool(const Tobjectrecord &first)> &which = nullptr);
int numbercurves(Tscore &score, uint16_t first, uint16_t last);
// Joins the curves of the two selected anchors.
void mergetwocurves(Tdocument &doc, const Tsession &session);
// The end anchor a of stave s (the focus) turns 5 degrees steeper or flatter.
void adjustcurvegradient(Tscore &score, const Tsession &session, int32_t s, int32_t a, bool lower);
bool togglecurveflat(Tscore &score, const Tsession &session, uint16_t s, int a);
void convertslurtocurve(Tscore &score, const Tsession &session, uint16_t s, int n);
bool isfarpoint(int32_t stavey, int32_t notey, int32_t pointy);
int clearfarnotepoints(Tscore &score, uint16_t s);

void resetcurves();

} // namespace sv
