// The check of the score's page set-up against the printer before a print
// job, with the measures shown in the user's units.
#pragma once

namespace sv {

struct Tscore;

// True when printing may go ahead: the page fits the paper and no margin is
// narrower than the printer can print, or the user said to print anyway.
bool checkprinterlimits(const Tscore &score);

// Inches shown as millimetres when the units option asks for them.
double inchestodisplayunits(double inches);
// Compared after rounding to a thousandth of an inch or a tenth of a millimetre.
bool isgreaterrounded(double a, double b);
bool islessrounded(double a, double b);

// Paper sizes are named in whole millimetres or points and page set-ups in
// thousandths of an inch (A4 is 8.270 inches in one, 8.264 in the other):
// a page is larger than the paper only beyond half a millimetre.
inline constexpr double papertolerance = 0.02;
// Page and paper in display units.
bool exceedspaper(double page, double paper);

} // namespace sv
