// Lines, curves, slurs and pedalling: the line and curve tool settings,
// restyling the open line, slurs between two selected notes, curve
// anchors, merging, inverting, flattening and deleting curves, and the
// pedalling line with its "pedal up" points.
#pragma once

#include <cstdint>

namespace sv {

class TMDIChild;

// Style 0 solid, 1 dashed, 2 wavy, 3 with a break; restyles the open line.
void setlinestyle(TMDIChild &w, uint8_t style);
// Selecting mode, one or two notes selected: a slur to the focus note or
// between the two is added, moved to the other side, or removed.
void joinwithslur(TMDIChild &w, bool over);
void acMerge2curvesExecute(TMDIChild &w);
void acDelcurveExecute(TMDIChild &w);
void miCreateAnchorpointClick(TMDIChild &w);
void miInvertCurveClick(TMDIChild &w);
void miflatcurveClick(TMDIChild &w);
void miConvertslurtocurveClick(TMDIChild &w);
void miPedallingLineClick(TMDIChild &w);
// x is where the line was hit.
void addpedalpoint(TMDIChild &w, int32_t x);
void deletepedalpoint(TMDIChild &w, int32_t x);
// Index 1..count of the first point within width/2 of x; 0 when none.
int findpedalpoint(int32_t x, const uint16_t *points, int count, int width);

void installlinecommands(TMDIChild &w);

} // namespace sv
