// The systems of the score as a table, for the checks and the playback that
// walk them in order; rebuilt on demand after the stave table changes.
#pragma once

#include "model/score.h"

#include <cstdint>

namespace sv {

struct Tsession;

// The score's table: `score.systemlist`, entries 1..systemlistcount in use.
// Rebuilds the table and every stave's stavesystemno and stavesystemsize.
void buildsystemtable(Tscore &score);
// A system's size in a score given is systemstavecount (model/systems.h).

// The page count from the last stave, the table rebuilt, and the frame's
// page tabs told (showing the page of the session's cursor).
void updatepagecount(Tscore &score, const Tsession &session);

void resetsystemtable(Tscore &score);

} // namespace sv
