// The Tools menu's neaten commands (the music of a system, a page, every
// system but the last or the whole score respaced by time), checks and reports.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

class Bitmap;
class TMDIChild;
struct Thyphenfix;
struct Tscore;
struct Tsession;

// Neatens the extent (0 the cursor stave's system, 1 the page shown, 2 all
// but the last system, 3 the whole score; -1 the extent and choices used
// last) as one undo step, then redraws what moved.
void neatennotes(TMDIChild &w, int32_t extent, bool justify, bool alignfirst);

void acBarNeatenExecute(TMDIChild &w);
void NeatenBarsClick(TMDIChild &w);
void miNeatenthispageClick(TMDIChild &w);
void Neatenwholescore1Click(TMDIChild &w);
// "Note Alignment Tool", then the notes of the chosen extent lined up.
void AlignNotes1Click(TMDIChild &w);

// The checks and reports: fonts the score needs, the black ink of the page
// shown (as a percentage of the sheet), the style and hyphenation checks.
void miChecksClick(TMDIChild &w);
double inkcoverage(const Bitmap &page, uint32_t ink, const Tpagesetup &setup);
void miPagecoverageClick(TMDIChild &w);
void acStyleCheckExecute(TMDIChild &w);
void miHyphenationcheckClick(TMDIChild &w);
// The word's syllables on its stave replaced by those of the suggestion,
// each kept centred, when both split into as many syllables.
void correcthyphenation(Tscore &score, const Tsession &session, const Thyphenfix &fix);

// Music tools: the dialog's choice applied as one undo step.
void miDoubleHalvenotevaluesClick(TMDIChild &w);
void miChoirtoPianoReductionClick(TMDIChild &w);

} // namespace sv
