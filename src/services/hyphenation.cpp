/*
 * Holds one word list and checks typed words against it. loadhyphenation fills the list,
 * lookuphyphenation bisects it, and hyphenate prepares a typed word for that search and grades the
 * answer. The lines must already be sorted by lower-case key in byte order, because nothing here
 * sorts them.
 */
#include "services/hyphenation.h"

#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace sv {

namespace {

constexpr char middledot = char(183);
std::optional<std::vector<std::string>> list_;

std::string lowerletters(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string withoutdots(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (c != middledot) out += c;
    return out;
}

} // namespace

bool loadhyphenation(const std::string &folder)
{
    const std::string path = folder + "Hyphen.lib";
    std::error_code error;
    // With the error argument the test does not throw; a path that cannot be examined counts as
    // missing.
    if (!std::filesystem::exists(path, error)) return false;
    // The file is there: its lines replace the list, whatever follows.
    list_.emplace();
    std::string text, problem;
    // A runaway file is refused rather than held in memory.
    if (!platform::readsmallfile(path, largesthyphenationfile, text, problem)) return false;
    // A line ends at a carriage return, a line feed or the pair, so that a
    // list written on any system reads alike.
    size_t pos = 0;
    while (pos < text.size()) {
        // Without a further line end the search gives npos, which min turns into the text's end,
        // so an unfinished last line is kept.
        const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        list_->push_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return true;
}

std::string lookuphyphenation(const std::string &word)
{
    if (word.empty() || !list_) return word;
    const std::string key = lowerletters(word);
    int low = 0, high = int(list_->size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const std::string line = withoutdots((*list_)[size_t(middle)]);
        const size_t eq = line.find('=');
        // A line without "=" gets the empty key, which sorts below every word, so the search moves
        // on upwards.
        const std::string linekey = eq == std::string::npos ? std::string() : line.substr(0, eq);
        const int c = key.compare(linekey);
        if (c < 0) high = middle - 1;
        else if (c > 0) low = middle + 1;
        else {
            std::string found = (*list_)[size_t(middle)];
            // Taken from the stored line, since the copy used for comparing has lost its break
            // marks.
            found = found.substr(found.find('=') + 1);
            for (char &ch : found)
                if (ch == middledot) ch = '-';
            return found;
        }
    }
    return word;
}

std::string hyphenate(const std::string &word, int &code)
{
    std::string typed = lowerletters(word);
    char punctuation = 0;
    if (!typed.empty() && std::string("!,.:;?").find(typed.back()) != std::string::npos) {
        punctuation = typed.back();
        typed.pop_back();
    }
    std::string key;
    // With "table=ta·ble" in the list, "Ta-ble," is searched as "table" and found as "ta-ble":
    // code 0, and the comma returns. Typed "table" gives -1.
    for (char c : typed)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) key += c;
    std::string result = lookuphyphenation(key);
    if (result.find('-') == std::string::npos) code = 1;
    else code = result != typed ? -1 : 0;
    if (punctuation) result += punctuation;
    return result;
}

const std::vector<std::string> &hyphenationlist()
{
    static const std::vector<std::string> none;
    return list_ ? *list_ : none;
}

void resethyphenation() { list_.reset(); }

} // namespace sv
