// The printers: the system's printers plus a built-in one that writes PDF
// files, so the list is never empty. One current printer with its settings
// (the "device mode": duplex, orientation, copies, output file) serves the
// program, and one print job at a time draws on it. Qt's print support stays
// inside this unit.
#pragma once

#include <QImage>
#include <QRect>

#include <string>
#include <vector>

class QPainter;
class QWidget;

namespace sv::platform {

inline constexpr const char *pdfprintername = "Print to PDF file";

// System printers, then the built-in PDF printer.
std::vector<std::string> printernames();
std::string defaultprintername();
bool isprinterinstalled(const std::string &name);
bool printersupportsduplex(const std::string &name);

// The current printer, created on first use on the default printer.
std::string currentprintername();
// Index of the current printer in printernames().
int currentprinterindex();
// Selects a printer with its driver's default settings; false when unknown.
bool selectprinter(const std::string &name);

// Duplex of the current printer: 1 simplex, 2 long side, 3 short side.
int currentduplex();
// False (and nothing changed) for 2 or 3 when the printer cannot print on both sides.
bool setcurrentduplex(int mode);

bool printerlandscape();
void setprinterlandscape(bool landscape);
// Whether the driver makes copies of each page itself, and how many it makes.
bool printercancopy();
void setprintercopies(int copies);
int printercopies();
// The file the built-in PDF printer writes; with none set no job starts on it.
void setprinteroutputfile(const std::string &path);
std::string printeroutputfile();
// A file named for one print only: forgotten when the print ends, so that
// the next print to a file asks again.
struct Tprintfileforone {
    bool named;
    ~Tprintfileforone()
    {
        if (named) setprinteroutputfile(std::string());
    }
};

// Page measures of the current printer in device pixels.
struct Pagemetrics {
    int dpix = 0, dpiy = 0;                  // pixels per inch
    int physicalwidth = 0, physicalheight = 0; // whole sheet
    int offsetx = 0, offsety = 0;            // unprintable left and top edges
    int printablewidth = 0, printableheight = 0;
};
Pagemetrics currentpagemetrics();
// Paper of the current printer, portrait measures in inches.
bool setprinterpapersize(double widthinches, double heightinches);
// Whether the driver answers the physical-page-size query (every Qt printer does).
bool printerknowsphysicalpage();

// One print job on the current printer. Coordinates are device pixels of
// the printable area (origin at its top-left corner).
// To the PDF printer the document is written beside its file and takes
// the file's place only when the job ends whole; a job cancelled or failed
// leaves a file of that name as it was.
bool startprintjob(const std::string &name);
bool printjobactive();
bool printernewpage();
struct Printjobend {
    int error = 0;          // the system's error number: the document is not in its file
    bool existed = false;   // a file of that name was there (and is as it was after a failure)
};
Printjobend endprintjob();
void cancelprintjob();
// How the last job's start or end went with its file.
Printjobend printjoboutcome();
// Copies the image one to one at (x, y); false when no job is running.
bool printerdrawimage(int x, int y, const QImage &image);
// Stretches the whole image onto the rectangle.
bool printerstretchimage(const QRect &dest, const QImage &image);
// The job's painter, for text and vector output; null when no job runs.
QPainter *printjobpainter();

// The driver's document properties for the current printer (paper,
// orientation ...), edited in place; false when cancelled.
bool editprinterproperties(QWidget *owner);
// The system's print dialog on the current printer, which takes the
// printer and settings chosen there; false when cancelled.
bool runprintdialog(QWidget *owner);

// Size of the screen in pixels (1024 x 768 without a screen).
QSize screenpixels();

// Drops the current printer and any job (tests).
void resetprinters();

} // namespace sv::platform
