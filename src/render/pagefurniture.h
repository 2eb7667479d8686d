// Everything on a page that is not music: header and footer placeholders,
// the page number in its corner, and small fills of preview images.
#pragma once

#include "model/common.h"
#include "platform/canvas.h"

#include <string>

namespace sv {

// Page-number templates by `pnstyle`: "$" the page number, "*" the last page.
extern const char *const pagenumberstyles[6];

// The placeholders of a header or footer text for the page whose values
// setheaderfootervalues filled; empty when "@1", "@2" or "@3" leave the page out.
std::string expandheaderfootertext(const std::string &text);

// The page-number text of page index p (1 = first page of the score).
std::string pagenumbertext(int p, const Tscoreoptions &options, int lastpage);

// The page number of page index p on a canvas of width w and height h;
// scale 1 on the page image, 3 while rendering.
void drawpagenumber(int p, const Tscoreoptions &options, int w, int h, int scale, Canvas &canvas,
                    uint32_t colour);

void fillpreview(Canvas &image, uint32_t colour);
void clearpreview(Canvas &image);
void clearrect(Canvas &canvas, const QRect &r);

} // namespace sv
