#include "print/pagerender.h"

#include "layout/notegeometry.h"
#include "model/common.h"
#include "operations/tabstaves.h"
#include "print/picturesave.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <new>

namespace sv {

bool quietrender = false;
Bitmap printimage;
Bitmap printdibimage;

bool renderpagebitmap(int32_t page, const std::string &filename, int code, bool /*pagelabel*/,
                      const std::string & /*spare*/, bool ask, Bitmap *target)
{
    if (code == pcpcx && lfcpresent) code = pcpcxconverter;
    bool rendered = false;
    {
        uihooks().setbusycursor(true);
        struct Restore {
            ~Restore() { uihooks().setbusycursor(false); }
        } restore;
        rendered = renderprintbitmap(page, true);
    }
    if (!rendered) return false;
    const Bitmap &bitmap = renderedprintbitmap();
    return picturesave(filename, code, bitmap, target, ask, QPoint(bitmap.width(), bitmap.height()), QPoint(0, 0));
}

void resetpagerender()
{
    quietrender = false;
    printimage = Bitmap();
    printdibimage = Bitmap();
}

double printbitmapscale() { return linespacing[0] * 12 / stavescale; }

QSize printbitmapsize()
{
    const double g = printbitmapscale();
    const double w = pagesetup.width - pagesetup.leftm - pagesetup.rightm - pagesetup.gutm;
    const double h = pagesetup.height - pagesetup.topm - pagesetup.botm;
    return QSize(static_cast<int>(roundeven(w * g)), static_cast<int>(roundeven(h * g)));
}

Bitmap &renderedprintbitmap() { return usedib ? printdibimage : printimage; }

namespace {

bool onpage(uint16_t s, int32_t page) { return staves[s] && staves[s]->pagen == page; }

} // namespace

void drawpageforprint(int32_t page)
{
    drawheaderfooter(page);
    uint16_t first = 0, last = 0;
    for (uint16_t s = 1; s <= stavecount; ++s) {
        if (!onpage(s, page)) continue;
        tabextent(s);
        preparestavechords(s);
        drawstaveobjects(s);
        if (!first) first = s;
        last = s;
    }
    if (first) drawsystemconnectors(thescore, first, last);
}

bool renderprintbitmap(int32_t page, bool quiet)
{
    const QSize size = printbitmapsize();
    if (debugoption('P'))
        showinfomessage(loadstr(msgtryingbitmap) + int64commatext(size.width(), 1) + " x "
                        + int64commatext(size.height(), 1));
    Bitmap &target = renderedprintbitmap();
    bool made = false;
    try {
        target.setmonochrome(!usedib);
        if (size.width() > 0 && size.height() > 0 && target.width() == size.width() &&
            target.height() == size.height()) {
            // The same page size again: the memory is reused.
            target.image().fill(0xFFFFFFFFu);
            made = true;
        } else if (size.width() > 0 && size.height() > 0) {
            target.setsize(100, 100);
            target.setsize(size.width(), size.height());
            made = !target.empty();
        }
    } catch (const std::bad_alloc &) {
        made = false;
    }
    if (!made) {
        target = Bitmap();
        showmessageboxtext(loadstr(msgprintnomemory), mterror, mbok);
        return false;
    }
    if (debugoption('P'))
        showinfomessage(loadstr(msgcreatedbitmap) + "(" + std::to_string(target.width()) + ","
                        + std::to_string(target.height()) + ")");

    Canvas *keeppage = pageimagecanvas();
    setrendertargets(keeppage, &printimage.canvas(), &printdibimage.canvas());
    struct Restore {
        Canvas *page;
        ~Restore()
        {
            rendertobitmap = false;
            quietrender = false;
            renderoffset = {};
            setrendertargets(page, nullptr, nullptr);
        }
    } restore{keeppage};
    rendertobitmap = true;
    quietrender = quiet;
    renderoffset = {0, static_cast<int16_t>(roundeven(printbitmapscale() * pagesetup.headm))};
    drawpageforprint(page);
    for (uint16_t s = 1; s <= stavecount; ++s) {
        if (!onpage(s, page)) continue;
        drawwhiteouts(s);
        drawfrontobjects(s);
    }
    return true;
}

bool renderpagetobitmap(int32_t page, Bitmap &bitmap)
{
    if (!renderprintbitmap(page, true)) return true;
    // The caller takes the picture; the print bitmap keeps the caller's old
    // one, which the next render paints over.
    bitmap.swapimage(renderedprintbitmap());
    bitmap.setmonochrome(true);
    return false;
}

} // namespace sv
