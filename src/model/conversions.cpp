/*
 * Plain arithmetic and character-set helpers that keep no state of their own; the one-argument
 * page measure asks the screen for its colour depth.
 */
#include "model/conversions.h"

#include "services/screen.h"

#include <cmath>

namespace sv {

int32_t durationticks(uint8_t code)
{
    // Code 2 gives 2048 >> 2 = 512; code 8 would shift to 8, so it is cut off here.
    return code <= 7 ? int32_t(2048) >> code : 1;
}

void stringtoset(std::string_view text, Tcharbits &out)
{
    out.reset();
    // Without the cast a char above 127 could turn into a huge index, and set() would throw.
    for (char c : text) out.set(static_cast<uint8_t>(c));
}

std::string settostring(const Tcharbits &set)
{
    std::string s;
    for (int c = 0; c < 256 && s.size() < 255; ++c)
        if (set.test(c)) s.push_back(static_cast<char>(c));
    return s;
}

bool isone(uint8_t b) { return b == 1; }

uint8_t onetotwo(uint8_t b) { return b == 1 ? 2 : 0; }

double inchestomm(double inches) { return inches * 25.4; }

double pagebitmapscale(const Tpagesetup &p, int colourbits)
{
    const double w = p.width - p.leftm - p.rightm - p.gutm;
    const double h = p.height - p.topm - p.botm - p.footm - p.headm;
    const double v = double(colourbits) * w * h / 131072.0;
    return v > 0 ? std::sqrt(v) : 0.0;
}

double pagebitmapscale(const Tpagesetup &p) { return pagebitmapscale(p, screencolourbits()); }

} // namespace sv
