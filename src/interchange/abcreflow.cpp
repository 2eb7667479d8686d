/*
 * Estimates how wide ABC music will be on the stave, finds the stave size that fits its widest
 * line, and re-breaks a tune so that whole bars fill lines of a given size. Measuring joins the
 * continued lines, sends them through one ABC reader and adds up the room of the events it finds.
 * Reflowing works on the text alone: the lines are cleaned, cut into a header and a run of bars,
 * and packed greedily by a rough note count. Both paths share the note spacing, the default page's
 * usable width and the 5/3 scale, so a size from the estimate can be turned back into a line
 * width.
 */
#include "interchange/abcreflow.h"

#include "interchange/abcimport.h"
#include "interchange/abclinetext.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "services/rounding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace sv {

namespace {

// Density 1 is the tight setting; every other value gets the wide spacing, so no density is
// refused.
int notespacing(int density) { return density == 1 ? 15 : 22; }

// Taken from the default page set-up, so widths and sizes worked out here do not depend on any
// open score.
double usablewidth()
{
    const Tpagesetup &p = defaultpagesetup;
    return p.width - p.leftm - p.gutm - p.rightm;
}

// Blanks may stand before the letter and between it and the colon, so " K : G" counts, but only a
// single letter does: "ab:" is not a field.
bool isfieldline(const std::string &line)
{
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || !std::isalpha(uint8_t(line[i]))) return false;
    ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    return i < line.size() && line[i] == ':';
}

bool iscommentline(const std::string &line) { return !line.empty() && line[0] == '%'; }

std::string trimright(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// Lines ending in a backslash joined with the line after them.
// Lines as the reader takes them: each written line cut at 255 characters,
// going on over every line its backslash continues, past comments and
// field lines.
std::vector<std::string> joincontinuations(const std::vector<std::string> &text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cut comes before the trim and the backslash test, so a backslash beyond column 255
        // continues nothing.
        std::string line = trimright(text[i].substr(0, 255));
        // A loop, since the piece just joined may itself end in a backslash.
        while (!line.empty() && line.back() == '\\' && !iscommentline(line)) {
            size_t next = i + 1;
            while (next + 1 < text.size() && (iscommentline(text[next]) || isfieldline(text[next]))) ++next;
            // The search above stops at the last line whatever it is, so its kind is tested again;
            // with nothing to join, the backslash stays on the line.
            if (next >= text.size() || isfieldline(text[next]) || iscommentline(text[next])) break;
            line.pop_back();
            line += trimright(text[next].substr(0, 255));
            // Moving on to the joined line also drops the comments and fields that were skipped to
            // reach it.
            i = next;
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

int abceventroom(const Tabcreader &rd, int i, int density)
{
    const Tabcevent &e = rd.events[size_t(i)];
    // A chord's further notes stand at its first note's x: only an
    // accidental of theirs takes room, a column beside the others.
    if (e.letter && e.chordstate == 2) return e.accidental != abcnoaccidental ? 10 : 0;
    // An overlay's notes stand under the notes they sound with.
    if (e.overlay) return 0;
    // Worked example at density 2: a plain note takes 22, a sharpened one 22 + 12 = 34, and a
    // sharpened dotted one 44.
    int room = notespacing(density);
    if (!e.letter) return room;
    // The conversion gives an accidental and a dot room of their own.
    if (e.accidental != abcnoaccidental) room += 12;
    // A chord name wider than a note's room, about 9 units a letter.
    const std::string_view name(e.annotation);
    // Only the excess over the note's own room is added: "Gmaj7" at density 2 gives 45 + 6 - 22 =
    // 29 more, while "G" at density 1 gives nothing. Text starting with '_' adds no room.
    if (!name.empty() && name[0] != '_')
        room += std::max(0, 9 * int(name.size()) + 6 - notespacing(density));
    // Numerators 3, 7 and 15 are the lengths of notes with one, two and three dots; the extra room
    // is the same for all three.
    if (e.lengthnum == 3 || e.lengthnum == 7 || e.lengthnum == 15) room += 10;
    return room;
}

// The 50 units are added once a line, whatever it holds: a room of 220 becomes (220 + 50) * 5 / 3
// = 450, and a line without events still measures 83.
int abcroomwidth(int room) { return roundeven((double(room) + 50) * 5.0 / 3.0); }

int abclinewidth(const std::vector<std::string> &text, int density, char chordchar)
{
    int widest = 0;
    Tabccharset found;
    // Measured as at a tune's start.
    Tabcreader rd;
    rd.chordchar = chordchar;
    // One reader takes all the lines in order, so whatever state it keeps passes from each line to
    // the next.
    for (const std::string &line : joincontinuations(text)) {
        const int events = parseabcline(rd, line, density, found);
        int room = 0;
        // Events are numbered from 1, and the reader holds those of the line read last, so the
        // room must be added up before the next line is parsed.
        for (int i = 1; i <= events; ++i) room += abceventroom(rd, i, density);
        widest = std::max(widest, abcroomwidth(room));
    }
    return widest;
}

// The inverse of the line width in reflowabclines: there the size divides the page's width and 5
// is taken off, here 5 is added to the line's width before dividing. That 5 also keeps the divisor
// above zero when the text is empty.
double abcstavesizeestimate(const std::vector<std::string> &text, int density, char chordchar)
{
    // Long lines are broken to fit rather than printed small; in the
    // thousandths of an inch the score stores, never larger than fits.
    const double fits = usablewidth() * 4 * 8 / (abclinewidth(text, density, chordchar) + 5);
    // Rounding is downwards because rounding up could make the widest line overrun the page. Where
    // even the smallest allowed size is too large, that size is returned and the lines have to be
    // broken.
    return std::max(minabcstavesize, std::floor(fits * 1000.0) / 1000.0);
}

namespace {

// Music lines from the first one on: continuations joined, backslashes
// gone, the forced-end character made '*'.
std::vector<std::string> prepareabcreflow(const std::vector<std::string> &text, char forcedend)
{
    std::vector<std::string> out;
    // Leading fields and comments are copied untouched; the cleaning below starts at the first
    // music line.
    size_t first = 0;
    while (first < text.size() && (isfieldline(text[first]) || iscommentline(text[first]))) ++first;
    out.assign(text.begin(), text.begin() + std::ptrdiff_t(first));
    for (size_t i = first; i < text.size(); ++i) {
        std::string line = trimright(text[i]);
        // A backslash in front of a field line joins nothing and is simply removed by the erase
        // below.
        if (!line.empty() && line.back() == '\\' && i + 1 < text.size() && !isfieldline(text[i + 1])) {
            line.pop_back();
            line += trimright(text[++i]);
        }
        line.erase(std::remove(line.begin(), line.end(), '\\'), line.end());
        if (!isfieldline(line) && !iscommentline(line)) {
            if (forcedend == '!') {
                // A '!' ends the line only when no other follows it and it
                // does not close a decoration name (which holds a letter h..z).
                const size_t last = line.rfind('!');
                if (last != std::string::npos) {
                    // The test for position 0 matters: last - 1 would wrap round there and search
                    // the whole line again.
                    const size_t before = last == 0 ? std::string::npos : line.rfind('!', last - 1);
                    // In "abc!trill!" the last two marks enclose letters from h to z, so they are
                    // kept; in "abc!" there is no earlier mark and the '!' becomes '*'.
                    bool decoration = false;
                    if (before != std::string::npos)
                        for (size_t c = before + 1; c < last; ++c)
                            if (std::tolower(uint8_t(line[c])) >= 'h' && std::tolower(uint8_t(line[c])) <= 'z')
                                decoration = true;
                    if (!decoration) line[last] = '*';
                }
            } else if (forcedend != '*') {
                std::replace(line.begin(), line.end(), forcedend, '*');
            }
        }
        out.push_back(line);
    }
    return out;
}

// One piece of music with the bar line that closes it, or, with forcedend set, a marker that makes
// the packing start a new line.
struct Tbar {
    std::string text;
    int notes = 0;
    bool forcedend = false;
};

// A rough count used only for width. A chord counts once, a 'z' rest counts as a note, and an
// accidental counts as one more for the room it takes: "^CDE z|" gives 5 and "[CEG]A" gives 2.
int countnotes(const std::string &bar, char chordchar)
{
    int count = 0;
    bool quoted = false, inchord = false;
    for (size_t i = 0; i < bar.size(); ++i) {
        const char c = bar[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        // An inline field such as [K:G] is jumped over so that its letters are not counted as
        // notes or its bracket as a chord; an unclosed one ends the count.
        if (c == '[' && i + 2 < bar.size() && std::isalpha(uint8_t(bar[i + 1])) && bar[i + 2] == ':') {
            const size_t close = bar.find(']', i);
            if (close == std::string::npos) break;
            i = close;
            continue;
        }
        // With '+' the same character opens and closes a chord, so inchord decides which of the
        // two it is.
        if (chordchar == '[' ? c == '[' : (c == '+' && !inchord)) {
            inchord = true;
            ++count;
            continue;
        }
        if (chordchar == '[' ? c == ']' : (c == '+' && inchord)) {
            inchord = false;
            continue;
        }
        if (inchord) continue;
        const char u = char(std::toupper(uint8_t(c)));
        if ((u >= 'A' && u <= 'G') || u == 'Z' || c == '^' || c == '_' || c == '=') ++count;
    }
    return count;
}

// The length of the bar form starting at i (0 when none).
size_t barformat(const std::string &t, size_t i)
{
    // Reading past the end gives a null character, so the tests below can look ahead without
    // checking the length.
    auto at = [&](size_t k) { return k < t.size() ? t[k] : '\0'; };
    auto digit = [&](size_t k) { return at(k) >= '1' && at(k) <= '9'; };
    if (at(i) == ':' && at(i + 1) == ':') return 2;
    // The digit of a numbered ending belongs to the bar line: ":|2" has length 3, which keeps the
    // number from being parted from its bar.
    if (at(i) == ':' && at(i + 1) == '|') return digit(i + 2) ? 3 : 2;
    if (at(i) != '|') return 0;
    if (at(i + 1) == ':' || at(i + 1) == ']') return 2;
    if (at(i + 1) == '|') return digit(i + 2) ? 3 : 2;
    return digit(i + 1) ? 2 : 1;
}

// Reduces the spellings of bar lines to those barformat knows. The order counts: "[|:" has to be
// replaced before "[|", and "| [1" first becomes "|[1" and then "|1".
std::string normalisebars(std::string t)
{
    auto replaceall = [&](const std::string &from, const std::string &to) {
        // The search goes on behind the inserted text, so a replacement is never matched again.
        for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
            t.replace(at, from.size(), to);
    };
    replaceall(":||:", "::");
    replaceall(":|]", ":|");
    replaceall("[|:", "|:");
    replaceall("[|", "||");
    for (char d = '1'; d <= '9'; ++d) replaceall(std::string("| [") + d, std::string("|[") + d);
    for (char d = '1'; d <= '9'; ++d) replaceall(std::string("|[") + d, std::string("|") + d);
    return t;
}

// Fields and comments before the first music line go to the header. After it comments are dropped,
// and fields are turned into inline ones that travel with the music following them.
void splitabcbars(const std::vector<std::string> &lines, char chordchar, std::vector<std::string> &header,
                  std::vector<Tbar> &bars)
{
    bool music = false;
    std::string inlinefields;
    for (const std::string &line : lines) {
        const bool field = isfieldline(line), comment = iscommentline(line);
        if (!music && (field || comment)) {
            header.push_back(line);
            continue;
        }
        if (comment) continue;
        if (field) {
            size_t colon = line.find(':');
            std::string name = stripblanks(line.substr(0, colon));
            inlinefields += "[" + name + ":" + line.substr(colon + 1) + "]";
            continue;
        }
        music = true;
        // The added blank keeps a line's last note apart from the next line's first when both are
        // packed together. The fields go in front after normalising, so their text is not altered.
        std::string t = inlinefields + normalisebars(line) + " ";
        inlinefields.clear();
        std::string current;
        bool quoted = false;
        for (size_t i = 0; i < t.size();) {
            const char c = t[i];
            if (c == '"') quoted = !quoted;
            // Inside quotes neither a bar line nor a '*' has any meaning, since chord names and
            // annotations may contain both.
            const size_t form = quoted ? 0 : barformat(t, i);
            if (!quoted && c == '*') {
                if (!stripblanks(current).empty()) bars.push_back({current, countnotes(current, chordchar), false});
                current.clear();
                // The '*' is kept in the text, at the end of the piece before it, and the marker
                // pushed next carries the break.
                if (!bars.empty()) bars.back().text += '*';
                bars.push_back({"", 0, true});
                ++i;
            } else if (form) {
                current += t.substr(i, form);
                bars.push_back({current, countnotes(current, chordchar), false});
                current.clear();
                i += form;
            } else {
                current += c;
                ++i;
            }
        }
        if (!stripblanks(current).empty()) bars.push_back({current, countnotes(current, chordchar), false});
    }
    // Fields after the last music line would otherwise be lost; they become a last piece without
    // notes.
    if (!inlinefields.empty()) bars.push_back({inlinefields, 0, false});
}

// A double repeat left at a line's end is divided: "abc::" followed by "def" becomes "abc:|" and
// "|:def". Only the finished lines show where this is needed, so it runs after packing.
void fixabcrepeatends(std::vector<std::string> &lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string trimmed = trimright(lines[i]);
        if (trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "::") == 0) {
            lines[i] = trimmed.substr(0, trimmed.size() - 2) + ":|";
            if (i + 1 < lines.size()) lines[i + 1] = "|:" + lines[i + 1];
        }
    }
}

} // namespace

std::vector<std::string> reflowabclines(const std::vector<std::string> &text, int density, char forcedend,
                                        double stavesize, char chordchar)
{
    // Without a positive size there is nothing to fit to, and the division below would fail.
    if (stavesize <= 0) return text;
    std::vector<std::string> header;
    std::vector<Tbar> bars;
    splitabcbars(prepareabcreflow(text, forcedend), chordchar, header, bars);
    const int linewidth = roundeven(usablewidth() * 4 * 8 / stavesize) - 5;
    std::vector<std::string> packed;
    std::string current;
    int width = 0;
    for (const Tbar &bar : bars) {
        // One spacing is added to the notes for the bar itself: 7 notes at density 2 give 8 * 22 *
        // 5 / 3, or 293.
        const int barwidth = roundeven((bar.notes + 1) * notespacing(density) * 5.0 / 3.0);
        // An empty line takes a bar of any width, so a bar wider than the stave gets a line of its
        // own instead of blocking the packing.
        if (!bar.forcedend && (current.empty() || width + barwidth < linewidth)) {
            current += bar.text;
            width += barwidth;
            continue;
        }
        if (!current.empty() || bar.forcedend) packed.push_back(trimright(current));
        current = bar.text;
        width = barwidth;
    }
    if (!stripblanks(current).empty()) packed.push_back(trimright(current));
    // Lines start without the blank the bar before them left.
    for (std::string &l : packed)
        while (!l.empty() && l[0] == ' ') l.erase(0, 1);
    // Forced ends can leave empty lines, and these must not reach the tune text.
    packed.erase(std::remove_if(packed.begin(), packed.end(), [](const std::string &l) { return l.empty(); }),
                 packed.end());
    fixabcrepeatends(packed);
    header.insert(header.end(), packed.begin(), packed.end());
    return header;
}


} // namespace sv
