#include "platform/memory.h"

#include <malloc.h>

namespace sv::platform {

void keepfreedmemory()
{
    // A large edit (a reflow, a whole-score undo) frees about what the next
    // one takes, and memory handed back at once returns a page fault at a
    // time. These are the bounds the allocator's own sliding thresholds reach
    // after its first large free; a large file's open still trims at its end.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

} // namespace sv::platform
