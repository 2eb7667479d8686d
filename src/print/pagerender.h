// A page of the score rendered into the one-bit print bitmap: the area
// inside the page's margins at 96 / stave size pixels per inch, every page
// coordinate drawn three times larger and shifted down by the header margin.
#pragma once

#include "platform/canvas.h"

#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

class Tpagelayout;
struct Tscore;
struct Tsession;

// While set a page render shows no progress.
extern bool quietrender;

// The print bitmap (monochrome) and the colour print bitmap drawn into
// instead when `usedib` is on.
extern Bitmap printimage;
extern Bitmap printdibimage;

// Bitmap pixels per inch of the score's stave size.
double printbitmapscale(const Tscore &score);
// round(W x G) x round(H x G) of the page set-up.
QSize printbitmapsize(const Tscore &score);
// The bitmap that was drawn into by the last render.
Bitmap &renderedprintbitmap();

// Sizes the print bitmap and draws the page into it (the white-out and
// front-object passes included); false after the resource box (headed
// `heading` when one is given) when the bitmap cannot be made.
bool renderprintbitmap(const Tscore &score, const Tsession &session, int32_t page, bool quiet,
                       const std::string &heading = {});
// Draws the header, footer and the staves of the page, as laid out, with
// every object at the current render scale (the white-out and front passes
// follow apart).
void drawpageforprint(const Tscore &score, const Tpagelayout &laid, const Tsession &session, int32_t page);

// The page rendered into the one-bit print bitmap and copied into the
// bitmap; true when the rendering failed.
bool renderpagetobitmap(const Tscore &score, const Tsession &session, int32_t page, Bitmap &bitmap);

// The page rendered into the print bitmap and handed whole to picturesave
// with the file name, picture code, ask flag and target bitmap; the page
// label and the spare text do nothing. True when the page was rendered and
// the picture written.
bool renderpagebitmap(Tscore &score, const Tsession &session, int32_t page, const std::string &filename, int code,
                      bool pagelabel, const std::string &spare, bool ask, Bitmap *target);

// The rendered print bitmap as rows of one bit a pixel, ceil(width / 8)
// bytes a row, top row first, 0 black. The bitmap is left white.
void takeprintbitmaprows(std::vector<uint8_t> &rows);

// Both bitmaps released; quiet off.
void resetpagerender();

} // namespace sv
