// What the program knows of the printer's page: resolution, paper size,
// the offsets of the printable area and the unprintable strips at the right
// and the bottom, all in device pixels of the last refresh. One instance,
// `pagedata`, serves the whole program.
#pragma once

#include <cstdint>

namespace sv {

// Setting Options/PrinterResets: refreshes reselect the printer with its
// driver's defaults first.
extern bool printerresets;
// Setting Options/Units: 0 inches, anything else millimetres.
extern uint8_t unitsoption;

class Tpagedata {
public:
    // False only when the driver cannot tell the physical page size; the
    // resolutions are read before that.
    bool refreshfromprinter();
    bool setlandscape(uint8_t flag);
    bool landscape() const { return landscape_; }
    void resolution(int32_t &x, int32_t &y) const;
    // Selectors: 0 physical width, 1 physical height, 2 top offset, 3 left
    // offset, 4 right margin, 5 bottom margin. Units: 0 millimetres,
    // 1 inches to the thousandth, 2 device pixels.
    double pagemeasure(uint8_t selector, uint8_t unit) const;
    double xtounits(int32_t pixels, uint8_t unit) const;
    double ytounits(int32_t pixels, uint8_t unit) const;

    int32_t xresolution = 0;
    int32_t yresolution = 0;
    int32_t physicalwidth = 0;
    int32_t physicalheight = 0;
    int32_t offsetx = 0;
    int32_t offsety = 0;
    int32_t rightmargin = 0;
    int32_t bottommargin = 0;

private:
    bool landscape_ = false;
};

extern Tpagedata pagedata;

// A zero-filled portrait page data; the settings above at their defaults.
void resetpagedata();

} // namespace sv
