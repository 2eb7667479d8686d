// Four small services of one unit: the grey threshold that turns a scanned
// 8-bit picture into black and white, the folder a file dialog starts in,
// claiming a favourite-font slot by name, and the text form of a stave's
// percussion map used by the score format and the stave dialog.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

namespace sv {

// A percussion map: 16 rows of MIDI keys for the stave positions -5..7.
using Tpercmap = uint8_t[16][13];

// The threshold (16 t + 32, t = 0..15) whose dark runs look most like
// printed lines; 128 for a picture smaller than 500 x 500, 160 when no
// class scores.
int32_t monochromethreshold(const QImage &picture);
// Every pixel below the threshold becomes 0, every other 255; the picture
// becomes 8-bit grey.
void thresholdbitmap(QImage &picture, int32_t threshold);

// kind 0 scores, 1 MIDI files, 2 pictures, 3 scans: the fixed folder of the
// kind when set, else its last-used folder; the documents folder when that
// does not exist, empty when even that cannot be found.
std::string userfolderpath(int kind);

// 0 when a favourite already has the name (case ignored); else the number
// n of the highest entry still titled "FONT n", which takes the name and
// the font; -1 when none is free.
int claimfavouritefont(const std::string &name, const std::string &fontname, int32_t size, uint8_t style);

// Comma list of row x 100000 + position x 1000 + key + 20000 for every
// non-zero key; empty for an empty map.
std::string percmaptotext(const Tpercmap &map);
// Clears the map and stores every well-formed value of the text; quotes,
// parentheses and brackets are ignored, values out of range skipped.
void texttopercmap(const std::string &text, Tpercmap &map);
bool percmapsequal(const Tpercmap &a, const Tpercmap &b);

} // namespace sv
