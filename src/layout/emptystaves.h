// The stave structure tools: deleting staves that hold no music, inserting
// the staves a system lacks and spacing them like an earlier system, giving
// the staves of a system distinct names, the usual gap between systems, and
// finding staves by name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// No note but full-bar rests and no multi-bar rest symbol; other kinds do
// not count.
bool staveisempty(const Tscore &score, uint16_t s);
// True for an empty range too.
bool allstavesempty(const Tscore &score, uint16_t first, uint16_t last);
// The first stave of a brace group: joined and braced to the next, neither
// bracketed nor square-braced, not stave 1, and not braced from above.
bool bracegroupstart(const Tscore &score, uint16_t s);

// Deletes the empty staves of first..last (whole empty brace groups, single
// staves outside brace groups; never a system's only stave), last first;
// with report the result is shown. Returns how many went.
int32_t deleteemptystaves(Tscore &score, uint16_t first, uint16_t last, bool report);
// For every system from first on, adds the staves whose names it lacks from
// names (the first system's names, in order); the number added.
int32_t insertstaves(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last, const std::vector<std::string> &names);
// Spaces the staves of s's system like the nearest earlier system of as
// many staves, using that system's distances next to added staves; true
// when it used any.
bool spaceaddedstaves(Tscore &score, uint16_t s);
// The average gap between consecutive systems on one page from stave a
// until stave b, rounded; 30 without such a pair.
int32_t systemgap(const Tscore &score, uint16_t a, uint16_t b);
// Renames every stave whose name (case ignored) repeats within its system
// to name + " (n)", n from 2 up to the first name unused in the range;
// returns how many were renamed.
int32_t uniquestavenames(Tscore &score, uint16_t first, uint16_t last);
// The nearest stave named exactly name: searching from s - 1 down to 1,
// from s + 1 up, or from s up; 0 when none.
uint16_t findstavebefore(const Tscore &score, uint16_t s, const std::string &name);
uint16_t findstaveafter(const Tscore &score, uint16_t s, const std::string &name);
uint16_t findstavefrom(const Tscore &score, uint16_t s, const std::string &name);

// The text with each "%s" or "%d" slot, in order, filled from values.
std::string fillslots(std::string text, std::initializer_list<std::string> values);

} // namespace sv
