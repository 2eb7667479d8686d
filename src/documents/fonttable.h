// The score's font table: texts name a font by its number in `score.scorefonts`;
// these routines keep the numbers dense and find or add fonts.
#pragma once

#include "model/common.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace sv {

// The fonts that head texts use; rebuilt by collectusedfonts.
extern std::bitset<256> usedfonts;
// Raised whenever font numbers change: measurements cached under an older
// value are stale.
extern uint32_t fontmetricsgeneration;
// The program's own text font, for scores that have none.
extern Tscorefont barnumberfont;

void resetfonttable();

// Same name ignoring case, size, style and character set (0 counts as 1).
bool samescorefont(const Tscorefont &a, const Tscorefont &b);

// Renumbers the used fonts 1..n in their old order; the texts follow.
// The numbers compactfonts would give each font (0 for the unused), the
// score left as it is.
// Folds equal fonts together, then compacts.
void mergeduplicatefonts(Tscore &score, uint8_t &n);
// The number of an equal font, or of a newly added copy; 1 with a warning
// when the table is full.
uint8_t findoraddfont(Tscore &score, const Tscorefont &font);

} // namespace sv
