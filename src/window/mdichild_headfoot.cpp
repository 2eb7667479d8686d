// The header and footer strip: the page image becomes a strip the size of the
// header (or footer) area, with a lightened copy of the page beside it marked
// off by a red line, so that the user types into the strip only.
#include "services/messages.h"
#include "window/mdichild.h"
#include "window/headfoot.h"

#include "dialogs/choosehf.h"

#include "model/common.h"
#include "render/draw.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sv {

namespace {

// These constants hold red in the lowest byte, the reverse of QRgb, so they go through
// colourtoqrgb before they meet pixels.
constexpr uint32_t silver = 0xC0C0C0;
constexpr uint32_t red = 0x0000FF;

// Passes a mouse release on the grey copy to the window, in screen coordinates, and stops it there
// by returning true. Other events go on to the label. The window owns the filter.
class Tspareclick : public QObject {
public:
    explicit Tspareclick(TMDIChild &w) : QObject(&w), window_(w) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        window_.spareimageMouseUp(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }

private:
    TMDIChild &window_;
};

// The grey copy scrolls with the strip, so that it stays beside it.
class Tsparefollow : public QObject {
public:
    Tsparefollow(QObject *parent, QLabel *spare) : QObject(parent), spare_(spare) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A hidden copy is left where it is, since setupheaderfooterview places it anew before
        // showing it.
        if (event->type() == QEvent::Move && spare_->isVisible()) {
            const auto *move = static_cast<QMoveEvent *>(event);
            // Adds the strip's own shift: when the strip goes from y 20 to -30, the copy goes up
            // by 50 too. The move event itself is let through.
            spare_->move(spare_->pos() + move->pos() - move->oldPos());
        }
        return false;
    }

private:
    QLabel *spare_;
};

} // namespace

// Returns false only when memory for the strip runs out; shownpage is then unchanged. The grey
// copy is taken from pageimage first, because the same image is resized to become the strip.
bool TMDIChild::setupheaderfooterview(bool header)
{
    Tscore &sc = score();
    setstavescale(sc, sc.stavescale);
    const double scale = sc.pixelsperinch;
    const double printwidth = sc.pagesetup.width - sc.pagesetup.leftm - sc.pagesetup.rightm - sc.pagesetup.gutm;
    // The strip is as wide as the printed part of the page. A page of 8.5 with side margins of 1
    // each and no gutter, at 100 pixels per inch, gives 650.
    const int stripwidth = int(std::nearbyint(printwidth * scale));
    const int stripheight = int(std::nearbyint((header ? sc.pagesetup.headm : sc.pagesetup.footm) * scale));

    // The lightened copy of the page: silver ORed into every pixel.
    sparebitmap = pageimage;
    QImage &copy = sparebitmap.image();
    // Each pixel must be a 32-bit value, or the rows could not be read as QRgb below.
    copy = copy.convertToFormat(QImage::Format_RGB32);
    // The OR lifts each colour channel to at least 0xC0: black turns silver, white stays white.
    const QRgb lighten = colourtoqrgb(silver);
    for (int y = 0; y < copy.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) row[x] |= lighten;
    }
    // The red line on the side of the copy that touches the strip.
    const QRgb line = colourtoqrgb(red);
    // Below a header strip the copy's top five rows touch it, above a footer strip its bottom
    // five: rows 795 to 799 of a copy 800 high. The limits keep a copy of fewer than five rows in
    // range.
    const int from = header ? 0 : std::max(0, copy.height() - 5);
    for (int y = from; y < std::min(copy.height(), from + 5); ++y)
        for (int x = 0; x < copy.width(); ++x) copy.setPixel(x, y, line);

    MainImage->hide();
    try {
        pageimage.setsize(100, 100);
        // A header or footer margin of 0 would give an empty image, so each side is at least one
        // pixel.
        pageimage.setsize(std::max(1, stripwidth), std::max(1, stripheight));
    } catch (const std::bad_alloc &) {
        showmessageboxtext(loadstr(msgnomemory), mterror, mbok);
        MainImage->show();
        return false;
    }
    installrendertargets();
    pageimage.image().fill(QColor(colourtoqrgb(papercolour)));
    MainImage->resize(pageimage.width(), pageimage.height());
    // A header strip sits near the top, leaving the room below for the page. A footer strip is
    // centred but not higher than 20: in a window 700 high, a strip of 100 starts at 300.
    const int top = header ? 20 : std::max(20, (height() - MainImage->height()) / 2);
    const int left = ScrollBox1->width() > MainImage->width() ? (ScrollBox1->width() - MainImage->width()) / 2 : 10;
    MainImage->move(left, top);
    MainImage->show();

    // The label and its filters are made once and reused on later visits. It shares MainImage's
    // parent, so both are placed in the same coordinates.
    if (!spareimage) {
        spareimage = new QLabel(MainImage->parentWidget());
        spareimage->setObjectName(QStringLiteral("spareimage"));
        spareimage->setCursor(Qt::ForbiddenCursor);
        spareimage->installEventFilter(new Tspareclick(*this));
        // The label owns this filter, which therefore cannot outlive the label it points to.
        MainImage->installEventFilter(new Tsparefollow(spareimage, spareimage));
    }
    spareimage->setPixmap(QPixmap::fromImage(copy));
    spareimage->resize(copy.size());
    // The copy follows directly under a header strip or ends directly above a footer strip. With
    // top at 300 and a copy 800 high, the latter starts at -500.
    spareimage->move(left, header ? top + pageimage.height() : top - copy.height());
    spareimage->show();
    spareimage->lower();
    // Page 0 stands for the strip, so drawall draws header or footer in place of a score page.
    shownpage = 0;
    drawall(0);
    return true;
}

// Puts back the page picture, cursor stave, x and page number that were saved on the way in, and
// then returns to Music.
void TMDIChild::leaveheaderfooterview()
{
    if (spareimage) spareimage->hide();
    // pageimage still has the strip's size here, so it is set up again before the saved page is
    // copied into it.
    setuppageimage();
    const QRect all(0, 0, savedpageimage.width(), savedpageimage.height());
    pageimage.canvas().CopyRect(all, savedpageimage.canvas(), all);
    session().currentstave = savedcursorstave;
    session().cursorx = savedcursorx;
    shownpage = savedpage;
    uihooks().showpage(savedpage);
    repaintpage();
    setmode(emmusic);
}

// Tells which strip is being worked on, emhead or emfoot, or 0 for neither. The text tool used
// inside a strip counts as well: it is recognised by cursor stave 0 and the mode it was called
// from.
uint8_t TMDIChild::stripmode() const
{
    const Tsession &s = session();
    if (s.editmode == emhead || s.editmode == emfoot) return s.editmode;
    if (s.editmode == emtext && s.currentstave == 0 && (s.previouseditmode == emhead || s.previouseditmode == emfoot))
        return s.previouseditmode;
    return 0;
}

void TMDIChild::spareimageMouseUp(QPoint global)
{
    // The hint stops once the counter has reached 5, so that repeated clicks do not keep bringing
    // it up.
    if (warningswitches >= 5) return;
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Keeps the box on the primary screen. On one 1920 wide, a click at x 1800 lies beyond
        // 1619 and is moved to 1600.
        if (global.x() > area.right() - 300) global.setX(area.width() - 320);
        if (global.y() > area.bottom() - 200) global.setY(area.height() - 200);
    }
    const bool header = session().editmode == emhead;
    char text[300];
    std::snprintf(text, sizeof text, loadstr(msgnotworkingarea).c_str(), header ? "header" : "footer",
                  header ? "above" : "below");
    showmessageboxat("", "", text, mtwarning, mbok, 0, 0, false, global.x(), global.y());
    ++warningswitches;
}

void beginheadfoot(TMDIChild &w, bool header)
{
    Tsession &session = w.session();
    w.setmode(header ? emhead : emfoot);
    // setmode can leave the mode unchanged. The cursor stave then has to stay too, as stave 0
    // belongs to the strip.
    if (session.editmode != emhead && session.editmode != emfoot) return;
    session.currentstave = 0;
    uihooks().showpage(0);
    w.drawall(0);
    uihooks().showstatusline();
}

// Works as a toggle: from Music it asks for header or footer and opens the strip, from a strip it
// goes back to the page. In other modes only the button's state is corrected.
void acHeadFootExecute(TMDIChild &w)
{
    Tsession &session = w.session();
    if (session.editmode == emmusic) {
        TchooseHF dialog(w.score().pagesetup, unitsoption, &w);
        if (w.showdialog(dialog) == mrok) {
            if (dialog.headerchosen()) beginheadfoot(w, true);
            else if (dialog.footerchosen()) beginheadfoot(w, false);
        }
    } else if (session.editmode == emhead || session.editmode == emfoot) {
        w.leaveheaderfooterview();
        w.showeditcursor(true, true);
        uihooks().showstatusline();
    }
    // The click toggled the button by itself: the mode decides.
    w.acHeadFoot->setChecked(session.editmode == emhead || session.editmode == emfoot);
}

} // namespace sv
