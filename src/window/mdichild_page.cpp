// The page image: its size for the page set-up and stave size, scrolling it
// inside the scroll box, and bringing a page point into view.
#include "services/messages.h"
#include "window/mdichild.h"
#include "window/pageimagepark.h"
#include "window/windowhooks.h"

#include "model/common.h"
#include "model/systems.h"
#include "render/draw.h"
#include "render/inkspan.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/rounding.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/programstate.h"
#include "services/terminology.h"

#include <QKeyEvent>
#include <QAction>
#include <QScrollBar>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace sv {

// Sizes, places, scrolls and repaints the bitmap that a score page is drawn on. setuppageimage
// derives the pixel size from the page set-up, gets the memory, reinstalls the drawing targets and
// then places the view, its scroll bars and its rulers. Later movement goes through imagescroll,
// which either sets a scroll bar, whose handler moves the view, or moves the view itself. The
// view's position inside ScrollBox1 is the shared state: scroll bar values, ruler offsets and the
// tests for what is in view are all worked out from it.
QPoint lastscrollpoint(INT32_MAX, INT32_MAX);

// Forgets the last point brought into view, so that the next call of scrollpointintoview acts even
// on the same point. INT32_MAX in both coordinates stands for "none yet". The variable is one for
// the whole program, not one for each window.
void resetscorewindowstate()
{
    lastscrollpoint = QPoint(INT32_MAX, INT32_MAX);
}

namespace {

constexpr int viewmarginy = 50, viewmarginx = 20;
// The gaps left between the page's edges and the scroll box when the page is scrolled to its end.
// imagescroll and setscrollbars must use the same values, or a page moved by hand and one moved by
// its bars would stop at different places.
constexpr int edgelimitx = 10, edgelimity = 20;
constexpr int64_t videolimit = 16777216;

// The width left for music, in inches. Large margins can make it zero or negative, which is why
// pageimagesize puts a floor of one pixel under its result.
double printablewidth(const Tscore &score)
{
    const Tpagesetup &p = score.pagesetup;
    return p.width - p.leftm - p.rightm - p.gutm;
}
double printableheight(const Tscore &score)
{
    const Tpagesetup &p = score.pagesetup;
    return p.height - p.topm - p.botm - p.headm - p.footm;
}

// The step must be at least 1: with a step of 0 imagescroll would move nothing and leave atlimit
// false, and the loops in scrollpointintoview would never end.
int scrollstep()
{
    return std::max<int>(1, int(readsettingint("Options", "Scrollspeed", 16)));
}

} // namespace

// The scale is in pixels per inch, the same value that setuppageimage stores in pixelsperinch. At
// 100 pixels per inch a printable area of 7.5 by 10 inches gives 750 x 1000.
QSize TMDIChild::pageimagesize(const Tscore &score)
{
    const double scale = 4.0 * linespacing[0] / score.stavescale;
    return QSize(std::max(1, int(roundeven(printablewidth(score) * scale))),
                 std::max(1, int(roundeven(printableheight(score) * scale))));
}

// The product is taken in 64 bits, since width, height and depth together can pass the 32-bit
// range. 2000 x 3000 pixels at 32 bits come to 24,000,000 bytes, over videolimit.
int64_t TMDIChild::pageimagebytes(const Tscore &score, int bitsperpixel)
{
    const QSize size = pageimagesize(score);
    return int64_t(size.width()) * size.height() * bitsperpixel / 8;
}

namespace {

// The page image of the last window closed, for the next one opened.
Bitmap &parkedpageimage()
{
    static Bitmap parked;
    return parked;
}

} // namespace

// Swapping hands over the pixels without copying them. What was parked before comes back in image
// and is released by the assignment, so at most one page image is parked and the caller's bitmap
// ends up empty.
void parkpageimage(Bitmap &image)
{
    parkedpageimage().swapimage(image);
    image = Bitmap();
}

// Returns false only when the memory could not be had; a page over videolimit gets a warning and
// is still set up. After a failure the view stays hidden, because show() is reached only once the
// bitmap has its full size.
bool TMDIChild::setuppageimage()
{
    Tscore &sc = score();
    sc.pixelsperinch = 4.0 * linespacing[0] / sc.stavescale;
    const QSize size = pageimagesize(sc);
    const int bits = screencolourbits();
    if (pageimagebytes(sc, bits) > videolimit) {
        // The stave scale, in inches, at which the image would just fill videolimit: the byte
        // count solved for stavescale, with a constant that fits a linespacing[0] of 8. For 8 x 10
        // inches at 32 bits it is sqrt(2560 / 131072), about 0.14 inch or 3.55 mm.
        const double critical = std::sqrt(bits * printablewidth(sc) * printableheight(sc) / 131072.0);
        char text[1024];
        std::snprintf(text, sizeof text, loadstr(msgvideolimit).c_str(), language == 0 ? "colour" : "color",
                      colourdepthname(bits, language == 0 ? 1 : 0).c_str(), critical, critical * 25.4);
        showmessagebox("Video page over 16Mb", text, mtwarning, mbok);
    }
    bool failed = false;
    try {
        MainImage->hide();
        // A parked image of the right size is swapped in, and the old page image is then freed in
        // its place. Otherwise the page image is first shrunk to 100 x 100, so that the old and
        // the new one need not be held together.
        if (pageimage.width() != size.width() || pageimage.height() != size.height()) {
            // A page image a closed window left, or memory freed before more is taken.
            Bitmap &parked = parkedpageimage();
            if (parked.width() == size.width() && parked.height() == size.height()) pageimage.swapimage(parked);
            else pageimage.setsize(100, 100);
        }
        parkedpageimage() = Bitmap();
        pageimage.setsize(size.width(), size.height());
        // A bitmap that did not reach the wanted size is treated like a failed allocation, so both
        // go through the one handler.
        if (pageimage.width() != size.width() || pageimage.height() != size.height()) throw std::bad_alloc();
        MainImage->show();
    } catch (const std::bad_alloc &) {
        failed = true;
        showmessagebox("Configuration problem", loadstr(msgnomemory), mterror, mbok);
    }
    // Resizing made the page image a new canvas: drawing must go to it.
    installrendertargets();
    if (!failed) {
        MainImage->resize(pageimage.width(), pageimage.height());
        prepareinkscratch(pageimage.width(), pageimage.height());
        // A page smaller than the window is centred, a larger one starts at a small margin.
        // setscrollbars then moves it to its resting place on each axis that gets a bar, so it has
        // to come after this move.
        const int top = std::max(20, (height() - MainImage->height()) / 2);
        const int left = ScrollBox1->width() > MainImage->width() ? (ScrollBox1->width() - MainImage->width()) / 2
                                                                  : 10;
        MainImage->move(left, top);
        repaintpage();
        setscrollbars(showscrollbars, true);
        showrulers(showruler, showruler);
    }
    if (debugoption('B'))
        showinfomessage("Main image is " + int64commatext(MainImage->width(), 0) + " x " +
                        int64commatext(MainImage->height(), 0));
    return !failed;
}

namespace {

// Paints the part of the window's page image that Qt asks for. The image is
// never handed to a pixmap: a shared image would be copied whole by the next
// drawing step.
class Tpageview : public QLabel {
public:
    // Keeps a reference and reads the bitmap at each paint, so a resized page image shows without
    // telling the view. The bitmap must therefore outlive the view.
    Tpageview(QWidget *parent, const Bitmap &image) : QLabel(parent), image_(image)
    {
        // The view paints every pixel it is asked for: nothing below it is
        // painted first (the textured box behind cost as much as the page).
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        const QRect page(QPoint(0, 0), image_.image().size());
        // Each rectangle of the region is copied alone, clipped to itself:
        // the region's bounding rectangle would be clipped to a region of
        // several, which Qt blends row by row on its thread pool and waits
        // for, where a single rectangle is a plain copy.
        for (const QRect &wanted : event->region()) {
            const QRect r = wanted & page;
            if (r.isEmpty()) continue;
            painter.setClipRect(r);
            painter.drawImage(r.topLeft(), image_.image(), r);
        }
        // Beyond an image not yet resized to the view: the box's background.
        const QRegion rest = event->region() - page;
        if (!rest.isEmpty() && parentWidget()) {
            painter.setClipRegion(rest);
            // The brush origin is set back by the view's own position, so that a textured
            // background lines up with the same texture painted by the box around it.
            painter.setBrushOrigin(-pos());
            painter.fillRect(event->rect(), parentWidget()->palette().brush(QPalette::Window));
        }
    }

private:
    const Bitmap &image_;
};

} // namespace

QLabel *newpageview(QWidget *parent, const Bitmap &image)
{
    return new Tpageview(parent, image);
}

// Repaints coalesce: however many drawing steps an event makes, the page is
// painted once when the event is done, and only where they wrote. A new
// picture is painted whole.
void TMDIChild::repaintpage()
{
    if (!MainImage) return;
    // The written area is taken before the pictures are compared, so it is used up even when the
    // whole view is updated.
    const QRect changed = pageimage.canvas().takewritten();
    if (pageimage.picture() != shownpicture) {
        shownpicture = pageimage.picture();
        MainImage->update();
    } else if (!changed.isEmpty()) {
        MainImage->update(changed);
    }
}

QPoint TMDIChild::imagepos() const
{
    return MainImage->pos();
}

// Moves the page by dx and dy, positive values moving it right and down. atlimit reports that an
// axis could not move; when both are asked for, the vertical one decides. With noscroll set it
// returns without touching atlimit, so a caller that loops on it must test noscroll first, as
// scrollpointintoview does.
void TMDIChild::imagescroll(int32_t dx, int32_t dy, bool &atlimit)
{
    if (noscroll) return;
    atlimit = false;
    const int boxw = ScrollBox1->width(), boxh = ScrollBox1->height();
    QPoint pos = MainImage->pos();
    if (dx != 0 && showscrollbars && HorzScrollBar->isVisible()) {
        const int old = HorzScrollBar->value();
        // The bar clamps the value to its range, and its handler moves the page. The position is
        // then read again and dx cleared, so that the code below does not move the page a second
        // time.
        HorzScrollBar->setValue(old - dx);
        atlimit = HorzScrollBar->value() == old;
        pos = MainImage->pos();
        dx = 0;
    }
    if (dy != 0 && showscrollbars && VertScrollBar->isVisible()) {
        const int old = VertScrollBar->value();
        VertScrollBar->setValue(old - dy);
        atlimit = VertScrollBar->value() == old;
        pos = MainImage->pos();
        dy = 0;
    }
    if (dx != 0) {
        const int left = pos.x() + dx, right = left + MainImage->width();
        if (left > edgelimitx && right > boxw - edgelimitx) dx = edgelimitx - pos.x();
        else if (right < boxw - edgelimitx && left < edgelimitx) dx = boxw - MainImage->width() - pos.x() - edgelimitx;
        atlimit = dx == 0;
        pos.rx() += dx;
    }
    if (dy != 0) {
        const int top = pos.y() + dy, bottom = top + MainImage->height();
        // Cuts the step so that a page taller than the box stops at its edge gap. With a box of
        // 600, a page of 1000 and the top at 15, a step of 16 would give 31, so dy becomes 5. The
        // next call gets 0 and reports the limit.
        if (top > edgelimity && bottom > boxh - edgelimity) dy = edgelimity - pos.y();
        else if (bottom < boxh - edgelimity && top < edgelimity) dy = boxh - MainImage->height() - pos.y() - edgelimity;
        atlimit = dy == 0;
        pos.ry() += dy;
    }
    // Moved as the box scrolls, so that the desk moves with the page.
    const QPoint moved = pos - MainImage->pos();
    // On an axis a scroll bar has dealt with, the page is already in its new place and the
    // difference is zero.
    ScrollBox1->scrollimage(moved.x(), moved.y());
    showrulers(showruler, showruler);
    uint16_t stave = 0;
    // While the wheel scrolls or music plays, the cursor follows the view. It is hidden before the
    // current stave changes and shown afterwards, so that it is taken off the old stave and drawn
    // on the new one.
    if ((wheelscrolling || (playwindow && playwindow->playing())) && visiblecursorstave(stave)) {
        showeditcursor(false, false);
        setcurrentstave(stave, true);
        showeditcursor(true, false);
    }
}

bool TMDIChild::isabovetheview(int32_t x, int32_t y) const
{
    return MainImage->mapTo(ScrollBox1, QPoint(x, y)).y() < 0;
}

bool TMDIChild::isbelowtheview(int32_t x, int32_t y) const
{
    return MainImage->mapTo(ScrollBox1, QPoint(x, y)).y() > ScrollBox1->height();
}

// Finds a stave for the cursor once its own has crossed one edge of the view. It returns false,
// with stave unchanged, when the current stave lies wholly in view, when it sticks out at both
// edges, or when no stave of the page fits the test.
bool TMDIChild::visiblecursorstave(uint16_t &stave) const
{
    const Tsession &session = this->session();
    const Tscore &sc = score();
    if (session.currentstave < 1 || session.currentstave > sc.stavecount || !sc.staves[session.currentstave])
        return false;
    const Tstaverecord &c = *sc.staves[session.currentstave];
    const bool above = isabovetheview(0, c.miny), below = isbelowtheview(0, c.maxy);
    if (above == below) return false;
    const uint16_t page = uint16_t(shownpage);
    const uint16_t first = firststaveonpage(sc, page);
    const uint16_t last = laststaveonpage(sc, page);
    if (first == 0 || last < first) return false;
    // The search starts at the page's end on the side where the cursor was lost, so the stave
    // nearest that edge is taken. If stave 2 has gone off the top and stave 4 is the first whose
    // miny is in view, the result is 4.
    if (above) {
        for (uint16_t s = first; s <= last; ++s)
            if (sc.staves[s] && !isabovetheview(0, sc.staves[s]->miny)) return stave = s, true;
    } else {
        for (uint16_t s = last; s >= first && s > 0; --s)
            if (sc.staves[s] && !isbelowtheview(0, sc.staves[s]->maxy)) return stave = s, true;
    }
    return false;
}

// Scrolls in steps until the point lies inside the margins or the page can go no further. A point
// equal to the last one is ignored, so repeated calls do not pull back a page that has been
// scrolled away since.
void TMDIChild::scrollpointintoview(QPoint p)
{
    if (noscroll || p == lastscrollpoint) return;
    const bool narrow = MainImage->width() < ScrollBox1->width();
    const int step = scrollstep();
    bool atlimit = false;
    // Worked out anew at each test, because every imagescroll moves the page under the point.
    auto boxpoint = [&] { return MainImage->mapTo(ScrollBox1, p); };
    const int boxw = ScrollBox1->width(), boxh = ScrollBox1->height();
    while (!atlimit && boxpoint().y() < scrollmargin) imagescroll(0, step, atlimit);
    while (!atlimit && boxpoint().y() > boxh - scrollmargin) imagescroll(0, -step, atlimit);
    // A page narrower than the box is centred by setuppageimage and resizeEvent, and sideways
    // scrolling would undo that.
    if (!narrow) {
        while (!atlimit && boxpoint().x() < viewmarginx) imagescroll(step, 0, atlimit);
        while (!atlimit && boxpoint().x() > boxw - viewmarginx) imagescroll(-step, 0, atlimit);
    }
    lastscrollpoint = p;
    showrulers(showruler, showruler);
}

// Shares out the window: a tool bar on top, the left bar below it, then rulers 25 pixels deep, and
// the scroll box in what remains. In a window of 1000 x 700 with bars of 30 and 28 and the rulers
// on, the box starts at (53, 55) and measures 947 x 645. The max calls keep a very small window
// from giving negative sizes.
void TMDIChild::layoutboxes()
{
    const int depth = showruler ? 25 : 0;
    // The mode's tool bar above, the left bar beside the page.
    int top = 0, left = 0;
    for (QToolBar *bar : {ToolBar1, toolbartext, ToolBarLine, ToolBarCurve, ToolBarHairpin, toolbarMidiIn, ToolBarempty,
                          toolbarblockactions})
        if (bar && !bar->isHidden()) {
            // isHidden also counts a bar as present while the window itself has not been shown
            // yet, where isVisible would not. The visible bars share one place, and the last one
            // found sets the height.
            const int h = std::max(28, bar->sizeHint().height());
            bar->setGeometry(0, 0, width(), h);
            top = h;
        }
    if (ToolBarLeft && !ToolBarLeft->isHidden()) {
        left = std::max(28, ToolBarLeft->sizeHint().width());
        ToolBarLeft->setGeometry(0, top, left, std::max(0, height() - top));
    }
    ScrollBox1->setGeometry(left + depth, top + depth, std::max(0, width() - left - depth),
                            std::max(0, height() - top - depth));
    panRulerT->setGeometry(left + depth, top, std::max(0, width() - left - depth), depth);
    panrulerL->setGeometry(left, top + depth, depth, std::max(0, height() - top - depth));
}

void TMDIChild::showrulers(bool show, bool redraw)
{
    const bool changed = show != showruler;
    showruler = show;
    if (QAction *a = action(QStringLiteral("miRuler"))) a->setChecked(show);
    panRulerT->setVisible(show);
    panrulerL->setVisible(show);
    // The boxes are laid out only when the rulers appear or go, since only then does the room for
    // the scroll box change.
    if (changed) layoutboxes();
    if (!show) return;
    const int pw = pageimage.width(), ph = pageimage.height();
    const QPoint origin = MainImage->pos(); // the page's corner in the box, the panels lined up with it
    ImrulerT->setGeometry(origin.x(), 0, pw + 25, 25);
    ImrulerL->setGeometry(0, origin.y(), 25, ph + 25);
    if (!redraw) return;
    double px = 4.0 * linespacing[0] / score().stavescale;
    // From pixels per inch to pixels per centimetre.
    if (!rulerinches) px /= 2.54;
    const uint32_t green = 0x008000;
    auto draw = [&](Bitmap &b, bool horizontal, int length) {
        b.setsize(horizontal ? length + 25 : 25, horizontal ? 25 : length + 25);
        Canvas &c = b.canvas();
        c.brush = Brush{clWhite, BrushStyle::Solid};
        c.FillRect(0, 0, b.width(), b.height());
        c.pen = Pen{green, 1, PenStyle::Solid, PenMode::Copy};
        c.font = Font{"Arial", 6, 0, DEFAULT_CHARSET, green};
        c.brush.style = BrushStyle::Clear;
        for (int i = 0;; ++i) {
            // Each tick is rounded from its own multiple, so errors do not add up along the ruler.
            // In centimetres at 100 pixels per inch px is 39.37: tick 5 falls at 20 with length
            // 15, tick 10 at 39 with length 20 and the label 1. px must be above zero, or the loop
            // would not end.
            const int at = int(roundeven(i * px / 10));
            if (at > length + 25) break;
            const int tick = i % 10 == 0 ? 20 : i % 10 == 5 ? 15 : 10;
            if (horizontal) {
                c.MoveTo(at, 0);
                c.LineTo(at, tick);
            } else {
                c.MoveTo(0, at);
                c.LineTo(tick, at);
            }
            if (i % 10 == 0) {
                const QString n = QString::number(i / 10);
                if (horizontal) c.TextOut(at + 3, 12, n);
                else c.TextOut(17, at, n);
            }
        }
    };
    draw(rulertop, true, pw);
    draw(rulerleft, false, ph);
    // The rulers have just been drawn afresh and carry no pointer mark. Without this reset
    // drawrulermarks would try to remove the old one and so draw it instead.
    rulermark = QPoint(-1, -1);
    ImrulerT->setPixmap(QPixmap::fromImage(rulertop.image()));
    ImrulerL->setPixmap(QPixmap::fromImage(rulerleft.image()));
}

// The pointer's place on both scales, the last place taken away.
void TMDIChild::drawrulermarks(int32_t x, int32_t y)
{
    if (!showruler) return;
    auto mark = [](Bitmap &b, bool horizontal, int at) {
        Canvas &c = b.canvas();
        Penbrushscope keep(c);
        c.pen = Pen{0x008000, 1, PenStyle::Solid, PenMode::Xor};
        c.MoveTo(horizontal ? at : 0, horizontal ? 0 : at);
        c.LineTo(horizontal ? at : 25, horizontal ? 25 : at);
    };
    // The marks are combined by exclusive-or, so drawing one again at the same place restores the
    // scale below it. The old mark must go before rulermark takes the new place.
    if (rulermark.x() >= 0) {
        mark(rulertop, true, rulermark.x());
        mark(rulerleft, false, rulermark.y());
    }
    rulermark = QPoint(x, y);
    mark(rulertop, true, x);
    mark(rulerleft, false, y);
    ImrulerT->setPixmap(QPixmap::fromImage(rulertop.image()));
    ImrulerL->setPixmap(QPixmap::fromImage(rulerleft.image()));
}

void TMDIChild::wheelEvent(QWheelEvent *event)
{
    const QPoint d = event->angleDelta();
    // A wheel turned only sideways has no vertical part, so its horizontal part is passed on
    // instead.
    ScrollBox1MouseWheel(d.y() != 0 ? d.y() : d.x(), event->modifiers(), event->buttons());
    event->accept();
}

void TMDIChild::keyPressEvent(QKeyEvent *event)
{
    bool atlimit = false;
    // A page step leaves 50 pixels of the previous view in sight: a box 600 high moves by 550.
    // Page Up gives a positive step, which moves the image down.
    const int page = std::max(1, ScrollBox1->height() - viewmarginy);
    switch (event->key()) {
    case Qt::Key_PageUp: imagescroll(0, page, atlimit); break;
    case Qt::Key_PageDown: imagescroll(0, -page, atlimit); break;
    // Other keys return before accept(), so that the base class decides whether the event goes on
    // to the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TMDIChild::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The boxes come first, because the centring below needs the scroll box's new width.
    layoutboxes();
    // A page narrower than the box stays centred in it.
    if (MainImage && MainImage->width() < ScrollBox1->width())
        MainImage->move(std::max(10, (ScrollBox1->width() - MainImage->width()) / 2), MainImage->y());
    // Scrolling is turned off for as long as the window is narrower than its parent.
    noscroll = parentWidget() && width() < parentWidget()->width();
}

} // namespace sv

namespace sv {

// Makes the bars on first use, then fits their ranges to the sizes of page and box and takes their
// values from the page's position. It must be called again when either size changes.
void TMDIChild::setscrollbars(bool visible, bool recentre)
{
    showscrollbars = visible;
    if (!HorzScrollBar) {
        HorzScrollBar = new QScrollBar(Qt::Horizontal, ScrollBox1);
        VertScrollBar = new QScrollBar(Qt::Vertical, ScrollBox1);
        HorzScrollBar->setSingleStep(16);
        VertScrollBar->setSingleStep(16);
        // A bar's position is how far the page has moved from its resting place.
        QObject::connect(HorzScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
            // A value of 0 puts the page at its edge gap, and larger values move it left.
            // imagescroll relies on this handler having moved the page by the time setValue
            // returns.
            MainImage->move(edgelimitx - v, MainImage->y());
            ScrollBox1->setscrollposition(QPoint(v, VertScrollBar->value()));
        });
        QObject::connect(VertScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
            MainImage->move(MainImage->x(), edgelimity - v);
            ScrollBox1->setscrollposition(QPoint(HorzScrollBar->value(), v));
        });
    }
    const int boxw = ScrollBox1->width(), boxh = ScrollBox1->height();
    // The range covers the page and a gap on both sides. A page 1000 wide in a box of 800 gives
    // 220, so x runs from 10 to -210, where the right edge stands at 790, again 10 from the box's
    // edge.
    const int wide = MainImage->width() + 2 * edgelimitx - boxw, tall = MainImage->height() + 2 * edgelimity - boxh;
    const bool hbar = visible && wide > 0, vbar = visible && tall > 0;
    constexpr int extent = 16;
    HorzScrollBar->setGeometry(0, boxh - extent, boxw - (vbar ? extent : 0), extent);
    VertScrollBar->setGeometry(boxw - extent, 0, extent, boxh - (hbar ? extent : 0));
    // With signals on, setting ranges and values could call the handlers and move the page. A
    // centred page at x = 200 asks for the value -190, which is clamped to 0, and the handler
    // could then pull the page to 10. The scroll position is therefore passed on by hand below.
    const QSignalBlocker hb(HorzScrollBar), vb(VertScrollBar);
    HorzScrollBar->setRange(0, std::max(0, wide));
    VertScrollBar->setRange(0, std::max(0, tall));
    HorzScrollBar->setPageStep(boxw);
    VertScrollBar->setPageStep(boxh);
    HorzScrollBar->setVisible(hbar);
    VertScrollBar->setVisible(vbar);
    if (recentre && visible) {
        // Only an axis with a bar goes back to its resting place; on the other the page keeps its
        // centred position.
        if (hbar) MainImage->move(edgelimitx, MainImage->y());
        if (vbar) MainImage->move(MainImage->x(), edgelimity);
    }
    HorzScrollBar->setValue(edgelimitx - MainImage->x());
    VertScrollBar->setValue(edgelimity - MainImage->y());
    ScrollBox1->setscrollposition(QPoint(HorzScrollBar->value(), VertScrollBar->value()));
    // The bars lie inside the scroll box together with the page, and would be covered by it if
    // they were not raised.
    HorzScrollBar->raise();
    VertScrollBar->raise();
}

// Points the drawing code at this window's three canvases and matches the moving-object state to
// this session's edit mode. It has to run again after the page image is resized, before anything
// is drawn.
void TMDIChild::installrendertargets()
{
    setrendertargets(&pageimage.canvas(), &printimage.canvas(), &printimagebitmap.canvas());
    setmovingobject(session().editmode == emmovingobject);
}

} // namespace sv
