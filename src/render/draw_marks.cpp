// Tempo marks (metronome, note = note, percentage) and patch-change marks.
#include "render/objectdraw.h"

#include "model/presets.h"
#include "operations/queries.h"
#include "render/draw.h"
#include "render/notedraw.h"

#include <QString>

#include <string>

namespace sv {

namespace {

constexpr uint8_t tempodotglyphs[3] = {nosymbol, 37, 38};
constexpr int tempodotwidths[3] = {0, 3, 8};

int tempnoteshift(const Tnotedata &n) { return n.d == 0 ? 7 : n.d == 1 ? 2 : n.d <= 3 ? 1 : 6; }

Tnotedata temponote(uint8_t d, uint8_t dots)
{
    Tnotedata n{};
    n.d = d;
    n.dots = std::min<uint8_t>(dots, 2);
    n.nsize = 1;
    n.s = 0;
    return n;
}

struct Tempocontext {
    Canvas &canvas;
    uint32_t colour;
    bool xorflag;
    void glyph(int symbol, int x, int y) const
    {
        if (symbol == nosymbol) return;
        if (!rendertobitmap) {
            drawresourcebitmap(canvas, symbolbitmapname(uint8_t(symbol)), x, y, Tink{colour, xorflag}, false, 1.0f);
        } else {
            drawglyph(symbol, x - glyphoffsets[symbol].x, y - glyphoffsets[symbol].y, Tink{colour, xorflag}, false,
                      1.0f);
        }
    }
    void stem(int x, int y1, int y2) const
    {
        if (!rendertobitmap) drawline(canvas, x, y1, x, y2, 1, 0, 0, linesolid, Tink{colour, xorflag}, false);
        else drawrealline(Tink{colour, xorflag}, false, x + 5.0 / 3, y1 + 1, x + 5.0 / 3, y2 + 1, 2.0 / 3, false);
    }
    // The text drawer maps the page point to the target itself.
    void text(const std::string &t, const Font &font, int x, int y, float factor) const
    {
        drawscaledtext(canvas, t, font, x, y, Tink{colour, xorflag}, factor, false);
    }
};

} // namespace

void drawtempomarkon(Canvas &c, int32_t x, int32_t y, const Tobjectrecord &o, Tink ink)
{
    const Ttempodata &t = o.tempo;
    const float f = rendertobitmap ? 3.0f : 1.0f;
    Font font;
    font.name = "Arial";
    font.size = 10;
    font.style = fsBold;
    // Widths are measured at page scale on the screen's page image.
    Canvas *measure = pageimagecanvas() ? pageimagecanvas() : &c;
    const Font kept = measure->font;
    measure->font = font;
    auto width = [&](const std::string &s) { return measure->TextWidth(QString::fromStdString(s)); };
    const int equals = width("=");
    const Tempocontext ctx{c, ink.colour, ink.xorflag};
    const Tnotedata n1 = temponote(t.tdur, t.tdots), n2 = temponote(t.tdur2, t.tdots2);
    const uint8_t h1 = noteheadglyph(n1), g1 = flagglyph(n1), h2 = noteheadglyph(n2), g2 = flagglyph(n2);
    const int x0 = x;
    const int dots1 = std::min<int>(t.tdots, 2), dots2 = std::min<int>(t.tdots2, 2);
    if (t.tetyp <= 1) {
        x = x0 - equals / 2;
        ctx.text("=", font, x, y, f);
        x -= tempodotwidths[dots1] + 10;
        if (dots1 > 0) ctx.glyph(tempodotglyphs[dots1], x, y + 11);
        x -= tempnoteshift(n1);
        ctx.glyph(h1, x, y + 11);
        ctx.glyph(g1, x - 1, y + 11);
        if (t.tdur >= 2) ctx.stem(x + 3, y + 7, y - 9);
    }
    if (t.tetyp == 0) {
        x = x0 + 10;
        const std::string bpm = std::to_string(t.tbpm);
        ctx.text(bpm, font, x, y, f);
    } else if (t.tetyp == 1) {
        // The same place on the print: widths here are page units, so 15 less would put the note on the "=".
        x = x0 + equals + 5;
        ctx.glyph(h2, x, y + 11);
        ctx.glyph(g2, x - 1, y + 11);
        if (t.tdur2 >= 2) ctx.stem(x + 3, y + 7, y - 9);
        if (dots2 > 0) {
            x += tempnoteshift(n2);
            ctx.glyph(tempodotglyphs[dots2], x, y + 11);
        }
    } else if (t.tetyp == 2 && !rendertobitmap) {
        drawresourcebitmap(c, "bmtimer", x0, y + 10, ink, false, 1.0f);
        const std::string p = std::to_string(100 + t.tpercent) + "%";
        x = x0 - width(p) / 2;
        Font small = font;
        small.size = 8;
        ctx.text(p, small, x, y - 20, 1.0f);
    }
    measure->font = kept;
}

void drawtempomark(const Tobjectrecord &o, int32_t x, int32_t y, Tink ink)
{
    Canvas *c = rendertobitmap ? rendercanvas() : pageimagecanvas();
    if (!c) return;
    if (rendertobitmap) {
        if (ink.colour != 0xFFFFFF) ink.colour = 0;
        ink.xorflag = false;
    }
    drawtempomarkon(*c, x, y, o, ink);
}

void drawpatchmark(const Tsession &session, const Tpatchdata &p, int32_t x, int32_t y, Tink ink, bool small)
{
    if (rendertobitmap || ispreviewmode(session)) return;
    Canvas *c = pageimagecanvas();
    if (!c) return;
    drawresourcebitmap(*c, "bmpiano", x - 8, y - 16, ink, small, 1.0f);
    Font font;
    font.name = "Arial";
    font.size = 6;
    drawscaledtext(*c, std::to_string(p.cpatch1), font, x - 13, y - 42, ink, 1.0f, small);
}

} // namespace sv
