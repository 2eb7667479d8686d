// The program's numbered string table (resources/strings/*.txt, compiled in;
// one file per area of the program, numbers unique across them).
// Each line is "number<TAB>text"; "\n", "\r", "\t" and "\\" are escapes,
// lines starting with '#' and blank lines are ignored. The file is UTF-8;
// texts are handed out as Windows-1252 bytes like every model text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;

namespace sv {

// Entry n of the table, or the empty text when there is none.
std::string loadstr(int n);
// Entry n with its "%s" places filled in order by the parts.
std::string loadstrwith(int n, const std::vector<std::string> &parts);
bool hasstr(int n);

// Parses table text; lines that cannot be read are reported in errors
// ("line 12: ...") and skipped.
std::map<int, std::string> parsestringtable(std::string_view utf8text,
                                            std::vector<std::string> *errors = nullptr);

// The raw compiled-in table files, in name order.
std::vector<QByteArray> stringtablefiles();

// The compiled-in table, parsed once.
const std::map<int, std::string> &stringtable();

} // namespace sv
