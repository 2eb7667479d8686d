// A box of a rendered page written out as a one-bit picture: to the
// clipboard, into a bitmap, or to a picture file.
#pragma once

#include <QPoint>

#include <string>

namespace sv {

class Bitmap;

// Destinations, the save dialog's filter index for the file formats.
enum : int {
    pcclipboard = -1,
    pcbitmap = 0,
    pcbmp = 1,
    pcpcx = 2,
    pcgif = 3,
    pctiff = 4,
    pcpng = 5,
    pceps = 6,
    pcpcxconverter = 10
};

// Whether the picture converters sit in the program's folder; found once
// by findpictureconverters (in the folder given, for tests).
extern bool lfcpresent;
extern bool giffypresent;
void findpictureconverters(const std::string &folder = {});

// The picture last saved.
Bitmap &savedpicture();

// Copies the box between the corners (in any order) out of the source and
// hands it to the destination of the code. The file name's extension is
// made the format's; an extension of the right format in any case stays as
// the user wrote it. False for a box without thickness and after a failure
// message, and for the codes whose file only a converter makes.
bool picturesave(std::string filename, int code, const Bitmap &source, Bitmap *target, bool ask, QPoint a, QPoint b);

// The bitmap as a GIF file; with onebit it is made black and white first.
bool savegiffile(const std::string &filename, Bitmap &bitmap, bool onebit);

// The file name with the extension of the code; as picturesave names it.
std::string picturefilename(const std::string &filename, int code);

} // namespace sv
