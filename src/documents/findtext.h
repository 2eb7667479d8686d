// Finding a text in a stored score without opening it: only simple texts
// and full texts are looked at, in either format.
#pragma once

#include <string>

namespace sv {

// Whether the text occurs; found is the first text object's text holding
// it. Without caseSensitive the object's text is lower-cased and the
// search text is taken as given (the caller lower-cases it).
bool findtextinscorefile(const std::string &filename, const std::string &search, bool casesensitive,
                         std::string &found);
bool findtextintaggedfile(const std::string &filename, const std::string &search, bool casesensitive,
                          std::string &found);
bool findtextinrecordfile(const std::string &filename, const std::string &search, bool casesensitive,
                          std::string &found);

} // namespace sv
