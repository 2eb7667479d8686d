// Scanner noise on one-bit pictures: lone white pixels closed in by black.
#pragma once

class QImage;

namespace sv {

// Counts the white pixels whose 3 x 3 block holds more than `threshold`
// black ones (the border and rows next to blank rows are skipped). With an
// output, that picture becomes a copy of `input` with the counted pixels
// black; `input` is read only.
int despecklepicture(const QImage &input, int threshold, QImage *output);

} // namespace sv
