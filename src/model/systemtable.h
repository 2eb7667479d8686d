// The systems of the score as a table, for the checks and the playback that
// walk them in order; rebuilt on demand after the stave table changes.
#pragma once

#include "model/score.h"

#include <cstdint>

namespace sv {

// The score's table (`thescore.systemlist`, entries 1..systemlistcount in use).
inline constinit auto &systemlist = thescore.systemlist;
inline constinit auto &systemlistcount = thescore.systemlistcount;

// Rebuilds the table and every stave's stavesystemno and stavesystemsize.
void buildsystemtable(Tscore &score);
void buildsystemtable();
int32_t systemsize(uint16_t s);

// The page count from the last stave, the table rebuilt, and the frame's
// page tabs told.
void updatepagecount(Tscore &score);
void updatepagecount();

void resetsystemtable();

} // namespace sv
