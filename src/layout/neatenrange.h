// Neatening a run of systems, as the neaten commands and the clean-up
// command NEATEN do it: the staves an extent covers, one undo step for them
// all, the system starts tidied, then system by system the optional right
// justification and time alignment before the respacing.
#pragma once

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// The extents the commands offer.
enum : int32_t { nxsystem = 0, nxpage = 1, nxallbutlast = 2, nxscore = 3 };

// The staves of an extent: the system of stave s, the staves of the page,
// every system but the last, or the whole score. False for another extent.
bool neatenextentstaves(Tscore &score, int32_t extent, uint16_t s, uint16_t page, uint16_t &first, uint16_t &last);

// Neatens the systems of first..last with the score's proximity and left
// spacing and the note spacing fraction. False, after the warning box and
// with no undo step recorded, when the staves hold no note or multi-bar rest.
bool neatenstaves(Tdocument &doc, Tsession &session, uint16_t first, uint16_t last, bool justify, bool alignfirst, double notespacing);

} // namespace sv
