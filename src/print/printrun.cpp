/*
 * Turns the print dialog's answers into a list of sheets and sends them to the printer one by one.
 * The list depends on whether the driver makes copies, so the printer is selected first; the
 * limits are checked before the paper size is changed. Each sheet is then rendered into a shared
 * bitmap, placed by the margins and sent, with slanted strokes drawn separately where the page
 * allows it. The flags that steer this are globals, set anew for each sheet and cleared when the
 * job ends.
 */
#include "print/printrun.h"

#include "documents/writefailure.h"
#include "model/common.h"
#include "model/score.h"
#include "platform/printer.h"
#include "print/bitmapoutput.h"
#include "print/obliquestrokes.h"
#include "print/pagerender.h"
#include "print/printlib.h"
#include "render/draw.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/rounding.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/uihooks.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace sv {

std::string copiestext(int copies)
{
    // The texts for one to five copies have consecutive numbers, so 3 copies loads msgonecopy + 2;
    // other counts are written as a figure.
    if (copies >= 1 && copies <= 5) return loadstr(msgonecopy + copies - 1);
    return std::to_string(copies) + loadstr(msgwordcopies);
}

std::string printstatustext(const Tprintchoice &c)
{
    std::string s = loadstr(msgprint) + " " + copiestext(c.copies) + " of";
    switch (c.rangekind) {
    case 1: s += loadstr(msgcurrentpage) + std::to_string(c.currentpage) + ")"; break;
    case 2:
        s += loadstr(msgwordpagefrom) + std::to_string(c.frompage) + loadstr(msgwordtopage) + std::to_string(c.topage);
        break;
    default: s += loadstr(msgwholescore); break;
    }
    if (!c.collate) s += loadstr(msguncollated);
    if (c.reversed) s += loadstr(msgreverseorder);
    if (c.parity == 1) s += loadstr(msgoddpagesonly);
    if (c.parity == 2) s += loadstr(msgevenpagesonly);
    return s + ".";
}

std::string pdfrangequestion(int first, int last, int pagecount)
{
    char buffer[200];
    // Tested before the single page, so a score of one page gets the whole-score wording.
    if (first == 1 && last == pagecount)
        std::snprintf(buffer, sizeof buffer, loadstr(msgpdfwholescore).c_str(), pagecount,
                      pluralsuffix(pagecount).c_str());
    else if (first == last)
        std::snprintf(buffer, sizeof buffer, loadstr(msgpdfonepage).c_str(), first);
    else
        std::snprintf(buffer, sizeof buffer, loadstr(msgpdfpages).c_str(), first, last);
    return buffer + loadstr(msgokquestion);
}

// Copies come from repeating the whole range (sets) when collated, or each page (repeats) when
// not. Pages 1 to 3 in two copies give 1 2 3 1 2 3 collated and 1 1 2 2 3 3 uncollated. Page
// numbers are not checked against the score here; runprintjob does that.
Tprintsequence buildpagesequence(const Tprintchoice &c, bool drivercancopy)
{
    Tprintsequence q;
    const bool evenonly = c.parity == 2, oddonly = c.parity == 1;
    switch (c.rangekind) {
    case 1: q.first = q.last = c.currentpage; break;
    case 2: q.first = c.frompage; q.last = c.topage; break;
    default: q.first = 1; q.last = c.pagecount; break;
    }
    q.collate = c.collate;
    if (c.reversed) std::swap(q.first, q.last);
    // One page has no order to keep, so its copies become repeats, which the driver may take over
    // below.
    if (q.first == q.last) q.collate = false;
    q.sets = q.collate ? c.copies : 1;
    q.repeats = q.collate ? 1 : c.copies;
    // The driver takes over repeats but not sets: two uncollated copies of 1 to 3 become the list
    // 1 2 3 with drivercopies 2, while collated copies stay in the list with drivercopies 1.
    if (drivercancopy) {
        q.drivercopies = q.repeats;
        q.repeats = 1;
    }
    const int step = c.reversed ? -1 : 1;
    const int lo = std::min(q.first, q.last), hi = std::max(q.first, q.last);
    for (int set = 0; set < q.sets; ++set) {
        for (int p = q.first; p >= lo && p <= hi; p += step) {
            const bool odd = p % 2 != 0;
            // Parity filters page numbers, not places in the list: 2 to 5 with even only gives 2
            // and 4.
            if ((odd && !evenonly) || (!odd && !oddonly))
                for (int r = 0; r < q.repeats; ++r) q.pages.push_back(p);
        }
    }
    return q;
}

namespace {

// The window is open exactly as long as this object lives. The fraction is dropped, since
// setfraction keeps its empty base version.
class Tinfosimpleprogress : public Tprintprogress {
public:
    Tinfosimpleprogress() { uihooks().showinfosimple(); }
    ~Tinfosimpleprogress() override { uihooks().closeinfosimple(); }
    void settext(const std::string &text) override { uihooks().setinfosimplemessage(text); }
    bool cancelled() override { return uihooks().infosimplecancelled(); }
};

} // namespace

// True does not prove that a sheet came out: it is also returned when no page is left to print and
// when the user cancels.
bool runprintjob(Tscore &score, const Tsession &session, const Tprintchoice &choice, const std::string &documentname,
                 Tprintprogress *progress)
{
    const Tpagesetup &ps = score.pagesetup;
    const std::vector<std::string> names = platform::printernames();
    // An index outside the list, such as the default -1, keeps the current printer.
    if (choice.printerindex >= 0 && choice.printerindex < static_cast<int>(names.size()) &&
        choice.printerindex != platform::currentprinterindex()) {
        if (printerresets) resetprinter();
        platform::selectprinter(names[choice.printerindex]);
    }
    const Tprintsequence q = buildpagesequence(choice, platform::printercancopy());
    // A page the score does not have would come out as a blank sheet; a
    // choice that holds none of its pages starts no job.
    std::vector<int> pages;
    for (const int page : q.pages)
        if (page >= 1 && page <= int(score.scorepagecount)) pages.push_back(page);
    if (pages.empty()) return true;
    if (!checkprinterlimits(score)) return false;
    // Past the check against the printer's own paper, the job is on the
    // score's paper where the driver can take it.
    platform::setprinterpapersize(std::min(ps.width, ps.height), std::max(ps.width, ps.height));

    // Read again because the paper size has changed since the limits check; the resolution and
    // offsets below come from this data.
    pagedata.refreshfromprinter();
    int32_t xdpi = 0, ydpi = 0;
    pagedata.resolution(xdpi, ydpi);
    platform::setprintercopies(q.drivercopies);
    platform::setprinterlandscape(ps.orientation == 1);
    const double w = ps.width - ps.leftm - ps.rightm - ps.gutm;
    const double h = ps.height - ps.topm - ps.botm;
    // Debug letter 8 renders every page but sends nothing to the printer.
    const bool dryrun = debugoption('8');
    // Debug letter 0 reports the print bitmap's size.
    const QSize bitmapsize = printbitmapsize(score);
    if (debugoption('0'))
        showinfomessage(loadstr(msgprinttryingbitmap) + std::to_string(bitmapsize.width()) + " x " +
                        std::to_string(bitmapsize.height()));
    // A document to a file that cannot be written says why.
    const auto failed = [](const platform::Printjobend &outcome) {
        // Without an error code no message is shown, but the run still returns false.
        if (outcome.error)
            reportwritefailure(loadstr(msgcreatepdf), platform::printeroutputfile(), outcome.error, outcome.existed);
        return false;
    };
    if (!dryrun && !platform::startprintjob(loadstr(msgprintjobprefix) + documentname))
        return failed(platform::printjoboutcome());
    // Declared after the start, so a refused job is not ended here, while every later way out,
    // exceptions included, ends it and clears the flags. After a normal run this is the second
    // call of endprintjob, and a dry run reaches it with no job started, so that function must
    // bear both.
    struct Endjob {
        ~Endjob()
        {
            platform::endprintjob();
            pagehaswhiteouts = printerstrokes = false;
        }
    } endjob;
    // The area inside margins and gutter, in dots: 8.5 inches less two margins of 0.5 and a gutter
    // of 0.25 is 7.25, or 4350 dots at 600 dpi.
    const int destwidth = static_cast<int>(roundeven(w * xdpi)), destheight = static_cast<int>(roundeven(h * ydpi));
    const int offsetx = static_cast<int>(pagedata.pagemeasure(3, 2)), offsety = static_cast<int>(pagedata.pagemeasure(2, 2));

    const int count = static_cast<int>(pages.size());
    std::unique_ptr<Tinfosimpleprogress> ownprogress;
    // ownprogress holds the window this run opens itself; it stays empty when the caller passes a
    // progress.
    if (!progress) progress = (ownprogress = std::make_unique<Tinfosimpleprogress>()).get();
    for (int k = 0; k < count; ++k) {
        const int page = pages[size_t(k)];
        char text[80];
        std::snprintf(text, sizeof text, loadstr(msgpreparingpage).c_str(), k + 1, count);
        progress->settext(text);
        // Without white-outs on the page, slanted strokes go to the printer
        // at its own resolution rather than through the bitmap.
        // Debug letter 2 keeps them in the bitmap.
        pagehaswhiteouts = pagewhiteouts(score, page);
        printerstrokes = !pagehaswhiteouts && !dryrun && !debugoption('2');
        // Leaves the loop, not the function, so that a job with sheets already sent is still ended
        // below and its outcome read.
        if (!renderprintbitmap(score, session, page, false, loadstr(msgprintingproblem))) {
            if (debugoption('0')) showinfomessage(loadstr(msgprintbitmapnomemory));
            break;
        }
        if (k == 0 && debugoption('0'))
            showinfomessage(loadstr(msgprintcreatedbitmap) + std::to_string(renderedprintbitmap().width()) + " x " +
                            std::to_string(renderedprintbitmap().height()));
        // Counted along the sequence: counting from the first page number
        // goes below 1 for a reversed range and past the end for copies.
        std::snprintf(text, sizeof text, loadstr(msgprintingpage).c_str(), k + 1, count);
        progress->settext(text);
        progress->setfraction(double(k + 1) / count);
        if (!dryrun) {
            // The gutter lies on the left, but on the right for even pages of a facing layout.
            // With a left margin of 0.5, a gutter of 0.25, 600 dpi and an offset of 100, page 3
            // starts at 450 - 100 = 350 and page 2 at 300 - 100 = 200.
            const bool leftpage = ps.facing && page % 2 == 0;
            const int x = static_cast<int>(roundeven((leftpage ? ps.leftm : ps.leftm + ps.gutm) * xdpi)) - offsetx;
            const int y = static_cast<int>(roundeven(ps.topm * ydpi)) - offsety;
            const Bitmap &bitmap = renderedprintbitmap();
            if (debugoption('1')) platform::printerstretchimage(QRect(x, y, destwidth, destheight), bitmap.tomonochrome());
            else printbitmap(bitmap, x, y, destwidth, destheight);
            if (printerstrokes) printobliquelines(score, page);
        }
        // Cancel is looked at before the next sheet, so none comes out blank.
        if (progress->cancelled()) {
            // Closes the run's own window before the message box opens. progress dangles from here
            // on, so it must not be used again before the return.
            ownprogress.reset();
            showmessagebox(loadstr(msgprintingcaption), loadstr(msgprintingaborted), mtwarning, mbok);
            return true;
        }
        // A new sheet is asked for between pages but not after the last, which would add a blank
        // one.
        if (!dryrun && k != count - 1) platform::printernewpage();
    }
    // Ended here and not left to endjob, because a destructor could not hand the error back to the
    // caller.
    if (!dryrun && platform::endprintjob().error) return failed(platform::printjoboutcome());
    return true;
}


} // namespace sv
