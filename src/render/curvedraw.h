// Curves: curve objects, and the curve drawers that ties and slurs use. A
// spline through the points, painted column by column with a thickness that
// tapers from the middle toward the ends.
#pragma once

#include "model/common.h"
#include "render/ink.h"
#include "model/curvespline.h"

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

inline constexpr uint32_t curvemarkcolour = 0xFF80FF;

// The page image's drawer (its reach: screencurvereach, layout/drawprep).
void drawcurvescreen(const Tcurvepointi *points, int count, int thickness, int endangle, int startangle, bool flat,
                     bool editorial, bool dotted, Tink ink);
// The print bitmap's drawer: page units in, black, never xor.
void drawcurve(const Tcurvepointi *points, int count, int thickness, bool dotted, bool editorial, bool flat,
               int startangle, int endangle);
// The curve whose first anchor is `first`; its reach on the screen is laid
// out beforehand (layoutcurve).
void drawcurveobject(const Tscore &score, const Tsession &session, uint16_t s, int first, Tink ink, bool marks);
void drawcurveatanchor(const Tscore &score, const Tsession &session, uint16_t s, int anchor, Tink ink, bool marks);
// Installs the curve drawers in the dispatcher and the curve operations.
void installcurvedrawers();

} // namespace sv
