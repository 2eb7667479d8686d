// Systems, stave groups and pages. The score stores none of them: they are
// runs of staves bound by the join, brace and bar-through flags, and runs of
// staves sharing a page number. Every walk clamps the stave it is given to
// the table, so callers at either end of the score get the nearest extent.
#pragma once

#include <cstdint>

namespace sv {

struct Tobjectrecord;
struct Tscore;
struct Tsession;
struct Tstaverecord;

// Clamps s to 1..score.stavecount (an empty score gives 1) and walks the
// join flags; returns last - first + 1.
int32_t systemextent(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last);
uint16_t firststaveofsystem(const Tscore &score, uint16_t s);
uint16_t laststaveofsystem(const Tscore &score, uint16_t s);
int32_t systemstavecount(const Tscore &score, uint16_t s);
int32_t positioninsystem(const Tscore &score, uint16_t s);
int32_t systemheight(const Tscore &score, uint16_t s);
bool isfirstofsystem(const Tscore &score, uint16_t s);
bool islastofsystem(const Tscore &score, uint16_t s);
int32_t countsystems(const Tscore &score, uint16_t first, uint16_t last);

void braceextent(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last);
void barthruextent(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last);
// bracegroup selects the brace flag, otherwise the bar-through flag.
bool isgroupstart(const Tscore &score, uint16_t s, bool bracegroup);
void stavegroupextent(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last, bool barthru, bool brace);

// A lone stave counts as on page 1, whatever page it holds.
uint16_t firststaveonpage(const Tscore &score, uint16_t page);
uint16_t laststaveonpage(const Tscore &score, uint16_t page);
int32_t stavesonpage(const Tscore &score, uint16_t page);
bool isfirstonpage(const Tscore &score, uint16_t s);
bool islastonpage(const Tscore &score, uint16_t s);

// Puts staves first..last on the page and moves them so that the first one's
// upper extent lands on topy; true when the last one still ends above the
// bottom limit.
bool placestaverun(Tscore &score, uint16_t first, uint16_t last, uint16_t page, int32_t bottomlimit, int32_t topy);

void shiftstave(Tscore &score, uint16_t s, int32_t dy);
void shiftstaverecord(Tstaverecord &stave, int32_t dy, bool withextents);
void shiftobjecty(Tobjectrecord &object, int32_t dy);
void setstaverecordy(Tstaverecord &stave, int32_t y);
void setstavey(Tscore &score, uint16_t s, int32_t y);


} // namespace sv
