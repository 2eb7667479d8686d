// Replacing one font by another in every text of the score.
#pragma once

#include "model/score.h"
#include "services/scorefont.h"

namespace sv {

// Both fonts are found in (or added to) the score's font table; every
// simple, header, footer and full text in the old font takes the new one.
// The shown page is redrawn when a text on it changed. No undo step, no
// compaction, no modified mark: the caller decides. Nothing happens without
// a score window. True when a text took the new font.
bool replacefont(Tscore &score, const Tscorefont &oldfont, const Tscorefont &newfont);

} // namespace sv
