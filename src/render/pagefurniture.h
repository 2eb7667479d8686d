// Everything on a page that is not music: header and footer placeholders,
// the page number in its corner, and small fills of preview images.
#pragma once

#include "model/common.h"
#include "platform/canvas.h"

#include <string>

namespace sv {

struct Tscore;
struct Tsession;

// Page-number templates by `pnstyle`: "$" the page number, "*" the last page.
extern const char *const pagenumberstyles[6];

// The placeholders of a header or footer text for the page whose values
// setheaderfootervalues filled; empty when "@1", "@2" or "@3" leave the page out.
std::string expandheaderfootertext(const std::string &text);

// The page-number text of page index p (1 = first page of the score).
std::string pagenumbertext(int p, const Tscoreoptions &options, int lastpage);

// The page number of page index p on a canvas of width w and height h;
// scale 1 on the page image, 3 while rendering.
void drawpagenumber(const Tscore &score, int p, const Tscoreoptions &options, int w, int h, int scale,
                    Canvas &canvas, uint32_t colour);

// The header/footer page's explanation on the page image; the help text's
// font shrinks until its widest line fits the music area and the screen.
void drawheaderfooterhelp(const Tscore &score, Canvas &page, int screenwidth);

// What the bar-length check counts as one part: 0 every stave alone,
// 1 braced staves together, 2 staves joined by barlines, else automatic.
extern uint8_t barcheckgrouping;
// A question mark over barlines first..last of stave s's system on the page
// image; with wholegroup it grows with the staves it covers.
void drawbarcheckmark(const Tscore &score, const Tsession &session, uint16_t s, int first, int last, bool wholegroup);

// Preview images (the facing-page panel): pixels per inch, and the offset
// in stave spaces of line k (1..12) of a stave there.
extern double previewscale;
extern const int stavelineoffsets[13];
struct Tpreviewrects {
    QRect music, header, footer;
};
// The plate's areas in a preview image of the given width.
Tpreviewrects previewrects(const Tscore &score, int imagewidth, bool gutterleft);
// Page units to preview pixels in a rectangle.
QPoint previewpoint(const Tscore &score, int x, int y, const QRect &rect);
void drawpreviewstavelines(const Tscore &score, Canvas &canvas, int minx, int maxx, bool details, const QRect &rect,
                           int spacing, int lines, int sy);
void drawpreviewstaveends(const Tscore &score, Canvas &canvas, uint16_t s, const QRect &rect);
// Object k of stave 0 with its placeholders expanded for the page number.
void drawpreviewheaderfootertext(const Tscore &score, Canvas &canvas, int k, int pagenumber, const QRect &rect);

void fillpreview(Canvas &image, uint32_t colour);
void clearpreview(Canvas &image);
void clearrect(Canvas &canvas, const QRect &r);

} // namespace sv
