// svpdf: opens a score document and saves every page as a PDF document,
// as the score window's PDF export command does; with --booklet prints it
// as a booklet (two-sided, standard paper, the booklet dialog's margins)
// to the built-in PDF printer on the score's paper, and with --boxes only
// the numbered layout boxes of the pages.
//
//   svpdf [--booklet [--boxes]] IN OUT.pdf
//
// Exit 0 when the document was written; otherwise a message on standard
// error and a non-zero exit.
#include "documents/readwrite.h"
#include "model/common.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "platform/printer.h"
#include "print/booklet.h"
#include "print/pdflib.h"
#include "services/files.h"
#include "render/draw.h"
#include "scoreread.h"

#include <QGuiApplication>

#include <algorithm>
#include <iostream>
#include <memory>

int main(int argc, char **argv)
{
    bool booklet = false, boxesonly = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        const std::string flag = argv[first];
        if (flag == "--booklet") booklet = true;
        else if (flag == "--boxes") boxesonly = true;
        else first = argc;
    }
    if (argc - first != 2 || (boxesonly && !booklet)) {
        std::cerr << "usage: svpdf [--booklet [--boxes]] IN OUT.pdf\n";
        return 64;
    }
    const char *in = argv[first], *out = argv[first + 1];
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    sv::initpresets();
    sv::resetdrawstate();
    svtool::Stderrboxes boxes("svpdf");
    sv::installuihooks(&boxes);
    try {
        // On the heap: a score is too large for the stack.
        const auto doc = std::make_unique<sv::Tdocument>();
        const auto session = std::make_unique<sv::Tsession>();
        if (!svtool::openscore(*doc, *session, in)) return 1;
        sv::Tscore &score = doc->score;
        int pages = 0;
        for (int s = 1; s <= score.stavecount; ++s)
            if (score.staves[s]) pages = std::max<int>(pages, score.staves[s]->pagen);
        if (pages < 1) {
            std::cerr << "svpdf: " << in << ": the score has no pages\n";
            return 1;
        }
        score.scorepagecount = static_cast<uint16_t>(pages);
        const double w = score.pagesetup.width - score.pagesetup.leftm - score.pagesetup.rightm - score.pagesetup.gutm;
        const double h = score.pagesetup.height - score.pagesetup.topm - score.pagesetup.botm;
        if (!(w > 0 && h > 0 && score.stavescale > 0)) {
            std::cerr << "svpdf: " << in << ": the page set-up leaves no room for the music\n";
            return 1;
        }
        if (booklet) {
            namespace platform = sv::platform;
            platform::selectprinter(platform::pdfprintername);
            platform::setprinterpapersize(score.pagesetup.width, score.pagesetup.height);
            platform::setprinteroutputfile(out);
            sv::Tbookletoptions options;
            options.boxesonly = boxesonly;
            if (sv::printbooklet(score, *session, options, pages) == 0) {
                std::cerr << "svpdf: " << out << ": nothing was printed\n";
                return 1;
            }
        } else if (!sv::exportpdf(score, *session, out, sv::makername(), 1, pages)) {
            return 1;   // said through the boxes
        }
    } catch (const std::exception &e) {
        std::cerr << "svpdf: " << e.what() << "\n";
        return 1;
    }
    sv::installuihooks(nullptr);
    return 0;
}
