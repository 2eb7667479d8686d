// The renderer: render target and glyph primitives, line and shape
// primitives, text drawing. Routines take page units and draw on the page
// image of the score window, or, while `rendertobitmap` is set, on the print
// bitmap at three times the scale in black; the page map turns one into the
// other. Each group below says where and at which scale it draws. Every
// routine leaves the pen and brush of the canvas as it found them, except
// setshapebrush, whose purpose is to set the brush.
#pragma once

#include "model/common.h"
#include "render/ink.h"
#include "model/stavewalk.h"
#include "model/textmeasure.h"
#include "platform/canvas.h"
#include "services/programstate.h"
#include "services/rounding.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

namespace sv {

struct Tsession;

// ---------------------------------------------------------------- state

struct Trenderoffset {
    int16_t x = 0;
    int16_t y = 0;
};

extern bool exportingpicture;
extern Trenderoffset renderoffset;
extern bool obliquelines;     // false while the printer draws oblique lines itself
extern bool pagehaswhiteouts;
// While rendering a page to print: solid oblique line objects and hairpin
// strokes are left out of the bitmap, the printer pass draws them.
extern bool printerstrokes;

// The surfaces of the active score window: its page image, its monochrome
// print image and its colour print bitmap. The window installs them; with
// none installed nothing is drawn.
void setrendertargets(Canvas *pageimage, Canvas *printimage, Canvas *printdib);
Canvas *pageimagecanvas();
// Whether the window whose surfaces are installed is moving an object; the
// window says so with its edit mode.
void setmovingobject(bool moving);
// An outline in the edit colour drawn while an object is moved on coloured
// paper: its copy at the last place must be wiped first.
bool wipesdraggedcopy(uint32_t colour);
// The three surfaces installed, for whoever draws elsewhere for a moment.
void rendertargets(Canvas *&pageimage, Canvas *&printimage, Canvas *&printdib);
// The page image on screen; while rendering the print bitmap (`usedib`) or
// the print image.
Canvas *rendercanvas();

// Back to the start-up values of the renderer's own state (flags, offsets,
// targets, header and footer values); program-wide state has resetprogramstate.
void resetdrawstate();

// ---------------------------------------------------------------- page map

// Page units to pixels of a drawing target: the screen image at 1x, the
// print bitmap at 3x plus `renderoffset`.
struct Tpagemap {
    int scale = 1;
    int dx = 0, dy = 0;
    bool bitmap() const { return scale != 1; }
    int x(int u) const { return scale * u + dx; }
    int y(int u) const { return scale * u + dy; }
    QPoint point(QPoint p) const { return QPoint(x(p.x()), y(p.y())); }
    int length(int n) const { return scale * n; }
    // Real page units, rounded half away from zero before the offset.
    int xround(double u) const { return roundaway(scale * u) + dx; }
    int yround(double u) const { return roundaway(scale * u) + dy; }
};
Tpagemap screenmap();
Tpagemap bitmapmap();
// The map of the current target: the print bitmap's while `rendertobitmap`.
Tpagemap pagemap();

// Saves the pen and brush of a canvas and gives them back when it goes, so
// a drawing routine leaves the canvas as it found it.
class Penbrushscope {
public:
    explicit Penbrushscope(Canvas &canvas) : canvas_(canvas), pen_(canvas.pen), brush_(canvas.brush) {}
    ~Penbrushscope()
    {
        canvas_.pen = pen_;
        canvas_.brush = brush_;
    }
    Penbrushscope(const Penbrushscope &) = delete;
    Penbrushscope &operator=(const Penbrushscope &) = delete;

private:
    Canvas &canvas_;
    Pen pen_;
    Brush brush_;
};

// ---------------------------------------------------------------- codes

// Line styles: Tlinestyle of model/common.h (`style` of drawline and
// drawstyledline); values above lineblunt draw nothing.

// Drawn shapes (`dtyp` of a draw object).
enum Tshapekind : int {
    shapecircle = 0,    // centred on the point, radius p1x
    shapesquare = 1,    // centred on the point, half side p1x
    shaperectangle = 2, // from the point, p1x wide and p1y high
    shapeellipse = 3,   // in the box from the point, p1x wide and p1y high
};

// Styles of drawsmalllabel.
enum Tlabelstyle : int { labelnormal = 0, labelsmall = 1, labelbold = 2 };

// ---------------------------------------------------------------- glyphs

// Page units on the current target (screen image 1x, print bitmap 3x plus
// offset through the page map).
void drawglyph(int symbol, int x, int y, Tink ink, bool small, float scale);
void drawglyphscaled(int symbol, int x, int y, Tink ink, bool small, float zoom, float scale);
// Page units on the given canvas, through the page map while rendering.
void drawsymbolbitmap(Canvas &canvas, int symbol, int x, int y, Tink ink, bool small, float zoom, float scale);
// Pixels of the given canvas as they stand (no page map).
void drawpalettesymbol(Canvas &canvas, int symbol, int x, int y, Tink ink, bool small, float scale);
void drawresourcebitmap(Canvas &canvas, const std::string &name, int x, int y, Tink ink, bool small, float scale);
void drawnamedbitmap(Canvas &canvas, const std::string &name, int x, int y, Tink ink, bool small, bool secondreduction,
                     float scale);
void paintbitmapresource(Canvas &canvas, const std::string &name, int x, int y, Tink ink, bool small,
                         bool secondreduction, float zoom, float scale);
void xorbitmapresource(Canvas &canvas, const std::string &name, int x, int y, uint32_t colour, float scale);
// Copies a black-on-white picture (stretched from `source` onto `dest`): its
// black pixels take the colour and its white pixels leave the page; with
// `xorflag` it is combined by exclusive-or so that a second copy removes it;
// `printimage` ANDs it into the monochrome print image as it is.
void stamppicture(Canvas &canvas, const QRect &dest, const QImage &picture, const QRect &source, Tink ink,
                  bool printimage);
// Page units on the screen's page image only, at 1x.
void drawanchormark(int x, int y, Tink ink);

// ---------------------------------------------------------------- shapes and page furniture

// No drawing: y on a small stave shrinks toward the stave's `sy` by 5/8.
int32_t stavescaley(const Tscore &score, int32_t y, uint16_t stave);

// Page units on the current target through the page map. The drawn shape
// (kind 18) at its point; returns the white-out byte on screen.
uint8_t drawshape(const Tsession &session, const Tdrawdata &shape, QPoint point, Tink ink, bool small, bool copymode);
// Sets the brush of the given canvas for a shape (and leaves it set).
void setshapebrush(Canvas &canvas, uint32_t colour, bool filled);
// Page units on the screen's page image only, at 1x.
void drawghoststave(const Tscore &score, uint16_t stave, int x1, int y, uint32_t colour, int count, int x2);

// Header and footer values, filled by setheaderfootervalues; the header and
// footer objects draw on the current target through the page map, the
// print bitmap's offset down the page left out.
extern int32_t hfpagenumber;
extern std::string hffilename, hffilepath, hflongdate, hfshortdate, hftime, hflastpage;
void setheaderfootervalues(const Tscore &score, int32_t page);
void drawheaderfooter(const Tscore &score, const Tsession &session, int32_t page);
void drawheaderfooterobject(const Tscore &score, const Tsession &session, int index);

// Page units on the screen's page image only, at 1x; style a Tlabelstyle.
void drawsmalllabel(int x, int y, int style, uint32_t colour, const std::string &text);

// No drawing.
double pow15(double x);
QPointF realpoint(double x, double y);

// ---------------------------------------------------------------- lines

// No drawing: arrow-head half-angles by arrow type, hundredths of a degree.
extern const int arrowangles[5];
double realsignof(double x);

// Pixels of the given canvas as they stand (no page map); style a
// Tlinestyle, a and b the dash and gap lengths.
void drawline(Canvas &canvas, int x1, int y1, int x2, int y2, int width, int a, int b, int style, Tink ink, bool split);
void drawlineatangle(Canvas &canvas, int x, int y, int length, int angle, int width, Tink ink);
// Page units on the current target (screen image 1x, print bitmap 3x plus
// offset through the page map).
void drawlineatanglereal(double x, double y, double length, int angle, double width, Tink ink);
void drawthickline(int x1, int y1, int x2, int y2, int thickness, Tink ink);
void drawstyledline(int x1, int y1, int x2, int y2, int width, int a, int b, int style, Tink ink);
void drawrealline(Tink ink, bool split, double x1, double y1, double x2, double y2, double width, bool obliqueoverride);
void drawrealsegment(int width, Tink ink, double x1, double y1, double x2, double y2, bool obliqueoverride);
void drawthickband(QPoint a, QPoint b, int thickness, Tink ink);
// Print-bitmap pixels (already at 3x) on the current target; the page
// map's offset is added here.
void fillbitmaprect(int x1, int y1, int x2, int y2, uint32_t colour);
// Page units on the current target through the page map.
void drawrectangle(int x1, int y1, int x2, int y2, int thickness, Tink ink);
void drawrectanglerecord(const QRect &r, Tink ink);
void drawrenderrectangle(int x1, int y1, int x2, int y2, int penwidth, Tink ink, bool filled);
// Page units on the given canvas, through the page map while rendering.
void drawcircle(Canvas &canvas, int x, int y, int radius, int penwidth, Tink ink, bool filled);
// Page units on the current target through the page map.
void drawrendercircle(int x, int y, int radius, int penwidth, Tink ink, bool filled);
// Page units on the screen's page image only, at 1x.
void drawdisc(int x, int y, int radius, uint32_t colour);
void drawdiscat(QPoint p, int radius, uint32_t colour);
// Page units on the given canvas, through the page map while rendering.
void drawtriangle(Canvas &canvas, QPoint p1, QPoint p2, QPoint p3, int penwidth, uint32_t colour, bool filled);
// Page units on the current target through the page map.
void drawrendertriangle(QPoint p1, QPoint p2, QPoint p3, int penwidth, uint32_t colour, bool filled);
// With `rendering` the print bitmap at 3x (its offset down the page only),
// else the screen's page image at 1x.
void drawrenderpolygon(const QPoint points[4], uint32_t colour, bool rendering, bool rectangle);
// Real page units on the current target through the page map.
void drawrenderpolygonreal(const QPointF points[4], uint32_t colour, bool rectangle);

// ---------------------------------------------------------------- text

// Position of the last text drawn with the xor flag.
extern int32_t textlastx, textlasty;

// Placeholder expansion of header and footer texts; its owner installs it.
extern std::function<std::string(const std::string &)> expandheaderfooter;

// Page units on the given canvas, through the page map while rendering.
void drawscaledtext(Canvas &canvas, const std::string &text, const Font &font, int x, int y, Tink ink, float factor,
                    bool small);
// Pixels of the given canvas as they stand (no page map).
int musictextwidth(Canvas &canvas, const std::string &text);
void drawcodedtext(Canvas &canvas, int x, int y, const std::string &text);
// A small diagnostic label at page point (x, y) of the render canvas: Arial
// 7 points (size code 0), 6 points (1) or 8 points bold (2).
void drawstavelabel(int32_t x, int32_t y, int sizecode, const std::string &text, uint32_t colour);
void stampaccidentals(const std::string &text, const std::string &measured, Bitmap &work, int x, int fontsize);
// No drawing. The name of the accidental picture for a text code 27..29 at a
// point size, with its offset from the letter's place ("h" names while
// rendering).
std::string accidentalstampname(uint8_t code, int pointsize, QPoint *offset = nullptr);
std::string objecttext(const Tscore &score, uint16_t stave, int object, bool translate);
// Page units on the given canvas, through the page map while rendering.
void drawtextwithmelisma(const Tscore &score, Canvas &canvas, const std::string &text, int fontnumber, int x, int y,
                         Tink ink, float factor, bool small, int melisma);
// Titles, composers, copyright marks, immobile texts and texts on normal
// staves keep their own place and size on small staves.
bool fulltextatownplace(const Tscore &score, uint16_t stave, const Tobjectrecord &o);
// Page units on the current target through the page map.
void drawoldtext(const Tscore &score, const Tobjectrecord &object, int x, int y, Tink ink);
void drawsimpletext(const Tscore &score, const Tsession &session, uint16_t stave, int object, const Ttextdata &piece,
                    int x, int y, Tink ink, bool small, int &width);
void drawsimpletextat(const Tscore &score, const Tsession &session, uint16_t stave, int object, const Ttextdata &piece,
                      int x, int y, Tink ink, bool small);
void drawfulltext(const Tscore &score, const Tsession &session, uint16_t stave, int object, const Tfulltextdata &piece,
                  int x, int y, Tink ink, bool small, int &width);

} // namespace sv
