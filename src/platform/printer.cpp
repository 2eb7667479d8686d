#include "platform/printer.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace sv::platform {

namespace {

std::unique_ptr<QPrinter> printer;
std::string printername;

bool ispdf(const std::string &name) { return name == pdfprintername; }

void makeprinter(const std::string &name)
{
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printername = name;
    if (ispdf(name)) {
        printer->setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer->setPrinterName(QString::fromStdString(name));
    }
    printer->setDuplex(QPrinter::DuplexNone);
}

} // namespace

std::vector<std::string> printernames()
{
    std::vector<std::string> names;
    for (const QString &n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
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

QPrinter &currentprinter()
{
    if (!printer) makeprinter(defaultprintername());
    return *printer;
}

std::string currentprintername()
{
    currentprinter();
    return printername;
}

bool selectprinter(const std::string &name)
{
    if (!isprinterinstalled(name)) return false;
    makeprinter(name);
    return true;
}

int currentduplex()
{
    switch (currentprinter().duplex()) {
    case QPrinter::DuplexLongSide: case QPrinter::DuplexAuto: return 2;
    case QPrinter::DuplexShortSide: return 3;
    default: return 1;
    }
}

bool setcurrentduplex(int mode)
{
    QPrinter &p = currentprinter();
    if (mode == 1) {
        p.setDuplex(QPrinter::DuplexNone);
        return true;
    }
    if ((mode != 2 && mode != 3) || !printersupportsduplex(printername)) return false;
    p.setDuplex(mode == 2 ? QPrinter::DuplexLongSide : QPrinter::DuplexShortSide);
    return true;
}

Pagemetrics currentpagemetrics()
{
    QPrinter &p = currentprinter();
    Pagemetrics m;
    m.dpix = p.logicalDpiX();
    m.dpiy = p.logicalDpiY();
    const QPageLayout layout = p.pageLayout();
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

QPagedPaintDevice &currentprinterdevice()
{
    return currentprinter();
}

bool currentlandscape()
{
    return currentprinter().pageLayout().orientation() == QPageLayout::Landscape;
}

void setcurrentlandscape(bool on)
{
    currentprinter().setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void resetprinters()
{
    printer.reset();
    printername.clear();
}

} // namespace sv::platform
