// System justification: the music of a system right of x0 is spread so that
// its rightmost object meets the stave's right end.
#pragma once

#include <cstdint>

namespace sv {

// 1 done (also for a system without objects), 0 nothing right of x0. With
// stretchonly a system that runs past its right end is left as it is.
int justifysystem(uint16_t s, int32_t x0, bool withmessage, bool stretchonly = false);
int justifycurrentsystem(int32_t x0, bool withmessage);

} // namespace sv
