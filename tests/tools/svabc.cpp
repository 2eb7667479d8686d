// svabc: converts ABC tunes into score files through the program's own ABC
// reader, conversion and opening.
//
//   svabc IN.abc OUT.svq [--tune N]   tune N (X: number; default the first) into OUT.svq
//   svabc IN.abc OUTDIR               every tune of the book into OUTDIR
//   svabc --export IN OUT.abc         the score IN, opened as the editor opens
//                                     it, as an ABC tune with the export
//                                     window's defaults
//
// Each tune goes the Import ABC command's way with the import window's
// defaults (estimated stave size, high density, '~' a roll): converted,
// opened and tidied as the editor opens the import's file, then saved as the
// editor saves. The converted text is opened from memory: the import's
// hand-over file would only be written to be read back and deleted.
// One line per tune on standard output: number, title, staves, objects, or
// why the tune was refused. Messages of the conversion go to standard error.
// Exit 0 when every tune asked for was converted and opened; 1 when one
// was refused; 2 when IN cannot be read; 64 for a wrong command line.
// Each line is flushed once written: a sanitizer's report at exit ends the
// process before the standard output's buffer would be.
#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "documents/recordformat.h"
#include "documents/writefailure.h"
#include "interchange/abcexport.h"
#include "interchange/abctunebook.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "model/presets.h"
#include "services/programstate.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "platform/files.h"
#include "services/textcodec.h"
#include "services/uihooks.h"

#include "scoreread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

int usage()
{
    std::fputs("usage: svabc IN.abc OUT.svq [--tune N]\n       svabc IN.abc OUTDIR\n"
               "       svabc --export IN OUT.abc\n",
               stderr);
    return 64;
}

// Messages go to standard error as for the other drivers and are kept, so
// that a refused tune's line can say why.
class Collectingboxes : public svtool::Stderrboxes {
public:
    Collectingboxes() : Stderrboxes("svabc") {}
    std::vector<std::string> messages;
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        messages.push_back(sv::cp1252toutf8(request.text));
        return Stderrboxes::messagebox(request, ticked);
    }
};

struct Ttune {
    int number = 0;
    std::vector<std::string> lines;
};

// Whether Qt reads the book back as it is: valid UTF-8, not opening with a
// byte-order mark (Qt drops it). Asked a piece at a time, each piece after
// the first starting at a line's end, so that no piece but the first can
// open with a mark: a round trip of the whole book held three more copies
// of it, each in fresh pages.
bool isutf8(std::string_view bytes)
{
    constexpr size_t piece = 16384;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.size();
        if (at + piece < bytes.size()) end = std::min(bytes.size(), bytes.find('\n', at + piece));
        const QByteArray part = QByteArray::fromRawData(bytes.data() + at, qsizetype(end - at));
        if (QString::fromUtf8(part).toUtf8() != part) return false;
        at = end;
    }
    return true;
}

// The book's lines in Windows-1252 (UTF-8 books converted), each tune's
// from its X: line up to the next X: line; those before the first X: line
// in opening. A UTF-8 line break is never part of a longer character, so
// each line is converted on its own.
bool readbook(const std::string &name, std::vector<Ttune> &tunes, std::vector<std::string> &opening)
{
    QFile file(QString::fromLocal8Bit(name.c_str()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    const std::string_view raw(bytes.constData(), size_t(bytes.size()));
    const bool utf8 = isutf8(raw);
    size_t pos = 0;
    while (pos <= raw.size()) {
        size_t end = raw.find('\n', pos);
        if (end == std::string_view::npos) end = raw.size();
        const std::string_view text = raw.substr(pos, end - pos);
        std::string line = utf8 ? sv::utf8tocp1252(text) : std::string(text);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && (line[0] == 'X' || line[0] == 'x') && line[1] == ':') {
            Ttune t;
            try {
                t.number = std::stoi(line.substr(2));
            } catch (...) {
                t.number = 0;
            }
            tunes.push_back(t);
        }
        (tunes.empty() ? opening : tunes.back().lines).push_back(std::move(line));
        pos = end + 1;
    }
    return true;
}

// Converts one tune into target; prints its line. True when converted and
// opened as an import.
bool convert(sv::Tdocument &doc, sv::Tsession &session, const Ttune &tune, const std::string &target,
             Collectingboxes &boxes)
{
    boxes.messages.clear();
    sv::Tabccharset unsupported;
    std::string name, title;
    std::vector<uint8_t> converted;
    bool written = false;
    // The import window's defaults.
    sv::Tabcconversion cv;
    cv.reader.chordchar = '[';
    cv.reader.tildeisroll = true;
    const std::string folder = QFileInfo(QString::fromStdString(target)).absolutePath().toStdString();
    try {
        written = sv::convertabctune(cv, tune.lines, 1, unsupported, name, title, 0, folder, converted);
    } catch (const sv::Ebadfile &e) {
        boxes.messages.push_back(sv::cp1252toutf8(e.what()));
    }
    const std::string shown = sv::cp1252toutf8(title.empty() ? std::string("NO NAME") : title);
    if (!written) {
        sv::macrolist.clear();
        std::cout << tune.number << "\t" << shown << "\trefused: "
                  << (boxes.messages.empty() ? std::string("not converted") : boxes.messages.back()) << "\n";
        return false;
    }
    // The converted text is opened and tidied as the editor opens the
    // import's file (no file between: the book's tunes need none), then
    // saved as the user would save it.
    sv::resetscore(doc, session);
    sv::resetscramble();
    sv::resetfonttable();
    sv::resetrecordformat();
    const sv::Tscoreopening opening = sv::openconvertedabc(doc, session, name, converted, cv.reader.infofields);
    sv::undoclose(doc.journal);
    sv::Tscore &score = doc.score;
    if (!opening.ok) {
        std::cout << tune.number << "\t" << shown << "\trefused on opening: "
                  << (boxes.messages.empty() ? std::string("not read") : boxes.messages.back()) << "\n";
        return false;
    }
    // Saved as the editor saves it, scrambled, but with no flush to the
    // disk per tune: a driver's output, not a user's document.
    const std::string text = sv::scrambledscoretext(
        sv::writepreparedscoretext(score, target, sv::Tsavescope::whole(score)), target);
    if (!sv::platform::writefileinplace(target, text)) {
        std::cout << tune.number << "\t" << shown << "\trefused: " << target << " not written\n";
        return false;
    }
    int objects = 0;
    for (int s = 1; s <= score.stavecount; ++s) objects += score.staves[s]->nobj;
    std::cout << tune.number << "\t" << shown << "\t" << score.stavecount << " staves\t" << objects << " objects";
    if (!opening.imported) std::cout << "\tnot taken as an import";
    std::cout << "\n";
    return opening.imported;
}

std::string filenamefor(const Ttune &tune)
{
    std::string title;
    for (const std::string &line : tune.lines)
        if (line.size() >= 2 && (line[0] == 'T' || line[0] == 't') && line[1] == ':') {
            title = sv::decodeabctext(line.substr(2));
            break;
        }
    sv::makelegalfilename(title);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04d ", tune.number);
    return prefix + sv::cp1252toutf8(title) + ".SVQ";
}

// The score opened as the editor opens it, exported as the export window
// first shows it.
int exportscore(sv::Tdocument &doc, sv::Tsession &session, const std::string &in, const std::string &out)
{
    svtool::Stderrboxes boxes("svabc");
    sv::installuihooks(&boxes);
    sv::createsuppressedmessages();
    if (!svtool::openscore(doc, session, in)) {
        std::cerr << "svabc: " << in << ": not opened\n";
        sv::installuihooks(nullptr);
        return 2;
    }
    const sv::Tscore &score = doc.score;
    const bool existed = sv::filesize64(out) >= 0;
    int error = 0;
    const bool written = sv::writeabclines(out, sv::buildabctext(score, sv::abcexportdefaults(score)), &error);
    if (!written) sv::reportwritefailure("ABC export", out, error, existed);
    sv::installuihooks(nullptr);
    if (!written) return 2;
    std::cout << out << "\t" << score.stavecount << " staves\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // On the heap: a score is too large for the stack.
    const auto document = std::make_unique<sv::Tdocument>();
    const auto session = std::make_unique<sv::Tsession>();
    if (argc >= 2 && std::string(argv[1]) == "--export") {
        if (argc != 4) return usage();
        return exportscore(*document, *session, argv[2], argv[3]);
    }
    if (argc != 3 && argc != 5) return usage();
    const std::string in = argv[1], out = argv[2];
    int wanted = -1;
    if (argc == 5) {
        if (std::string(argv[3]) != "--tune") return usage();
        try {
            wanted = std::stoi(argv[4]);
        } catch (...) {
            return usage();
        }
    }
    const bool single = QFileInfo(QString::fromStdString(out)).suffix().compare("svq", Qt::CaseInsensitive) == 0;
    if (!single && wanted >= 0) return usage();

    std::vector<Ttune> tunes;
    std::vector<std::string> opening;
    if (!readbook(in, tunes, opening)) {
        std::cerr << "svabc: " << in << ": cannot be read\n";
        return 2;
    }
    if (tunes.empty()) {
        // A single tune without an X: line.
        Ttune t;
        t.lines = std::move(opening);
        tunes.push_back(t);
    }

    Collectingboxes boxes;
    sv::installuihooks(&boxes);
    sv::initpresets();
    sv::createsuppressedmessages();
    sv::defaultpagesetup = sv::Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};

    int failures = 0;
    if (single) {
        const Ttune *tune = nullptr;
        for (const Ttune &t : tunes)
            if (wanted < 0 || t.number == wanted) {
                tune = &t;
                break;
            }
        if (!tune) {
            std::cerr << "svabc: " << in << ": no tune " << wanted << "\n";
            sv::installuihooks(nullptr);
            return 1;
        }
        failures += convert(*document, *session, *tune, out, boxes) ? 0 : 1;
        std::cout.flush();
    } else {
        if (!QDir().mkpath(QString::fromStdString(out))) {
            std::cerr << "svabc: " << out << ": cannot make the folder\n";
            sv::installuihooks(nullptr);
            return 2;
        }
        for (const Ttune &t : tunes) {
            failures += convert(*document, *session, t, out + "/" + filenamefor(t), boxes) ? 0 : 1;
            std::cout.flush();
        }
    }
    sv::installuihooks(nullptr);
    return failures ? 1 : 0;
}
