// The colour a mark is drawn in and how it meets the page: copied, or
// combined by exclusive-or so that drawing it a second time removes it.
#pragma once

#include <cstdint>

namespace sv
{

struct Tink {
    uint32_t colour = 0;
    bool xorflag = false;
};

} // namespace sv
