// The include direction of src/: a file includes its own folder and the
// folders below it, never one above. The order, lowest first:
//   platform < services < model < operations = documents < layout < render
//   < print = playback = interchange < dialogs < window < frame < app
// The window opens the dialogs and the frame holds the windows; dialogs
// return their answers. A ui/ folder inside a subsystem holds its dialogs
// and stands with them.
// Qt Widgets and Qt print support stay out of the core: only ui/ folders,
// window, frame, dialogs and app include them (print support also the
// platform's printer unit).
// No namespace-scope variable holds a score, a journal or an editing
// session: whoever works on one is handed it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> layerrank = {
    {"platform", 0}, {"services", 1},   {"model", 2},       {"operations", 3}, {"documents", 3},
    {"layout", 4},   {"render", 5},     {"print", 6},       {"playback", 6},   {"interchange", 6},
    {"dialogs", 7},  {"window", 8},     {"frame", 9},       {"app", 10},       {"versionreport", 10},
};
constexpr int dialogsrank = 7;

// The layer of a path relative to src/; none for a folder the order lacks.
std::optional<int> rankof(const std::string &path)
{
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto it = layerrank.find(path.substr(0, slash));
    if (it == layerrank.end()) return std::nullopt;
    if (path.find("/ui/") != std::string::npos) return std::max(it->second, dialogsrank);
    return it->second;
}

bool widgetsallowed(const std::string &path)
{
    return path.find("/ui/") != std::string::npos || path.starts_with("window/") || path.starts_with("frame/") ||
           path.starts_with("dialogs/") || path.starts_with("app/");
}

std::vector<std::string> layerfaults(const fs::path &src)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\".*$)");
    static const std::regex qtinclude(R"(^\s*#\s*include\s*<(QtWidgets|QtPrintSupport)/)");
    std::vector<std::string> faults;
    for (const auto &entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
        const std::string path = fs::relative(entry.path(), src).generic_string();
        const std::optional<int> own = rankof(path);
        if (!own) {
            faults.push_back(path + ": its folder has no place in the layer order");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string where = path + ":" + std::to_string(number) + ": ";
            std::smatch m;
            if (std::regex_search(line, m, qtinclude)) {
                const bool printer = m[1] == "QtPrintSupport" && path.starts_with("platform/printer.");
                if (!widgetsallowed(path) && !printer) faults.push_back(where + "core code includes " + line);
                continue;
            }
            if (!std::regex_match(line, m, include)) continue;
            const std::optional<int> target = rankof(m[1].str());
            if (!target || *target <= *own) continue;
            faults.push_back(where + "upward include of " + m[1].str());
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

// Declarations at namespace scope (clang-format leaves them, alone, at the
// start of a line) of a variable of a score, document, journal or session
// type, or named as one of the score's or the session's parts.
std::vector<std::string> statefaults(const fs::path &src, const std::set<std::string> &standing)
{
    static const std::string prefix = R"(^(?:(?:inline|extern|static|constinit|thread_local|const|constexpr)\s+)*)";
    static const std::regex bytype(
        prefix + R"((?:std::(?:unique_ptr|shared_ptr|vector|array|optional|deque)<\s*)*(?:sv::)?)"
                 R"((?:Tscore|Tdocument|Tjournal|Tsession|Ttoolstate|Tpointerstate|Tstaverecord|Tundorecord|Tsystemlist)\b)"
                 R"([^(;=]*?[\s&*>](\w+)\s*(?:=|;|\{|\[))");
    static const std::regex byname(
        prefix + R"([\w:<>,\s*&]*?[\s&*>])"
                 R"((staves|stavecount|scorepagecount|scoreoptions|pagesetup|stavegroups|scorefonts|systemlist|)"
                 R"(systemlistcount|currentstave|cursorx|selection|selectioncount|focusstave|focusobject|inserting|)"
                 R"(inserttemplate|editmode|previouseditmode)\s*(?:=|;|\{|\[))");
    std::vector<std::string> faults;
    for (const auto &entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
        const std::string path = fs::relative(entry.path(), src).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.empty() || std::isspace(static_cast<unsigned char>(line[0])) || line.starts_with("//")) continue;
            std::smatch m;
            if (!std::regex_search(line, m, bytype) && !std::regex_search(line, m, byname)) continue;
            if (standing.contains(m[1].str())) continue;
            faults.push_back(path + ":" + std::to_string(number) + ": " + m[1].str());
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

TEST(Layers, SourceTreeIncludesOnlyDownward)
{
    const std::vector<std::string> faults = layerfaults(fs::path(SV_SOURCE_DIR) / "src");
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// No namespace-scope variable is left standing.
const std::set<std::string> standing = {};

TEST(Layers, NoProgramWideScoreJournalOrSession)
{
    const std::vector<std::string> faults = statefaults(fs::path(SV_SOURCE_DIR) / "src", standing);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// Each test owns its document: no test file, support header or driver keeps
// one at namespace scope for the tests after it to find.
TEST(Layers, NoTestSharesAScoreJournalOrSession)
{
    const std::vector<std::string> faults = statefaults(fs::path(SV_SOURCE_DIR) / "tests", {});
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(Layers, StateCheckFindsNamespaceScopeStateOnly)
{
    const fs::path root = fs::temp_directory_path() / ("svstate-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "model");
    std::ofstream(root / "model/a.h") << "extern Tsession *current;\n"
                                         "inline constinit Tscore &spare = held.score;\n"
                                         "static std::unique_ptr<sv::Tdocument> kept;\n"
                                         "Tjournal journal{};\n"
                                         "int cursorx = 0;\n"
                                         "extern uint16_t stavecount;\n"
                                         "std::vector<Tstaverecord *> staves;\n"
                                         "extern std::vector<std::unique_ptr<Tstaverecord>> built;\n"
                                         "Tdocument thedocument;\n";
    std::ofstream(root / "model/b.cpp") << "Tscore &score();\n"
                                           "void f(Tscore &score, Tsession &session);\n"
                                           "const Tscore &shown(const Tdocument &doc) { return doc.score; }\n"
                                           "struct Twindow {\n    Tdocument document;\n    int cursorx = 0;\n};\n"
                                           "// Tscore old;\n"
                                           "inline constexpr int stavelimit = 4000;\n"
                                           "int currentstaveof(const Tsession &session);\n";
    const std::vector<std::string> faults = statefaults(root, {"thedocument"});
    fs::remove_all(root);
    const std::vector<std::string> expected = {
        "model/a.h:1: current", "model/a.h:2: spare",      "model/a.h:3: kept",   "model/a.h:4: journal",
        "model/a.h:5: cursorx", "model/a.h:6: stavecount", "model/a.h:7: staves",  "model/a.h:8: built",
    };
    EXPECT_EQ(faults, expected) << joined(faults);
}

// The check itself, on a small tree written here.
TEST(Layers, CheckFindsEachKindOfFault)
{
    const fs::path root = fs::temp_directory_path() / ("svlayers-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string &path, const std::string &text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("model/a.cpp", "#include \"services/b.h\"\n#include \"render/draw.h\"\n");
    write("documents/c.cpp", "#include \"operations/q.h\"\n#include \"print/p.h\" // upward: the old printer call\n");
    write("operations/d.cpp", "#include \"window/w.h\" // upward:\n");
    write("layout/ui/form.cpp",
          "#include \"window/w.h\"\n#include <QtWidgets/QDialog>\n#include \"print/ui/pagedialog.h\"\n");
    write("dialogs/g.cpp", "#include \"playback/ui/form.h\"\n#include \"window/mdichild.h\"\n");
    write("window/h.cpp", "#include \"dialogs/g.h\"\n#include \"frame/mainform.h\"\n");
    write("frame/i.cpp", "#include \"window/mdichild.h\"\n#include \"dialogs/g.h\"\n#include \"app/j.h\"\n");
    write("render/e.cpp", "#include <QtWidgets/QWidget>\n");
    write("platform/printer.cpp", "#include <QtPrintSupport/QPrinter>\n");
    write("platform/canvas.cpp", "#include <QtPrintSupport/QPrinter>\n");
    write("gadgets/f.cpp", "#include \"model/common.h\"\n");
    const std::vector<std::string> faults = layerfaults(root);
    fs::remove_all(root);
    const std::vector<std::string> expected = {
        "dialogs/g.cpp:2: upward include of window/mdichild.h",
        "documents/c.cpp:2: upward include of print/p.h",
        "frame/i.cpp:3: upward include of app/j.h",
        "gadgets/f.cpp: its folder has no place in the layer order",
        "layout/ui/form.cpp:1: upward include of window/w.h",
        "model/a.cpp:2: upward include of render/draw.h",
        "operations/d.cpp:1: upward include of window/w.h",
        "platform/canvas.cpp:1: core code includes #include <QtPrintSupport/QPrinter>",
        "render/e.cpp:1: core code includes #include <QtWidgets/QWidget>",
        "window/h.cpp:2: upward include of frame/mainform.h",
    };
    EXPECT_EQ(faults, expected) << joined(faults);
}

} // namespace
