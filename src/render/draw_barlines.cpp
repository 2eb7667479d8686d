// Barlines: drawn once per system from its first stave, through every
// stave and across the gaps of barline-through staves, with bar numbers.
#include "render/objectdraw.h"

#include "documents/fonttable.h"
#include "model/staves.h"
#include "model/systems.h"
#include "model/textmeasure.h"
#include "render/draw.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace sv {

// Ends of a barline in stave spacings from the stave's sy, indexed by the number of lines;
// negative is up. Five lines give -2 and 2, four give -1 and 2, always one space fewer than lines.
// A single line is the exception: its bar reaches one space to either side. Entry 0 is not
// reached, as the lookups clamp to 1..12.
const int8_t linetopspaces[13] = {0, -1, 0, -1, -1, -2, -2, -3, -3, -4, -4, -5, -5};
const int8_t linebottomspaces[13] = {0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6};

namespace {

constexpr uint32_t silver = 0xC0C0C0;

// With sy 100, a spacing of 8 and five lines the bar starts at 100 - 16 = 84, and barlinebottom
// ends it at 116.
int32_t barlinetop(const Tscore &score, const Tstaverecord &r, uint16_t s)
{
    return r.sy + stavespacing(score, s) * linetopspaces[std::clamp<int>(r.lines, 1, 12)];
}
int32_t barlinebottom(const Tscore &score, const Tstaverecord &r, uint16_t s)
{
    return r.sy + stavespacing(score, s) * linebottomspaces[std::clamp<int>(r.lines, 1, 12)];
}

// Paints the part of a barline that lies on one stave; the gaps are left to drawbarline. Types 0
// to 5 are built from blocks and repeat dots at fixed offsets from x, 6 to 8 from glyphs, and
// other types draw nothing. The stave must exist.
void drawbarlineonstave(const Tscore &score, uint16_t s, uint8_t type, int32_t x, uint32_t colour, bool xorflag)
{
    const Tstaverecord &r = *score.staves[s];
    auto block = [&](int32_t x0, int w) { drawbarblock(score, s, x0, w, Tink{colour, xorflag}); };
    auto dots = [&](int32_t xd) {
        // The two dots sit half a line space above and below sy, using the small spacing when the
        // stave has a size other than 0.
        const int h = linespacing[r.size != 0 ? 1 : 0] / 2;
        drawrendercircle(xd, r.sy - h - 1, 2, 0, Tink{colour, xorflag}, true);
        drawrendercircle(xd, r.sy + h, 2, 0, Tink{colour, xorflag}, true);
    };
    // A small stave takes the small picture, as tall as its lines.
    auto glyph = [&](int g, int32_t gx) { drawglyph(g, gx, r.sy, Tink{colour, xorflag}, r.size != 0, 1.0f); };
    switch (type) {
    case 0: block(x - 1, 2); break;
    case 1: block(x - 6, 2); block(x - 2, 2); break;
    case 2: block(x - 4, 5); block(x + 4, 1); dots(x + 9); break;
    case 3: block(x - 8, 1); block(x - 4, 5); dots(x - 13); break;
    case 4: block(x - 6, 1); block(x - 2, 5); block(x + 6, 1); dots(x + 11); dots(x - 10); break;
    case 5: block(x - 8, 2); block(x - 4, 5); break;
    case 6: glyph(224, x + 4); break;
    case 7: glyph(224, x); glyph(224, x + 4); break;
    case 8: glyph(225, x - 1); break;
    default: break;
    }
}

} // namespace

// The join flag of a stave ties it to the next one, so the stave before decides. A missing
// predecessor also starts a system.
bool beginssystem(const Tscore &score, uint16_t s)
{
    return s <= 1 || !score.staves[s - 1] || !score.staves[s - 1]->join;
}

// Fills with one-unit lines along the longer side, which takes fewer strokes: a block 2 wide and
// 32 high needs two vertical lines. The last column or row is excluded, and a block without width
// or height draws nothing.
void fillbarblock(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Tink ink)
{
    if (x2 - x1 < y2 - y1) {
        for (int32_t x = x1; x < x2; ++x) drawthickline(x, y1, x, y2, 1, ink);
    } else {
        for (int32_t y = y1; y < y2; ++y) drawthickline(x1, y, x2, y, 1, ink);
    }
}

void drawbarblock(const Tscore &score, uint16_t s, int32_t x0, int w, Tink ink)
{
    const Tstaverecord &r = *score.staves[s];
    fillbarblock(x0, barlinetop(score, r, s), x0 + w, barlinebottom(score, r, s), ink);
}

// Here x is in page units but w is in print-bitmap pixels, three to a unit. Five lines at a
// spacing of 8 give top -49 and bottom 47, which is 96 pixels or 32 units.
void fillrenderbarline(const Tscore &score, uint16_t s, int32_t x, int w)
{
    const Tstaverecord &r = *score.staves[s];
    const int sp = stavespacing(score, s);
    int top, bottom;
    if (r.lines == 1) {
        // On a one-line stave its own bthru drops the part above the line, and bthru on the stave
        // above drops the part below. With both, top and bottom are 0 and nothing is drawn here.
        top = r.bthru ? 0 : -3 * sp - 1;
        bottom = s > 1 && score.staves[s - 1] && score.staves[s - 1]->bthru ? 0 : 3 * sp - 1;
    } else {
        top = 3 * sp * linetopspaces[std::clamp<int>(r.lines, 1, 12)] - 1;
        bottom = 3 * sp * linebottomspaces[std::clamp<int>(r.lines, 1, 12)] - 1;
    }
    if (top == bottom) return;
    fillbitmaprect(3 * x, 3 * r.sy + top, 3 * x + w, 3 * r.sy + bottom, 0);
}

void drawbarnumber(const Tscore &score, uint16_t s, int32_t x, const Tbarlinedata &b, Tink ink)
{
    const Tstaverecord &r = *score.staves[s];
    // A nonzero fbn overrides both show flags but limits the number to the first stave of a
    // system. Bar numbers below 2 and any barnumtype other than 3 still draw nothing.
    if (!b.show && b.fbn == 0) return;
    if (!r.showbn && b.fbn == 0) return;
    if (b.fbn != 0) {
        ink.colour = rendertobitmap ? inkcolour : 0x800000;
        if (!beginssystem(score, s)) return;
    }
    if (b.bn < 2 || score.scoreoptions.barnumtype != 3) return;
    Canvas *screen = pageimagecanvas();
    Canvas *target = rendercanvas();
    if (!screen || !target) return;
    // The score's own bar-number font, as Bar Maintenance sets it; the
    // program's default only for a score that has none.
    const Tscorefont &numberfont =
        score.scoreoptions.scorefont.name.empty() ? barnumberfont : score.scoreoptions.scorefont;
    const Font font = scorefontfont(numberfont);
    // Measured on the screen canvas even while printing, because the layout is in page units; only
    // the drawing below is scaled by 3. The canvas gets its own font back afterwards.
    const Font kept = screen->font;
    screen->font = font;
    const QString text = QString::number(b.bn);
    const int h = screen->TextHeight(QStringLiteral("0"));
    const int tw = screen->TextWidth(text);
    const int sw = screen->TextWidth(QStringLiteral(" "));
    screen->font = kept;
    // With sy 200, a spacing of 8, a text height of 12 and a box, y is 200 - 16 - 12 - 3 = 169.
    int32_t y = r.sy - 2 * stavespacing(score, s) - h - (score.scoreoptions.boxedbarnums ? 3 : 0);
    const int32_t xt = x - tw / 2;
    drawscaledtext(*target, text.toStdString(), font, xt, y, ink, rendertobitmap ? 3.0f : 1.0f, false);
    if (score.scoreoptions.boxedbarnums) {
        drawrectangle(xt - sw, y, xt + tw + sw, y + h, 1, Tink{ink.colour, false});
    }
}

void drawbarline(const Tscore &score, uint16_t s, const Tbarlinedata &b, int32_t x, Tink ink)
{
    if (!isstave(score, s) || !beginssystem(score, s)) return;
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    // On screen the first stave normally takes the ink colour, and the gaps and lower staves are
    // silver. Edit and selection colours replace only the first stave's colour; paper and putative
    // colours replace both, so the whole barline changes.
    uint32_t line = inkcolour, gap = silver;
    if (rendertobitmap) line = gap = 0;
    else if (ink.colour == editcolour || ink.colour == selectingcolour) line = ink.colour;
    else if (ink.colour == papercolour || ink.colour == putativecolour) line = gap = ink.colour;
    struct Part {
        double dx, w;
    };
    static const std::vector<Part> screenparts[6] = {
        {{0, 2}}, {{-5, 2}, {-1, 2}}, {{-2, 14.0 / 3}, {4, 1}}, {{-8, 1}, {-2, 5}}, {{-6, 1}, {0, 5}, {6, 1}},
        {{-7, 2}, {-2, 5}}};
    // Offsets and widths are in thirds because one print-bitmap pixel is a third of a page unit:
    // 14.0 / 3 is 14 pixels wide.
    static const std::vector<Part> renderparts[6] = {
        {{-1.0 / 3, 1}}, {{-5, 2}, {-1, 2}}, {{-4.0 / 3, 14.0 / 3}, {14.0 / 3, 1}}, {{-22.0 / 3, 1}, {-5.0 / 3, 16.0 / 3}},
        {{-16.0 / 3, 1}, {2.0 / 3, 14.0 / 3}, {20.0 / 3, 1}}, {{-7, 2}, {-5.0 / 3, 16.0 / 3}}};
    // The glyph types from 6 up have no parts to bridge a gap, and the tables hold six entries
    // only.
    if (b.btyp < 6) {
        for (uint16_t i = first; i < last; ++i) {
            if (!score.staves[i] || !score.staves[i + 1] || !score.staves[i]->bthru) continue;
            const Tstaverecord &u = *score.staves[i], &l = *score.staves[i + 1];
            // In the ink colour the stroke runs from the top of the upper stave to the bottom of
            // the lower; otherwise it covers just the gap. With sy 100 and 180, spacing 8 and five
            // lines, that is 84 to 195 or 116 to 163.
            const bool through = ink.colour == inkcolour;
            const double y1 = through ? barlinetop(score, u, i) : barlinebottom(score, u, i);
            const uint16_t j = uint16_t(i + 1);
            const double y2 = (through ? barlinebottom(score, l, j) : barlinetop(score, l, j)) - 1;
            for (const Part &p : (rendertobitmap ? renderparts : screenparts)[b.btyp])
                drawrealline(Tink{gap, ink.xorflag}, true, x + p.dx, y1, x + p.dx, y2, p.w, false);
        }
    }
    // Drawn after the connecting strokes, so the first stave's colour lies over the silver that
    // ran through it.
    for (uint16_t i = first; i <= last; ++i) {
        if (!score.staves[i]) continue;
        // A plain bar in print is filled directly, from pixel 3x - 3 up to 3x before the map's
        // offset.
        if (rendertobitmap && b.btyp == 0) fillrenderbarline(score, i, x - 1, 3);
        else drawbarlineonstave(score, i, b.btyp, x, i == first ? line : gap, ink.xorflag);
    }
    for (uint16_t i = first; i <= last; ++i)
        if (score.staves[i]) drawbarnumber(score, i, x, b, ink);
}

} // namespace sv
