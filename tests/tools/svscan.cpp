// svscan: converts a recognition engine's result file into a score file as
// the scan import does, and opens the file as the editor would.
//
//   svscan RESULT OUT.svq [--landscape]
//
// The page-fit question, when the music is too wide for portrait, takes its
// first answer (reduce the stave size) unless --landscape is given. One
// line on standard output: staves, objects, and the post-processing
// commands the import would leave. Messages go to standard error.
// Exit 0 when converted and read back; 1 when the result was refused or the
// score could not be written or read; 64 for a wrong command line.
#include "documents/fonttable.h"
#include "documents/recordformat.h"
#include "interchange/omrresult.h"
#include "interchange/scanconvert.h"
#include "model/common.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"
#include "services/uihooks.h"

#include "scoreread.h"

#include <QFile>
#include <QFileInfo>

#include <iostream>
#include <memory>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--landscape")) {
        std::cerr << "usage: svscan RESULT OUT.svq [--landscape]\n";
        return 64;
    }
    const std::string in = argv[1], out = argv[2];
    const bool landscape = argc == 4;
    svtool::Stderrboxes boxes("svscan");
    sv::installuihooks(&boxes);
    sv::createsuppressedmessages();
    sv::defaultpagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    sv::scanfitchooser = [&](const sv::Tscanfitquestion &q) {
        std::cerr << "svscan: " << q.text1 << " " << (landscape ? q.button2 : q.button1) << "\n";
        return landscape ? 900 : 1;
    };
    // On the heap: a score is too large for the stack.
    const auto doc = std::make_unique<sv::Tdocument>();
    sv::Tscore &score = doc->score;
    sv::Tomrtables tables;
    bool converted = false;
    try {
        converted = sv::readomrresult(score, in, true, out, {}, {}, tables);
    } catch (const sv::Einouterror &e) {
        std::cerr << "svscan: " << sv::cp1252toutf8(e.what()) << "\n";
    }
    if (!converted) {
        sv::installuihooks(nullptr);
        return 1;
    }
    if (!svtool::readrecordscore(score, "svscan", out)) {
        sv::installuihooks(nullptr);
        return 1;
    }
    int objects = 0;
    for (int s = 1; s <= score.stavecount; ++s) objects += score.staves[s]->nobj;
    std::cout << score.stavecount << " staves\t" << objects << " objects";
    for (const std::string &line : sv::scanmacrocommands(tables.inventedstaves, {0, 0, 0, 0})) std::cout << "\t" << line;
    std::cout << "\n";
    sv::installuihooks(nullptr);
    return 0;
}
