#include "documents/groupslib.h"

#include "documents/librarycheck.h"
#include "model/common.h"
#include "platform/files.h"
#include "services/library1.h"
#include "services/libraryfiles.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace sv {

namespace {

constexpr char separator = groupsseparator;
// The groups as the start found them, to tell whether the user changed any.
std::string groupsatstart;

const char *const filename = "Groups.lib";

void readmember(const std::string &token, Tgroupmember &member)
{
    std::vector<std::string> parts;
    splittolist(token, makecharset(","), parts);
    const auto field = [&](size_t i, int def) { return i < parts.size() ? strtointdef(parts[i], def) : def; };
    member.instrument = uint8_t(field(0, 0));
    member.shift = int8_t(uint8_t(field(1, 0)));
    member.volume = uint8_t(field(2, 100));
}

void readline(std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> tokens;
    splittolist(line, makecharset(std::string(1, separator)), tokens);
    if (tokens.empty()) return;
    const int number = strtointdef(tokens[0], 255);
    if (number < 130 || number > 255) return;
    Tstavegroup &group = stavegroups[number];
    group.name = tokens.size() > 1 ? std::string_view(tokens[1]).substr(0, 30) : std::string_view();
    for (size_t i = 2; i < tokens.size() && i < 7; ++i) readmember(tokens[i], group.members[int(i) - 1]);
}

} // namespace

bool readgroupsfile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) readline(line);
    return !in.bad();
}

std::string groupstext()
{
    std::string text;
    for (int g = 130; g <= 255; ++g) {
        const Tstavegroup &group = stavegroups[g];
        if (group.name.empty()) continue;
        text += std::to_string(g) + separator + group.name.str();
        for (int m = 1; m <= 5; ++m) {
            const Tgroupmember &member = group.members[m];
            if (member.instrument == 0) continue;
            text += separator + std::to_string(member.instrument) + "," + std::to_string(member.shift) + "," +
                    std::to_string(member.volume);
        }
        text += "\r\n";
    }
    return text;
}

void writegroupsfile(const std::string &path)
{
    refuseunreadlibrary(path);
    std::string why;
    if (!platform::replacefile(path, groupstext(), why)) throw std::runtime_error("Cannot write " + path + ": " + why);
}

bool readgroupslibrary()
{
    const bool read = !libraryfileunread(filename) && readgroupsfile(libraryfolder + filename);
    groupsatstart = groupstext();
    return read;
}

void writegroupslibrary() { writegroupsfile(libraryfolder + filename); }

std::string closegroupslibrary()
{
    if (!libraryfileunread(filename)) {
        writegroupslibrary();
        return {};
    }
    if (groupstext() == groupsatstart) return {};
    std::string beside = libraryfolder + "Groups (this session).lib";
    writegroupsfile(beside);
    return beside;
}

} // namespace sv
