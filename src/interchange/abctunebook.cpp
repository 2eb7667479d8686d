/*
 * Lists, finds and replaces the tunes of an ABC book held as a list of lines, and reads and writes
 * the book's file. A tune runs from its X: line up to the next one. Reading turns UTF-8 into
 * Windows-1252 and writing turns it back, so the functions between work on single-byte text.
 * Writing and appending share one routine, which builds the complete file in memory before handing
 * it over.
 */
#include "interchange/abctunebook.h"

#include "interchange/abclinetext.h"
#include "interchange/abcreader.h"
#include "platform/files.h"
#include "services/textcodec.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>

namespace sv {

namespace {

// Either case of the letter is accepted, but only in the first column.
bool startswithx(const std::string &line)
{
    return line.size() >= 2 && std::toupper(uint8_t(line[0])) == 'X' && line[1] == ':';
}

// Plain digits only, so a sign is refused; the limit of nine digits keeps std::stoi within range.
// On failure value is left as it was.
bool readint(const std::string &text, int &value)
{
    std::string t = stripblanks(text);
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
        if (!std::isdigit(uint8_t(c))) return false;
    value = std::stoi(t);
    return true;
}

} // namespace

std::vector<std::string> indexabctunebook(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    int number = 0;
    for (std::string line : lines) {
        if (line.size() > 255) line.resize(255);
        // Raising the first letter lets "x:" and "t:" match the tests below.
        if (!line.empty()) line[0] = char(std::toupper(uint8_t(line[0])));
        if (line.rfind("X:", 0) == 0) {
            int n = 0;
            // An unreadable number leaves the one before it in force.
            if (readint(line.substr(2), n)) number = n;
        } else if (line.rfind("T:", 0) == 0) {
            out.push_back(std::to_string(number) + ": " + decodeabctext(line.substr(2)));
            // The number is used up by the first title: X:5 with titles A and B gives "5: A" and
            // "0: B".
            number = 0;
        }
    }
    return out;
}

// The search runs from the end and stops at the first X: line it meets. If that one is unreadable
// the answer is 0, and no earlier tune is tried.
int lastabctunenumber(const std::vector<std::string> &lines)
{
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (startswithx(*it)) {
            int n = 0;
            return readint(it->substr(2), n) ? n : 0;
        }
    return 0;
}

std::vector<std::string> abctunelines(const std::vector<std::string> &lines, const std::string &number)
{
    std::vector<std::string> out;
    const std::string wanted = "X:" + stripblanks(number);
    bool in = false;
    for (const std::string &line : lines) {
        if (in) {
            // Tested only once copying has begun, so the tune's own X: line does not end it. With
            // "0" the first line is taken whatever it is, and the next X: line ends the copy.
            if (startswithx(line)) break;
            out.push_back(line);
        } else if (stripblanks(number) == "0" || stripblanks(line) == wanted) {
            in = true;
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> insertabctunelines(const std::vector<std::string> &lines, int number,
                                            const std::vector<std::string> &text)
{
    const std::string wanted = "X:" + std::to_string(number);
    // Both start at the end of the list, and from staying there means no tune was found; a match
    // always has a smaller index. Only the first match is replaced.
    size_t from = lines.size(), to = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (startswithx(lines[i]) && stripblanks(lines[i]).substr(0) == wanted) {
            from = i;
            to = i + 1;
            while (to < lines.size() && !startswithx(lines[to])) ++to;
            break;
        }
    std::vector<std::string> block = text;
    block.push_back("");
    block.push_back("");
    std::vector<std::string> out;
    // A new tune goes in front of the whole book, and its two empty lines part it from the first
    // old one. An empty book takes this path too.
    if (from == lines.size()) {
        out = block;
        out.insert(out.end(), lines.begin(), lines.end());
        return out;
    }
    out.assign(lines.begin(), lines.begin() + std::ptrdiff_t(from));
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), lines.begin() + std::ptrdiff_t(to), lines.end());
    return out;
}

bool readabclines(const std::string &path, std::vector<std::string> &lines)
{
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    // Books are UTF-8 as ABC readers write them; others are taken as Windows-1252.
    if (all.rfind("\xEF\xBB\xBF", 0) == 0) all.erase(0, 3);
    // Valid UTF-8 alone is converted; pure ASCII is the same in both sets and needs nothing.
    if (hasnonascii({all}) && isutf8(all)) all = utf8tocp1252(all);
    std::string line;
    for (size_t i = 0; i < all.size(); ++i) {
        const char c = all[i];
        // CR LF counts as one line end, while a lone CR or LF also ends a line.
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Text after the last line end is kept as a line, but a line end closing the file adds no
    // empty one.
    if (!line.empty()) lines.push_back(line);
    return true;
}

namespace {

// Tunes of a book are parted by an empty line: what goes before a tune
// appended, the book's last line end included when it has none.
std::string abcbookseparator(std::string_view book)
{
    if (book.empty()) return {};
    // The first pair ends the unfinished last line and the second makes the empty one.
    if (book.back() != '\n' && book.back() != '\r') return "\r\n\r\n";
    // With the closing line end removed, the last line itself can be examined: "abc" with one line
    // end gets another, while a book already ending in a blank line gets nothing.
    book.remove_suffix(book.ends_with("\r\n") ? 2 : 1);
    const size_t start = book.find_last_of("\r\n");
    const std::string_view last = start == std::string_view::npos ? book : book.substr(start + 1);
    return last.find_first_not_of(" \t") == std::string_view::npos ? std::string() : std::string("\r\n");
}

// The book is written whole in its place: a tune added to it is added to
// what was read, and a failure leaves the book as it was.
bool writelines(const std::string &path, const std::vector<std::string> &lines, bool append, int *error)
{
    // Stores the code where the caller asked for it and gives false, so each failure can be
    // returned in one step.
    const auto failed = [&](int code) {
        if (error) *error = code;
        return false;
    };
    std::string text;
    bool singlebyte = false;
    if (append) {
        std::ifstream old(path, std::ios::binary);
        // A missing file is an empty book. Any other failure to open must stop here, or the write
        // below would replace a book that was never read.
        if (!old && errno != ENOENT) return failed(errno);
        text.assign(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>());
        if (old.bad()) return failed(EIO);
        text += abcbookseparator(text);
        // A book in a single-byte character set stays in it.
        singlebyte = hasnonascii({text}) && !isutf8(text);
    }
    for (const std::string &l : lines) {
        // The lines are already single-byte and go in unchanged; only the line declaring UTF-8 is
        // swapped, since it would misstate the book's character set.
        if (singlebyte) text += l == abcutf8declaration ? std::string("%%abc-charset iso-8859-1") : l;
        else text += cp1252toutf8(l);
        text += "\r\n";
    }
    const int code = platform::writewholefile(path, text);
    return code == 0 || failed(code);
}

} // namespace

bool writeabclines(const std::string &path, const std::vector<std::string> &lines, int *error)
{
    return writelines(path, lines, false, error);
}

bool appendabclines(const std::string &path, const std::vector<std::string> &lines, int *error)
{
    return writelines(path, lines, true, error);
}

} // namespace sv
