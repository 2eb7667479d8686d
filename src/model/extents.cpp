/*
 * Works out how far a stave reaches up and down the page and keeps the result in miny and maxy.
 * updatestave compacts a stave and hands it to computestaveextents, which derives the y of clefs,
 * notes and accidentals, starts from a minimum reach and lets the objects push the two limits
 * outward. Curves take a longer way: their linked points are gathered, run through a spline and
 * sampled column by column, and the reach found is also kept in the curve's first record. Page y
 * grows downward, so miny is the upper limit. Limits are compared in 64 bits and clamped when
 * stored.
 */
#include "model/extents.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/session.h"
#include "model/textmeasure.h"
#include "platform/canvas.h"
#include "services/rounding.h"
#include "services/screen.h"
#include "services/uihooks.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace sv {

namespace {

// Bounds the point arrays here and in the spline, which check nothing themselves; whoever gathers
// points has to stop at this count.
constexpr int maxcurvepoints = 100;

struct Tcurvepoint {
    int32_t x, y;
};

// An angle of 90 or -90 means no slope is given: the tangent has no usable value there, and the
// spline end is left without curvature instead.
bool slopegiven(int angle) { return angle != 90 && angle != -90; }

// Cubic spline through the points (x strictly rising), with end slopes from
// the angles where they are given.
class Tspline {
public:
    // Needs 2 to maxcurvepoints points. The forward pass uses y2_ and u_ as working space for the
    // elimination; the backward pass then turns y2_ into the second derivatives that at() reads.
    Tspline(const double *x, const double *y, int n, int startangle, int endangle) : x_(x), y_(y), n_(n)
    {
        const double rad = std::numbers::pi / 180.0;
        if (slopegiven(startangle)) {
            // The sign turns because page y grows downward: 45 degrees gives a slope of -1, a
            // curve that climbs one unit per column.
            const double yp1 = -std::tan(startangle * rad);
            y2_[0] = -0.5;
            u_[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
        } else {
            y2_[0] = u_[0] = 0;
        }
        for (int i = 1; i < n - 1; ++i) {
            const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
            const double p = sig * y2_[i - 1] + 2;
            y2_[i] = (sig - 1) / p;
            u_[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
            u_[i] = (6 * u_[i] / (x[i + 1] - x[i - 1]) - sig * u_[i - 1]) / p;
        }
        double qn = 0, un = 0;
        if (slopegiven(endangle)) {
            const double ypn = -std::tan(endangle * rad);
            qn = 0.5;
            un = (3.0 / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
        }
        y2_[n - 1] = (un - qn * u_[n - 2]) / (qn * y2_[n - 2] + 1);
        for (int k = n - 2; k >= 0; --k) y2_[k] = y2_[k] * y2_[k + 1] + u_[k];
    }

    double at(double x) const
    {
        // Halves the range until lo and hi are the neighbouring points around x. Their distance h
        // is never zero as long as x rises strictly.
        int lo = 0, hi = n_ - 1;
        while (hi - lo > 1) {
            const int k = (hi + lo) / 2;
            if (x_[k] > x) hi = k;
            else lo = k;
        }
        const double h = x_[hi] - x_[lo];
        const double a = (x_[hi] - x) / h;
        const double b = 1 - a;
        return a * y_[lo] + b * y_[hi] + ((a * a * a - a) * y2_[lo] + (b * b * b - b) * y2_[hi]) * h * h / 6.0;
    }

private:
    // The points are not copied, so the caller's arrays must outlive the spline.
    const double *x_;
    const double *y_;
    int n_;
    double y2_[maxcurvepoints];
    double u_[maxcurvepoints];
};

// The vertical reach of a curve as the screen drawer paints it; false when
// fewer than two columns are left to draw.
bool curvereach(Tcurvepoint *pts, int count, int thickness, bool dotted, int startangle, int endangle,
                int32_t &lowest, int32_t &highest)
{
    // Stable sort by x; keep points at least two columns from the one before.
    for (int i = 1; i < count; ++i)
        for (int j = count - 1; j >= i; --j)
            if (pts[j].x < pts[j - 1].x) std::swap(pts[j], pts[j - 1]);
    double x[maxcurvepoints], y[maxcurvepoints];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // The comparison is with the sorted neighbour, kept or not: x 10, 11, 12 leaves only 10,
        // and the curve then counts as not drawable. Dropping close points also gives the spline
        // its strictly rising x.
        if (i > 0 && std::abs(pts[i].x - pts[i - 1].x) < 2) continue;
        x[n] = pts[i].x;
        y[n] = pts[i].y;
        ++n;
    }
    if (n < 2) return false;

    // Lowest and highest are meant as numbers: lowest is the uppermost y on the page.
    lowest = int32_t(y[0]);
    highest = int32_t(y[0]) + 1;
    // Two points without end slopes make a straight line, so its ends are enough and no column
    // needs sampling.
    if (n == 2 && !slopegiven(startangle) && !slopegiven(endangle)) {
        lowest = std::min(lowest, int32_t(y[1]));
        highest = std::max(highest, int32_t(y[1]) + thickness);
        return true;
    }
    const Tspline spline(x, y, n, startangle, endangle);
    const int first = int(x[0]), last = int(x[n - 1]);
    for (int col = first; col <= last; ++col) {
        const int32_t v = roundeven32(spline.at(col));
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        // Thickness extends the reach downward only, and a dotted curve adds none.
        if (!dotted && col > first) highest = std::max(highest, v + thickness);
    }
    return true;
}

// Page y of a sum worked out wide: a stave at the edge of the range stays
// at the edge instead of wrapping round.
int32_t edgey(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// This and raiseto only ever move a limit outward, so objects can be measured in any order.
void lowerto(int32_t &miny, int64_t v)
{
    if (v < miny) miny = edgey(v);
}
void raiseto(int32_t &maxy, int64_t v)
{
    if (v > maxy) maxy = edgey(v);
}

void widenbyglyph(Tstaverecord &st, const Tobjectrecord &o)
{
    // The object's sy is the glyph number here, indexing both glyph tables; it is no page
    // position.
    const uint8_t n = o.sy;
    const int64_t a = int64_t(o.y) + glyphoffsets[n].y - 32;
    lowerto(st.miny, a + glyphboxes[n].top - 1);
    raiseto(st.maxy, a + glyphboxes[n].bottom + 2);
}

void widenbynote(Tstaverecord &st, const Tobjectrecord &o, int spacing)
{
    const Tnotedata &n = o.note;
    const int64_t y = o.y;
    if (n.b_lf != 0 || n.b_rt != 0) {
        int64_t u = 0, w = 0;
        if (n.d >= 4) {
            // With d 4 the longer form gives c = 18, so s 1 reaches from y - 3 to y + 22 and s 0
            // from y - 22 to y + 3. Where fbx is set, fby decides instead: y 100 and fby 60 give
            // 60 to 103. With d below 4 only y itself counts.
            const int64_t c = (n.nsize == 0 || st.size != 0) ? 5 * n.d - 2 : 4 * n.d - 3;
            if (n.fbx != 0) {
                u = std::min<int64_t>(-3, int64_t(n.fby) - y);
                w = std::max<int64_t>(3, int64_t(n.fby) - y);
            } else if (n.s == 1) {
                u = -3;
                w = c + 4;
            } else if (n.s == 0) {
                u = -c - 4;
                w = 3;
            }
        }
        lowerto(st.miny, y + u);
        raiseto(st.maxy, y + w);
        return;
    }
    // An unlinked note reaches three and a half spacings to one side and one to the other: with
    // spacing 8, s 0 covers y - 28 to y + 8.
    switch (n.s) {
    case 0:
        raiseto(st.maxy, y + spacing);
        lowerto(st.miny, y - (7 * spacing) / 2);
        break;
    case 1:
        lowerto(st.miny, y - spacing);
        raiseto(st.maxy, y + (7 * spacing) / 2);
        break;
    case 2:
        lowerto(st.miny, y - spacing);
        raiseto(st.maxy, y + spacing);
        break;
    default:
        break;
    }
}

void widenbytext(const Tscore &score, Tstaverecord &st, const Tobjectrecord &o, uint8_t font,
                 const std::string &text)
{
    raiseto(st.maxy, int64_t(o.y) + scoretextheight(score, font, text));
    lowerto(st.miny, o.y);
}

} // namespace

namespace {

// The font of a score font table entry; an unassigned one measures in the
// score font.
Font measuringfont(const Tscore &score, uint8_t font)
{
    const auto &fonts = score.scorefonts;
    return scorefontfont(fonts[font].assigned ? fonts[font] : fonts[0]);
}

} // namespace

int32_t scoretextheight(const Tscore &score, uint8_t font, const std::string &text)
{
    (void)text; // every line of a font is as high
    // A score's texts come in a few fonts, measured stave after stave: the
    // font last measured keeps its height.
    thread_local Font lastfont;
    // -1 means nothing has been measured yet. Font and height are kept per thread, so no lock is
    // needed, and they must be replaced together.
    thread_local int32_t lastheight = -1;
    Font f = measuringfont(score, font);
    if (lastheight < 0 || !(f == lastfont)) {
        lastheight = textlineheight(f);
        lastfont = std::move(f);
    }
    return lastheight;
}


// Width depends on the text as well as the font, so unlike the height it is not remembered here.
int32_t scoremusictextwidth(const Tscore &score, uint8_t font, const std::string &text)
{
    return musictextwidth(measuringfont(score, font), text);
}

int32_t scoretextwidth(const Tscore &score, uint8_t font, const std::string &text)
{
    return textwidthinfont(text, measuringfont(score, font));
}

namespace {

void keepcurvereach(Tstaverecord &st, Tcurvedata &head, int32_t lowest, int32_t highest)
{
    // The reach is stored relative to st.sy with a margin of 7: sy 200 with a reach of 180 to 230
    // gives -27 and 37. The stave is then widened from the stored values, here to 173 and 237, so
    // both agree.
    head.cminy = int16_t(int64_t(lowest) - 7 - st.sy);
    head.cmaxy = int16_t(int64_t(highest) + 7 - st.sy);
    raiseto(st.maxy, int64_t(st.sy) + head.cmaxy);
    lowerto(st.miny, int64_t(st.sy) + head.cminy);
}

} // namespace

// Takes a reach in page y that the caller already has, without running the spline. A missing
// stave, a slot out of range or an object that is no curve is ignored. The stave's limits can grow
// here but not shrink.
void recordcurvereach(Tscore &score, uint16_t s, int k, int32_t lowest, int32_t highest)
{
    if (s > score.stavecount || !score.staves[s] || k < 1 || k >= objectslots) return;
    Tstaverecord &st = *score.staves[s];
    if (st.objects[k].typ == okcurve) keepcurvereach(st, st.objects[k].curve, lowest, highest);
}

// Slot k has to be the first point of the curve: the walk goes only along c_rt, and thickness,
// dotting, start angle and the stored reach all belong to that record.
void widencurveextents(Tstaverecord &st, uint8_t k)
{
    if (k < 1 || k >= objectslots || st.objects[k].typ != okcurve) return;
    Tcurvedata &head = st.objects[k].curve;
    const bool small = st.size != 0;
    int thickness = head.cdep;
    if (small) thickness = muldiv(thickness, 5, 8);

    Tcurvepoint pts[maxcurvepoints];
    int count = 0;
    // Links that lead back to a visited slot would otherwise loop; the walk ends there with the
    // points it has.
    std::bitset<256> seen;
    int endangle = head.cgrad;
    for (int at = k; at >= 1 && at < objectslots && st.objects[at].typ == okcurve && !seen.test(at) &&
                     count < maxcurvepoints;
         at = st.objects[at].curve.c_rt) {
        seen.set(at);
        const Tobjectrecord &a = st.objects[at];
        int32_t y = a.y;
        const int64_t below = int64_t(y) - st.sy;
        // On a small stave the distance from st.sy shrinks to five eighths: sy 100 and y 180 give
        // 150. The range test comes first because muldiv is handed a 32-bit value.
        if (small && below >= INT32_MIN && below <= INT32_MAX) y = edgey(st.sy + int64_t(muldiv(int32_t(below), 5, 8)));
        pts[count++] = {a.x, y};
        endangle = a.curve.cgrad;
    }
    int32_t lowest, highest;
    if (!curvereach(pts, count, thickness, head.catt & cadotted, head.cgrad, endangle, lowest, highest)) return;
    keepcurvereach(st, head, lowest, highest);
}

// Measures from scratch, so limits can shrink as well as grow. It relies on st.sy and st.size, and
// besides the limits it rewrites object heights and the reach kept in curves.
void computestaveextents(const Tscore &score, Tstaverecord &st)
{
    const int spacing = linespacing[std::min<int>(st.size, 2)];
    const int n = lastobject(st);

    // These heights follow from the stave's position and must be set before the second loop
    // measures from them. With spacing 8, p 3 and sy 200 a note lands at 188.
    for (int k = 1; k <= n; ++k) {
        Tobjectrecord &o = st.objects[k];
        if (o.typ == okclef) o.y = st.sy;
        else if (o.typ == oknote) o.y = edgey(st.sy - int64_t(spacing * o.note.p) / 2);
        else if (o.typ == okaccidental) o.y = edgey(st.sy - int64_t(spacing * o.acc.ap) / 2);
    }

    // Even a stave without objects gets this reach; it replaces the old limits before anything
    // widens them.
    st.maxy = edgey(int64_t(st.sy) + glyphboxes[43].bottom - 32 + glyphoffsets[43].y);
    st.miny = edgey(int64_t(st.sy) - glyphboxes[42].top - 32 + glyphoffsets[42].y);

    for (int k = 1; k <= n; ++k) {
        Tobjectrecord &o = st.objects[k];
        const int64_t y = o.y;
        switch (o.typ) {
        case okclef:
        case okaccidental:
        case oksymbol:
        case okdynamic:
            widenbyglyph(st, o);
            break;
        case oknote:
            if (o.note.rest) widenbyglyph(st, o);
            else widenbynote(st, o, spacing);
            break;
        case okkeysig:
            // Values from -2 to 2 add nothing, 3 or -3 moves only the upper limit, and -7 moves
            // both.
            if (o.keysig.ks > 2 || o.keysig.ks < -2) {
                lowerto(st.miny, y + glyphboxes[46].top - (5 * spacing) / 2);
                if (o.keysig.ks < -6) raiseto(st.maxy, y + glyphboxes[44].bottom + (5 * spacing) / 2);
            }
            break;
        case okoldtext: {
            // Older texts hold the font number, then a counted text of up to 10.
            const int len = std::min<int>(o.payload[1], 10);
            widenbytext(score, st, o, o.payload[0], std::string(reinterpret_cast<const char *>(o.payload + 2), len));
            break;
        }
        case oktext:
            // Continuations add no height. The fixed "Mg" will do because the height depends on
            // the font alone.
            if (!(o.text.tatt & tacontinuation)) widenbytext(score, st, o, o.text.font, "Mg");
            break;
        case okfulltext:
            if (!(o.ftext.fatt & tacontinuation)) widenbytext(score, st, o, o.ftext.ffnt, "Mg");
            break;
        case okline: {
            const Tlinedata &l = o.line;
            // The far end may lie on either side of y, and the leg adds to the side legdir names:
            // rely -20 with leg 8 and legdir 1 reaches from y - 20 to y + 8.
            int64_t down = std::max<int64_t>(0, l.rely), up = std::min<int64_t>(0, l.rely);
            if (l.leg != 0 && l.legdir == 1) down += l.leg;
            if (l.leg != 0 && l.legdir == 2) up -= l.leg;
            raiseto(st.maxy, y + down);
            lowerto(st.miny, y + up);
            break;
        }
        case okcurve:
            // Only the first point starts a measurement, which covers the whole chain; a lone
            // point has no reach to draw.
            if (o.curve.c_lf == 0 && o.curve.c_rt != 0) widencurveextents(st, uint8_t(k));
            break;
        case okarpeggiando:
            lowerto(st.miny, y - 8 * int64_t(o.arpeggio.ntw));
            raiseto(st.maxy, y);
            break;
        case okhairpin: {
            const int64_t h = std::abs(int(o.hairpin.high));
            raiseto(st.maxy, y + h + o.hairpin.deep);
            lowerto(st.miny, y - h - o.hairpin.deep);
            break;
        }
        case okdrawobject:
            if (o.draw.dtyp <= 1) {
                lowerto(st.miny, y - o.draw.p1x);
                raiseto(st.maxy, y + o.draw.p1x);
            } else if (o.draw.dtyp <= 3) {
                lowerto(st.miny, std::min(y, y - o.draw.p1y));
                raiseto(st.maxy, std::max(y, y + o.draw.p1y));
            }
            break;
        case oktempo:
            raiseto(st.maxy, y + 15);
            lowerto(st.miny, y - 15);
            break;
        case oktimesig: case okcommontime: case okbarline: case okother: case oknothing: case oktie:
        case okslur: case okheadertext: case okfootertext: case okstavename: case okarc: case okhairpinend:
        case okpatch: case okothersym:
            break;
        }
    }
}


void updatestave(Tscore &score, const Tsession &session, uint16_t s)
{
    // Compaction comes first, so that the stave is looked up and measured as compaction leaves it.
    compactstave(score, session, s, true);
    if (s > score.stavecount || !score.staves[s]) return;
    Tstaverecord &st = *score.staves[s];
    computestaveextents(score, st);
    // A midiD of zero takes over midiU, and a midiU of zero clears midiD: 5 and 0 become 5 and 5,
    // 0 and 7 become 0 and 0, while 5 and 7 stay.
    if (st.midiU != 0 && st.midiD == 0) st.midiD = st.midiU;
    if (st.midiU == 0) st.midiD = 0;
    if (s == session.currentstave) uihooks().showstatusline();
}

} // namespace sv
