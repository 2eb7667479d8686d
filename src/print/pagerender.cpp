/*
 * Renders one page of the score into a shared print bitmap, which later steps save as a picture,
 * swap out to a caller or unpack into one-bit rows. renderprintbitmap does the work: it sizes or
 * reuses the bitmap, points the drawing code at it through shared render settings, lays the page
 * out, draws it in passes and puts the settings back. The bitmap in use follows usedib, so that
 * flag must not change between a render and the reading of its result. whitepixels carries the
 * knowledge of an already white bitmap from takeprintbitmaprows to the next render.
 */
#include "print/pagerender.h"

#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/common.h"
#include "model/score.h"
#include "print/picturesave.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "render/pagefurniture.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sv {

bool quietrender = false;
Bitmap printimage;
Bitmap printdibimage;

namespace {

// The pixels of the print bitmap known to be all white (none: nullptr), so
// that the next render of a page of the same size need not whiten it again.
const uchar *whitepixels = nullptr;

} // namespace

// True needs both the render and picturesave to succeed; if the render fails nothing is written.
bool renderpagebitmap(Tscore &score, const Tsession &session, int32_t page, const std::string &filename, int code,
                      bool /*pagelabel*/, const std::string & /*spare*/, bool ask, Bitmap *target)
{
    if (code == pcpcx && lfcpresent) code = pcpcxconverter;
    bool rendered = false;
    {
        uihooks().setbusycursor(true);
        // The destructor takes the busy cursor away even when the rendering throws.
        struct Restore {
            ~Restore() { uihooks().setbusycursor(false); }
        } restore;
        rendered = renderprintbitmap(score, session, page, true);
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
    // Has to go along with the images: a later bitmap could be allocated at the same address and
    // would be taken for white.
    whitepixels = nullptr;
}

double printbitmapscale(const Tscore &score) { return linespacing[0] * 12 / score.stavescale; }

// The area inside the margins and the gutter in bitmap pixels: 7.5 by 10 inches at a scale of 150
// give 1125 by 1500.
QSize printbitmapsize(const Tscore &score)
{
    const double g = printbitmapscale(score);
    const Tpagesetup &ps = score.pagesetup;
    const double w = ps.width - ps.leftm - ps.rightm - ps.gutm;
    const double h = ps.height - ps.topm - ps.botm;
    return QSize(static_cast<int>(roundeven(w * g)), static_cast<int>(roundeven(h * g)));
}

Bitmap &renderedprintbitmap() { return usedib ? printdibimage : printimage; }

namespace {

bool onpage(const Tscore &score, uint16_t s, int32_t page)
{
    return score.staves[s] && score.staves[s]->pagen == page;
}

} // namespace

void drawpageforprint(const Tscore &score, const Tpagelayout &laid, const Tsession &session, int32_t page)
{
    // The header and footer get the printed number: page 3 of a score that starts at 5 is page 7.
    drawheaderfooter(score, session, page + score.scoreoptions.startpage - 1);
    // The staves come from the laid-out score, while the header and footer use the one passed in.
    const Tscore &drawn = laid.score();
    uint16_t first = 0, last = 0;
    for (uint16_t s = 1; s <= drawn.stavecount; ++s) {
        if (!onpage(drawn, s, page)) continue;
        drawstaveobjects(drawn, session, s);
        if (!first) first = s;
        last = s;
    }
    // The connectors span from the first to the last stave found on the page, so they wait for the
    // whole loop. A page without staves has none.
    if (first) drawsystemconnectors(drawn, first, last);
}

bool renderprintbitmap(const Tscore &score, const Tsession &session, int32_t page, bool quiet,
                       const std::string &heading)
{
    const QSize size = printbitmapsize(score);
    if (debugoption('P'))
        showinfomessage(loadstr(msgtryingbitmap) + int64commatext(size.width(), 1) + " x "
                        + int64commatext(size.height(), 1));
    Bitmap &target = renderedprintbitmap();
    bool made = false;
    try {
        // Set before the size is compared, since usedib may have changed since the last render.
        target.setmonochrome(!usedib);
        if (size.width() > 0 && size.height() > 0 && target.width() == size.width() &&
            target.height() == size.height()) {
            // The same page size again: the memory is reused.
            if (target.image().constBits() != whitepixels) target.image().fill(0xFFFFFFFFu);
            made = true;
        } else if (size.width() > 0 && size.height() > 0) {
            target.setsize(100, 100);
            target.setsize(size.width(), size.height());
            made = !target.empty();
        }
    } catch (const std::bad_alloc &) {
        made = false;
    }
    // Drawing is about to put ink on these pixels, so the note that they are white ends here, on
    // the failure path too.
    whitepixels = nullptr;
    if (!made) {
        // An empty bitmap is left behind, so the next attempt sizes a fresh one.
        target = Bitmap();
        if (heading.empty()) showmessageboxtext(loadstr(msgprintnomemory), mterror, mbok);
        else showmessagebox(heading, loadstr(msgnomemory), mterror, mbok);
        return false;
    }
    if (debugoption('P'))
        showinfomessage(loadstr(msgcreatedbitmap) + "(" + std::to_string(target.width()) + ","
                        + std::to_string(target.height()) + ")");

    Canvas *keeppage = pageimagecanvas();
    setrendertargets(keeppage, &printimage.canvas(), &printdibimage.canvas());
    // In place before the settings below are made, so an exception during layout or drawing still
    // undoes them. quietrender goes to false, not to the value it had before.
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
    renderoffset = {0, static_cast<int16_t>(roundeven(printbitmapscale(score) * score.pagesetup.headm))};
    drawpagenumber(score, page, score.scoreoptions, target.width(), target.height(), 3, target.canvas(), 0);
    // Must stay alive to the end of the function, because drawn refers into it.
    const Tpagelayout laid = layoutpage(score, session, page, true);
    drawpageforprint(score, laid, session, page);
    const Tscore &drawn = laid.score();
    // A second pass, begun once the ordinary objects of every stave are down, so that a white-out
    // can cover ink from a neighbouring stave. Within a stave the front objects come after its
    // white-outs and stay visible.
    for (uint16_t s = 1; s <= drawn.stavecount; ++s) {
        if (!onpage(drawn, s, page)) continue;
        drawwhiteouts(drawn, session, s);
        drawfrontobjects(drawn, session, s);
    }
    return true;
}

bool renderpagetobitmap(const Tscore &score, const Tsession &session, int32_t page, Bitmap &bitmap)
{
    if (!renderprintbitmap(score, session, page, true)) return true;
    // The caller takes the picture; the print bitmap keeps the caller's old
    // one, which the next render paints over.
    whitepixels = nullptr;
    // Swapping spares a copy of the whole page. A caller that passes the same bitmap for each page
    // lets two pictures of equal size take turns.
    bitmap.swapimage(renderedprintbitmap());
    // Set even if usedib made the picture in colour, so printbitmap will print it as one bit.
    bitmap.setmonochrome(true);
    return false;
}


void takeprintbitmaprows(std::vector<uint8_t> &rows)
{
    Bitmap &bitmap = renderedprintbitmap();
    const int width = bitmap.width(), height = bitmap.height();
    // Rounded up to whole bytes: 1003 pixels take 126.
    const size_t rowbytes = (static_cast<size_t>(width) + 7) / 8;
    rows.resize(rowbytes * static_cast<size_t>(height));
    QImage &image = bitmap.image();
    for (int y = 0; y < height; ++y) {
        uint8_t *row = rows.data() + static_cast<size_t>(y) * rowbytes;
        bitmap.monochromerow(y, row);
        // The row is still in the cache: only the eight pixels behind a
        // byte with ink in it are whitened, where whitening the whole page
        // before the next one would write every pixel again.
        uint32_t *pixels = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (size_t b = 0; b < rowbytes; ++b) {
            // Eight bytes, or 64 pixels, are tested at once where that many are left in the row.
            // The last few are looked at singly, so the copy does not read past the row.
            if (b % 8 == 0 && b + 8 <= rowbytes) {
                uint64_t eight;
                std::memcpy(&eight, row + b, sizeof eight);
                if (eight == ~uint64_t(0)) {
                    // The loop's own step adds the eighth byte.
                    b += 7;
                    continue;
                }
            }
            if (row[b] == 0xFF) continue;
            const int x = static_cast<int>(b) * 8;
            // The last byte may reach past the picture: at width 1003 it starts at pixel 1000 and
            // only three pixels are filled.
            std::fill(pixels + x, pixels + std::min(x + 8, width), 0xFFFFFFFFu);
        }
    }
    // renderprintbitmap compares this address with its bitmap and skips whitening when they match.
    whitepixels = height > 0 ? image.constBits() : nullptr;
}

} // namespace sv
