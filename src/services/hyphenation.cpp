#include "services/hyphenation.h"

#include <fstream>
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
    std::ifstream in(folder + "Hyphen.lib", std::ios::binary);
    if (!in) return false;
    list_.emplace();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        list_->push_back(line);
    }
    return !in.bad();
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
        const std::string linekey = eq == std::string::npos ? std::string() : line.substr(0, eq);
        const int c = key.compare(linekey);
        if (c < 0) high = middle - 1;
        else if (c > 0) low = middle + 1;
        else {
            std::string found = (*list_)[size_t(middle)];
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
