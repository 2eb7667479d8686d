/*
 * Builds the list of score templates as single strings: a description padded to a fixed width,
 * then the path. listtemplates scans the folder and calls readtemplatetitle for each template,
 * which finds out whether the file is tagged text or records and reads the description
 * accordingly. templatetitle and templatepath take such a line apart again, so they depend on the
 * width templateline uses. Unscrambling goes through the global scramblekey, which
 * readtemplatetitle sets for the file and then puts back.
 */
#include "documents/templates.h"

#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scramble.h"
#include "platform/ascii.h"
#include "platform/shell.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace sv {

std::string templatefolder;
std::vector<std::string> templatelist;

namespace {

constexpr size_t descriptionwidth = 80;

std::string barename(const std::string &path)
{
    return std::filesystem::path(path).stem().string();
}

std::string taggeddescription(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // The first line is never scrambled: its fifth character is the key.
    std::string first;
    std::getline(in, first);
    Tokenreader reader(in);
    std::string token;
    while (reader.next(token, true))
        if (token == "description") return reader.next(token, false) ? token : std::string();
    return {};
}

std::string recorddescription(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<char, recordsize> record{};
    if (!in.read(record.data(), recordsize)) return {};
    // The two bits do not count in order: 1 stands for two description records and 2 for one.
    static constexpr int counts[4] = {0, 2, 1, 3};
    const int n = counts[(uint8_t(record[3]) & rfdescriptionmask) >> 4];
    if (!in.read(record.data(), recordsize)) return {};   // the page record
    std::string description;
    for (int i = 0; i < n; ++i) {
        if (!in.read(record.data(), recordsize)) return {};
        // The first byte is the text's length. It is capped at the bytes that follow it, so a bad
        // length cannot reach past the record.
        const size_t length = std::min<size_t>(uint8_t(record[0]), recordsize - 1);
        description.append(record.data() + 1, length);
    }
    return description;
}

} // namespace

std::string templateline(const std::string &description, const std::string &path)
{
    // "Waltz" gets 75 spaces, and the path starts at position 80. A longer description is cut
    // there, since a path that moved would be split wrongly.
    std::string line = (description.empty() ? barename(path) : description).substr(0, descriptionwidth);
    line.resize(descriptionwidth, ' ');
    return line + path;
}

std::string templatetitle(const std::string &line)
{
    std::string title = line.substr(0, descriptionwidth);
    const size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

std::string templatepath(const std::string &line)
{
    return line.size() > descriptionwidth ? line.substr(descriptionwidth) : std::string();
}

bool readscrambledline(std::istream &in, std::string &line)
{
    std::string raw;
    if (!std::getline(in, raw)) return false;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // 255 is the longest scrambled line, 51 groups of five. An empty line still returns true,
    // unlike the end of the file.
    if (raw.size() > 255) raw.resize(255);
    unscrambleline(raw, line);
    return true;
}

std::string readtemplatetitle(const std::string &path)
{
    // Put back at the end, so listing templates does not disturb a key in use.
    const int32_t savedkey = scramblekey;
    std::string description;
    bool text = false;
    {
        std::ifstream in(path, std::ios::binary);
        char head[4] = {};
        if (in.read(head, 4)) text = isscorefiletag(head[0], head[1], head[2], head[3]);
    }
    if (text) {
        const int check = checkscorefile(path, false);
        // Only a negative result counts as tagged text; otherwise the record reader is tried. If
        // that finds nothing either, templateline falls back on the file name.
        text = check < 0;
        scramblekey = scramblekeyof(check);
    }
    if (text) {
        description = taggeddescription(path);
    } else {
        description = recorddescription(path);
    }
    scramblekey = savedkey;
    return templateline(description, path);
}

void listtemplates()
{
    templatelist.clear();
    templatefolder = platform::programdatafolder() + "TEMPLATE";
    std::error_code error;
    // A missing folder sets error at once and leaves the list empty. Inside the loop a failed type
    // test only skips its entry, because increment sets error anew.
    for (std::filesystem::directory_iterator it(templatefolder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = it->path().filename().string();
        // The length test comes first, as size() - 4 would wrap round for a shorter name.
        if (name.size() < 4 || asciilowered(std::string_view(name).substr(name.size() - 4)) != ".svt") continue;
        templatelist.push_back(readtemplatetitle(templatefolder + "/" + name));
    }
}

void resettemplates()
{
    templatefolder.clear();
    templatelist.clear();
}

} // namespace sv
