// The template catalogue: the score documents of the TEMPLATE folder with
// the descriptions they were saved with, read without reading the scores.
#pragma once

#include "platform/ascii.h"

#include <istream>
#include <string>
#include <vector>

namespace sv {

// The program's data folder followed by "TEMPLATE".
extern std::string templatefolder;
// One line per template: the description cut or padded to 80 characters,
// then the full path; a template without a description is titled by its
// bare name, and still has its path so that it can be opened.
extern std::vector<std::string> templatelist;

// The catalogue line of a description and a path.
std::string templateline(const std::string &description, const std::string &path);
// A catalogue line's title (its first 80 characters, trimmed) and path (the rest, whole).
std::string templatetitle(const std::string &line);
std::string templatepath(const std::string &line);

// The next line of an open score text (at most 255 characters kept),
// unscrambled with scramblekey; false at the end of the file.
bool readscrambledline(std::istream &in, std::string &line);

// Tokens of a score text: blanks, tabs, ";" and "=" separate; a quoted
// token runs to its closing quote and keeps its backquote escapes.
class Tokenreader {
public:
    explicit Tokenreader(std::istream &in) : in(in) {}
    // False at the end of the file.
    bool next(std::string &token, bool lowercase)
    {
        for (;;) {
            while (pos < pending.size() && isseparator(pending[pos])) ++pos;
            if (pos < pending.size()) break;
            if (!readscrambledline(in, pending)) return false;
            pos = 0;
        }
        token.clear();
        if (pending[pos] == '"') {
            const size_t end = pending.find('"', pos + 1);
            token = pending.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
            pos = end == std::string::npos ? pending.size() : end + 1;
            return true;
        }
        while (pos < pending.size() && !isseparator(pending[pos])) {
            const char c = pending[pos++];
            token += lowercase ? asciilower(c) : c;
        }
        return true;
    }

private:
    static bool isseparator(char c) { return c == ' ' || c == '\t' || c == ';' || c == '='; }
    std::istream &in;
    std::string pending;
    size_t pos = 0;
};

std::string readtemplatetitle(const std::string &path);
void listtemplates();

void resettemplates();

} // namespace sv
