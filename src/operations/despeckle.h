// Fills the white specks a scanner leaves inside note heads, beams and thick
// lines, so that the music reader sees each shape whole.
#pragma once

class QImage;

namespace sv {

// The number of white pixels of the one-bit picture with more than
// threshold black pixels in their 3 x 3 block, on rows whose neighbourhood
// holds black away from the picture's edges. With an output, the output
// becomes a copy of the input with those pixels black. The input is never
// changed; decisions are taken on the input alone.
int despecklepicture(const QImage &input, int threshold, QImage *output);

} // namespace sv
