// Booklet printing: two pages side by side on each side of a landscape
// sheet, in the order that reads right once the stack is folded, each sheet
// further in shifted towards the fold by the paper's thickness.
#pragma once

#include <QRect>

#include <functional>
#include <string>

namespace sv {

struct Tscore;
struct Tsession;

// The page count padded to whole sheets.
int bookletpagecount(int pages);

// The pages of sheet k (1 the outermost) of a booklet of `padded` pages.
struct Tbookletsheet {
    int frontleft = 0, frontright = 0, backleft = 0, backright = 0;
};
Tbookletsheet bookletsheet(int k, int padded);

// Paper weights: light, standard, quality, thin card.
double bookletcreepmm(int paperweight);
int bookletmmtodevice(double mm, int dpi);

enum : int { bmtest = -1, bmduplex = 0, bmpass1 = 1, bmpass2 = 2 };

struct Tbookletoptions {
    int method = bmduplex;
    bool pass2reversed = false;
    bool boxesonly = false;
    double mingutter = 8, outermargin = 12, topmargin = 8; // millimetres
    int paperweight = 1;
};

// Where sheet k's left and right pages go on the printable area of the
// current landscape printer, for a booklet of `sheets` sheets.
struct Tbookletplaces {
    QRect left, right;
    int creep = 0;
};
Tbookletplaces bookletplaces(const Tscore &score, const Tbookletoptions &options, int sheets, int k);

// Runs the print job of the method on the current printer for a score of
// `pagecount` pages; `showing` hears the two pages of each side as it is
// printed. Returns the number of sheets sent (0 for the set-up test).
int printbooklet(Tscore &score, const Tsession &session, const Tbookletoptions &options, int pagecount,
                 const std::function<void(int left, int right)> &showing = {});

} // namespace sv
