// Small services the menu command files share.
#pragma once

#include <cstdint>

namespace sv {

// Half-to-even rounding, as every rounding of page measures.
int32_t roundmeasure(double value);

} // namespace sv
