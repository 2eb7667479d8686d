/*
 * Turns the stave groups 130 to 255 into lines of text and back: a number, a name and up to five
 * members, each with instrument, shift and volume. readgroupslibrary loads them at the start and
 * keeps their text in groupsatstart; closegroupslibrary makes the text again and writes just when
 * the two differ. The writers end in writegroupsfile, which first asks whether the path may be
 * written. groupsfault is stricter than the reader, which passes over what it cannot use.
 */
#include "documents/groupslib.h"

#include "documents/librarycheck.h"
#include "model/common.h"
#include "platform/files.h"
#include "services/library1.h"
#include "services/libraryfiles.h"

#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace sv {

namespace {

constexpr char separator = groupsseparator;
// The groups as the start found them, to tell whether the user changed any.
std::string groupsatstart;

const char *const filename = "Groups.lib";

// Fields that are absent or not numbers take their defaults: "41,-12" gives instrument 41, shift
// -12 and volume 100. The shift goes through uint8_t and back, so -12 passes as 244 and comes out
// as -12.
void readmember(const std::string &token, Tgroupmember &member)
{
    std::vector<std::string> parts;
    splittolist(token, makecharset(","), parts);
    const auto field = [&](size_t i, int def) { return i < parts.size() ? strtointdef(parts[i], def) : def; };
    member.instrument = uint8_t(field(0, 0));
    member.shift = int8_t(uint8_t(field(1, 0)));
    member.volume = uint8_t(field(2, 100));
}

void readline(Tscore &score, std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> tokens;
    splittolist(line, makecharset(std::string(1, separator)), tokens);
    if (tokens.empty()) return;
    const int number = strtointdef(tokens[0], 255);
    if (number < 130 || number > 255) return;
    Tstavegroup &group = score.stavegroups[number];
    group.name = tokens.size() > 1 ? std::string_view(tokens[1]).substr(0, 30) : std::string_view();
    // Tokens 2 to 6 fill members 1 to 5; any further ones are dropped.
    for (size_t i = 2; i < tokens.size() && i < 7; ++i) readmember(tokens[i], group.members[int(i) - 1]);
}

// The reader takes a number only when it reads it whole.
bool wholeinteger(std::string_view text, int32_t low, int32_t high)
{
    // Parsed twice with different defaults, since one default alone could not be told from a
    // number read. For 130..255 a text such as "abc" gives 129, then 256, and the two disagree.
    const int32_t v = strtointdef(text, low - 1);
    return v == strtointdef(text, high + 1) && v >= low && v <= high;
}

// Whether a line comes back from the reader and the writer as it stands:
// a number of 130..255 not named before, a name of at most 30 letters and
// at most five members whose three fields fit what they are kept in.
bool wholeline(std::string_view line, std::vector<bool> &named)
{
    if (line.empty()) return true;
    // The reader skips an empty field, and the fields after it move up.
    if (line.front() == separator || line.back() == separator ||
        line.find(std::string(2, separator)) != std::string_view::npos)
        return false;
    std::vector<std::string> tokens;
    splittolist(line, makecharset(std::string(1, separator)), tokens);
    if (tokens.size() < 2 || tokens.size() > 7 || !wholeinteger(tokens[0], 130, 255) || tokens[1].size() > 30)
        return false;
    const int32_t number = strtointdef(tokens[0], 0);
    // The reader would let a second line of the same number overwrite the first, and just one of
    // them would be written back. The marks are kept by the caller across lines.
    if (named[size_t(number)]) return false;
    named[size_t(number)] = true;
    for (size_t i = 2; i < tokens.size(); ++i) {
        std::vector<std::string> fields;
        splittolist(tokens[i], makecharset(","), fields);
        // Instrument 0 is refused because the writer leaves such a member out, and the line would
        // come back shorter.
        if (fields.empty() || fields.size() > 3 || !wholeinteger(fields[0], 1, 255) ||
            (fields.size() > 1 && !wholeinteger(fields[1], -128, 127)) ||
            (fields.size() > 2 && !wholeinteger(fields[2], 0, 255)))
            return false;
    }
    return true;
}

} // namespace

std::string groupsfault(std::string_view text)
{
    std::vector<bool> named(256, false);
    size_t pos = 0;
    // Empty lines are counted too, so the number told is the one an editor shows. For a last line
    // without a line end, pos goes past the size and the loop stops.
    for (int number = 1; pos < text.size(); ++number) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!wholeline(line, named)) return "line " + std::to_string(number) + " cannot be read whole";
    }
    return {};
}

bool readgroupsfile(Tscore &score, const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) readline(score, line);
    // The loop ends with the fail bit set even at a normal end of file, so bad() is what tells a
    // real read error.
    return !in.bad();
}

std::string groupstext(const Tscore &score)
{
    std::string text;
    for (int g = 130; g <= 255; ++g) {
        const Tstavegroup &group = score.stavegroups[g];
        if (group.name.empty()) continue;
        // A group 130 named Brass with one member becomes the number, "Brass" and a field such as
        // "61,0,100", with the separator between them.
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

void writegroupsfile(const Tscore &score, const std::string &path)
{
    refuseunreadlibrary(path);
    std::string why;
    if (!platform::replacefile(path, groupstext(score), why))
        throw std::runtime_error("Cannot write " + path + ": " + why);
}

bool readgroupslibrary(Tscore &score)
{
    const bool read = !libraryfileunread(filename) && readgroupsfile(score, libraryfolder + filename);
    // Taken after a failed read as well, so that closing has something to compare with. It is the
    // text made from the groups, not the file's own bytes: a file laid out differently does not
    // count as a change.
    groupsatstart = groupstext(score);
    return read;
}

void writegroupslibrary(const Tscore &score) { writegroupsfile(score, libraryfolder + filename); }

std::string closegroupslibrary(const Tscore &score)
{
    // Unchanged groups leave the file as another program may have written it.
    if (groupstext(score) == groupsatstart) return {};
    // Writing to a file marked unread would throw, so the session's groups go under another name
    // in the same folder, and the caller gets that path to tell the user.
    if (!libraryfileunread(filename)) {
        writegroupslibrary(score);
        return {};
    }
    std::string beside = libraryfolder + "Groups (this session).lib";
    writegroupsfile(score, beside);
    return beside;
}


} // namespace sv
