// Render target, colours and glyph primitives.
#include "render/draw.h"

#include "layout/drawprep.h"
#include "render/notedraw.h"
#include "render/objectdraw.h"

#include "model/presets.h"
#include "model/score.h"
#include "platform/filenames.h"
#include "platform/resources.h"
#include "services/rounding.h"
#include "services/textcodec.h"
#include "model/session.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace sv {

// Draws glyph pictures, plain shapes and header or footer objects onto one of three canvases that
// the window installs. The globals rendertobitmap and usedib choose the canvas in rendercanvas,
// and pagemap picks the matching coordinates from the same flag, so one drawing call serves both
// screen and page bitmap. Glyph calls run through paintbitmapresource, which settles the size and
// leaves the copying to stamppicture, either as ink laid on the page or as an exclusive-or copy
// that a second draw removes. Targets must be installed before drawing; functions that fetch a
// canvas themselves do nothing while it is null.
bool exportingpicture = false;
// Feeds bitmapmap only, so it moves what is drawn on the page bitmap and leaves screen coordinates
// alone.
Trenderoffset renderoffset;
bool obliquelines = true;
bool pagehaswhiteouts = false;
bool printerstrokes = false;

int32_t hfpagenumber = 0;
std::string hffilename, hffilepath, hflongdate, hfshortdate, hftime, hflastpage;

namespace {

// What the window installed. Not owned: the window clears them before it goes.
struct Targets {
    Canvas *page = nullptr, *print = nullptr, *dib = nullptr;
} targets;
bool movingobject = false;
// Where paintbitmapresource last painted without exclusive-or. The next exclusive-or glyph reads
// it when a dragged copy has to be wiped.
QPoint lastopaqueglyph;

} // namespace

// All three pointers are replaced together, so a null argument drops that target instead of
// keeping the old one.
void setrendertargets(Canvas *pageimage, Canvas *printimage, Canvas *printdib)
{
    targets = Targets{pageimage, printimage, printdib};
}

void setmovingobject(bool moving)
{
    movingobject = moving;
}

void rendertargets(Canvas *&pageimage, Canvas *&printimage, Canvas *&printdib)
{
    pageimage = targets.page;
    printimage = targets.print;
    printdib = targets.dib;
}

Canvas *pageimagecanvas()
{
    return targets.page;
}

// All three conditions must hold: coloured paper, the editing colour and a move in progress. Glyph
// and text drawing both ask this before they repaint the previous place in the paper colour.
bool wipesdraggedcopy(uint32_t colour)
{
    return papercolour != 0xFFFFFF && colour == editcolour && movingobject;
}

// The usedib flag counts only while rendertobitmap is set. The result can be null, so callers test
// it before drawing.
Canvas *rendercanvas()
{
    if (rendertobitmap) return usedib ? targets.dib : targets.print;
    return targets.page;
}

Tpagemap screenmap()
{
    return Tpagemap{};
}

// Built afresh from renderoffset on every call, so a change to that global takes effect with the
// next thing drawn. drawheaderfooter depends on this.
Tpagemap bitmapmap()
{
    return Tpagemap{3, renderoffset.x, renderoffset.y};
}

// Must follow the same flag as rendercanvas, or coordinates of one target would be used on the
// other.
Tpagemap pagemap()
{
    return rendertobitmap ? bitmapmap() : screenmap();
}

// Also drops the installed targets, so setrendertargets has to be called again before anything can
// be drawn. The last text place, which belongs to the text drawing code, is cleared here as well.
void resetdrawstate()
{
    exportingpicture = usedib = pagehaswhiteouts = printerstrokes = movingobject = false;
    obliquelines = true;
    renderoffset = {};
    screenmarks = 0;
    resetmagnifiablesymbols();
    hfpagenumber = 0;
    hffilename.clear();
    hffilepath.clear();
    hflongdate.clear();
    hfshortdate.clear();
    hftime.clear();
    hflastpage.clear();
    textlastx = textlasty = 0;
    lastopaqueglyph = QPoint();
    targets = Targets{};
}

namespace {
// Runs the reset once during static initialisation. The object stands below the strings it clears,
// so they are already constructed by then; textlastx and textlasty are plain integers with
// constant initial values and need no such order.
struct Startup {
    Startup() { resetdrawstate(); }
} startup;
} // namespace

// ---------------------------------------------------------------- glyphs

void drawglyph(int symbol, int x, int y, Tink ink, bool small, float scale)
{
    drawglyphscaled(symbol, x, y, ink, small, 1.0f, scale);
}

void drawglyphscaled(int symbol, int x, int y, Tink ink, bool small, float zoom, float scale)
{
    if (Canvas *c = rendercanvas()) drawsymbolbitmap(*c, symbol, x, y, ink, small, zoom, scale);
}

void drawsymbolbitmap(Canvas &canvas, int symbol, int x, int y, Tink ink, bool small, float zoom, float scale)
{
    // The number indexes two tables and is then narrowed to a byte. Without this test 256 would
    // read past 255 and take the name of symbol 0.
    if (symbol < 0 || symbol > 255) return;
    // A picture carries its ink against its offset, so a head shrunk for a
    // small stave stays between its stems and on its line only when the
    // offset shrinks with it. The picture's one pixel left of centre does
    // not shrink: that half pixel rounds the offset across up.
    const Tglyphpoint offset = symboloffsets[symbol];
    // Dividing by 8.0 keeps the fraction for ceil to act on: an offset of 5 gives 3.125 and
    // becomes 4, while -5 gives -3.125 and becomes -3.
    x += small ? static_cast<int>(std::ceil(offset.x * 5 / 8.0)) : offset.x;
    // Down the page the nearest whole number is taken, with halves going away from zero: 4 gives
    // 2.5 and becomes 3.
    y += small ? static_cast<int>(std::lround(offset.y * 5 / 8.0)) : offset.y;
    const Tpagemap map = pagemap();
    if (map.bitmap()) {
        // The second table is added after the mapping, so its values are in bitmap pixels and are
        // not scaled.
        x = map.x(x) + symbolrenderoffsets[symbol].x;
        y = map.y(y) + symbolrenderoffsets[symbol].y;
        // The page bitmap takes plain black only, so the caller's colour and exclusive-or wish are
        // dropped here.
        ink.colour = 0;
        ink.xorflag = false;
    }
    const std::string name = symbolbitmapname(static_cast<uint8_t>(symbol), rendertobitmap);
    if (zoom != 1.0f) paintbitmapresource(canvas, name, x, y, ink, small, false, zoom, scale);
    else drawresourcebitmap(canvas, name, x, y, ink, small, scale);
}

// Takes the place as given, without the symbol's offset or the page map, and asks for the screen
// picture even while rendertobitmap is set.
void drawpalettesymbol(Canvas &canvas, int symbol, int x, int y, Tink ink, bool small, float scale)
{
    if (symbol < 0 || symbol > 255) return;
    drawresourcebitmap(canvas, symbolbitmapname(static_cast<uint8_t>(symbol), false), x, y, ink, small, scale);
}

void drawresourcebitmap(Canvas &canvas, const std::string &name, int x, int y, Tink ink, bool small, float scale)
{
    paintbitmapresource(canvas, name, x, y, ink, small, false, 1.0f, scale);
}

void drawnamedbitmap(Canvas &canvas, const std::string &name, int x, int y, Tink ink, bool small, bool secondreduction,
                     float scale)
{
    paintbitmapresource(canvas, name, x, y, ink, small, secondreduction, 1.0f, scale);
}

namespace {

// A scale of 0 is the normal size; others are kept within 0.75 .. 1.25.
float clampedscale(float scale)
{
    // Tested before the clamp, which would turn 0 into 0.75.
    if (scale == 0.0f) return 1.0f;
    return std::clamp(scale, 0.75f, 1.25f);
}

// For these pictures small reduces the height alone. The comparison ignores case and accepts the
// name with or without its leading h.
bool keepswidth(const std::string &name)
{
    QString n = QString::fromStdString(name).toLower();
    return n == "bmhoritwid" || n == "hbmhoritwid";
}

// Drawing on the page bitmap (not on the screen-only page image).
bool ontheprint(const Canvas &canvas)
{
    // The second test is needed because drawanchormark paints on the page image whatever
    // rendertobitmap says, and its colour must survive.
    return rendertobitmap && &canvas != targets.page;
}

// Centres the picture on the point and then moves it one pixel left. A 7 by 5 picture at (100, 50)
// gets its left edge at 100 - 3 - 1 = 96 and its top at 50 - 2 = 48.
QRect glyphplace(int x, int y, int w, int h)
{
    return QRect(x - w / 2 - 1, y - h / 2, w, h);
}

} // namespace

void paintbitmapresource(Canvas &canvas, const std::string &name, int x, int y, Tink ink, bool small,
                         bool secondreduction, float zoom, float scale)
{
    (void)secondreduction; // every caller passes false
    // The wipe calls this function again with xorflag off, so it takes the opaque path below and
    // goes only one level deep.
    if (ink.xorflag) {
        // On coloured paper the stale copy of a moving glyph is wiped first.
        if (wipesdraggedcopy(ink.colour))
            paintbitmapresource(canvas, name, lastopaqueglyph.x(), lastopaqueglyph.y(), Tink{papercolour, false}, false,
                                false, 1.0f, scale);
        xorbitmapresource(canvas, name, x, y, ink.colour, scale);
        return;
    }
    lastopaqueglyph = QPoint(x, y);
    const QImage bitmap = bitmapresource(name);
    if (bitmap.isNull()) return;
    const int w0 = bitmap.width(), h0 = bitmap.height();
    int w = w0, h = h0;
    if (small) {
        // Small means five eighths: a height of 16 becomes 10.
        h = muldiv(h0, 5, 8);
        if (!keepswidth(name)) w = muldiv(w0, 5, 8);
    }
    // Zoom starts again from the full size and replaces the small result. The width grows by half
    // as much as the height: a 10 by 20 picture at zoom 2 becomes 15 by 40.
    if (zoom != 1.0f) {
        h = static_cast<int>(roundeven(zoom * h0));
        w = static_cast<int>(roundeven((zoom + 1.0) * w0 / 2));
    }
    // Applied on top of whatever small or zoom left. A scale of 2 is held to 1.25, so a height of
    // 20 becomes 25.
    if (scale != 0.0f && scale != 1.0f) {
        const float s = clampedscale(scale);
        h = static_cast<int>(roundeven(h * static_cast<double>(s)));
        w = static_cast<int>(roundeven(w * static_cast<double>(s)));
    }
    // On the page bitmap the ink is black. Unless usedib is set, stamppicture is also told to skip
    // its colour pass, since ORing in black would add nothing.
    stamppicture(canvas, glyphplace(x, y, w, h), bitmap, QRect(0, 0, w0, h0),
                 Tink{ontheprint(canvas) ? 0 : ink.colour, false}, ontheprint(canvas) && !usedib);
}

void stamppicture(Canvas &canvas, const QRect &dest, const QImage &picture, const QRect &source, Tink ink,
                  bool printimage)
{
    const Penbrushscope keep(canvas);
    // Only the font's colour takes part in the copies below.
    const TColor keepfontcolour = canvas.font.color;
    // Font colour and copy mode are put back by hand at the end, because callers go on using the
    // same canvas.
    const CopyMode keepmode = canvas.copymode;
    if (ink.xorflag) {
        // The picture's pixels carry the inverse of the colour and its
        // background black: on a white page it shows in the colour.
        canvas.font.color = ~ink.colour & 0xFFFFFF;
        // Exclusive-or with 0 leaves the surroundings as they are. For colour 0x0000FF the font
        // colour is 0xFFFF00, and white 0xFFFFFF combined with that gives 0x0000FF.
        canvas.brush.color = 0;
        canvas.copymode = CopyMode::SrcInvert;
        canvas.StretchDraw(dest, picture, source, true);
    } else {
        // Black where the picture is black, then the colour ORed in there.
        canvas.font.color = 0;
        // AND with white keeps the page around the shape, while the shape itself goes to black.
        canvas.brush.color = 0xFFFFFF;
        canvas.copymode = CopyMode::SrcAnd;
        canvas.StretchDraw(dest, picture, source, true);
        // The colour pass relies on the black left by the first one. Without it, 0x0000FF ORed
        // onto 0x00FF00 would show as 0x00FFFF.
        if (!printimage) {
            canvas.font.color = ink.colour;
            canvas.brush.color = 0;
            canvas.copymode = CopyMode::SrcPaint;
            canvas.StretchDraw(dest, picture, source, true);
        }
    }
    canvas.font.color = keepfontcolour;
    canvas.copymode = keepmode;
}

// The second draw restores the page only if name, place, colour and scale are the same as in the
// first; another scale would cover other pixels.
void xorbitmapresource(Canvas &canvas, const std::string &name, int x, int y, uint32_t colour, float scale)
{
    const QImage bitmap = bitmapresource(name);
    if (bitmap.isNull()) return;
    const float s = clampedscale(scale);
    const int w = static_cast<int>(roundeven(bitmap.width() * static_cast<double>(s)));
    const int h = static_cast<int>(roundeven(bitmap.height() * static_cast<double>(s)));
    // Copied inverted into a work picture and combined with the page by
    // exclusive-or: drawing it twice restores the page.
    stamppicture(canvas, glyphplace(x, y, w, h), bitmap, bitmap.rect(), Tink{colour, true}, false);
}

// Goes to the page image even while the page bitmap is being rendered.
void drawanchormark(int x, int y, Tink ink)
{
    if (Canvas *c = pageimagecanvas()) drawresourcebitmap(*c, "bmAnchor", x, y, ink, false, 1.0f);
}

// Moves y towards the stave's own sy by the ratio of small to normal line spacing. At a ratio of 5
// to 8, with sy 100, a y of 116 becomes 110. Staves of size 0 and missing staves return y
// unchanged.
int32_t stavescaley(const Tscore &score, int32_t y, uint16_t stave)
{
    if (stave > score.stavecount || !score.staves[stave]) return y;
    const Tstaverecord &r = *score.staves[stave];
    if (r.size == 0) return y;
    return r.sy + muldiv(y - r.sy, linespacing[1], linespacing[0]);
}

void setshapebrush(Canvas &canvas, uint32_t colour, bool filled)
{
    if (filled) canvas.brush = Brush{colour, BrushStyle::Solid};
    else canvas.brush = Brush{papercolour, BrushStyle::Clear};
}

// For a circle or square the point is the centre and p1x the half width; for a rectangle or
// ellipse it is the top left corner. Returns 1 only for a white shape drawn on the screen, and 0
// on the page bitmap, for other shapes or when there is no canvas.
uint8_t drawshape(const Tsession &session, const Tdrawdata &shape, QPoint point, Tink ink, bool small, bool copymode)
{
    Canvas *c = rendercanvas();
    if (!c) return 0;
    const Penbrushscope keep(*c);
    int p1x = shape.p1x, p1y = shape.p1y;
    int x = point.x(), y = point.y();
    if (small) {
        p1y = muldiv(p1y, 5, 8);
        // Rectangles and ellipses keep their width and lose height only, so 40 by 16 becomes 40 by
        // 10. Circles and squares use p1x for both directions and shrink evenly, unless they are
        // white.
        if (!shape.dwhite && shape.dtyp != shaperectangle && shape.dtyp != shapeellipse) p1x = muldiv(p1x, 5, 8);
    }
    uint8_t result = shape.dwhite ? 1 : 0;
    const Tpagemap map = pagemap();
    if (map.bitmap()) {
        x = map.x(x);
        y = map.y(y);
        p1x = map.length(p1x);
        p1y = map.length(p1y);
        if (shape.dwhite) {
            // White has to be copied: the mask mode of the other branch ANDs with the page, and
            // white would then change nothing.
            c->pen = Pen{0xFFFFFF, 1, PenStyle::Solid, PenMode::Copy};
            c->brush = Brush{0xFFFFFF, BrushStyle::Solid};
        } else {
            c->pen = Pen{0, 2, PenStyle::Solid, PenMode::Mask};
            c->brush = Brush{shape.solid ? 0u : 0xFFFFFFu, shape.solid ? BrushStyle::Solid : BrushStyle::Clear};
        }
        result = 0;
    } else {
        // Only the ordinary ink colour is replaced, so a white shape that the caller gave another
        // colour keeps it.
        if (shape.dwhite && ink.colour == inkcolour)
            ink.colour = session.editmode == empreview ? 0xFFFFFF : erasecolour;
        c->pen = Pen{ink.colour, 1, PenStyle::Solid, ink.xorflag ? PenMode::NotXor : PenMode::Mask};
        // Must follow the line above, which replaces the whole pen including its mode.
        if (copymode) c->pen.mode = PenMode::Copy;
        setshapebrush(*c, ink.colour, shape.solid);
        if (shape.dtyp == shapecircle || shape.dtyp == shapeellipse) {
            if (shape.solid) c->pen.width = 2;
            if (shape.dwhite && session.editmode == empreview) {
                c->pen = Pen{0xFFFFFF, 1, PenStyle::Solid, PenMode::Copy};
                c->brush = Brush{0xFFFFFF, BrushStyle::Solid};
            }
        }
        // The exception keeps the white filling just set for round shapes in the preview; clearing
        // it would leave only an outline.
        if (!shape.solid && !(shape.dwhite && session.editmode == empreview &&
                              (shape.dtyp == shapecircle || shape.dtyp == shapeellipse)))
            c->brush.style = BrushStyle::Clear;
    }
    switch (shape.dtyp) {
    case shapecircle: c->Ellipse(x - p1x, y - p1x, x + p1x, y + p1x); break;
    case shapesquare: c->Rectangle(x - p1x, y - p1x, x + p1x, y + p1x); break;
    case shaperectangle: c->Rectangle(x, y, x + p1x, y + p1y); break;
    case shapeellipse: c->Ellipse(x, y, x + p1x, y + p1y); break;
    default: break;
    }
    return result;
}

// Lines are drawn in a reversing pen mode on the page image, so a second call with the same
// arguments takes them away again.
void drawghoststave(const Tscore &score, uint16_t stave, int x1, int y, uint32_t colour, int count, int x2)
{
    Canvas *c = pageimagecanvas();
    if (!c) return;
    const Penbrushscope keep(*c);
    int d = linespacing[0];
    if (stave <= score.stavecount && score.staves[stave]) {
        const Tstaverecord &r = *score.staves[stave];
        // A TAB size outside the table falls through to the test of the stave size, and if that
        // fails too the normal spacing stays.
        if (r.stype >= 2 && r.stype <= 4 && decltype(tabspacing)::inrange(r.tabsize)) d = tabspacing[r.tabsize];
        else if (r.size <= 2) d = linespacing[r.size];
    }
    c->pen = Pen{colour, 1, PenStyle::Solid, PenMode::NotXor};
    for (int i = 0; i < count; ++i) {
        // 0, 1, -1, 2, -2 ...: outward from the middle line.
        const int k = (i % 2 == 1) ? (i + 1) / 2 : -(i / 2);
        // With y 100, spacing 8 and a count of 5, the lines come at 99, 107, 91, 115 and 83.
        const int ly = y - 1 + k * d;
        c->MoveTo(x1, ly);
        c->LineTo(x2, ly);
    }
}

void setheaderfootervalues(const Tscore &score, int32_t page)
{
    hfpagenumber = page;
    // Into the score's character set before cutting: texts are single bytes
    // a letter, so a name in any script shows its letters.
    const QString path = platform::filenametext(openeddocumentpath);
    hffilename = fromqstring(QFileInfo(path).fileName()).substr(0, 32);
    hffilepath = fromqstring(path).substr(0, 255);
    // Read once, so that the date and time strings belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    hflongdate = fromqstring(locale.toString(now.date(), QLocale::LongFormat)).substr(0, 32);
    hfshortdate = fromqstring(locale.toString(now.date(), QLocale::ShortFormat)).substr(0, 16);
    hftime = fromqstring(locale.toString(now.time(), QLocale::ShortFormat)).substr(0, 16);
    // The number printed on the last page, not the page count: 12 pages starting at 5 end at 16.
    hflastpage = std::to_string(static_cast<int>(score.scorepagecount) + score.scoreoptions.startpage - 1).substr(0, 7);
}

void drawheaderfooter(const Tscore &score, const Tsession &session, int32_t page)
{
    // Headers and footers keep their height on the sheet whatever vertical offset the page is
    // rendered with. The offset is put back afterwards for the drawing that follows.
    const int16_t keep = renderoffset.y;
    renderoffset.y = 0;
    setheaderfootervalues(score, page);
    if (score.staves[0]) {
        // Object numbers start at 1 and include nobj itself.
        for (int i = 1; i <= score.staves[0]->nobj; ++i) drawheaderfooterobject(score, session, i);
    }
    renderoffset.y = keep;
}

void drawheaderfooterobject(const Tscore &score, const Tsession &session, int index)
{
    if (!score.staves[0] || index < 1 || index > score.staves[0]->nobj) return;
    const Tobjectrecord &o = score.staves[0]->objects[index];
    switch (o.typ) {
    case okline:
        // The end point is stored relative to the start. Only the styled branch needs the lengths
        // of segment and gap.
        if (o.line.ltyp == linesolid)
            drawthickline(o.x, o.y, o.x + o.line.relx, o.y + o.line.rely, o.line.ldep, Tink{0, false});
        else
            drawstyledline(o.x, o.y, o.x + o.line.relx, o.y + o.line.rely, o.line.ldep, o.line.seg, o.line.gap,
                           o.line.ltyp, Tink{0, false});
        break;
    case oktext:
    case okheadertext: drawsimpletextat(score, session, 0, index, o.text, o.x, o.y, Tink{0, false}, false); break;
    case okfootertext: {
        // Footer objects are stored relative to the footer line.
        const Tpagesetup &p = score.pagesetup;
        const double inches = p.height - p.topm - p.botm - p.footm;
        // Converts inches to score units, 32 to the inch at a stavescale of 1. A height of 11 less
        // three margins of 0.5 leaves 9.5, which moves the text down by 304.
        const int dy = static_cast<int>(roundeven(inches * 32 / score.stavescale));
        drawsimpletextat(score, session, 0, index, o.text, o.x, o.y + dy, Tink{0, false}, false);
        break;
    }
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case oknote: case okother:
    case okaccidental: case oknothing: case okoldtext: case oktie: case okcurve: case oksymbol: case okarpeggiando:
    case okdynamic: case okhairpin: case okdrawobject: case okslur: case okfulltext: case okstavename: case okarc:
    case oktempo: case okhairpinend: case okpatch: case okothersym: break;
    }
}

void drawsmalllabel(int x, int y, int style, uint32_t colour, const std::string &text)
{
    Canvas *c = pageimagecanvas();
    if (!c) return;
    Font f{"Arial", 7, 0, DEFAULT_CHARSET, colour};
    if (style == labelsmall) f.size = 6;
    if (style == labelbold) {
        f.size = 8;
        f.style = fsBold;
    }
    drawscaledtext(*c, text, f, x, y, Tink{colour, false}, 1.0f, false);
}

// The sign is lost: 4 and -4 both give 2 * 4 = 8.
double pow15(double x)
{
    // The power one and a half of the magnitude (the taper of curves).
    return std::sqrt(std::fabs(x)) * std::fabs(x);
}

QPointF realpoint(double x, double y)
{
    return QPointF(x, y);
}

} // namespace sv
