/*
 * Loads pictures compiled into the program by lower-cased name and keeps the decoded images for
 * the rest of the run; the existence test decodes nothing.
 */
#include "platform/resources.h"

#include <QFile>

#include <string>
#include <unordered_map>

namespace sv {

static QString resourcepath(const std::string &name)
{
    return QStringLiteral(":/resources/glyphs/") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).toLower() +
           QStringLiteral(".png");
}

QImage bitmapresource(const std::string &name)
{
    if (name.empty()) return QImage();
    // Decoded once: every glyph of a page is drawn from these.
    static std::unordered_map<std::string, QImage> decoded;
    const auto found = decoded.find(name);
    if (found != decoded.end()) return found->second;
    QImage image(resourcepath(name));
    if (!image.isNull()) image = image.convertToFormat(QImage::Format_RGB32);
    // A failed load is kept too, as a null image, so a missing name is tried once. The key is the
    // name as given: spellings that differ in case hold separate entries.
    decoded.emplace(name, image);
    return image;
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
