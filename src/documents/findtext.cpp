/*
 * Searches the texts of a stored score straight from its file, without building the score.
 * findtextinscorefile lets checkscorefile choose the way: a positive result ends the search, a
 * negative one leads to the token scan under its own scramblekey, and 0 leads to the scan of
 * fixed-size records. Both scans stop at the first match and touch found only then.
 */
#include "documents/findtext.h"

#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordformat.h"
#include "documents/scramble.h"
#include "documents/templates.h"
#include "services/uihooks.h"

#include <array>
#include <fstream>

namespace sv {

namespace {

// Works on the bytes of code page 1252: 0xC4 becomes 0xE4, while 0xD7, the multiplication sign
// amid the capitals, stays. The capitals below 0xA0 lie 0x10 from their small letters, except
// 0x9F, whose partner is 0xFF.
char ansilower(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return char(u + 0x20);
    if (u == 0x8A || u == 0x8C || u == 0x8E) return char(u + 0x10);
    if (u == 0x9F) return char(0xFF);
    return c;
}

// The text comes by value, so lower-casing leaves the caller's string, which goes into found, in
// its own case. An empty search matches any text.
bool matches(std::string text, const std::string &search, bool casesensitive)
{
    if (!casesensitive)
        for (char &c : text) c = ansilower(c);
    return text.find(search) != std::string::npos;
}

// Tokens until one equals the wanted word; false at the end of the file.
bool skipto(Tokenreader &reader, const char *word)
{
    std::string token;
    while (reader.next(token, true)) {
        if (token.empty()) return false;
        if (token == word) return true;
    }
    return false;
}

} // namespace

bool findtextinscorefile(const std::string &filename, const std::string &search, bool casesensitive,
                         std::string &found)
{
    const int check = checkscorefile(filename, false);
    if (check > 0) return false;
    if (check < 0) {
        // The key is a global, so it is set just for this scan and then put back.
        const int32_t savedkey = scramblekey;
        scramblekey = scramblekeyof(check);
        const bool result = findtextintaggedfile(filename, search, casesensitive, found);
        scramblekey = savedkey;
        return result;
    }
    return findtextinrecordfile(filename, search, casesensitive, found);
}

bool findtextintaggedfile(const std::string &filename, const std::string &search, bool casesensitive,
                          std::string &found)
{
    std::ifstream in(filename, std::ios::binary);
    if (!in) return false;
    // The first line is never scrambled.
    std::string first;
    if (!std::getline(in, first)) return false;
    Tokenreader reader(in);
    for (;;) {
        uihooks().processmessages();
        if (!skipto(reader, "object") || !skipto(reader, "[") || !skipto(reader, "typ")) return false;
        std::string kind;
        if (!reader.next(kind, true)) return false;
        // The word after which the wanted string stands, by kind of object. Other kinds are passed
        // over, and the scan goes on to the next "object" from where it is.
        const char *key = kind == "text" ? "text" : kind == "ltext" ? "fstr" : nullptr;
        if (!key) continue;
        if (!skipto(reader, key)) return false;
        std::string value;
        if (!reader.next(value, false)) return false;
        value = unescapescoretext(value);
        if (matches(value, search, casesensitive)) {
            found = value;
            return true;
        }
    }
}

bool findtextinrecordfile(const std::string &filename, const std::string &search, bool casesensitive,
                          std::string &found)
{
    std::ifstream in(filename, std::ios::binary);
    if (!in) return false;
    std::array<char, recordsize> record{};
    while (in.read(record.data(), recordsize)) {
        // Byte 7 is the kind, byte 11 the length, and the text starts at byte 12 with room for 10
        // characters; a greater length skips the record. An incomplete record at the end fails the
        // read and is not looked at.
        if (uint8_t(record[7]) != oktext) continue;
        const uint8_t length = uint8_t(record[11]);
        if (length > 10) continue;
        const std::string text(record.data() + 12, length);
        if (matches(text, search, casesensitive)) {
            found = text;
            return true;
        }
    }
    return false;
}

} // namespace sv
