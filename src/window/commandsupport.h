// Small services the menu command files share.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class TMDIChild;

// Says in a box that the named dialog cannot be shown yet; the command that
// needed it changes nothing.
void dialognotyet(TMDIChild &w, const std::string &dialog);
// Half-to-even rounding, as every rounding of page measures.
int32_t roundmeasure(double value);

} // namespace sv
