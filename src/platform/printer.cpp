/*
 * Keeps one current printer and at most one active job on it, on top of Qt's printing classes. The
 * printer is made at first use from the default name and replaced when another is selected. A job
 * runs from startprintjob through page and image calls to endprintjob or cancelprintjob. A PDF job
 * is painted into a work file, which is committed only after it is found complete. The state is
 * shared without a lock, so the calls belong on one thread.
 */
#include "platform/printer.h"

#include "platform/files.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace sv::platform {

namespace {

// Declared before jobpainter, so that at exit the painter, which draws on it, is destroyed first.
std::unique_ptr<QPrinter> printer;
std::unique_ptr<QPainter> jobpainter;
std::unique_ptr<Wholefile> jobfile;
// Zero means no error. Kept after the job, with jobexisted, for printjoboutcome.
int joberror = 0;
bool jobexisted = false;
// The user's file name, held while the printer's output name points at the work file.
QString jobtarget;
std::string printername;
std::string outputfile;

bool ispdf(const std::string &name) { return name == pdfprintername; }

// A painter must not outlive its device, so it goes before the printer is replaced. The new
// printer starts from Qt's defaults: orientation, paper size and copies set earlier are gone.
void makeprinter(const std::string &name)
{
    jobpainter.reset();
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printername = name;
    if (ispdf(name)) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        // A laser printer's resolution keeps the tiles of a page small.
        printer->setResolution(300);
        printer->setOutputFileName(QString::fromStdString(outputfile));
    } else {
        printer->setPrinterName(QString::fromStdString(name));
    }
    printer->setDuplex(QPrinter::DuplexNone);
}

// The reference holds until the next makeprinter or resetprinters.
QPrinter &current()
{
    if (!printer) makeprinter(defaultprintername());
    return *printer;
}

} // namespace

std::vector<std::string> printernames()
{
    std::vector<std::string> names;
    for (const QString &n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
    // Added last, so the list is not empty even on a system without printers.
    names.push_back(pdfprintername);
    return names;
}

std::string defaultprintername()
{
    const QString d = QPrinterInfo::defaultPrinterName();
    return d.isEmpty() ? std::string(pdfprintername) : d.toStdString();
}

bool isprinterinstalled(const std::string &name)
{
    for (const std::string &n : printernames())
        if (n == name) return true;
    return false;
}

bool printersupportsduplex(const std::string &name)
{
    if (ispdf(name) || !isprinterinstalled(name)) return false;
    const QList<QPrinter::DuplexMode> modes = QPrinterInfo::printerInfo(QString::fromStdString(name)).supportedDuplexModes();
    return modes.contains(QPrinter::DuplexLongSide) || modes.contains(QPrinter::DuplexShortSide) ||
           modes.contains(QPrinter::DuplexAuto);
}

std::string currentprintername()
{
    // Called for its effect: making the printer is what fills in printername.
    current();
    return printername;
}

// Gives -1 when the current printer is no longer among the installed ones.
int currentprinterindex()
{
    const std::vector<std::string> names = printernames();
    const std::string name = currentprintername();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Choosing the printer that is already current still makes it anew and so drops its settings.
bool selectprinter(const std::string &name)
{
    if (!isprinterinstalled(name)) return false;
    makeprinter(name);
    return true;
}

// 1 is one-sided, 2 turns on the long side, 3 on the short side. Automatic duplex is reported as
// 2.
int currentduplex()
{
    switch (current().duplex()) {
    case QPrinter::DuplexLongSide: case QPrinter::DuplexAuto: return 2;
    case QPrinter::DuplexShortSide: return 3;
    default: return 1;
    }
}

bool setcurrentduplex(int mode)
{
    QPrinter &p = current();
    if (mode == 1) {
        p.setDuplex(QPrinter::DuplexNone);
        return true;
    }
    // A refused mode leaves the setting as it was. printername is filled in by now, thanks to
    // current() above.
    if ((mode != 2 && mode != 3) || !printersupportsduplex(printername)) return false;
    p.setDuplex(mode == 2 ? QPrinter::DuplexLongSide : QPrinter::DuplexShortSide);
    return true;
}

bool printerlandscape() { return current().pageLayout().orientation() == QPageLayout::Landscape; }

void setprinterlandscape(bool landscape)
{
    current().setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The PDF writer has no copies of its own: Qt would repeat the pages itself.
bool printercancopy() { return !ispdf(currentprintername()) && current().supportsMultipleCopies(); }

void setprintercopies(int copies) { current().setCopyCount(copies < 1 ? 1 : copies); }

int printercopies() { return current().copyCount(); }

void setprinteroutputfile(const std::string &path)
{
    // Remembered even while another printer is current; makeprinter uses it when the PDF printer
    // is selected later.
    outputfile = path;
    if (printer && ispdf(printername)) printer->setOutputFileName(QString::fromStdString(path));
}

std::string printeroutputfile() { return current().outputFileName().toStdString(); }

Pagemetrics currentpagemetrics()
{
    QPrinter &p = current();
    Pagemetrics m;
    m.dpix = p.logicalDpiX();
    m.dpiy = p.logicalDpiY();
    const QPageLayout layout = p.pageLayout();
    // Both rectangles are in dots at the printer's resolution: at 300 dots an inch, a page 8
    // inches wide gives 2400. The offsets are the margins left of and above the printable part.
    const QRect full = layout.fullRectPixels(p.resolution());
    const QRect paint = layout.paintRectPixels(p.resolution());
    m.physicalwidth = full.width();
    m.physicalheight = full.height();
    m.offsetx = paint.x();
    m.offsety = paint.y();
    m.printablewidth = paint.width();
    m.printableheight = paint.height();
    return m;
}

bool setprinterpapersize(double widthinches, double heightinches)
{
    // The orientation is read first and set again afterwards, so a new paper size does not change
    // it.
    const bool landscape = printerlandscape();
    const bool done = current().setPageSize(QPageSize(QSizeF(widthinches, heightinches), QPageSize::Inch));
    setprinterlandscape(landscape);
    return done;
}

bool printerknowsphysicalpage() { return current().pageLayout().isValid(); }

namespace {

// A PDF document is whole when it ends as the writer ends it, its last
// cross-reference inside the file: a write refused part way loses the end.
bool wholepdf(const std::string &path)
{
    std::string text, problem;
    if (!readsmallfile(path, int64_t(1) << 32, text, problem)) return false;
    // Searched from the back, since these words may also occur earlier in the file; what counts is
    // the last marker and the startxref before it.
    const size_t end = text.rfind("%%EOF");
    const size_t at = text.rfind("startxref", end);
    if (end == std::string::npos || at == std::string::npos) return false;
    // Only line ends may follow the five characters of "%%EOF".
    if (text.find_first_not_of("\r\n", end + 5) != std::string::npos) return false;
    // Skips the nine characters of "startxref" and reads the offset after it. Without digits the
    // result is 0, which is refused; an offset of 1234 needs startxref to lie beyond byte 1234.
    const unsigned long long xref = std::strtoull(text.c_str() + at + 9, nullptr, 10);
    return xref > 0 && xref < at;
}

} // namespace

bool startprintjob(const std::string &name)
{
    QPrinter &p = current();
    jobpainter.reset();
    jobfile.reset();
    joberror = 0;
    jobexisted = false;
    p.setDocName(QString::fromStdString(name));
    // The PDF printer writes only where the user said.
    if (ispdf(printername) && p.outputFileName().isEmpty()) return false;
    if (ispdf(printername)) {
        jobfile = std::make_unique<Wholefile>(p.outputFileName().toStdString());
        // Copied out before the file object is dropped, so printjoboutcome can still tell why the
        // start failed.
        joberror = jobfile->error();
        jobexisted = jobfile->existed();
        if (joberror) {
            jobfile.reset();
            return false;
        }
        // The real name is saved before the work path replaces it, and both happen before begin,
        // which opens the output.
        jobtarget = p.outputFileName();
        p.setOutputFileName(QString::fromStdString(jobfile->workpath()));
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&p)) {
        // A failed begin leaves no job: the user's file name goes back to the printer and the work
        // file is given up.
        if (jobfile) p.setOutputFileName(jobtarget);
        jobfile.reset();
        return false;
    }
    jobpainter = std::move(painter);
    return true;
}

bool printjobactive() { return jobpainter != nullptr; }

bool printernewpage() { return jobpainter && printer->newPage(); }

namespace {

// Why the writer could not finish: what a further write to the work file
// meets (a full disk, a size limit), else a disk error.
int whywritefailed(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return errno;
    // More than a block's slack, so that a full disk says so.
    const std::string probe(size_t(1) << 18, '\0');
    const ssize_t n = ::write(fd, probe.data(), probe.size());
    // errno is read before close can change it. If the probe is written after all, even in part,
    // the cause stays unknown and EIO stands for it.
    const int error = n < 0 ? errno : EIO;
    ::close(fd);
    return error;
}

} // namespace

Printjobend endprintjob()
{
    // Ending the painter makes Qt finish the document, so it must come before the work file is
    // examined.
    const bool ended = jobpainter && jobpainter->end();
    jobpainter.reset();
    // Starts from the error startprintjob left, so ending a job that never began still reports
    // why.
    Printjobend result{joberror, jobexisted};
    if (jobfile) {
        current().setOutputFileName(jobtarget);
        // The probe adds bytes to the work file, which does no harm here because this branch never
        // commits it.
        if (!ended || !wholepdf(jobfile->workpath())) result.error = whywritefailed(jobfile->workpath());
        else if (!jobfile->commit()) result.error = jobfile->error();
        jobfile.reset();
    }
    joberror = result.error;
    return result;
}

// Holds its answer until the next startprintjob; cancelling does not change it.
Printjobend printjoboutcome() { return {joberror, jobexisted}; }

void cancelprintjob()
{
    if (jobpainter) jobpainter->end();
    jobpainter.reset();
    // The output name is put back as in endprintjob, but the work file is dropped without a
    // commit.
    if (jobfile) current().setOutputFileName(jobtarget);
    jobfile.reset();
}

bool printerdrawimage(int x, int y, const QImage &image)
{
    if (!jobpainter) return false;
    jobpainter->drawImage(QPoint(x, y), image);
    return true;
}

bool printerstretchimage(const QRect &dest, const QImage &image)
{
    if (!jobpainter) return false;
    jobpainter->drawImage(dest, image);
    return true;
}

// Borrowed: null without a job, and not to be kept past the job's end.
QPainter *printjobpainter() { return jobpainter.get(); }

bool editprinterproperties(QWidget *owner)
{
    // The dialog works on the current printer itself, so accepted settings need no copying back.
    QPageSetupDialog dialog(&current(), owner);
    return dialog.exec() == QDialog::Accepted;
}

bool runprintdialog(QWidget *owner)
{
    QPrintDialog dialog(&current(), owner);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The user may have picked another printer or output to a file, so the stored names are
    // brought into line with the printer; otherwise currentprintername would still give the old
    // one.
    if (current().outputFormat() == QPrinter::PdfFormat) {
        printername = pdfprintername;
        outputfile = current().outputFileName().toStdString();
    } else {
        printername = current().printerName().toStdString();
    }
    return true;
}

QSize screenpixels()
{
    // Without a GUI application there is no screen to ask, so the fixed size below is given, as it
    // is for a missing or zero-sized screen.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()) {
        const QSize s = QGuiApplication::primaryScreen()->size();
        if (s.width() > 0 && s.height() > 0) return s;
    }
    return QSize(1024, 768);
}

// The painter goes before the printer it draws on. The next use starts again from the default
// printer.
void resetprinters()
{
    jobpainter.reset();
    jobfile.reset();
    printer.reset();
    printername.clear();
    outputfile.clear();
}

} // namespace sv::platform
