// The word list of the hyphenation check: "Hyphen.lib" in the user's
// library folder, one "key=syl·la·ble" line per word (Windows-1252, a middle
// dot at each break), sorted by key so that a word is found by bisection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// The largest word list read.
inline constexpr int64_t largesthyphenationfile = int64_t(16) << 20;
// Reads folder + "Hyphen.lib" into the word list, replacing the one held.
// False when the file is missing (the list held stays) or cannot be read
// (the list is then empty). Lines end at CR, LF or CR LF.
bool loadhyphenation(const std::string &folder);
// The word's hyphenated form ("-" at each break), or the word itself.
std::string lookuphyphenation(const std::string &word);
// The typed word checked against the list: the corrected word (its trailing
// punctuation kept) and 1 when it has no break, -1 when it differs from the
// typed word, 0 when it agrees.
std::string hyphenate(const std::string &word, int &code);
// The list held (empty before any load); for tests.
const std::vector<std::string> &hyphenationlist();
void resethyphenation();

} // namespace sv
