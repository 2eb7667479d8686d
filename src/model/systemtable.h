// The systems of the score as a table, for the checks and the playback that
// walk them in order; rebuilt on demand after the stave table changes.
#pragma once

#include <cstdint>
#include <vector>

namespace sv {

struct Tsystementry {
    uint16_t first = 0;
    uint16_t last = 0;
    uint8_t flag = 0;
    int32_t page = 0;      // page of the first stave
    int32_t barlines = 0;  // barlines of the first stave at distinct x
};

// Entries 1..systemlistcount are in use.
extern std::vector<Tsystementry> systemlist;
extern int32_t systemlistcount;

// Rebuilds the table and every stave's stavesystemno and stavesystemsize.
void buildsystemtable();
int32_t systemsize(uint16_t s);

// The page count from the last stave, the table rebuilt, and the frame's
// page tabs told.
void updatepagecount();

void resetsystemtable();

} // namespace sv
