// Draws the program's icon as the frame draws its window icon (the treble
// clef in ink on a rounded page, src/frame/mainform.cpp), at each size of
// the desktop's icon theme, and writes it as SIZExSIZE/com.tollanby.Scorevane.png.
// Sizes above the window icon's 64 pixels take the clef from the glyph set
// drawn at three times the scale, so that they stay sharp.
//
// Usage: icongen GLYPH-FOLDER OUTPUT-FOLDER

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// The icon at size pixels: the window icon's 64-pixel drawing scaled.
QImage drawicon(const QImage &clef, int size)
{
    const double k = size / 64.0;
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2 * k));
    painter.setBrush(QColor(0xfc, 0xfa, 0xf2));
    painter.drawRoundedRect(QRectF(3 * k, 3 * k, 58 * k, 58 * k), 8 * k, 8 * k);
    QImage ink(clef.size(), QImage::Format_ARGB32);
    for (int y = 0; y < clef.height(); ++y)
        for (int x = 0; x < clef.width(); ++x)
            ink.setPixel(x, y, qGray(clef.pixel(x, y)) < 128 ? qRgba(0x18, 0x18, 0x30, 0xff) : 0);
    // The window icon's place for the 39-pixel-wide screen glyph.
    const int width = 39;
    painter.drawImage(QRectF((32 - width * 27 / 64) * k, 5 * k, (width * 54 / 64) * k, 54 * k), ink);
    painter.end();
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen GLYPH-FOLDER OUTPUT-FOLDER\n");
        return 2;
    }
    const QString glyphs = QString::fromLocal8Bit(argv[1]);
    const QImage screen(glyphs + QStringLiteral("/bmgclef.png"));
    const QImage large(glyphs + QStringLiteral("/hbmgclef.png"));
    if (screen.isNull() || large.isNull()) {
        std::fprintf(stderr, "icongen: no treble clef glyphs in %s\n", argv[1]);
        return 1;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1").arg(size);
        const QString file = folder + QStringLiteral("/com.tollanby.Scorevane.png");
        if (!QDir().mkpath(folder) || !drawicon(size > 64 ? large : screen, size).save(file)) {
            std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
