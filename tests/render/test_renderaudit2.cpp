#include "render/curvedraw.h"
#include "renderfixture.h"

#include <cmath>

using namespace sv;
using sv::test::RenderTest;

namespace {

class RenderAudit2 : public RenderTest {
protected:
    static int inkincolumn(Bitmap &b, int x)
    {
        int n = 0;
        for (int y = 0; y < b.height(); ++y) n += b.canvas().pixel(x, y) != 0xFFFFFF;
        return n;
    }
};

} // namespace

// A flat curve's middle is stretched across the page: its thickness must
// still fill every column there, on screen and in the print bitmap.
TEST_F(RenderAudit2, AFlatCurveKeepsItsThicknessAcrossItsStretchedMiddle)
{
    const Tcurvepointi points[] = {{40, 120}, {140, 80}, {240, 120}};
    const int depth = 6;
    struct Case {
        const char *where;
        bool rendering;
    };
    for (const Case &c : {Case{"screen", false}, Case{"print", true}}) {
        Bitmap &b = c.rendering ? print : page;
        fill(b, 0xFFFFFF);
        if (c.rendering) {
            startrendering(0);
            drawcurve(points, 3, 3 * depth, false, false, true, 90, 90);
        } else {
            drawcurvescreen(points, 3, depth, 90, 90, true, false, false, false, 0);
        }
        const int scale = c.rendering ? 3 : 1, t = c.rendering ? 3 * depth - 1 : depth;
        // Within the middle third the taper keeps at least 0.86 of the depth.
        const int least = static_cast<int>(std::floor(t * (1 - 2 * std::pow(1.0 / 6, 1.5))));
        int thin = 0;
        for (int x = scale * 40 + scale * 200 / 3; x <= scale * 240 - scale * 200 / 3; ++x)
            thin += inkincolumn(b, x) < least;
        EXPECT_EQ(thin, 0) << c.where;
        rendertobitmap = false;
    }
}
