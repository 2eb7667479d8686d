// Beam groups drawn with their stems from the group's layout
// (layout/notegeometry.h): the stems up to the outermost beam, the beams
// joining neighbours level by level, and the stubs a head wide.
#include "render/notedraw.h"

#include "layout/notegeometry.h"
#include "model/chordlayout.h"
#include "render/draw.h"
#include "services/rounding.h"

#include <cmath>

namespace sv {

namespace {

// Beam band on screen: one level between two x, or one stub.
void beamband(const Tbeamgroup &group, int x1, int x2, int offset, uint32_t colour)
{
    const int t = group.thickness;
    // The band's height is fixed once, from the rounded beam line at x1, and the right end is
    // reached from there by the rounded rise, so y1 equals y2 exactly when the rise over this band
    // rounds to nothing.
    const int y1 = group.liney(x1) + offset;
    const int y2 = y1 + static_cast<int>(roundeven((x2 - x1) * group.slope));
    // The offsets put the band around the beam line with both edges counted in: thickness 4 gives
    // h = -3, so the rows run from y - 3 to y, four of them.
    const int h = -(t / 2) - 1;
    const QPoint p[4] = {QPoint(x1, y1 + h), QPoint(x1, y1 + h + t - 1), QPoint(x2, y2 + h + t - 1),
                         QPoint(x2, y2 + h)};
    // The corners go in as upper left, lower left, lower right, upper right. drawrenderpolygon
    // relies on that order when it turns a level band into a rectangle.
    drawrenderpolygon(p, colour, false, y1 == y2);
}

// The bitmap counterpart of beamband. It works in fractional page units and evaluates the line
// from slope and c directly, because rounding to whole units here would lose the thirds that
// renderxoffset adds.
void beambandreal(const Tbeamgroup &group, double x1, double x2, double offset, uint32_t colour)
{
    const int t = group.thickness;
    const double y1 = group.slope * x1 + group.c + offset;
    const double y2 = y1 + (x2 + 1 - x1) * group.slope;
    const double h = -t / 2.0;
    const QPointF p[4] = {QPointF(x1, y1 + h), QPointF(x1, y1 + h + t - 1), QPointF(x2 + 1.0 / 3, y2 + h + t - 1),
                          QPointF(x2 + 1.0 / 3, y2 + h)};
    // Level is judged in thirds of a unit, the size of a bitmap pixel: ends at 10.0 and 10.1 both
    // round to 30 and count as level.
    drawrenderpolygonreal(p, colour, roundeven(3 * y1) == roundeven(3 * y2));
}

// Sideways shift of a stem on the bitmap, in thirds of a page unit. Stems, full beams and stubs
// must all take it from here, or the beam ends would no longer meet the stems.
double renderxoffset(const Tbeamnote &e)
{
    if (e.small) return e.up ? 2.0 : 7.0 / 3;
    return e.up ? 1.0 / 3 : 2.0 / 3;
}

// Debug letter E: the stem ends the chords give, the beam line and the
// stems' ends at the outer beam.
void drawbeamdebugmarks(const Tbeamgroup &group)
{
    if (!debugoption('E')) return;
    for (const Tbeamnote &e : group.notes) drawdisc(e.n.stemstartx, e.n.stemendy, 2, 0x0000FF);
    for (const Tbeamnote &e : group.notes) drawdisc(e.n.beamlinex, e.n.beamliney, 3, 0x0080FF);
    for (const Tbeamnote &e : group.notes) drawdisc(e.n.fbx, e.n.fby, 8, 0xFFFF00);
}

void drawbeamstems(const Tbeamgroup &group, uint32_t colour, bool xorflag)
{
    for (const Tbeamnote &e : group.notes) {
        double basey = e.basey;
        // Y grows downwards, so this starts an upward stem on a small stave one unit higher.
        if (e.up && group.smallstave) basey -= 1;
        if (!rendertobitmap) {
            // Thickness -1 asks for a hairline, which drawthickline turns into pen width 0 on
            // screen.
            drawthickline(e.n.fbx, static_cast<int>(basey), e.n.fbx, e.n.fby, -1, Tink{colour, xorflag});
        } else {
            const double rx = renderxoffset(e);
            const double nudge = e.small ? (e.up ? 1 : -1) : 0;
            drawrealsegment(-1, Tink{colour, xorflag}, e.px + rx, basey, e.px + rx, e.n.fby + rx + nudge, true);
        }
    }
}

// The levels two neighbours share, or one level past a single-beam break.
void drawfullbeams(const Tbeamgroup &group, uint32_t colour)
{
    // Each pair of neighbours is handled by itself, so a beam across the whole group is a row of
    // bands laid end to end.
    const std::vector<Tbeamnote> &g = group.notes;
    const int pitch = group.pitch;
    for (size_t i = 0; i + 1 < g.size(); ++i) {
        const Tbeamnote &a = g[i], &z = g[i + 1];
        // Level 0 is the beam line itself and positive levels lie above it: level 2 with a pitch
        // of 5 gives an offset of -10.
        auto band = [&](int level) {
            if (!rendertobitmap) {
                beamband(group, static_cast<int>(a.px), static_cast<int>(z.px), -level * pitch, colour);
            } else {
                double off = -level * pitch;
                if (a.up && (a.n.nsize == 1 || z.n.nsize == 1)) off += 2;
                beambandreal(group, a.px + renderxoffset(a), z.px + renderxoffset(z), off, colour);
            }
        };
        // The break is stored on the right-hand note of the pair. It replaces the shared levels by
        // a single band at one end of the left note's range.
        if (z.n.singleb) {
            band(z.up ? a.hi : a.lo);
        } else {
            // Draws the overlap of the two ranges: levels 0 to 2 on the left against 0 to 0 on the
            // right leave just level 0. The left note's remaining levels are the business of the
            // stubs.
            for (int level = a.lo; level <= a.hi; ++level)
                if (level >= z.lo && level <= z.hi) band(level);
        }
    }
}

void drawbeamstubs(const Tbeamgroup &group, uint32_t colour)
{
    const int pitch = group.pitch;
    for (const Tbeamnote &e : group.notes) {
        const int len = headwidth(e.n, group.smallstave);
        auto stub = [&](int x1, int x2, int offset) {
            if (!rendertobitmap) {
                beamband(group, x1, x2, offset, colour);
            } else {
                const double rx = renderxoffset(e);
                beambandreal(group, x1 + rx, x2 + rx, offset + (e.up && group.smallnotes ? 2 : 0), colour);
            }
        };
        const int x = static_cast<int>(e.px);
        // Left stubs start at the end of the range nearest the head and work towards the outer
        // beam. For an upward stem with lo = -2, k = 1 gives an offset of 2 pitches and k = 2
        // gives 1 pitch.
        for (int k = 1; k <= e.leftstubs; ++k) stub(x - len, x, (e.up ? 1 - e.lo - k : k - 1 - e.hi) * pitch);
        // Right stubs start r levels from the beam line and work towards the head: down the page
        // for upward stems, up the page for downward ones.
        for (int k = 1; k <= e.rightstubs; ++k) stub(x, x + len, (e.up ? 1 : -1) * (e.r + k - 1) * pitch);
    }
}

} // namespace

void drawbeams(const Tscore &score, const Tsession &session, uint16_t s, int note, Tink ink)
{
    Tbeamgroup group;
    // Without a geometry for this note there is no group to draw, and nothing is touched.
    if (!beamgroupgeometry(score, s, note, group)) return;
    drawbeamdebugmarks(group);
    drawbeamstems(group, ink.colour, ink.xorflag);
    drawfullbeams(group, ink.colour);
    drawbeamstubs(group, ink.colour);
}

} // namespace sv
