// svrender: draws one page of a score document into a picture file, for
// people and scripts looking at drawings from outside.
//
//   svrender IN OUT.EXT [--page N] [--print]
//
// Without --print the page image as the screen shows it; with --print the
// page bitmap at three times the scale, in black and white. OUT.png is
// written as it is drawn; .bmp, .pcx, .tif and .gif go through the
// program's own picture writers, in black and white. Exit 0 when the
// picture was written; a message on standard error and a non-zero exit for
// bad arguments, a document that cannot be read, a page that does not exist
// or a picture that cannot be written.
#include "documents/writefailure.h"
#include "layout/drawprep.h"
#include "layout/notegeometry.h"
#include "model/presets.h"
#include "print/picturesave.h"
#include "pagesketch.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "scoreread.h"
#include "services/files.h"

#include <QGuiApplication>
#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: svrender IN OUT.{png,bmp,pcx,tif,gif} [--page N] [--print]\n";
    return 64;
}

// The picture code of the extension; 0 for PNG, -1 for none known.
int picturecode(const std::string &name)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return -1;
    const QString ext = QString::fromStdString(name.substr(dot + 1)).toLower();
    if (ext == "png") return 0;
    if (ext == "bmp") return sv::pcbmp;
    if (ext == "pcx") return sv::pcpcx;
    if (ext == "gif") return sv::pcgif;
    if (ext == "tif" || ext == "tiff") return sv::pctiff;
    return -1;
}

bool readpagenumber(const char *text, int &page)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 65535) return false;
    page = int(v);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return usage();
    const std::string in = argv[1], out = argv[2];
    const int code = picturecode(out);
    if (code < 0) {
        std::cerr << "svrender: " << out << ": the extension names no picture format (png, bmp, pcx, tif, gif)\n";
        return 64;
    }
    int page = 1;
    bool print = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--print") {
            print = true;
        } else if (a == "--page" && i + 1 < argc) {
            if (!readpagenumber(argv[++i], page)) {
                std::cerr << "svrender: not a page number: " << argv[i] << "\n";
                return 64;
            }
        } else {
            return usage();
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QGuiApplication app(qargc, argv);

    sv::initpresets();
    svtool::Stderrboxes boxes("svrender");
    sv::installuihooks(&boxes);
    try {
        // On the heap: a score is too large for the stack.
        const auto doc = std::make_unique<sv::Tdocument>();
        const auto session = std::make_unique<sv::Tsession>();
        if (!svtool::openscore(*doc, *session, in)) return 1;
        sv::Tscore &score = doc->score;
        if (score.stavecount == 0) {
            std::cerr << "svrender: " << in << ": the score has no staves\n";
            return 1;
        }
        const int pages = svtool::lastpage(score);
        if (page > pages) {
            std::cerr << "svrender: " << in << ": no page " << page << " (the score has " << pages << ")\n";
            return 2;
        }
        const QSize size = svtool::pageimagesize(score);
        sv::resetdrawstate();
        sv::Bitmap image(size.width(), size.height());
        sv::Bitmap bitmap(print ? 3 * size.width() : 1, print ? 3 * size.height() : 1, true);
        sv::setrendertargets(&image.canvas(), &bitmap.canvas(), nullptr);
        sv::rendertobitmap = print;
        sv::layoutpage(score, page);
        const sv::Tpagelayout laid = sv::layoutpage(score, *session, page);
        sv::drawpageobjects(laid.score(), *session, page);
        sv::rendertobitmap = false;
        if (code != 0) {
            // The writers report their own failures through the boxes.
            sv::Bitmap &source = print ? bitmap : image;
            const QPoint corner(source.width(), source.height());
            if (!sv::picturesave(out, code, source, nullptr, false, corner, QPoint(0, 0))) return 1;
            sv::installuihooks(nullptr);
            return 0;
        }
        const QImage picture = print ? bitmap.tomonochrome() : image.image();
        // Written by its bytes: the name need not be in the system's encoding.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG")) {
            std::cerr << "svrender: " << out << ": the picture cannot be made\n";
            return 1;
        }
        // Whole or not at all, as the program's own picture writers.
        sv::writefilewhole(out, std::string_view(png.constData(), size_t(png.size())));
    } catch (const sv::Ewritefailed &e) {
        sv::reportwritefailure("Graphics file save", out, e.error, e.existed);
        return 1;
    } catch (const std::exception &e) {
        std::cerr << "svrender: " << e.what() << "\n";
        return 1;
    }
    sv::installuihooks(nullptr);
    return 0;
}
