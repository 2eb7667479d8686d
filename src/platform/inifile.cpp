/*
 * Keeps an INI file in memory as a list of sections, each a list of lines holding both the raw
 * text and the key and value parsed from it. Lookups use the parsed parts, while writing back
 * joins the raw texts, which is how untouched lines keep their form. The first section has no
 * heading and stands for the lines before any heading. Each change edits the lines and then goes
 * through save(), which does nothing during a hold and refuses after a failed load.
 */
#include "platform/inifile.h"

#include "platform/ascii.h"
#include "platform/files.h"
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::platform {

namespace {

bool isblank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string &s)
{
    // The kept text is the half-open range from a to b; for a text of blanks alone the two meet
    // and the result is empty.
    size_t a = 0, b = s.size();
    while (a < b && isblank(s[a])) ++a;
    while (b > a && isblank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Values with blanks or quotes at their ends are written inside quotes, so
// that the blanks survive the trimming of hand-written lines.
std::string encodevalue(const std::string &value)
{
    std::string v;
    v.reserve(value.size());
    // This runs before the test for quotes, so a line break at an end has become a blank by then
    // and gets the value quoted.
    for (char c : value) v += (c == '\r' || c == '\n') ? ' ' : c; // one line per key
    // A value that has quotes of its own gains a second pair, of which decodevalue strips one, so
    // the original quotes come back.
    if (!v.empty() && (isblank(v.front()) || isblank(v.back()) || v.front() == '"' || v.back() == '"'))
        return '"' + v + '"';
    return v;
}

std::string decodevalue(const std::string &raw)
{
    std::string v = trim(raw);
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

bool sameidentnocase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciilower(a[i]) != asciilower(b[i])) return false;
    }
    return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) { reload(); }

void IniFile::reload()
{
    // Changes not yet written, such as those made during a hold, are lost here.
    sections_.clear();
    // The section without a heading must exist even for an empty file: findsection() looks it up
    // by the empty name, and parsing puts lines into it until a heading appears.
    sections_.push_back(Section{});
    loadproblem_.clear();
    std::string text;
    if (!readsmallfile(path_, largestfile, text, loadproblem_)) return;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a line feed ends at the end of the text; pos then passes the size
        // and ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // The carriage return is dropped from the raw line too, so a file with CRLF endings is
        // written back with plain line feeds.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = trim(line);
        if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string::npos) {
            Section s;
            s.header = line;
            // The name ends at the first closing bracket, so "[Fonts] ; note" is the section
            // "Fonts" while the header keeps the whole line.
            s.name = trim(t.substr(1, t.find(']') - 1));
            sections_.push_back(std::move(s));
            continue;
        }
        Line l;
        l.raw = line;
        // The first equals sign divides the line: "a=b=c" gives the key "a" and the value "b=c".
        const size_t eq = line.find('=');
        if (!t.empty() && t.front() != ';' && t.front() != '#' && eq != std::string::npos) {
            l.key = trim(line.substr(0, eq));
            l.value = decodevalue(line.substr(eq + 1));
        }
        sections_.back().lines.push_back(std::move(l));
    }
}

IniFile::Section *IniFile::findsection(const std::string &name)
{
    for (auto &s : sections_) {
        // Of several sections with the same name the first one is found, for reading and writing
        // alike.
        if (name.empty() ? s.header.empty() : (!s.header.empty() && sameidentnocase(s.name, name)))
            return &s;
    }
    return nullptr;
}

const IniFile::Section *IniFile::findsection(const std::string &name) const
{
    return const_cast<IniFile *>(this)->findsection(name);
}

bool IniFile::hassection(const std::string &section) const
{
    const Section *s = findsection(section);
    // The section without a heading is there in any case, so it counts as present only when it
    // holds lines.
    return s && (!section.empty() || !s->lines.empty());
}

bool IniFile::haskey(const std::string &section, const std::string &key) const
{
    std::string v;
    return read(section, key, v);
}

bool IniFile::read(const std::string &section, const std::string &key, std::string &value) const
{
    const Section *s = findsection(section);
    if (!s || key.empty()) return false;
    for (const Line &l : s->lines) {
        if (!l.key.empty() && sameidentnocase(l.key, key)) {
            // The first of repeated keys wins; when none matches, the caller's value stays as it
            // was, so a default can be set beforehand.
            value = l.value;
            return true;
        }
    }
    return false;
}

bool IniFile::write(const std::string &section, const std::string &key, const std::string &value)
{
    Section *s = findsection(section);
    if (!s) {
        Section n;
        n.name = section;
        n.header = '[' + section + ']';
        sections_.push_back(std::move(n));
        // The pointer is taken after the push_back, which may move the sections.
        s = &sections_.back();
    }
    Line *found = nullptr;
    for (Line &l : s->lines)
        if (!l.key.empty() && sameidentnocase(l.key, key)) { found = &l; break; }
    if (found) {
        found->value = value;
        // The key keeps the file's spelling but not its spacing: writing 4 to "size" turns "Size =
        // 3" into "Size=4".
        found->raw = found->key + '=' + encodevalue(value);
    } else {
        // New keys go after the section's last key, before trailing blank lines.
        size_t at = s->lines.size();
        while (at > 0 && trim(s->lines[at - 1].raw).empty()) --at;
        s->lines.insert(s->lines.begin() + static_cast<long>(at), Line{key + '=' + encodevalue(value), key, value});
    }
    return save();
}

bool IniFile::removekey(const std::string &section, const std::string &key)
{
    Section *s = findsection(section);
    if (!s) return true;
    const size_t before = s->lines.size();
    // Repeated keys all go, since a later one left behind would become the value that read()
    // finds.
    std::erase_if(s->lines, [&](const Line &l) { return !l.key.empty() && sameidentnocase(l.key, key); });
    return before == s->lines.size() ? true : save();
}

bool IniFile::removesection(const std::string &section)
{
    const size_t before = sections_.size();
    std::erase_if(sections_, [&](const Section &s) {
        return !s.header.empty() && sameidentnocase(s.name, section);
    });
    if (section.empty() && !sections_.empty() && sections_.front().header.empty()) {
        // This section is emptied rather than erased, because findsection() and write() count on
        // its presence.
        sections_.front().lines.clear();
        return save();
    }
    return before == sections_.size() ? true : save();
}

std::string IniFile::text() const
{
    std::string out;
    for (const Section &s : sections_) {
        if (!s.header.empty()) out += s.header + '\n';
        for (const Line &l : s.lines) out += l.raw + '\n';
    }
    return out;
}

void IniFile::hold() { held_ = true; }

bool IniFile::release()
{
    // The hold must end first, or save() would return without writing.
    held_ = false;
    return save();
}

bool IniFile::save() const
{
    // This test precedes the one for a load problem, so a change made during a hold reports
    // success and the refusal shows at release().
    if (held_) return true;
    if (!loadproblem_.empty()) {
        error_ = "the file could not be read (" + loadproblem_ + "), so it is not written over";
        return false;
    }
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    return replacefile(path_, text(), error_);
}

} // namespace sv::platform
