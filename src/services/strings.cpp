/*
 * Builds one map from entry number to Windows-1252 text out of the compiled-in table files and
 * answers lookups from it. The first lookup reads the files in name order, parses each on its own
 * and merges the results; later lookups reuse that static map. A missing number gives an empty
 * text, so hasstr is what tells it from an entry that is really empty.
 */
#include "services/strings.h"

#include "services/textcodec.h"

#include <QDir>
#include <QFile>

namespace sv {

std::map<int, std::string> parsestringtable(std::string_view text, std::vector<std::string> *errors)
{
    std::map<int, std::string> table;
    int lineno = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineno;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const size_t tab = line.find('\t');
        int number = 0;
        // A tab at position 0 leaves no digits for a number, so such a line is refused like one
        // without a tab.
        bool ok = tab != std::string_view::npos && tab > 0;
        for (size_t i = 0; ok && i < tab; ++i) {
            // The limit is tested before multiplying, so number is at most 100000000 here and the
            // result at most 1000000009, which still fits an int.
            if (line[i] < '0' || line[i] > '9' || number > 100000000) ok = false;
            else number = number * 10 + (line[i] - '0');
        }
        if (!ok) {
            if (errors) errors->push_back("line " + std::to_string(lineno) + ": expected number, tab, text");
            continue;
        }
        if (table.count(number) && errors)
            errors->push_back("line " + std::to_string(lineno) + ": entry " + std::to_string(number) + " repeated");
        std::string value;
        for (size_t i = tab + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '\\' && i + 1 < line.size()) {
                const char e = line[++i];
                switch (e) {
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case '\\': c = '\\'; break;
                // An unknown escape keeps its backslash: "\q" stays two characters. A single
                // backslash ending the line is kept too.
                default: value += '\\'; c = e; break;
                }
            }
            value += c;
        }
        // Within one file a repeated number takes the text of its last line, even though it is
        // also reported.
        table[number] = utf8tocp1252(value);
    }
    return table;
}

std::vector<QByteArray> stringtablefiles()
{
    std::vector<QByteArray> files;
    const QDir dir(QStringLiteral(":/resources/strings"));
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) files.push_back(f.readAll());
    }
    return files;
}

const std::map<int, std::string> &stringtable()
{
    static const std::map<int, std::string> table = [] {
        std::map<int, std::string> all;
        for (const QByteArray &data : stringtablefiles()) {
            auto part = parsestringtable(std::string_view(data.constData(), static_cast<size_t>(data.size())));
            // merge leaves numbers already present untouched, so between files the first in name
            // order wins.
            all.merge(part);
        }
        return all;
    }();
    return table;
}

std::string loadstr(int n)
{
    const auto &t = stringtable();
    const auto it = t.find(n);
    return it == t.end() ? std::string() : it->second;
}

std::string loadstrwith(int n, const std::vector<std::string> &parts)
{
    std::string text = loadstr(n);
    size_t at = 0;
    for (const std::string &part : parts) {
        at = text.find("%s", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, part);
        // Searching resumes behind the inserted part, so a "%s" inside a part is not filled by the
        // next one.
        at += part.size();
    }
    return text;
}

bool hasstr(int n)
{
    return stringtable().count(n) != 0;
}

} // namespace sv
