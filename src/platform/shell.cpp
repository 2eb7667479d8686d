/*
 * Answers folder requests with paths from QStandardPaths, maps registry-style keys to settings
 * files and opens documents with the desktop's program. The paths are put together as text:
 * nothing here creates a folder. withslash gives the form to which a file name can be appended,
 * location the form without a final slash.
 */
#include "platform/shell.h"

#include <filesystem>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace sv::platform {

namespace {

std::string withslash(QString p)
{
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p.toStdString();
}

std::string location(QStandardPaths::StandardLocation l)
{
    return QStandardPaths::writableLocation(l).toStdString();
}

} // namespace

std::string companyconfigfolder()
{
    return withslash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/Tollanby Software"));
}

std::string registrykeyfile(const std::string &keypath)
{
    QString k = QString::fromStdString(keypath);
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (k.startsWith(QLatin1Char('/'))) k.remove(0, 1);
    // Nine is the length of "Software/". Leading slashes must be gone by now, or the prefix would
    // not be found.
    if (k.startsWith(QStringLiteral("Software/"), Qt::CaseInsensitive)) k.remove(0, 9);
    while (k.endsWith(QLatin1Char('/'))) k.chop(1);
    // No part of a key path may climb out of the configuration folder.
    QStringList parts;
    for (const QString &p : k.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (p != QStringLiteral(".") && p != QStringLiteral("..")) parts << p;
    if (parts.isEmpty()) parts << QStringLiteral("Settings");
    return withslash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
           parts.join(QLatin1Char('/')).toStdString() + ".ini";
}

std::string programdatafolder()
{
    return withslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/Tollanby Software/Scorevane"));
}

std::string documentsfolderpath() { return location(QStandardPaths::DocumentsLocation); }

std::string specialfolderpath(int folder)
{
    switch (folder) {
    case 0: case 16: case 25: return location(QStandardPaths::DesktopLocation);
    case 2: case 23: return location(QStandardPaths::ApplicationsLocation);
    case 5: case 46: return location(QStandardPaths::DocumentsLocation);
    case 13: return location(QStandardPaths::MusicLocation);
    case 14: return location(QStandardPaths::MoviesLocation);
    case 26: case 28: return location(QStandardPaths::GenericDataLocation);
    case 32: return location(QStandardPaths::GenericCacheLocation);
    case 35: return "/usr/share";
    case 36: return "/usr/share";
    case 39: return location(QStandardPaths::PicturesLocation);
    case 40: return location(QStandardPaths::HomeLocation);
    default: return {};
    }
}

std::string systemfolderpath() { return "/usr/share"; }

std::string programbasename()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A fixed name serves when the link cannot be read.
    if (ec) return "quenby8";
    // Cuts the last extension alone: name.a.b gives name.a.
    return QFileInfo(QString::fromStdString(exe.string())).completeBaseName().toStdString();
}

bool opendocument(const std::string &path)
{
    // fromLocalFile keeps characters such as # and ? in a file name from being read as parts of a
    // URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace sv::platform
