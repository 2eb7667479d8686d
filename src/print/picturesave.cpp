/*
 * Copies a box out of a rendered page into one shared picture and sends that picture to the
 * clipboard, to another bitmap or to a file. The path runs through picturesave: it orders the
 * corners, fills the picture returned by savedpicture, settles the file name, and then picks the
 * writer by the code. The BMP and GIF writers here encode in memory first, so an encoding failure
 * comes before the target file is touched. An outside converter may then work on the saved file,
 * provided findpictureconverters was called earlier and found one.
 */
#include "print/picturesave.h"

#include "documents/writefailure.h"
#include "operations/scoreservices.h"
#include "platform/canvas.h"
#include "print/pcxfile.h"
#include "print/tifffile.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <vector>

namespace sv {

// A new format must keep pceps equal to the dialog's count, since the same number serves as filter
// index and as code.
static_assert(pceps == pictureformatcount, "the save dialog's filter index is the format's number");

// Both flags stay false until findpictureconverters runs, and picturesave then starts no
// converter.
bool lfcpresent = false;
bool giffypresent = false;

namespace {

std::string lfcpath, giffypath;

// A converter counts only when it is an executable in the program's own
// folder; it is then started by that full path, never searched for.
std::string findconverter(const QString &name, const std::string &in)
{
    // An empty argument stands for the folder of the running program.
    const QDir folder(in.empty() ? QCoreApplication::applicationDirPath() : QString::fromStdString(in));
    for (const QFileInfo &f : folder.entryInfoList(QDir::Files | QDir::Executable)) {
        const QString n = f.fileName();
        // The name matches in any case, with or without the suffix, so "lfc" and "Lfc.exe" both
        // count as LFC. The first match in the folder listing wins.
        if (n.compare(name, Qt::CaseInsensitive) == 0 || n.compare(name + ".EXE", Qt::CaseInsensitive) == 0)
            return f.absoluteFilePath().toStdString();
    }
    return {};
}

// A bare name such as "a.gif" gives ".", and "/a.gif" gives "/" because cutting at the slash would
// leave an empty text.
std::string folderof(const std::string &filename)
{
    const size_t slash = filename.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : filename.substr(0, slash);
}

// One bit per pixel with the colour table black, white.
void savebmpfile(const std::string &filename, const Bitmap &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding is raised as bad_alloc, which the pcbmp case of picturesave reports as a
    // lack of memory.
    if (!picture.tomonochrome().save(&buffer, "BMP")) throw std::bad_alloc();
    writefilewhole(filename, std::string_view(bytes.constData(), size_t(bytes.size())));
}

// Takes the extension without its dot. A dot before the last slash belongs to a folder, so
// "/a.b/page" has no extension.
bool extensionis(const std::string &filename, const std::string &ext)
{
    const size_t slash = filename.find_last_of('/');
    const size_t dot = filename.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    return QString::fromStdString(filename.substr(dot + 1)).compare(QString::fromStdString(ext), Qt::CaseInsensitive) ==
           0;
}

} // namespace

// Sets paths and flags together, so a flag is true just when its path can be started. A second
// call replaces the earlier findings.
void findpictureconverters(const std::string &folder)
{
    lfcpath = findconverter("LFC", folder);
    giffypath = findconverter("GIFFY", folder);
    lfcpresent = !lfcpath.empty();
    giffypresent = !giffypath.empty();
}

// One object lives for the whole run, and the next picturesave with a valid box overwrites it.
// Copy it to keep it longer.
Bitmap &savedpicture()
{
    static Bitmap picture;
    return picture;
}

// With pcpng, "page.png" gets the bitmap's extension, because the file written here is the
// converter's input. A code without an extension leaves the name as it is.
std::string picturefilename(const std::string &filename, int code)
{
    // The converters' formats are written as a bitmap first.
    const std::string ext = pictureextension(code == pcpng || code == pceps || code == pcpcxconverter ? pcbmp : code);
    if (ext.empty()) return filename;
    // File names are case-sensitive here: an extension the user already
    // wrote for this format stays, a new one is written in lower case.
    if (extensionis(filename, ext)) return filename;
    return changeextension(filename, QString::fromStdString(ext).toLower().toStdString());
}

// With onebit the caller's bitmap itself is turned monochrome, not a copy. Failures are raised as
// Einouterror.
bool savegiffile(const std::string &filename, Bitmap &bitmap, bool onebit)
{
    QImage indexed;
    if (onebit) {
        bitmap.setmonochrome(true);
        indexed = bitmap.tomonochrome().convertToFormat(QImage::Format_Indexed8);
    } else {
        indexed = bitmap.image().convertToFormat(QImage::Format_Indexed8);
    }
    const int width = indexed.width(), height = indexed.height();
    // GIF stores width and height as 16-bit numbers.
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        throw Einouterror("picture size does not fit a GIF file");
    const QList<QRgb> table = indexed.colorTable();
    // A GIF colour map has a power of two entries. Five colours step through 2 and 4 to 8, with
    // bits ending at 3; the entries left over stay black.
    int colours = 2, bits = 1;
    while (colours < table.size()) {
        colours *= 2;
        ++bits;
    }
    std::vector<GifColorType> entries(size_t(colours), GifColorType{0, 0, 0});
    for (int i = 0; i < int(table.size()); ++i)
        entries[size_t(i)] = GifColorType{uint8_t(qRed(table[i])), uint8_t(qGreen(table[i])), uint8_t(qBlue(table[i]))};

    int error = 0;
    // Made in memory, then put in the file's place whole.
    std::string bytes;
    // The library hands back the pointer given to EGifOpen as UserData, here the address of bytes.
    // Returning n reports the whole block as taken.
    const OutputFunc append = [](GifFileType *file, const GifByteType *data, int n) {
        static_cast<std::string *>(file->UserData)->append(reinterpret_cast<const char *>(data), size_t(n));
        return n;
    };
    GifFileType *gif = EGifOpen(&bytes, append, &error);
    if (!gif) throw Einouterror("cannot create " + filename);
    bool ok = true;
    ColorMapObject *map = GifMakeMapObject(colours, entries.data());
    ok = map && EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    // Indexed8 holds one byte a pixel, the form EGifPutLine takes; passing width leaves out the
    // padding at the end of a scan line.
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(indexed.constScanLine(y)), width) == GIF_OK;
    if (map) GifFreeMapObject(map);
    // The close stands left of the "&& ok" so that it runs after a failure too and frees the
    // encoder.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok) throw Einouterror("cannot write " + filename);
    writefilewhole(filename, bytes);
    return true;
}

bool picturesave(std::string filename, int code, const Bitmap &source, Bitmap *target, bool ask, QPoint a, QPoint b)
{
    // Right and bottom are exclusive: corners (10, 5) and (2, 9) give a picture of 8 by 4 pixels
    // from (2, 5).
    const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    const std::string heading = loadstr(msggraphicssave);
    if (left == right || top == bottom) {
        showmessagebox(heading, loadstr(msgboxnothickness), mterror, mbok);
        return false;
    }
    Bitmap &picture = savedpicture();
    picture = Bitmap(right - left, bottom - top, true);
    {
        // Whatever of the box lies outside the source stays white.
        QPainter painter(&picture.image());
        // Source mode replaces the white pixels outright instead of blending with them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), source.image(), QRect(left, top, right - left, bottom - top));
    }
    filename = picturefilename(filename, code);

    bool result = false;
    try {
        switch (code) {
        case pcclipboard: {
            QClipboard *clipboard = QGuiApplication::clipboard();
            const QMimeData *held = clipboard->mimeData();
            // The question is put only when ask is set and the clipboard holds something; any
            // answer but yes leaves the old contents and returns false.
            const bool full = held && !held->formats().isEmpty();
            if (full && ask
                && showmessagebox(loadstr(msgclipboardoperation), loadstr(msgoverwriteclipboard), mtconfirmation,
                                  mbyes | mbno)
                       != mryes)
                break;
            clipboard->setImage(picture.tomonochrome());
            result = true;
            break;
        }
        case pcbitmap:
            // Without a target the box is still left in savedpicture.
            if (target) *target = picture;
            break;
        case pcbmp:
            try {
                savebmpfile(filename, picture);
                result = true;
            } catch (const Einouterror &) {
                // Write errors go on to the handlers after the switch, which would otherwise be
                // reported here as a lack of memory.
                throw;
            } catch (const std::exception &) {
                showmessagebox(heading, loadstr(msgpicturenomemory), mterror, mbok);
                return false;
            }
            break;
        case pcpcx:
            result = writepcx(filename, picture, picture.width(), picture.height(), "");
            break;
        case pcgif:
            result = savegiffile(filename, picture, true);
            break;
        case pctiff:
            result = savetifffile(filename, picture.tomonochrome());
            break;
        case pcpng:
        case pceps:
        case pcpcxconverter:
            // Only the bitmap is written, so result stays false even if a converter makes the
            // wanted file afterwards.
            savebmpfile(filename, picture);
            break;
        default:
            break;
        }
    } catch (const Ewritefailed &e) {
        // This handler must come first: it tells the cause and whether a file existed, which the
        // general one below cannot.
        reportwritefailure(heading, filename, e.error, e.existed, loadstr(msgpicturenotsaved));
        return false;
    } catch (const Einouterror &) {
        showmessagebox(heading, loadstr(msgpicturenotsaved), mterror, mbok);
        return false;
    }

    const std::string folder = folderof(filename);
    std::string command;
    const char *lfcswitch = code == pcgif ? "/F2" : code == pctiff ? "/F17" : code == pcpng ? "/F75"
                                              : code == pceps       ? "/F16"
                                              : code == pcpcxconverter ? "/F1"
                                                                       : nullptr;
    // LFC has precedence, and a GIF goes to GIFFY only when LFC is absent. GIF and TIFF files are
    // already complete here, so without a converter they stay as written. Codes up to pcpcx never
    // start one.
    if (code > pcpcx && lfcswitch && lfcpresent)
        command = commandlineword(lfcpath) + " " + commandlineword(filename) + " " + commandlineword(folder) + " " +
                  lfcswitch + " /NOUI";
    else if (code == pcgif && giffypresent)
        command = commandlineword(giffypath) + " /ay " + commandlineword(filename) + " " + commandlineword(filename);
    // The converter's outcome does not change the result.
    if (!command.empty()) runandwait(command, 0);
    return result;
}

} // namespace sv
