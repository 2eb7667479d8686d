// How the process keeps the memory it frees.
#pragma once

namespace sv::platform {

// Freed heap memory stays with the process for reuse, up to a bound, instead
// of going back to the system whenever the top of the heap comes free.
// Called once at the start of a program, before the first score.
void keepfreedmemory();
// The free heap's pages go back to the system now.
void releasefreedmemory();

} // namespace sv::platform
