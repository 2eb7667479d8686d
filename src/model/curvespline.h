// The cubic spline that curves, ties and slurs follow: fitted through points
// sorted by x, natural at an end unless that end's slope is given.
#pragma once

#include <cstdint>

namespace sv {

inline constexpr int maxcurvepoints = 100;

struct Tcurvepointi {
    int32_t x = 0;
    int32_t y = 0;
};

// Sorts by x (stable) and keeps the first point and every later one whose x
// is at least 2 beyond its predecessor in the sorted list; returns the count.
int prunecurvepoints(Tcurvepointi *points, int count);

class Tcurvespline {
public:
    // Angles in degrees (page y grows downward); a clamped end uses its angle.
    Tcurvespline(const Tcurvepointi *points, int count, bool clampstart, double startangle, bool clampend,
                 double endangle);
    double at(double x) const;
    int count() const { return n_; }

private:
    int n_;
    double x_[maxcurvepoints + 1], y_[maxcurvepoints + 1], y2_[maxcurvepoints + 1];
};

} // namespace sv
