/*
 * Checks the library files by their kind and guards the faulty ones against being written.
 * checklibraryfiles runs libraryfilefault on each listed name and keeps the faulty names in
 * unread; libraryfileunread and refuseunreadlibrary answer from that set, so the check has to come
 * before them. Text libraries are checked line by line, XML ones by parsing them and comparing the
 * root element's name. savelibraryxml passes the same guard before it writes.
 */
#include "documents/librarycheck.h"

#include "documents/groupslib.h"
#include "platform/files.h"
#include "services/hyphenation.h"
#include "services/libraryfiles.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/textcodec.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>

namespace sv {

namespace {

// Bare file names without the folder, as the last check left them.
std::set<std::string> unread;

// Lines of text the program itself writes: no control bytes but tabs and
// line ends, and a line end last, so a file cut short shows.
std::string textfault(std::string_view text, char needed)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // The cast matters where char is signed: a byte such as 0xA6 would be negative there and
        // count as a control byte.
        const bool control = std::any_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) < 32 && c != '\t';
        });
        // A line that is not empty must hold the needed character: the field separator for groups,
        // '=' for hyphenation words.
        if (control || line.find(needed) == std::string_view::npos) return "its contents are damaged";
    }
    if (!text.empty() && text.back() != '\n') return "it ends part way through a line";
    return {};
}

std::string xmlfault(const std::string &text, const char *root)
{
    using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
    // The options keep the parser off the network and from printing its errors. The size fits an
    // int, since the XML libraries are read with a limit of 1 << 20 bytes.
    const Doc doc(xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                  &xmlFreeDoc);
    const xmlNode *top = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!top || std::string_view(reinterpret_cast<const char *>(top->name)) != root)
        return "its contents are damaged";
    return {};
}

} // namespace

std::string libraryfilefault(const std::string &folder, const std::string &name)
{
    // Each is a few kilobytes as the program writes it; a word list may grow.
    const int64_t largest = name == "Hyphen.lib" ? largesthyphenationfile : int64_t(1) << 20;
    std::string text, problem;
    if (!platform::readsmallfile(folder + name, largest, text, problem)) return problem;
    std::error_code error;
    // A missing file is no fault. One that is there but empty goes on to the checks: as text it
    // passes, as XML it has no root and fails.
    if (text.empty() && !std::filesystem::exists(folder + name, error)) return {};
    if (name == "Groups.lib") {
        std::string fault = textfault(text, groupsseparator);
        return fault.empty() ? groupsfault(text) : fault;
    }
    if (name == "Hyphen.lib") return textfault(text, '=');
    if (name == "Tablib.xml") return xmlfault(text, "tabtunings");
    if (name == "PercMap.xml") return xmlfault(text, "percussionmaps");
    return {};
}

std::vector<Tlibraryfault> checklibraryfiles()
{
    // Emptied first, so a file mended since the last check can be written again.
    unread.clear();
    std::vector<Tlibraryfault> faults;
    if (libraryfolder.empty()) return faults;
    for (const char *name : libraryfilenames) {
        std::string why = libraryfilefault(libraryfolder, name);
        if (why.empty()) continue;
        unread.insert(name);
        faults.push_back({name, std::move(why)});
    }
    return faults;
}

std::string libraryfaultheading(const std::vector<Tlibraryfault> &faults)
{
    std::string names;
    for (const Tlibraryfault &f : faults) names += (names.empty() ? "" : ", ") + f.name;
    return loadstrwith(msglibrarymissing, {names});
}

std::string libraryfaultmessage(const std::vector<Tlibraryfault> &faults)
{
    if (faults.empty()) return {};
    std::string list;
    for (const Tlibraryfault &f : faults) list += "\r" + utf8tocp1252(libraryfolder) + f.name + ": " + f.why;
    return loadstrwith(msglibrarylist, {list});
}

bool libraryfileunread(const std::string &name) { return unread.contains(name); }

void refuseunreadlibrary(const std::string &path)
{
    // The whole path is compared, so a file of the same name in another folder is not refused.
    for (const std::string &name : unread)
        if (path == libraryfolder + name)
            throw std::runtime_error(utf8tocp1252(path) + " could not be read at start and is kept as it is.");
}

void resetlibrarycheck() { unread.clear(); }

void savelibraryxml(xmlDoc *doc, const std::string &path, bool crlf)
{
    refuseunreadlibrary(path);
    // These are global settings of libxml2; they give the two blanks a level.
    xmlIndentTreeOutput = 1;
    xmlTreeIndentString = "  ";
    xmlChar *text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", 1);
    std::string out;
    // Twice the size is the most that can be needed, if each byte were a line end.
    out.reserve(size_t(std::max(size, 0)) * (crlf ? 2 : 1));
    for (int i = 0; i < size; ++i) {
        if (crlf && text[i] == '\n') out += '\r';
        out += char(text[i]);
    }
    xmlFree(text);
    // Freed before the throw, so a failure leaks nothing; the pointer is just compared with null
    // here. When the dump gave no text, the test stops before the write and the file stays as it
    // is.
    if (!text || platform::writewholefile(path, out) != 0) throw std::runtime_error("Cannot write " + path);
}

} // namespace sv
