// The printers: the system's printers plus a built-in one that writes PDF
// files, so the list is never empty. One current printer with its settings
// (the "device mode": duplex, orientation, output file) serves the program.
#pragma once

#include <string>
#include <vector>

class QPagedPaintDevice;
class QPrinter;

namespace sv::platform {

inline constexpr const char *pdfprintername = "Print to PDF file";

// System printers, then the built-in PDF printer.
std::vector<std::string> printernames();
std::string defaultprintername();
bool isprinterinstalled(const std::string &name);
bool printersupportsduplex(const std::string &name);

// The current printer, created on first use on the default printer. Qt's
// print support is private to this unit: the core draws on the printer as a
// paint device; only windows (sv_ui) may use the QPrinter itself.
QPrinter &currentprinter();
QPagedPaintDevice &currentprinterdevice();
std::string currentprintername();
// Selects a printer with its driver's default settings; false when unknown.
bool selectprinter(const std::string &name);

// Duplex of the current printer: 1 simplex, 2 long side, 3 short side.
int currentduplex();
// False (and nothing changed) for 2 or 3 when the printer cannot print on both sides.
bool setcurrentduplex(int mode);

// Orientation of the current printer's page.
bool currentlandscape();
void setcurrentlandscape(bool on);

// Page measures of the current printer in device pixels.
struct Pagemetrics {
    int dpix = 0, dpiy = 0;                  // pixels per inch
    int physicalwidth = 0, physicalheight = 0; // whole sheet
    int offsetx = 0, offsety = 0;            // unprintable left and top edges
    int printablewidth = 0, printableheight = 0;
};
Pagemetrics currentpagemetrics();

// Drops the current printer (tests).
void resetprinters();

} // namespace sv::platform
