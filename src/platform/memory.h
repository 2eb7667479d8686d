// How the process keeps the memory it frees.
#pragma once

#include <cstdint>

namespace sv::platform {

// Freed heap memory stays with the process for reuse, up to a bound, instead
// of going back to the system whenever the top of the heap comes free.
// Called once at the start of a program, before the first score.
void keepfreedmemory();
// The free heap's pages go back to the system now.
void releasefreedmemory();

// The heap's figures: bytes handed out and in use, and the blocks the
// allocator mapped for them one by one (it counts no others).
struct Theapstatus {
    int64_t blocks = 0;
    int64_t bytes = 0;
};
Theapstatus heapstatus();

} // namespace sv::platform
