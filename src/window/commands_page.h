// The Page menu's commands over the page geometry of the whole score: the
// page layout and stave size, numbering, a page break after a system and
// the strong repagination; and the settling of a new usable page width or
// stave size that the Options command also calls.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <functional>

namespace sv {

class TMDIChild;
struct Tscore;

// The usable width of the page set-up, in page units at the stave scale.
int32_t usablepagewidth(const Tpagesetup &setup, double scale);
// The largest stave scale (at most 1) at which every object fits the width.
double maxfittingscale(Tscore &score);

// Settles a change of the usable width from oldwidth to newwidth; the old
// set-up comes back when the user abandons.
void applylayoutwidth(TMDIChild &w, int32_t newwidth, int32_t oldwidth, const Tpagesetup &oldsetup, bool redraw);
// Settles a change of the stave scale from oldscale to newscale; limit 0
// stands for the largest scale at which everything fits.
void applystavesize(TMDIChild &w, bool redraw, double oldscale, double newscale, double limit);

// Stand-ins a test may set for the dialogs these commands run: the page
// set-up editor (false: cancelled), the Layout Change choice (old width,
// needed width, new width -> 0 abandon .. 4 reflow) and the choice of
// cutting the staves shorter (0 leave, 1 near the edge, 2 at the rightmost
// object). Unset, the real dialogs are shown.
extern std::function<bool(Tpagesetup &)> pagelayouteditor;
extern std::function<int(int32_t, int32_t, int32_t)> layoutchangechooser;
extern std::function<int()> cutoffchooser;

void acPageLayoutExecute(TMDIChild &w);
void acPageNumExecute(TMDIChild &w);
// Respaces the systems of the page shown, as the Vertical Spacing dialog asks.
void AdjustStaveverticalspacing1Click(TMDIChild &w);
void miPageBreakAfterClick(TMDIChild &w);
void miStrongRepaginateClick(TMDIChild &w);

} // namespace sv
