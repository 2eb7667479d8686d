// A part runs through the score as one stave per system; these links say
// which stave carries it on in the next system and where it came from.
#pragma once

#include <cstdint>

namespace sv {

struct Tscore;
struct Tstaverecord;

// First stave from the start of s's system to its end (or, with toend, to
// the end of the score) named as r (blanks and case aside) with the given
// brace flag; 0 when there is none.
uint16_t findcontinuationstave(const Tscore &score, uint16_t s, const Tstaverecord &r, bool brace, bool toend);
uint16_t findcontinuationstave(uint16_t s, const Tstaverecord &r, bool brace, bool toend);

// Recomputes continuationstave and predecessorstave of every stave: by name
// when the first system names any stave, else by position.
void linkstavesacrosssystems();

// Links the staves when none is held yet, and keeps the links standing for
// as long as one is held: the holder changes no name, brace or system, so
// a stave without a predecessor has none, and nothing relinks on the way.
class Tstavelinks {
public:
    Tstavelinks();
    ~Tstavelinks();
    Tstavelinks(const Tstavelinks &) = delete;
    Tstavelinks &operator=(const Tstavelinks &) = delete;
};
bool stavelinksheld();

} // namespace sv
