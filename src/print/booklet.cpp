/*
 * Prints a score as a folded booklet, two pages to a side. printbooklet runs the job and asks a
 * Sheetprinter for fronts and backs; that looks up the page numbers with bookletsheet and the
 * rectangles with bookletplaces, renders each page and sends it through printbitmap. The method
 * decides whether a run holds both sides of each sheet, the fronts alone or the backs alone. The
 * set-up test takes a path of its own and prints numbered boxes. Landscape has to be set before
 * any placing, since the rectangles come from the printer's current metrics.
 */
#include "print/booklet.h"

#include "documents/writefailure.h"
#include "model/common.h"
#include "model/score.h"
#include "platform/canvas.h"
#include "platform/printer.h"
#include "print/bitmapoutput.h"
#include "print/pagerender.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/screen.h"
#include "services/strings.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace sv {

// Ten pages need three sheets and so count as 12; the two extra ones stay blank.
int bookletpagecount(int pages) { return 4 * divroundup(pages, 4); }

// The two pages on a side add up to padded + 1. With 8 pages, sheet 1 has 8 and 1 in front and 2
// and 7 behind, and sheet 2 has 6 and 3, then 4 and 5.
Tbookletsheet bookletsheet(int k, int padded)
{
    return {padded - 2 * (k - 1), 2 * k - 1, 2 * k, padded - 2 * k + 1};
}

// A weight outside the table takes the nearest end of it.
double bookletcreepmm(int paperweight)
{
    static const double creep[] = {0.15, 0.2, 0.3, 0.4};
    return creep[std::clamp(paperweight, 0, 3)];
}

// The factor is inches per millimetre: 8 mm at 600 dpi gives 188.98, so 189 pixels.
int bookletmmtodevice(double mm, int dpi) { return int(std::lround(mm * 0.03937008 * dpi)); }

Tbookletplaces bookletplaces(const Tscore &score, const Tbookletoptions &o, int sheets, int k)
{
    const Tpagesetup &ps = score.pagesetup;
    const platform::Pagemetrics m = platform::currentpagemetrics();
    Tbookletplaces p;
    p.creep = bookletmmtodevice(bookletcreepmm(o.paperweight), m.dpix);
    const int inner = bookletmmtodevice(o.mingutter, m.dpix) - (sheets - 1) * p.creep;
    // The outer margin is measured from the paper's edge, but drawing starts at the printable
    // area, so the unprintable strip is taken off. A margin narrower than the strip becomes 0.
    const int outer = std::max(0, bookletmmtodevice(o.outermargin, m.dpix) - m.offsetx);
    const double aspect = (ps.width - ps.leftm - ps.rightm - ps.gutm) / (ps.height - ps.topm - ps.botm);
    const int width = m.printablewidth, height = m.printableheight;
    const int available = width / 2 - outer - inner;
    int pw = 0, ph = 0;
    // The page keeps its proportions and fills the height if the half sheet is wide enough,
    // otherwise the width. At height 4800 and aspect 0.7 it wants 3360 pixels across; with 3000
    // available it becomes 3000 by 4286.
    if (available >= height * aspect) {
        pw = int(std::lround(height * aspect));
        ph = height;
    } else {
        pw = available;
        ph = int(std::lround(available / aspect));
    }
    // Each sheet further in moves both pages one creep towards the fold: at 5 pixels of creep
    // sheet 3 is shifted by 10.
    const int shift = (k - 1) * p.creep;
    // These corners are inclusive, hence the -1; width() and height() then give exactly pw and ph.
    // The right page mirrors the left one from the far edge.
    p.left = QRect(QPoint(outer + shift, 0), QPoint(outer + shift + pw - 1, ph - 1));
    p.right = QRect(QPoint(width - (outer + shift + pw), 0), QPoint(width - (outer + shift) - 1, ph - 1));
    return p;
}

namespace {

// Pen, brush and font are put back at the end, because the painter belongs to the whole job.
void numberedbox(QPainter &painter, const QRect &box, int page)
{
    painter.save();
    QPen pen(Qt::black);
    pen.setWidth(3);
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    QFont font(QStringLiteral("Georgia"));
    font.setPointSize(180);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawText(box, Qt::AlignCenter, QString::number(page));
    painter.restore();
}

// Keeps references to the score, session, options and callback, which must outlive it. The one
// bitmap is handed to the renderer for page after page, so its memory can be used again.
class Sheetprinter {
public:
    Sheetprinter(Tscore &score, const Tsession &session, const Tbookletoptions &o, int pagecount,
                 const std::function<void(int, int)> &showing)
        : score_(score), session_(session), o_(o), pagecount_(pagecount), sheets_(divroundup(pagecount, 4)),
          showing_(showing)
    {
    }

    void side(int k, int leftpage, int rightpage)
    {
        // Worked out again for each side, as the shift depends on k. Both sides of a sheet use the
        // same k and so the same two rectangles.
        const Tbookletplaces places = bookletplaces(score_, o_, sheets_, k);
        page(places.left, leftpage);
        page(places.right, rightpage);
        QPainter *painter = platform::printjobpainter();
        if (o_.boxesonly && painter) {
            const int width = platform::currentpagemetrics().printablewidth;
            const int height = platform::currentpagemetrics().printableheight;
            QPen pen(Qt::black);
            pen.setWidth(5);
            pen.setDashPattern({5, 5}); // 25 on, 25 off at this width
            painter->save();
            painter->setPen(pen);
            painter->drawLine(width / 2, 0, width / 2, height);
            painter->restore();
        }
        // Called once both halves are done. The numbers can lie past pagecount, for the blank
        // pages that fill up the last sheet.
        if (showing_) showing_(leftpage, rightpage);
    }

    void front(int k)
    {
        // The padded count goes in, not pagecount, or the pairs would not meet on the same sheet.
        const Tbookletsheet s = bookletsheet(k, 4 * sheets_);
        side(k, s.frontleft, s.frontright);
    }
    void back(int k)
    {
        const Tbookletsheet s = bookletsheet(k, 4 * sheets_);
        side(k, s.backleft, s.backright);
    }
    int sheets() const { return sheets_; }

private:
    void page(const QRect &box, int number)
    {
        if (o_.boxesonly) {
            if (QPainter *painter = platform::printjobpainter()) numberedbox(*painter, box, number);
            return;
        }
        // Pages past the end of the score are left blank.
        if (number > pagecount_) return;
        // True means the rendering failed. That half of the sheet then stays empty and the job
        // goes on, which keeps the later pages in their places.
        if (renderpagetobitmap(score_, session_, number, bitmap_)) return;
        printbitmap(bitmap_, box.left(), box.top(), box.width(), box.height());
    }

    Tscore &score_;
    const Tsession &session_;
    const Tbookletoptions &o_;
    int pagecount_, sheets_;
    const std::function<void(int, int)> &showing_;
    Bitmap bitmap_;
};

// The halves meet without overlapping; an odd width gives the spare pixel to the right one, so 101
// pixels split into 0 to 49 and 50 to 100.
void testsheet(int left, int right)
{
    QPainter *painter = platform::printjobpainter();
    if (!painter) return;
    const platform::Pagemetrics m = platform::currentpagemetrics();
    numberedbox(*painter, QRect(QPoint(0, 0), QPoint(m.printablewidth / 2 - 1, m.printableheight - 1)), left);
    numberedbox(*painter, QRect(QPoint(m.printablewidth / 2, 0), QPoint(m.printablewidth - 1, m.printableheight - 1)),
                right);
}

// Prints an eight-page booklet on two sheets: both fronts, a pause for the user to turn the stack,
// then both backs.
void printtest(const Tbookletoptions &o)
{
    platform::setprinterlandscape(true);
    // A file takes both passes: a second job would write over the first.
    const bool onefile = platform::currentprintername() == platform::pdfprintername;
    if (!platform::startprintjob(loadstr(msgbooklettest))) return;
    testsheet(8, 1);
    platform::printernewpage();
    testsheet(6, 3);
    if (!onefile) platform::endprintjob();
    if (showmessagebox(loadstr(msgprinttest), loadstr(msgbookletinstructions), mtinformation, mbok | mbabort)
        == mrabort) {
        // The single file is still open at this point, so it is closed with the first pass in it.
        // With separate jobs the first one has already ended.
        if (onefile) platform::endprintjob();
        return;
    }
    if (onefile) platform::printernewpage();
    else if (!platform::startprintjob(loadstr(msgbooklettestreversed))) return;
    // The backs follow the order of the fronts, 2 and 7 then 4 and 5. When the stack comes back
    // reversed, 4 and 5 go first.
    const int first[2] = {o.pass2reversed ? 4 : 2, o.pass2reversed ? 5 : 7};
    const int second[2] = {o.pass2reversed ? 2 : 4, o.pass2reversed ? 7 : 5};
    testsheet(first[0], first[1]);
    platform::printernewpage();
    testsheet(second[0], second[1]);
    platform::endprintjob();
}

} // namespace

int printbooklet(Tscore &score, const Tsession &session, const Tbookletoptions &o, int pagecount,
                 const std::function<void(int, int)> &showing)
{
    if (o.method == bmtest) {
        printtest(o);
        return 0;
    }
    platform::setprinterlandscape(true);
    Sheetprinter printer(score, session, o, pagecount, showing);
    const int sheets = printer.sheets();
    // A printer without two-sided printing keeps printing single-sided.
    setprinterduplex(o.method == bmpass1 || o.method == bmpass2 ? 1 : 3);
    const int name = o.method == bmpass1 ? 20111 : o.method == bmpass2 ? 20112 : 20110;
    // A document to a file that cannot be written says why.
    const auto failed = [](const platform::Printjobend &outcome) {
        if (outcome.error)
            reportwritefailure(loadstr(msgbookletprinting), platform::printeroutputfile(), outcome.error,
                               outcome.existed);
        return 0;
    };
    if (!platform::startprintjob(loadstr(name))) return failed(platform::printjoboutcome());
    // Covers an exception thrown while a sheet is being rendered or sent: the job is still active
    // then and gets cancelled.
    struct Endjob {
        ~Endjob()
        {
            // Left part way: nothing takes the file's place.
            if (platform::printjobactive()) platform::cancelprintjob();
        }
    } endjob;
    int sent = 0;
    for (int i = 1; i <= sheets; ++i) {
        if (o.method == bmpass1) {
            printer.front(i);
        } else if (o.method == bmpass2) {
            // With three sheets a reversed second pass prints the backs of 3, 2 and 1.
            printer.back(o.pass2reversed ? sheets + 1 - i : i);
        } else {
            printer.front(i);
            platform::printernewpage();
            printer.back(i);
        }
        ++sent;
        // No page break after the last sheet, which would add an empty page.
        if (i != sheets) platform::printernewpage();
    }
    // A write error can show up as late as the end of the job. The result is then 0, whatever
    // number of sheets went out.
    if (platform::endprintjob().error) return failed(platform::printjoboutcome());
    if (sent > 0)
        showmessagebox(loadstr(msgbookletprinting),
                       std::to_string(sent) + loadstr(msgwordsheet) + pluralsuffix(sent) + loadstr(msgsenttoprinter),
                       mtinformation, mbok);
    return sent;
}


} // namespace sv
