// svdoc: reads, saves and dumps score documents through the program's own
// reader and writer, for scripts and people checking documents from outside.
//
//   svdoc save [--plain] IN OUT   read IN, write OUT (scrambled unless --plain)
//   svdoc dump IN                 print the score read from IN, one line per field
//   svdoc legacy IN OUT           read IN, write OUT in the older record format
//   svdoc stems [--plain] IN OUT  give every stave's notes their stems, save
//   svdoc tuplets [--plain] IN OUT
//                                 mark every beamed tuplet, save
//   svdoc paginate [--plain] IN OUT
//                                 cut the score into pages, save
//   svdoc renumber IN OUT         read IN, renumber its bars as opening does, write OUT
//   svdoc staveop IN OUT add|delete|join|release N
//                                 run one stave operation on stave N, write OUT
//   svdoc movebar IN OUT up|down SYSTEM
//                                 move the first bar of system SYSTEM (from 1) up,
//                                 or its last bar down, write OUT
//   svdoc mergerests IN OUT       merge every run of full-bar rests of consecutive
//                                 bars on the systems' first staves, write OUT
//   svdoc neaten IN OUT [LEVEL]   neaten every system (left spacing LEVEL 0..2,
//                                 the document's own when absent), write OUT
//   svdoc reflow IN OUT SCHEME    reflow the whole score to its first stave's width
//                                 with compression scheme SCHEME (from 1, as the
//                                 Reflow dialog lists them), every question
//                                 answered Yes, write OUT
//   svdoc open IN                 open IN as the program does: its messages on
//                                 standard error, then the stave and object counts
//   svdoc missingstaves IN OUT    give every later system the staves of the first
//                                 system that it lacks, write OUT
//   svdoc describe IN STAVE OBJECT
//                                 print the information report of one object
//   svdoc tidy [--plain] IN OUT   run the tidy pass over the whole score (redundant
//                                 accidentals, emphases of two-voice chords, lyric
//                                 hyphens, system separators), write OUT
//   svdoc merge IN OTHER AFTERSTAVE OUT
//                                 merge the staves of OTHER after stave AFTERSTAVE
//                                 of IN (0: before the first), write OUT
//   svdoc transpose IN OUT N  transpose the whole score N semitones (-24..24,
//                                 not 0; negative down) as the Transposing dialog
//                                 does with its defaults, write OUT
//   svdoc barcheck IN             list the bars whose length differs from their
//                                 neighbours', group by group
//
// IN may be a tagged document or a record file; it passes the same check,
// repairs and conversions as when the program opens it. OUT is written as
// the program saves: beside it first, then put in its place whole (a link
// keeps naming its file); a failed write leaves OUT as it was.
//
// Exit 0 on success; when IN is refused, the reader's message on standard
// error and a non-zero exit.
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/savescore.h"
#include "documents/scorewriter.h"
#include "interchange/partextraction.h"
#include "layout/barlengthcheck.h"
#include "layout/barnumbers.h"
#include "layout/barmoves.h"
#include "layout/bartools.h"
#include "layout/mergescore.h"
#include "model/barerrors.h"
#include "layout/missingstaves.h"
#include "layout/objectreport.h"
#include "layout/neaten.h"
#include "layout/reflowhooks.h"
#include "layout/reflowlib.h"
#include "layout/staveops.h"
#include "layout/tidytools.h"
#include "layout/transposition.h"
#include "model/compact.h"
#include "layout/pagination.h"
#include "layout/pianoreduction.h"
#include "operations/notevaluechange.h"
#include "platform/files.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/stems.h"
#include "model/systems.h"
#include "model/tuplets.h"
#include "model/session.h"
#include "services/programstate.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "scoreread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// Fontconfig keeps its caches until the process ends; the sanitizer
// builds' leak check is told so.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using svtool::Stderrboxes;

int usage()
{
    std::fputs("usage: svdoc save [--plain] IN OUT\n       svdoc dump IN\n       svdoc legacy IN OUT\n"
               "       svdoc stems [--plain] IN OUT\n       svdoc tuplets [--plain] IN OUT\n"
               "       svdoc paginate [--plain] IN OUT\n       svdoc renumber IN OUT\n       svdoc open IN\n"
               "       svdoc staveop IN OUT add|delete|join|release N\n"
               "       svdoc movebar IN OUT up|down SYSTEM\n"
               "       svdoc mergerests IN OUT\n"
               "       svdoc reflow IN OUT SCHEME\n"
               "       svdoc neaten IN OUT [LEVEL]\n"
               "       svdoc missingstaves IN OUT\n"
               "       svdoc describe IN STAVE OBJECT\n"
               "       svdoc tidy [--plain] IN OUT\n"
               "       svdoc merge IN OTHER AFTERSTAVE OUT\n"
               "       svdoc barcheck IN\n"
               "       svdoc transpose IN OUT N\n"
               "       svdoc parts IN OUTDIR\n"
               "       svdoc double|halve [--plain] IN OUT\n"
               "       svdoc choirpiano [--plain] IN OUT\n",
               stderr);
    return 64;
}

// Reads IN as the program opens a score: the same check, readers, repairs
// and conversions.
bool readscore(sv::Tdocument &doc, sv::Tsession &session, const std::string &name,
               sv::Tscoreopening *opening = nullptr)
{
    return svtool::openscore(doc, session, name, opening);
}

// Writes OUT as the program saves a score: a work file beside it, read back
// whole, renamed into place; a link keeps naming the file it names. --plain
// writes the unscrambled text the same way. False, said, when not written:
// what OUT held stays.
bool saveout(sv::Tscore &score, sv::Tsession &session, const std::string &out, bool plain = false)
{
    if (!plain) return sv::savescorefile(score, session, out, sv::Tsavescope::whole(score), false);
    std::string why;
    const std::string text = sv::writepreparedscoretext(score, out, sv::Tsavescope::whole(score));
    if (sv::platform::replacefile(sv::platform::linkedfile(out), text, why))
        return true;
    std::cerr << "svdoc: " << out << ": not saved: " << why << "\n";
    return false;
}

// svdoc open: what the opening reported, then the score's size.
int open(sv::Tdocument &doc, sv::Tsession &session, const std::string &name)
{
    sv::Tscoreopening opening;
    const bool ok = readscore(doc, session, name, &opening);
    const sv::Tscore &score = doc.score;
    if (!ok) {
        std::cout << "refused\n";
        return 1;
    }
    sv::checkscorefonts(score);
    int64_t objects = 0;
    for (int s = 0; s <= score.stavecount; ++s)
        if (score.staves[s]) objects += score.staves[s]->nobj;
    std::cout << "opened " << (opening.classification < 0 ? "tagged" : "record") << " version " << opening.version
              << (opening.templateflag ? " template" : "") << (opening.imported ? " imported" : "") << "\n"
              << "staves " << score.stavecount << "\nobjects " << objects << "\n";
    return std::cout.flush() ? 0 : 1;
}

// Prints the statements of a plain score text with where they belong:
// "score KEY VALUE", "font I KEY VALUE", "group N KEY VALUE",
// "stave S KEY VALUE", "stave S object N KEY VALUE".
void dump(const std::string &text)
{
    // Lines, with values broken across lines joined again.
    std::vector<std::string> lines;
    size_t pos = 0;
    bool open = false;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        if (open && !lines.empty()) {
            lines.back().pop_back();
            line.erase(0, line.find('`') + 1);
            lines.back() += line;
        } else {
            lines.push_back(line);
        }
        const std::string &joined = lines.back();
        open = false;
        for (char c : joined)
            if (c == '"') open = !open;
    }
    std::string section, stave, object;
    for (std::string line : lines) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line.erase(0, first);
        if (line.rfind("FILEHEADER", 0) == 0) { section = "header"; continue; }
        if (line.rfind("SCORE", 0) == 0) { section = "score"; continue; }
        if (line.rfind("FONT ", 0) == 0) { section = "font " + line.substr(5, line.find(' ', 5) - 5); continue; }
        if (line.rfind("GROUP ", 0) == 0) { section = "group " + line.substr(6); continue; }
        if (line.rfind("STAVE ", 0) == 0) {
            stave = line.substr(6, line.find(' ', 6) - 6);
            section = "stave " + stave;
            continue;
        }
        if (line[0] == '{' || section == "header") continue;
        if (line.rfind("Object ", 0) == 0) {
            object = "stave " + stave + " object " + line.substr(7, line.find(' ', 7) - 7);
            line.erase(0, line.find('[') + 1);
        }
        std::string statement;
        bool quoted = false;
        bool closes = false;
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            if (!quoted && c == ']') closes = true;
            if (c == ';' && !quoted) {
                const size_t b = statement.find_first_not_of(" [");
                if (b != std::string::npos) {
                    statement.erase(0, b);
                    const size_t eq = statement.find('=');
                    if (eq != std::string::npos && eq < statement.find('"')) statement[eq] = ' ';
                    std::cout << (object.empty() ? section : object) << " " << sv::cp1252toutf8(statement) << "\n";
                }
                statement.clear();
            } else {
                statement += c;
            }
        }
        if (closes) object.clear();
    }
}

// Reads IN, runs the pass over the score, saves OUT (scrambled unless
// --plain).
int passandsave(sv::Tdocument &doc, sv::Tsession &session, int argc, char **argv,
                void (*pass)(sv::Tdocument &doc, sv::Tsession &session))
{
    bool plain = false;
    int i = 2;
    if (i < argc && std::strcmp(argv[i], "--plain") == 0) {
        plain = true;
        ++i;
    }
    if (argc != i + 2) return usage();
    const std::string in = argv[i], out = argv[i + 1];
    if (!readscore(doc, session, in)) return 1;
    pass(doc, session);
    return saveout(doc.score, session, out, plain) ? 0 : 1;
}

void stemspass(sv::Tdocument &doc, sv::Tsession &)
{
    sv::Tscore &score = doc.score;
    std::cout << sv::optimisestemsrange(score, 1, score.stavecount) << " stems changed\n";
}

void tupletspass(sv::Tdocument &doc, sv::Tsession &session)
{
    sv::Tscore &score = doc.score;
    sv::beamedtupletmarksrange(score, 1, score.stavecount);
    // Marks that stood where new ones went are gone from their staves.
    for (uint16_t s = 1; s <= score.stavecount; ++s) sv::compactstave(score, session, s, false);
}

// The page height is the score's own page set-up less its margins.
void paginatepass(sv::Tdocument &doc, sv::Tsession &session)
{
    std::cout << sv::repaginate(doc, session, sv::pageimageheight(doc.score), sv::Tedit::unrecorded) << " pages\n";
}

void doublepass(sv::Tdocument &doc, sv::Tsession &) { sv::changenotevalues(doc.score, 1, doc.score.stavecount, false); }
void halvepass(sv::Tdocument &doc, sv::Tsession &) { sv::changenotevalues(doc.score, 1, doc.score.stavecount, true); }

// The reduction with the dialog's first choices (whole score, SATB), then
// the pages cut again as the window does; a refusal ends with status 1.
bool reduced = false;
void choirpianopass(sv::Tdocument &doc, sv::Tsession &session)
{
    reduced = sv::pianoreduction(doc, session, 1, doc.score.stavecount, sv::reducesatb);
    if (reduced) paginatepass(doc, session);
}

// The first pair of bar rests in neighbouring bars of a system's first
// stave, merged; false when there is none.
bool mergeonepair(sv::Tdocument &doc, sv::Tsession &session)
{
    const sv::Tscore &score = doc.score;
    for (uint16_t s = 1; s <= score.stavecount; s = uint16_t(sv::laststaveofsystem(score, s) + 1)) {
        const sv::Tstaverecord &r = *score.staves[s];
        int pending = 0;   // a bar rest followed so far only by its barline
        bool barlinemet = false;
        for (int i = 1; i <= sv::lastobject(r); ++i) {
            const sv::Tobjectrecord &o = r.objects[i];
            const bool barrest = sv::isbarrest(score, o);
            if (pending && barlinemet && barrest) {
                sv::clearselection(session);
                sv::selectobject(session, s, pending);
                sv::selectobject(session, s, i);
                return sv::compressmultirests(doc, session);
            }
            if (barrest) {
                pending = i;
                barlinemet = false;
            } else if (o.typ == sv::okbarline) {
                if (barlinemet) pending = 0;
                barlinemet = true;
            } else if (o.typ == sv::oknote) {
                pending = 0;
            }
        }
    }
    return false;
}

// The Reflow dialog answered with one scheme, its list printed; the gap
// question of repagination takes the proposed gap.
struct Schemechooser : sv::Treflowdialogs, svtool::Stderrboxes {
    long scheme;
    std::size_t offered = 0;
    explicit Schemechooser(long n) : Stderrboxes("svdoc"), scheme(n) {}
    int choosescheme(const sv::Tscore &, const sv::Treflowchoice &choice, int &chosen) override
    {
        std::cout << choice.extra << "\n";
        for (std::size_t i = 0; i < choice.schemes.size(); ++i)
            std::cout << (i + 1) << " " << choice.schemes[i] << "\n";
        offered = choice.schemes.size();
        chosen = scheme >= 1 && std::size_t(scheme) <= offered ? int(scheme - 1) : -1;
        return 1;
    }
    bool inputbox(const std::string &, const std::string &, std::string &) override { return true; }
};

int reflow(sv::Tdocument &doc, sv::Tsession &session, const std::string &in, const std::string &out,
           const char *schemetext)
{
    char *end = nullptr;
    const long scheme = std::strtol(schemetext, &end, 10);
    if (!end || *end != '\0' || scheme < 1) return usage();
    sv::initpresets();
    Schemechooser chooser(scheme);
    sv::installuihooks(&chooser);
    sv::installreflowdialogs(&chooser);
    struct Uninstall {
        ~Uninstall()
        {
            sv::installreflowdialogs(nullptr);
            sv::installuihooks(nullptr);
        }
    } uninstall;
    if (!readscore(doc, session, in)) return 1;
    sv::Tscore &score = doc.score;
    if (score.stavecount < 1) {
        std::cerr << "svdoc: " << in << ": no staves to reflow\n";
        return 1;
    }
    const int32_t result = sv::reflowscore(doc, session, score.stavescale, score.staves[1]->maxx);
    if (result < 0) {
        if (chooser.offered && std::size_t(scheme) > chooser.offered)
            std::cerr << "svdoc: no scheme " << scheme << " (" << chooser.offered << " offered)\n";
        else
            std::cerr << "svdoc: the score was not reflowed\n";
        return 1;
    }
    uint32_t systems = 0;
    for (uint16_t s = 1; s <= score.stavecount; ++s) systems += sv::isfirstofsystem(score, s);
    std::cout << "scheme " << result << ": " << systems << " systems, " << score.stavecount << " staves\n";
    return saveout(score, session, out) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return usage();
    const std::string command = argv[1];
    svtool::Stderrboxes boxes("svdoc");
    sv::installuihooks(&boxes);
    struct Uninstall {
        ~Uninstall() { sv::installuihooks(nullptr); }
    } uninstall;
    // On the heap: a score is too large for the stack.
    const auto document = std::make_unique<sv::Tdocument>();
    const auto ownsession = std::make_unique<sv::Tsession>();
    sv::Tdocument &doc = *document;
    sv::Tscore &score = doc.score;
    sv::Tsession &session = *ownsession;
    try {
        if (command == "open") {
            if (argc != 3) return usage();
            return open(doc, session, argv[2]);
        }
        if (command == "save") return passandsave(doc, session, argc, argv, [](sv::Tdocument &, sv::Tsession &) {});
        if (command == "double" || command == "halve")
            return passandsave(doc, session, argc, argv, command == "double" ? doublepass : halvepass);
        if (command == "choirpiano") {
            const int status = passandsave(doc, session, argc, argv, choirpianopass);
            if (status != 0) return status;
            // A refused reduction leaves no file behind.
            if (!reduced) std::remove(argv[argc - 1]);
            return reduced ? 0 : 1;
        }
        if (command == "stems" || command == "tuplets" || command == "paginate") {
            sv::initpresets();
            return passandsave(doc, session, argc, argv,
                               command == "stems"      ? stemspass
                               : command == "tuplets" ? tupletspass
                                                      : paginatepass);
        }
        if (command == "legacy") {
            if (argc != 4) return usage();
            const bool written = readscore(doc, session, argv[2]) && sv::writelegacyscore(score, session, argv[3], 0, score.stavecount, false, false);
            return written ? 0 : 1;
        }
        if (command == "renumber") {
            if (argc != 4) return usage();
            if (!readscore(doc, session, argv[2])) return 1;
            sv::refreshbarnumbers(score, session);
            return saveout(score, session, argv[3]) ? 0 : 1;
        }
        if (command == "staveop") {
            if (argc != 6) return usage();
            const std::string op = argv[4];
            if (op != "add" && op != "delete" && op != "join" && op != "release") return usage();
            char *end = nullptr;
            const long n = std::strtol(argv[5], &end, 10);
            if (!end || *end != '\0') return usage();
            svtool::Stderrboxes boxes("svdoc");
            sv::installuihooks(&boxes);
            const bool read = readscore(doc, session, argv[2]);
            const bool stave = read && n >= (op == "add" ? 0 : 1) && n <= score.stavecount;
            if (read && !stave) std::cerr << "svdoc: no stave " << argv[5] << "\n";
            bool saved = stave;
            if (stave) {
                session.currentstave = uint16_t(n);
                if (op == "add") sv::addstave(doc, session, uint16_t(n), false, 0, 0, false, false);
                else if (op == "delete") sv::deletestave(doc, session, session.currentstave);
                else if ((op == "join") != score.staves[n]->join) sv::joinstaves(doc, session, session.currentstave, false);
                if (!saveout(score, session, argv[3])) saved = false;
            }
            sv::installuihooks(nullptr);
            return saved ? 0 : 1;
        }
        if (command == "movebar") {
            if (argc != 6) return usage();
            const std::string way = argv[4];
            if (way != "up" && way != "down") return usage();
            char *end = nullptr;
            const long n = std::strtol(argv[5], &end, 10);
            if (!end || *end != '\0' || n < 1) return usage();
            sv::initpresets();
            svtool::Stderrboxes boxes("svdoc");
            sv::installuihooks(&boxes);
            const bool read = readscore(doc, session, argv[2]);
            uint16_t first = 0;
            for (long i = 1, s = 1; read && s <= score.stavecount; ++i, s = sv::laststaveofsystem(score, uint16_t(s)) + 1)
                if (i == n) {
                    first = uint16_t(s);
                    break;
                }
            if (read && !first) std::cerr << "svdoc: no system " << argv[5] << "\n";
            bool saved = first != 0;
            if (first) {
                session.currentstave = first;
                if (way == "up") sv::movefirstbarup(doc, session, first);
                else sv::movelastbardown(doc, session, first);
                if (!saveout(score, session, argv[3])) saved = false;
            }
            sv::installuihooks(nullptr);
            return saved ? 0 : 1;
        }
        if (command == "mergerests") {
            if (argc != 4) return usage();
            sv::initpresets();
            svtool::Stderrboxes boxes("svdoc");
            sv::installuihooks(&boxes);
            const bool read = readscore(doc, session, argv[2]);
            bool saved = read;
            if (read) {
                int guard = 0;
                while (guard++ < 100000 && mergeonepair(doc, session)) {}
                if (!saveout(score, session, argv[3])) saved = false;
            }
            sv::installuihooks(nullptr);
            return saved ? 0 : 1;
        }
        if (command == "neaten") {
            if (argc != 4 && argc != 5) return usage();
            long level = -1;
            if (argc == 5) {
                char *end = nullptr;
                level = std::strtol(argv[4], &end, 10);
                if (!end || *end != '\0' || level < 0 || level > 2) return usage();
            }
            sv::initpresets();
            svtool::Stderrboxes boxes("svdoc");
            sv::installuihooks(&boxes);
            const bool read = readscore(doc, session, argv[2]);
            bool saved = read;
            if (read) {
                if (level >= 0) score.scoreoptions.neaten1 = uint8_t(level);
                for (uint32_t s = 1; s <= score.stavecount; s = uint32_t(sv::laststaveofsystem(score, uint16_t(s))) + 1)
                    sv::respacesystem(score, session, uint16_t(s), score.scoreoptions.proximity, 0);
                if (!saveout(score, session, argv[3])) saved = false;
            }
            sv::installuihooks(nullptr);
            return saved ? 0 : 1;
        }
        if (command == "missingstaves") {
            if (argc != 4) return usage();
            sv::initpresets();
            if (!readscore(doc, session, argv[2])) return 1;
            sv::createmissingstaves(doc, session, 1, score.stavecount);
            return saveout(score, session, argv[3]) ? 0 : 1;
        }
        if (command == "transpose") {
            if (argc != 5) return usage();
            char *end = nullptr;
            const long n = std::strtol(argv[4], &end, 10);
            if (!end || end == argv[4] || *end != '\0' || n == 0 || n < -24 || n > 24) {
                std::cerr << "svdoc: the distance must be 1 to 24 semitones, negative for down: " << argv[4] << "\n";
                return 1;
            }
            sv::initpresets();
            if (!readscore(doc, session, argv[2])) return 1;
            sv::Ttransposition t = sv::wholescoretransposition(score, int(n));
            t.sixkey = sv::asksixaccidentalkey(sv::findsixaccidentalkey(score, t.selected, t.first, t.last, t.semitones));
            if (!sv::runtransposition(score, session, t)) return 1;
            return saveout(score, session, argv[3]) ? 0 : 1;
        }
        if (command == "tidy") {
            sv::initpresets();
            return passandsave(doc, session, argc, argv, [](sv::Tdocument &doc, sv::Tsession &session) {
                sv::tidyscore(doc, session, 1, doc.score.stavecount);
            });
        }
        if (command == "describe") {
            if (argc != 5) return usage();
            char *end = nullptr, *end2 = nullptr;
            const long s = std::strtol(argv[3], &end, 10), k = std::strtol(argv[4], &end2, 10);
            if (!end || *end != '\0' || !end2 || *end2 != '\0') return usage();
            if (!readscore(doc, session, argv[2])) return 1;
            if (s < 1 || s > score.stavecount || k < 1 || k > score.staves[s]->nobj) {
                std::cerr << "svdoc: no object " << argv[4] << " on stave " << argv[3] << "\n";
                return 1;
            }
            std::cout << sv::cp1252toutf8(sv::describeobject(score, uint16_t(s), uint8_t(k)));
            return std::cout.flush() ? 0 : 1;
        }
        if (command == "reflow") {
            if (argc != 5) return usage();
            return reflow(doc, session, argv[2], argv[3], argv[4]);
        }
        if (command == "merge") {
            if (argc != 6) return usage();
            char *end = nullptr;
            const long after = std::strtol(argv[4], &end, 10);
            if (!end || *end != '\0' || after < 0) return usage();
            sv::initpresets();
            if (!readscore(doc, session, argv[2])) return 1;
            if (after > score.stavecount) {
                std::cerr << "svdoc: no stave " << argv[4] << "\n";
                return 1;
            }
            bool ok = false;
            sv::mergescorefile(doc, session, uint16_t(after), argv[3], ok);
            if (!ok) return 1;
            return saveout(score, session, argv[5]) ? 0 : 1;
        }
        if (command == "barcheck") {
            if (argc != 3) return usage();
            sv::initpresets();
            if (!readscore(doc, session, argv[2])) return 1;
            bool aborted = false;
            const int32_t n = sv::checkbarlengths(score, session, 1, uint16_t(score.stavecount), true, aborted, false, 0xFFFF, false);
            for (int32_t i = 1; i <= n; ++i) {
                const sv::Tbarerror &e = sv::midievents[size_t(i)];
                std::printf("stave %d bar %d: %g crotchets found, %g crotchets expected%s\n",
                            int(e.stave), int(e.bar), e.time, e.previousbar, e.notimesig ? ", no time signature" : "");
            }
            std::printf("%d bar%s found wrong\n", int(n), n == 1 ? "" : "s");
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (command == "parts") {
            if (argc != 4) return usage();
            sv::initpresets();
            if (!readscore(doc, session, argv[2])) return 1;
            doc.path = argv[2];
            sv::namenamelessstaves(score);
            sv::Tpartchoices choices;
            sv::defaultpartchoices(score, choices, argv[3]);
            const bool done = sv::extractparts(score, session, doc.path, choices);
            for (const std::string &file : choices.written) std::printf("%s\n", file.c_str());
            return done && std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (command == "dump") {
            if (argc != 3) return usage();
            if (!readscore(doc, session, argv[2])) return 1;
            dump(sv::writepreparedscoretext(score, argv[2], sv::Tsavescope::whole(score)));
            return std::cout.flush() ? 0 : 1;
        }
    } catch (const std::exception &e) {
        std::cerr << "svdoc: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
