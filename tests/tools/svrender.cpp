// svrender: draws one page of a score document into a PNG file, for people
// and scripts looking at drawings from outside.
//
//   svrender IN OUT.png [--page N] [--print]
//
// Without --print the page image as the screen shows it; with --print the
// page bitmap at three times the scale, in black and white. Exit 0 when the
// picture was written; a message on standard error and a non-zero exit for
// bad arguments, a document that cannot be read, a page that does not exist
// or a picture that cannot be written.
#include "model/presets.h"
#include "pagesketch.h"
#include "render/draw.h"
#include "render/objectdraw.h"
#include "scoreread.h"

#include <QGuiApplication>
#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: svrender IN OUT.png [--page N] [--print]\n";
    return 64;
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
        if (!svtool::openscore(in)) return 1;
        if (sv::stavecount == 0) {
            std::cerr << "svrender: " << in << ": the score has no staves\n";
            return 1;
        }
        const int pages = svtool::lastpage();
        if (page > pages) {
            std::cerr << "svrender: " << in << ": no page " << page << " (the score has " << pages << ")\n";
            return 2;
        }
        const QSize size = svtool::pageimagesize();
        sv::resetdrawstate();
        sv::Bitmap image(size.width(), size.height());
        sv::Bitmap bitmap(print ? 3 * size.width() : 1, print ? 3 * size.height() : 1, true);
        sv::setrendertargets(&image.canvas(), &bitmap.canvas(), nullptr);
        sv::rendertobitmap = print;
        sv::drawpageobjects(page);
        sv::rendertobitmap = false;
        const QImage picture = print ? bitmap.tomonochrome() : image.image();
        // Written by its bytes: the name need not be in the system's encoding.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        bool written = picture.save(&buffer, "PNG");
        if (written) {
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            written = bool(file.write(png.constData(), png.size()));
            file.close();
            written = written && !file.fail();
        }
        if (!written) {
            std::cerr << "svrender: " << out << ": cannot be written\n";
            return 1;
        }
    } catch (const std::exception &e) {
        std::cerr << "svrender: " << e.what() << "\n";
        return 1;
    }
    sv::installuihooks(nullptr);
    return 0;
}
