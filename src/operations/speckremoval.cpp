/*
 * Counts white pixels closed in by black and, on request, blackens them in a copy of the picture.
 * The input is first turned into a map of black flags, and each decision reads that map, so a
 * pixel filled in the output does not influence its neighbours.
 */
#include "operations/speckremoval.h"

#include <QImage>

#include <vector>

namespace sv {

int despecklepicture(const QImage &picture, int threshold, QImage *output)
{
    const QImage input = picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB
                             ? picture
                             : picture.convertToFormat(QImage::Format_Mono);
    const int width = input.width(), height = input.height();
    if (output) *output = picture.copy();
    if (width <= 0 || height <= 0) return 0;

    // Palette index of black in the input (index 0 in a scanner's picture).
    const QList<QRgb> palette = input.colorTable();
    auto isblackindex = [&](int i) { return i < palette.size() ? qGray(palette[i]) < 128 : i == 0; };
    std::vector<uint8_t> black(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) black[std::size_t(y) * width + x] = isblackindex(input.pixelIndex(x, y));

    // Only columns 20 to width - 20 are tested, so black near the side edges does not make a row
    // count as filled. Below a width of 40 each row stays marked empty and the result is 0.
    std::vector<bool> empty(std::size_t(height) + 1, true);
    if (width >= 40)
        for (int y = 0; y < height; ++y)
            for (int x = 20; x <= width - 20; ++x)
                if (black[std::size_t(y) * width + x]) {
                    empty[std::size_t(y)] = false;
                    break;
                }

    int count = 0;
    for (int y = 1; y <= height - 2; ++y) {
        if (empty[std::size_t(y)] || empty[std::size_t(y - 1)] || empty[std::size_t(y + 1)]) continue;
        for (int x = 1; x <= width - 2; ++x) {
            if (black[std::size_t(y) * width + x]) continue;
            // The centre is white, so the sum is at most 8: a threshold of 7 takes only fully
            // enclosed pixels, and 8 takes none.
            int around = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) around += black[std::size_t(y + dy) * width + x + dx];
            if (around <= threshold) continue;
            ++count;
            if (output) {
                if (output->format() == QImage::Format_Mono || output->format() == QImage::Format_MonoLSB) {
                    const QList<QRgb> outpalette = output->colorTable();
                    // One-bit images take a palette index in setPixel, not a colour, so the index
                    // of black is looked up first.
                    const int index = outpalette.size() > 1 && qGray(outpalette[1]) < 128 ? 1 : 0;
                    output->setPixel(x, y, uint(index));
                } else {
                    output->setPixel(x, y, qRgb(0, 0, 0));
                }
            }
        }
    }
    return count;
}

} // namespace sv
