/*
 * Keeps the printer page's resolution, size and margins in device pixels and converts them to
 * millimetres, inches or pixels. refreshfromprinter fills the fields, setlandscape stores the
 * orientation and refreshes, and the measuring methods read only what the last refresh left, so a
 * refresh has to come first.
 */
#include "services/pagedata.h"

#include "platform/printer.h"
#include "services/screen.h"

#include <cmath>

namespace sv {

bool printerresets = false;
uint8_t unitsoption = 0;
Tpagedata pagedata;

void resetpagedata()
{
    pagedata = Tpagedata();
    printerresets = false;
    unitsoption = 0;
}

bool Tpagedata::refreshfromprinter()
{
    // Comes before the orientation is set, since reselecting the printer with its driver's
    // defaults could undo it.
    if (printerresets) resetprinter();
    platform::setprinterlandscape(landscape_);
    if (noprinter()) {
        // With no printer, 300 dots per inch keeps the conversions working; size and offsets stay
        // as they were.
        xresolution = yresolution = 300;
        return true;
    }
    const platform::Pagemetrics m = platform::currentpagemetrics();
    xresolution = m.dpix;
    yresolution = m.dpiy;
    if (!platform::printerknowsphysicalpage()) return false;
    physicalwidth = m.physicalwidth;
    physicalheight = m.physicalheight;
    offsetx = m.offsetx;
    offsety = m.offsety;
    // What remains of the width: 2480 - 2400 printable - 30 offset leaves 50.
    rightmargin = m.physicalwidth - m.printablewidth - m.offsetx;
    bottommargin = m.physicalheight - m.printableheight - m.offsety;
    return true;
}

bool Tpagedata::setlandscape(uint8_t flag)
{
    landscape_ = flag == 1;
    return refreshfromprinter();
}

void Tpagedata::resolution(int32_t &x, int32_t &y) const
{
    x = xresolution;
    y = yresolution;
}

namespace {

double tounits(int32_t pixels, int32_t dpi, uint8_t unit)
{
    if (unit == 2) return pixels;
    // The resolution is 0 until the first refresh; the result is then 0 instead of a division by
    // zero.
    if (dpi == 0) return 0;
    if (unit == 0) return pixels * 25.4 / dpi;
    // 2480 pixels at 300 dots per inch are 8.2667 inches, returned as 8.267.
    return std::nearbyint(static_cast<double>(pixels) / dpi * 1000) / 1000;
}

} // namespace

double Tpagedata::xtounits(int32_t pixels, uint8_t unit) const { return tounits(pixels, xresolution, unit); }
double Tpagedata::ytounits(int32_t pixels, uint8_t unit) const { return tounits(pixels, yresolution, unit); }

double Tpagedata::pagemeasure(uint8_t selector, uint8_t unit) const
{
    switch (selector) {
    case 0: return xtounits(physicalwidth, unit);
    case 1: return ytounits(physicalheight, unit);
    case 2: return ytounits(offsety, unit);
    case 3: return xtounits(offsetx, unit);
    case 4: return xtounits(rightmargin, unit);
    case 5: return ytounits(bottommargin, unit);
    default: return 0;
    }
}

} // namespace sv
