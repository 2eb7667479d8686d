#include "platform/memory.h"

#include <malloc.h>

namespace sv::platform {

void keepfreedmemory()
{
    // A large edit (a reflow, a whole-score undo) frees about what the next
    // one takes, and memory handed back at once returns a page fault at a
    // time: the free heap is kept up to the working memory of the largest
    // scores, and goes back when a score closes or a large file was read.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

void releasefreedmemory()
{
    malloc_trim(0);
}

Theapstatus heapstatus()
{
    const struct mallinfo2 m = mallinfo2();
    return {int64_t(m.hblks), int64_t(m.uordblks + m.hblkhd)};
}

} // namespace sv::platform
