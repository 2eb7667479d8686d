// svpdf: opens a score document and saves every page as a PDF document,
// as the score window's PDF export command does.
//
//   svpdf IN OUT.pdf
//
// Exit 0 when the document was written; otherwise a message on standard
// error and a non-zero exit.
#include "documents/readwrite.h"
#include "model/common.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "print/pdflib.h"
#include "services/files.h"
#include "render/draw.h"
#include "scoreread.h"

#include <QGuiApplication>

#include <algorithm>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: svpdf IN OUT.pdf\n";
        return 64;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    sv::initpresets();
    sv::resetdrawstate();
    svtool::Stderrboxes boxes("svpdf");
    sv::installuihooks(&boxes);
    try {
        if (!svtool::openscore(argv[1])) return 1;
        int pages = 0;
        for (int s = 1; s <= sv::stavecount; ++s)
            if (sv::staves[s]) pages = std::max<int>(pages, sv::staves[s]->pagen);
        if (pages < 1) {
            std::cerr << "svpdf: " << argv[1] << ": the score has no pages\n";
            return 1;
        }
        sv::scorepagecount = static_cast<uint16_t>(pages);
        const double w = sv::pagesetup.width - sv::pagesetup.leftm - sv::pagesetup.rightm - sv::pagesetup.gutm;
        const double h = sv::pagesetup.height - sv::pagesetup.topm - sv::pagesetup.botm;
        if (!(w > 0 && h > 0 && sv::stavescale > 0)) {
            std::cerr << "svpdf: " << argv[1] << ": the page set-up leaves no room for the music\n";
            return 1;
        }
        sv::exportpdf(argv[2], sv::makername(), 1, pages);
        if (sv::filesize64(argv[2]) < 0) return 1; // the old file could not be replaced
    } catch (const std::exception &e) {
        std::cerr << "svpdf: " << e.what() << "\n";
        return 1;
    }
    sv::installuihooks(nullptr);
    return 0;
}
