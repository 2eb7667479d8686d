// PCX picture files: the monochrome page pictures of the picture export,
// and a general writer of 1, 8 and 24 bit pictures in four layouts.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

namespace sv {

class Bitmap;

// Makes the bitmap monochrome and writes rows 0 to height - 1 of it, each
// ceil(width / 8) bytes, run-length encoded, under a version 2 header. The
// comment is not written. Raises Einouterror when the file cannot be written.
bool writepcx(const std::string &filename, Bitmap &bitmap, int width, int height, const std::string &comment);

// Layout 1: one plane of bit 0 of each palette index; 2: four one-bit planes
// of index bits 0 to 3; 3: one plane of the indexes; 4: red, green and blue
// planes. Layouts 1 to 3 take palette pictures (one bit or indexed), layout 4
// any. A version 5 header; the 256-colour map follows the rows. Raises
// Einouterror when the file cannot be written or the picture does not fit.
void savepcxfile(const std::string &filename, const QImage &bitmap, int layout);

} // namespace sv
