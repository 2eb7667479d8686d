// Stave lines, TAB letters, string names, the capo mark and the break
// markers.
#include "render/notedraw.h"

#include "operations/pitchnames.h"
#include "operations/tabstaves.h"
#include "render/draw.h"
#include "services/colourlib.h"
#include "services/uihooks.h"
#include "model/session.h"

#include <algorithm>

namespace sv {

namespace {

// Keeps a canvas's pen, brush and font as they were.
class Canvasstate {
public:
    // Must be built before the first change to the canvas, as it copies the font and opens the pen
    // and brush scope at that moment.
    explicit Canvasstate(Canvas &canvas) : pens_(canvas), canvas_(canvas), font_(canvas.font) {}
    ~Canvasstate() { canvas_.font = font_; }

private:
    Penbrushscope pens_;
    Canvas &canvas_;
    Font font_;
};

// Points of a font whose characters are h pixels high.
int pointsforpixels(int h) { return std::max(1, (h * 72 + 48) / 96); }

// Used where text and boxes go straight to the canvas in its own pixels. Helpers such as drawglyph
// and drawthickline are given page units instead.
int mapx(int x) { return pagemap().x(x); }
int mapy(int y) { return pagemap().y(y); }

// The TAB font's "0" is measured once per font and TAB size.
void refreshtabtextextent(const Tscore &score, const Tstaverecord &r)
{
    static int32_t font = -2;
    static int8_t size = -100;
    // The measurement is shared by all staves, so moving between TAB sizes measures again. A
    // height of 0 counts as not measured yet.
    if (font == tabfont && size == r.tabsize && tabtextextent.height != 0) return;
    measuretabtext(score, r.tabsize);
    font = tabfont;
    size = r.tabsize;
}

void drawtabletters(Canvas &c, const Tstaverecord &r)
{
    const int top = r.sy + r.linetop, bottom = r.sy + r.linebottom;
    Canvasstate keep(c);
    c.brush.style = BrushStyle::Clear;
    if (!rendertobitmap) {
        // The three letters share the height between the outer lines, less 4 units: 40 units give
        // letters 12 pixels high.
        const int h = (bottom - top - 4) / 3;
        c.font = Font{"Arial", pointsforpixels(h), fsBold, DEFAULT_CHARSET, inkcolour};
        c.TextOut(r.minx + 10, top, "T");
        c.TextOut(r.minx + 10, top + h, "A");
        c.TextOut(r.minx + 10, top + 2 * h, "B");
    } else {
        // Here the full height in page units, less 4, serves as the pixel height of one letter: 40
        // units give 36. The letters are stacked in pixels from the mapped top, with 2 pixels
        // between them.
        const int h = bottom - top - 4; // print-bitmap pixels
        c.font = Font{"Arial", pointsforpixels(h), fsBold, DEFAULT_CHARSET, 0};
        const int x = mapx(r.minx + 10), y = mapy(top);
        c.TextOut(x, y, "T");
        c.TextOut(x, y + h + 2, "A");
        c.TextOut(x, y + 2 * h + 4, "B");
    }
}

void drawstringnames(Canvas &c, const Tstaverecord &r, int linedistance)
{
    static constexpr int boxwidth[3] = {0, 10, 15};
    const int top = r.sy + r.linetop;
    const int x = r.minx + 20;
    Canvasstate keep(c);
    for (int i = 1; i <= r.lines && i <= 12; ++i) {
        // The box begins 8 units above its line and is one line distance high, so neighbouring
        // boxes join without overlapping.
        const int y = top + (i - 1) * linedistance - 8;
        // The strings are stored from the bottom line up: with six lines, the top line takes
        // tabp[5] and the bottom line tabp[0].
        std::string name = pitchname(r.tabp[r.lines - i]).substr(0, 2);
        const int w = boxwidth[std::min<size_t>(name.size(), 2)];
        if (rendertobitmap) {
            c.pen = Pen{0xFFFFFF, 1, PenStyle::Solid, PenMode::Copy};
            c.brush = Brush{0xFFFFFF, BrushStyle::Solid};
        } else {
            c.pen = Pen{papercolour, 2, PenStyle::Solid, PenMode::Copy};
            c.brush = Brush{papercolour, BrushStyle::Solid};
        }
        // Blanks out the stave line behind the name, so it has to come after the lines and before
        // the text.
        c.Rectangle(mapx(x - 4), mapy(y), mapx(x + w), mapy(y + linedistance));
        c.font = Font{"Verdana", rendertobitmap ? 24 : 8, fsBold, DEFAULT_CHARSET, rendertobitmap ? 0u : inkcolour};
        c.brush.style = BrushStyle::Clear;
        drawcodedtext(c, mapx(x), mapy(y), name);
        if (name.size() == 2) {
            // A sharp or flat sign in second place is drawn as a music glyph, 16 units right of
            // the name's start.
            const int glyph = name[1] == sharpchar ? 122 : name[1] == flatchar ? 121 : -1;
            if (glyph >= 0) drawglyph(glyph, x + 16, y + 7, Tink{inkcolour, false}, false, 1.0f);
        }
    }
}

void drawcapo(Canvas &c, const Tstaverecord &r)
{
    Canvasstate keep(c);
    c.brush.style = BrushStyle::Clear;
    c.font = Font{"Arial", rendertobitmap ? 30 : 10, fsBold, DEFAULT_CHARSET, 0};
    const QString text = QString("Capo %1").arg(int(r.capo));
    // The height depends on the font selected just above, so the order matters.
    const int m = c.TextHeight("M");
    if (!rendertobitmap) {
        c.TextOut(r.minx + 2, r.sy + r.linetop - m - 2 - (r.stype == 4 ? 4 : 0), text);
    } else {
        // m is measured in bitmap pixels here, so it is subtracted after the mapping rather than
        // inside it. A stave with string names gets extra room, since their boxes rise above the
        // top line.
        c.TextOut(mapx(r.minx + 2), mapy(r.sy + r.linetop - 2) - m - (r.stype == 4 ? 12 : 0), text);
    }
}

void drawbreakmarker(const Tscore &score, const Tsession &session, uint16_t s, bool pagebreak)
{
    if (!isstave(score, s)) return;
    const Tstaverecord &r = *score.staves[s];
    // The marker is an aid for the editing screen: a stave without the break flag gets none, nor
    // does a preview or a bitmap.
    if (!(pagebreak ? r.pagebreak : r.endsec) || session.editmode == empreview || rendertobitmap) return;
    Canvas *c = pageimagecanvas();
    if (!c) return;
    Canvasstate keep(*c);
    const Font font{"Arial", 12, pagebreak ? fsBold | fsItalic : fsItalic, DEFAULT_CHARSET, 0};
    const std::string text = pagebreak ? "  Page Break  " : "  Section Break  ";
    const uint32_t colour = pagebreak ? darkencolour(invisiblecolour, 0.1) : lightencolour(invisiblecolour, 0.5);
    c->font = font;
    const int w = c->TextWidth(QString::fromLatin1(text.c_str()));
    const int h = c->TextHeight(QString::fromLatin1(text.c_str()));
    const int width = c->width();
    // The two kinds stand at different depths, 5 and 20 units below the stave, so a stave with
    // both breaks shows them one under the other.
    const int y = r.maxy + (pagebreak ? 20 : 5);
    // Two rules leave a gap for the text in the middle: with a width of 600 and a text 100 wide
    // they run from 0 to 250 and from 350 to 600.
    drawthickline(0, y, (width - w) / 2, y, 4, Tink{colour, true});
    drawthickline((width + w) / 2, y, width, y, 4, Tink{colour, true});
    drawscaledtext(*c, text, font, (width - w) / 2, y - h / 2, Tink{colour, false}, 1.0f, false);
}

} // namespace

// Draws the lines and then the TAB marks that belong to them. An early return skips those marks as
// well, so a stave with no lines shows no capo either. In a bitmap the lines are black whatever
// colour is passed.
void drawstavelines(const Tscore &score, const Tsession &session, const Tstaverecord &r, uint32_t colour)
{
    if (session.editmode == empreview || (r.invisible && rendertobitmap) || r.minx >= r.maxx || r.lines == 0) return;
    // On the screen an invisible stave is still shown, in the marker colour, which overrides the
    // caller's choice.
    if (r.invisible) colour = invisiblecolour;
    Canvas *c = rendercanvas();
    if (!c) return;
    const int d = stavelinedistance(r);
    refreshtabtextextent(score, r);
    if (rendertobitmap) {
        // fillbitmaprect adds the map's offset: lengths only here.
        const Tpagemap m = pagemap();
        for (int i = 0; i < r.lines; ++i) {
            const int y = r.sy + staveline(i) * d;
            fillbitmaprect(m.length(r.minx), m.length(y) - 1, m.length(r.maxx) - 3,
                           m.length(y) + (thinstavelines ? 1 : 2), 0);
        }
    } else {
        Canvasstate keep(*c);
        c->pen = Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
        for (int i = 0; i < r.lines; ++i) {
            const int t = staveline(i) * d;
            c->MoveTo(r.minx, r.sy + t - 1);
            c->LineTo(r.maxx, r.sy + t - 1);
        }
    }
    // TAB letters and string names both need a first string pitch; a zero in tabp[0] leaves them
    // out.
    if (r.stype == 3 && r.tabp[0] != 0) drawtabletters(*c, r);
    if (r.stype == 4 && r.tabp[0] != 0) drawstringnames(*c, r, d);
    if (r.stype >= 2 && r.stype <= 4 && r.capo != 0) drawcapo(*c, r);
    if (uihooks().hasscorewindow()) {
        // Looks at the session's current stave, not the one being drawn. Placing items is switched
        // off when that is a TAB stave, type 2 to 4, and stays on when there is no such stave.
        const Tstaverecord *cursor =
            session.currentstave <= score.stavecount ? score.staves[session.currentstave].get() : nullptr;
        uihooks().enableplaceitems(!(cursor && cursor->stype >= 2 && cursor->stype <= 4));
    }
}

void redrawstavelines(const Tscore &score, const Tsession &session, uint16_t s)
{
    colourstavelines(score, session, s, inkcolour);
}

void colourstavelines(const Tscore &score, const Tsession &session, uint16_t s, uint32_t colour)
{
    if (!isstave(score, s)) return;
    drawstavelines(score, session, *score.staves[s], colour);
}

void colourstaverange(const Tscore &score, const Tsession &session, uint16_t first, uint16_t last, uint32_t colour)
{
    // The counter is an int so that a last of 65535 can't wrap round to 0 and loop forever. Both
    // ends are included, and numbers without a stave are skipped by colourstavelines.
    for (int s = first; s <= last; ++s) colourstavelines(score, session, static_cast<uint16_t>(s), colour);
}

void drawsectionbreakmarker(const Tscore &score, const Tsession &session, uint16_t s)
{
    drawbreakmarker(score, session, s, false);
}
void drawpagebreakmarker(const Tscore &score, const Tsession &session, uint16_t s)
{
    drawbreakmarker(score, session, s, true);
}

} // namespace sv
