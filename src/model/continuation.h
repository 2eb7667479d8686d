// A part runs through the score as one stave per system; these links say
// which stave carries it on in the next system and where it came from.
#pragma once

#include <cstdint>

namespace sv {

struct Tstaverecord;

// First stave from the start of s's system to its end (or, with toend, to
// the end of the score) named as r (blanks and case aside) with the given
// brace flag; 0 when there is none.
uint16_t findcontinuationstave(uint16_t s, const Tstaverecord &r, bool brace, bool toend);

// Recomputes continuationstave and predecessorstave of every stave: by name
// when the first system names any stave, else by position.
void linkstavesacrosssystems();

} // namespace sv
