// A closed score window leaves its page image's memory to the next one.
#pragma once

#include "platform/canvas.h"

namespace sv {

// Keeps the image for the next window whose page is of the same size; the
// bitmap is left empty.
void parkpageimage(Bitmap &image);

} // namespace sv
