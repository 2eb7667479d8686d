/*
 * Draws two staves of note heads, one head per stave position from 7 down to -5, and lets the
 * mouse look up the percussion map entry behind each. drawdrumkit() paints the heads and stores a
 * hot rectangle for each; headat() searches those rectangles and sets row and position, which
 * entry() turns into a map cell. A lookup therefore matches the last drawing, and drawdrumkit()
 * must run again after the map, headstyle or lines change.
 */
#include "dialogs/drumkitpicture.h"

#include "model/pitch.h"
#include "render/draw.h"
#include "render/pagefurniture.h"

#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <map>

namespace sv {

namespace {

constexpr uint32_t ink = 0x000000, unallocated = 0xC0C0C0, background = 0xFFFFFF;
constexpr int linegap = 8, stepheight = 4;
constexpr int symclef = 226, symxhead = 103, symhead = 25, symother = 216;
// The first n entries are used, so the lines grow outwards from the middle: 1 gives the middle
// line, 3 gives 0, 1 and -1.
constexpr int lineoffsets[5] = {0, 1, -1, 2, -2};

// Heads are placed by the middle of their drawn ink, so that each sits in its
// hot rectangle whatever the glyph's own origin.
QPoint inkcentre(int symbol)
{
    // The symbol is drawn at the middle of an 80 by 80 scratch bitmap, and its dark pixels are
    // gathered into a box. Ink from 38 to 46 across has its centre at 42, so the result is 2 and
    // drawhead() shifts the symbol 2 pixels left. With no dark pixel the shift is zero.
    constexpr int at = 40;
    Bitmap scratch(2 * at, 2 * at);
    fillpreview(scratch.canvas(), background);
    drawpalettesymbol(scratch.canvas(), symbol, at, at, Tink{ink, false}, false, 1);
    QRect box;
    for (int x = 0; x < 2 * at; ++x)
        for (int y = 0; y < 2 * at; ++y)
            if (qRed(scratch.image().pixel(x, y)) < 0x80) box |= QRect(x, y, 1, 1);
    return box.isNull() ? QPoint() : box.center() - QPoint(at, at);
}

void drawhead(Canvas &c, int symbol, int x, int y, uint32_t colour)
{
    // Scanning the bitmap is slow, so each symbol is measured once and kept for the whole run.
    // Colour needs no part in the key, because measuring is done in ink.
    static std::map<int, QPoint> centres;
    auto found = centres.find(symbol);
    if (found == centres.end()) found = centres.emplace(symbol, inkcentre(symbol)).first;
    drawpalettesymbol(c, symbol, x - found->second.x(), y - found->second.y(), Tink{colour, false}, false, 1);
}

} // namespace

// The map is held by reference and entry() can write to it, so it must outlive the picture.
TDrumkitpicture::TDrumkitpicture(Tpercmap &map, QWidget *parent) : TPreviewImage(420, 160, parent), map_(map)
{
    // Without tracking, Qt sends move events only while a button is held, and the sound names
    // would not appear on hovering.
    setMouseTracking(true);
    drawdrumkit();
}

int TDrumkitpicture::maprow(int picturerow) const
{
    // The outer index is the head style, the inner one the picture row. Style 1 gives map row 9
    // for the upper row and 10 for the lower.
    static const int rows[3][2] = {{1, 0}, {9, 10}, {8, 11}};
    return rows[std::clamp(headstyle, 0, 2)][picturerow == 2 ? 1 : 0];
}

void TDrumkitpicture::drawdrumkit()
{
    Canvas &c = canvas();
    fillpreview(c, background);
    const int w = c.width(), n = std::clamp(lines, 1, 5);
    // At a width of 420 the step is 380 / 13 = 29, which puts the heads at x = 35 to 383.
    const int step = (w - 40) / 13;
    for (int pr = 1; pr <= 2; ++pr) {
        const int base = pr == 1 ? 40 : c.height() - 40;
        c.pen = Pen{ink, 1, PenStyle::Solid, PenMode::Copy};
        int top = 0, bottom = 0;
        for (int i = 0; i < n; ++i) {
            c.MoveTo(5, base - lineoffsets[i] * linegap);
            c.LineTo(w - 5, base - lineoffsets[i] * linegap);
            // top and bottom count stave positions, two to a line gap: five lines give 4 and -4, a
            // single line gives 0 and 0.
            top = std::max(top, lineoffsets[i] * 2);
            bottom = std::min(bottom, lineoffsets[i] * 2);
        }
        drawpalettesymbol(c, symclef, 15, base, Tink{ink, false}, false, 1);
        const int row = maprow(pr);
        int x = 35;
        for (int p = 7; p >= -5; --p, x += step) {
            // A position is half a line gap, so position 7 lies 28 pixels above the middle line.
            // Adding 5 turns positions -5 to 7 into map columns 0 to 12.
            const int y = base - stepheight * p;
            const uint32_t colour = map_[row][p + 5] != 0 ? ink : unallocated;
            c.pen = Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
            c.brush = Brush{colour, BrushStyle::Solid};
            if (headstyle == 0) {
                drawhead(c, pr == 1 ? symxhead : symhead, x, y, colour);
            } else if (headstyle == 1) {
                if (pr == 1) c.Polygon({QPoint(x - 4, y + 2), QPoint(x + 4, y + 2), QPoint(x, y - 2)});
                else c.Polygon({QPoint(x - 4, y - 2), QPoint(x + 4, y - 2), QPoint(x, y + 2)});
            } else if (pr == 1) {
                c.brush = Brush{background, BrushStyle::Clear};
                c.Ellipse(x - 5, y - 5, x + 6, y + 6);
                c.MoveTo(x - 4, y - 4);
                c.LineTo(x + 5, y + 5);
                c.MoveTo(x + 4, y - 4);
                c.LineTo(x - 5, y + 5);
            } else {
                drawhead(c, symother, x, y, colour);
            }
            // Ledger lines at the line positions beyond the outer staff lines.
            for (int l = top + 2; l <= p; l += 2) {
                c.MoveTo(x - 6, base - stepheight * l);
                c.LineTo(x + 6, base - stepheight * l);
            }
            // With one line, position -5 gets ledger lines at -2 and -4; with five lines the first
            // would be at -6, so it gets none.
            for (int l = bottom - 2; l >= p; l -= 2) {
                c.MoveTo(x - 6, base - stepheight * l);
                c.LineTo(x + 6, base - stepheight * l);
            }
            hot_[size_t(pr - 1)][size_t(7 - p)] = QRect(x - 5, y - 5, 11, 11);
        }
    }
    update();
}

bool TDrumkitpicture::headat(QPoint at)
{
    // row is cleared first so that a miss reads as 0, while position keeps its last value. The
    // break leaves just the inner loop; the row == 0 test ends the outer one.
    row = 0;
    for (int pr = 1; pr <= 2 && row == 0; ++pr)
        for (int p = 7; p >= -5; --p)
            if (hotrect(pr, p).contains(at)) {
                row = pr;
                position = p;
                break;
            }
    return row != 0;
}

void TDrumkitpicture::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (!headat(at)) {
        QToolTip::hideText();
        return;
    }
    const uint8_t key = entry();
    const QString name = key != 0 ? QString::fromStdString(drumsoundname(key)) : QStringLiteral("Not defined");
    // The name is escaped because the tip is rich text. Qt hides the tip once the mouse leaves the
    // small rectangle around it, or after 10 seconds.
    QToolTip::showText(event->globalPosition().toPoint(),
                       QStringLiteral("<div style='background:#00FFFF; max-width:200px'>%1</div>").arg(name.toHtmlEscaped()),
                       this, QRect(at - QPoint(5, 5), QSize(11, 11)), 10000);
}

void TDrumkitpicture::mouseReleaseEvent(QMouseEvent *event)
{
    // headat() runs before menuasked, so entry() already refers to the clicked head when the
    // handler is called.
    if (event->button() == Qt::RightButton && headat(event->position().toPoint()) && menuasked)
        menuasked(event->globalPosition().toPoint());
}

void TDrumkitpicture::showEvent(QShowEvent *event)
{
    // Picks up changes made to the map, style or line count while the picture was hidden.
    drawdrumkit();
    TPreviewImage::showEvent(event);
}

} // namespace sv
