/*
 * Thins a list of integer points and runs a cubic spline through what is left. The constructor
 * solves for the second derivative at each point, and evaluation needs only those and the points.
 * Its divisions by x differences need strictly rising x, which pruning first provides.
 */
#include "model/curvespline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv {

int prunecurvepoints(Tcurvepointi *p, int count)
{
    count = std::min(count, maxcurvepoints);
    std::stable_sort(p, p + count, [](const Tcurvepointi &a, const Tcurvepointi &b) { return a.x < b.x; });
    if (count <= 0) return 0;
    int kept = 1;
    // The gap is measured to the sorted neighbour, kept or not: x of 0, 1, 2, 5 keeps 0 and 5.
    // Since kept never passes i, p[i - 1] is still unchanged here.
    for (int i = 1; i < count; ++i)
        if (p[i].x - p[i - 1].x >= 2) p[kept++] = p[i];
    return kept;
}

Tcurvespline::Tcurvespline(const Tcurvepointi *p, int count, bool clampstart, double startangle, bool clampend,
                           double endangle)
    : n_(std::clamp(count, 0, maxcurvepoints))
{
    const int n = n_;
    for (int i = 1; i <= n; ++i) {
        x_[i] = p[i - 1].x;
        y_[i] = p[i - 1].y;
    }
    if (n < 2) return;
    double u[maxcurvepoints + 1];
    const double rad = std::numbers::pi / 180.0;
    if (clampstart) {
        // Negated because page y grows downward: 45 degrees is a slope of -1.
        const double yp1 = -std::tan(startangle * rad);
        y2_[1] = -0.5;
        u[1] = (3 / (x_[2] - x_[1])) * ((y_[2] - y_[1]) / (x_[2] - x_[1]) - yp1);
    } else {
        y2_[1] = u[1] = 0;
    }
    // Forward elimination: until the back substitution below, y2_ holds factors and u the reduced
    // right-hand sides.
    for (int i = 2; i <= n - 1; ++i) {
        const double sig = (x_[i] - x_[i - 1]) / (x_[i + 1] - x_[i - 1]);
        const double q = sig * y2_[i - 1] + 2;
        y2_[i] = (sig - 1) / q;
        u[i] = (y_[i + 1] - y_[i]) / (x_[i + 1] - x_[i]) - (y_[i] - y_[i - 1]) / (x_[i] - x_[i - 1]);
        u[i] = (6 * u[i] / (x_[i + 1] - x_[i - 1]) - sig * u[i - 1]) / q;
    }
    double qn = 0, un = 0;
    if (clampend) {
        const double ypn = -std::tan(endangle * rad);
        qn = 0.5;
        un = (3 / (x_[n] - x_[n - 1])) * (ypn - (y_[n] - y_[n - 1]) / (x_[n] - x_[n - 1]));
    }
    y2_[n] = (un - qn * u[n - 1]) / (qn * y2_[n - 1] + 1);
    for (int k = n - 1; k >= 1; --k) y2_[k] = y2_[k] * y2_[k + 1] + u[k];
}

double Tcurvespline::at(double x) const
{
    if (n_ < 2) return n_ == 1 ? y_[1] : 0;
    int klo = 1, khi = n_;
    // Bisects to the enclosing pair; an x outside the points extends the end segment's cubic.
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (x_[k] > x) khi = k;
        else klo = k;
    }
    const double h = x_[khi] - x_[klo];
    const double a = (x_[khi] - x) / h, b = 1 - a;
    return a * y_[klo] + b * y_[khi] + ((a * a * a - a) * y2_[klo] + (b * b * b - b) * y2_[khi]) * h * h / 6;
}

} // namespace sv
