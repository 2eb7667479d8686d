// The printer pass of a printed page: solid oblique line objects with their
// arrow heads and the strokes of every hairpin drawn straight onto the
// printer at its own resolution, after the page bitmap (which leaves them
// out) has been placed. A page with white-out shapes prints everything from
// the bitmap, so that a white-out can cover a slanted stroke.
#pragma once

#include "model/common.h"

#include <QPointF>

#include <cstdint>

namespace sv {

struct Tscore;

// The page holds a white-out shape.
bool pagewhiteouts(const Tscore &score, int32_t page);
// Printer point of page point (x, y) of the page as the print run places
// its bitmap.
QPointF pagetoprinterpoint(const Tscore &score, int32_t page, double x, double y);
// Printer pixels per page unit.
double printerscale(const Tscore &score);

void printobliquelines(const Tscore &score, int32_t page);
void printarrowheads(const Tscore &score, uint16_t s, const Tobjectrecord &line, int32_t page, double scale);

} // namespace sv
