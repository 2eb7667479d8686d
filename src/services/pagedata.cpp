#include "services/pagedata.h"

#include "platform/printer.h"
#include "services/rounding.h"


namespace sv {

int32_t Tpagedata::pagemeasure(int selector, int unit) const
{
    const platform::Pagemetrics m = platform::currentpagemetrics();
    int32_t pixels = 0;
    int dpi = m.dpix;
    switch (selector) {
    case 0: pixels = m.physicalwidth; break;
    case 1: pixels = m.physicalheight; dpi = m.dpiy; break;
    case 2: pixels = m.offsety; dpi = m.dpiy; break;
    case 3: pixels = m.offsetx; break;
    case 4: pixels = m.physicalwidth - m.offsetx - m.printablewidth; break;
    case 5: pixels = m.physicalheight - m.offsety - m.printableheight; dpi = m.dpiy; break;
    default: return 0;
    }
    if (unit != 1) return pixels;
    return muldiv(pixels, 1000, dpi);
}

bool Tpagedata::landscape() const
{
    return platform::currentlandscape();
}

void Tpagedata::setlandscape(bool on)
{
    platform::setcurrentlandscape(on);
}

} // namespace sv
