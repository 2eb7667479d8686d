// A page bitmap onto the printer: placed at a point in printer pixels and
// stretched to a size, through the BMP stream and the tiled printer, the
// tiled printer alone, or the driver's own stretching.
#pragma once

#include "print/printdib.h"

#include <cstdint>
#include <span>

namespace sv {

class Bitmap;

// Setting Options/PrintAlgo2: every page goes through the BMP stream.
extern bool printalgo2;

// The current print job's printer as a tile device.
Tprintdevice &printerdevice();

void printbitmap(const Bitmap &bitmap, int x, int y, int width, int height);
void printbitmapviastream(const Bitmap &bitmap, int x, int y, int width, int height);
// The bitmap in its BMP file form read back as a device-independent bitmap.
bool bitmaptodib(const Bitmap &bitmap, Tdib &dib, int &width, int &height);
// One BMP file image from the start of the bytes; refuses pixel blocks
// under 32 bytes.
bool loadbmpfromstream(std::span<const uint8_t> stream, Tdib &dib, int &width, int &height);

void resetbitmapoutput();

} // namespace sv
