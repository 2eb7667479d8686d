// The Print command of the window: the printer chosen by the settings, the
// print dialog, and the run with its progress box, Cancel and the Waiting
// mode; and page-image points turned into printer points.
#include "services/messages.h"
#include "window/mdichild.h"

#include "model/common.h"
#include "platform/printer.h"
#include "platform/shell.h"
#include "print/printrun.h"
#include "print/ui/formprint.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "window/progresswindows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <cstdio>

namespace sv {

namespace {

// Carries the progress calls of a print run to the box on screen. The box is held by reference and
// must outlive this object: in printchosenpages both are locals, and the box is declared first, so
// it is destroyed last.
class Tboxprogress : public Tprintprogress {
public:
    explicit Tboxprogress(TInfobox &box) : box_(box) {}
    void settext(const std::string &text) override { box_.settext(text); }
    void setfraction(double fraction) override
    {
        box_.setfraction(fraction);
        box_.refreshgauge();
    }
    bool cancelled() override
    {
        // A click on Cancel is seen only when the box's messages run.
        QApplication::processEvents();
        return box_.cancelled();
    }

private:
    TInfobox &box_;
};

} // namespace

// Runs the job for a choice already made and returns what runprintjob reports. The page sequence
// is built here for its number of sets, which picks the box's title; the job itself is given the
// choice, not the sequence.
bool TMDIChild::printchosenpages(const Tprintchoice &choice)
{
    const Tprintsequence q = buildpagesequence(choice, platform::printercancopy());
    QString caption = windowTitle();
    // The mark is 11 characters long and would otherwise end up in the job name: "Sonata.SVQ
    // (modified)" becomes "Sonata.SVQ".
    if (caption.endsWith(QStringLiteral(" (modified)"))) caption.chop(11);
    const std::string jobname = fromqstring(QFileInfo(caption).fileName());

    TInfobox box(this);
    if (q.sets <= 1) {
        box.setWindowTitle(toqstring(loadstr(msgprinting)));
    } else {
        char text[120];
        std::snprintf(text, sizeof text, loadstr(msgprintingcopy).c_str(), 1, q.sets);
        box.setWindowTitle(toqstring(text));
    }
    box.butCancel->show();
    box.show();
    setscreencursor(Qt::WaitCursor);
    // cancelled() lets queued events run in the middle of the job, so the window can receive input
    // before runprintjob returns. The Waiting mode therefore has to be set before the run starts.
    setmode(emwaiting);
    Tboxprogress progress(box);
    bool sent = false;
    try {
        sent = runprintjob(score(), session(), choice, jobname, &progress);
    } catch (...) {
        // The cursor and the mode are put back on this path too, before the exception goes on to
        // the caller. Otherwise the window would stay in the Waiting mode.
        setscreencursor(0);
        setmode(emmusic);
        throw;
    }
    setscreencursor(0);
    setmode(emmusic);
    return sent;
}

// The printer is prepared first, then the dialog is asked, then a file name if the chosen printer
// writes to a file. Giving up at either question returns before the job starts.
void TMDIChild::acPrintExecute()
{
    if (noprinter()) {
        showmessagebox(loadstr(msgnoprinter), loadstr(msgnoprinterdriver), mterror, mbok);
        return;
    }
    // With debug option 8 on, the printer is left as it stands: no reset, no orientation and no
    // default from the settings.
    if (!debugoption('8')) {
        if (printerresets) resetprinter();
        platform::setprinterlandscape(score().pagesetup.orientation == 1);
        const std::string name = readsettingstring("Printer", "Default", "");
        // A stored name whose printer is not installed is passed over, and the selection stays as
        // it was.
        if (!name.empty() && platform::isprinterinstalled(name)) platform::selectprinter(name);
    }
    Tprintchoice choice;
    if (!askprintchoice(score(), session(), document().path, shownpage, choice, this)) return;
    const std::vector<std::string> names = platform::printernames();
    // An index outside the list, such as -1, stands for the current printer, so that one's name is
    // compared instead.
    const bool tofile = (choice.printerindex >= 0 && size_t(choice.printerindex) < names.size()
                             ? names[size_t(choice.printerindex)]
                             : platform::currentprintername()) == platform::pdfprintername;
    if (tofile) {
        // The PDF printer writes a file: the user names it, as for any file.
        const std::string &path = document().path;
        const QFileInfo score(toqstring(path));
        // The score's own name and folder are proposed only if it has a real name and its folder
        // exists. Otherwise the proposal is "NoName" in the documents folder.
        const bool named = !path.empty() && path.compare(0, 6, "NoName") != 0 && path != autosavefilename() &&
                           score.absoluteDir().exists();
        const QString suffix = score.suffix();
        // The new suffix follows the case of the old one: "song.svq" proposes "song.pdf",
        // "SONG.SVQ" proposes "SONG.PDF". A missing or mixed-case suffix gives ".PDF".
        const bool lower = !suffix.isEmpty() && suffix == suffix.toLower();
        const std::string proposed = fromqstring((named ? score.completeBaseName() : QStringLiteral("NoName")) +
                                                 (lower ? QStringLiteral(".pdf") : QStringLiteral(".PDF")));
        const std::string folder = named ? fromqstring(score.absolutePath()) : platform::documentsfolderpath();
        const std::string file = printfiledialog ? printfiledialog(proposed, folder) : std::string();
        if (file.empty()) return;
        platform::setprinteroutputfile(file);
    }
    // This must be a named local: it then lives until printchosenpages has returned, where a
    // temporary would end before the run.
    const platform::Tprintfileforone forget{tofile};
    printchosenpages(choice);
}

// Scales the point from the image to the printable area and then shifts it by the margins. With an
// image 1000 wide, w 2000 and ox 50, x 500 becomes 500 * 2000 / 1000 + 50 = 1050.
QPoint TMDIChild::imagetoprinterpoint(int32_t x, int32_t y, bool facing) const
{
    int32_t resx = 0, resy = 0;
    pagedata.resolution(resx, resy);
    const Tpagesetup &p = score().pagesetup;
    const double w = (p.width - p.leftm - p.rightm - p.gutm) * resx;
    const double h = (p.height - p.topm - p.botm - p.headm - p.footm) * resy;
    double ox = (p.leftm + p.gutm) * resx - pagedata.pagemeasure(3, 2);
    // On a facing page the gutter is taken off the left offset again. The width w stays without
    // it, so the scale is the same for both kinds of page.
    if (p.facing && facing) ox -= p.gutm * resx;
    const double oy = (p.topm + p.headm) * resy - pagedata.pagemeasure(2, 2);
    // An empty image counts as one pixel, which keeps the divisions below from dividing by zero.
    const int pw = std::max(1, pageimage.width()), ph = std::max(1, pageimage.height());
    return QPoint(int(roundeven(x * w / pw + ox)), int(roundeven(y * h / ph + oy)));
}

} // namespace sv
