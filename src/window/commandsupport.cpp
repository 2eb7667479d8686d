/*
 * Rounds by the current floating-point mode: by default 2.5 gives 2, 3.5 gives 4.
 */
#include "window/commandsupport.h"

#include <cmath>
#include <cstdint>

namespace sv {

int32_t roundmeasure(double value)
{
    return int32_t(std::nearbyint(value));
}

} // namespace sv
