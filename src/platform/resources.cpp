#include "platform/resources.h"

#include <QFile>

namespace sv {

static QString resourcepath(const std::string &name)
{
    return QStringLiteral(":/resources/glyphs/") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).toLower() +
           QStringLiteral(".png");
}

QImage bitmapresource(const std::string &name)
{
    if (name.empty()) return QImage();
    QImage image(resourcepath(name));
    if (image.isNull()) return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

bool hasbitmapresource(const std::string &name)
{
    return !name.empty() && QFile::exists(resourcepath(name));
}

Bitmap loadbitmapresource(const std::string &name)
{
    const QImage image = bitmapresource(name);
    if (image.isNull()) return Bitmap();
    return Bitmap(image, true);
}

} // namespace sv
