// Page data: the current printer's page measures as the score model and
// layout read them. Low, beside the printer of the platform, so the model
// reaches it without the printing unit.
#pragma once

#include <cstdint>

namespace sv {

class Tpagedata {
public:
    // Selector 0 physical width, 1 physical height, 2 top offset, 3 left
    // offset, 4 right and 5 bottom unprintable margins; unit 1 gives
    // thousandths of an inch, unit 0 printer pixels.
    int32_t pagemeasure(int selector, int unit) const;
    bool landscape() const;
    // Turns the printer and re-reads its measures.
    void setlandscape(bool on);
};

} // namespace sv
