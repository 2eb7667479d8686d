// Bitmap resources by name: the glyph, accidental and marker pictures
// compiled into the program (":/resources/glyphs/*.png"). Names are matched
// without regard to case, as resource names always were.
#pragma once

#include "platform/canvas.h"

#include <QImage>
#include <string>

namespace sv {

// The picture of that name; a null image when there is none.
QImage bitmapresource(const std::string &name);
bool hasbitmapresource(const std::string &name);
// The picture as a monochrome bitmap; empty when there is none.
Bitmap loadbitmapresource(const std::string &name);

} // namespace sv
