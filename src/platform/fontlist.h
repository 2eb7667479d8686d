// The font families installed on this computer, as fontconfig knows them.
#pragma once

#include <string>
#include <vector>

namespace sv {

// Every family name fontconfig lists (each name a font answers to), UTF-8,
// sorted and without repeats; empty when fontconfig cannot be asked.
std::vector<std::string> installedfontfamilies();

// The installed family fontconfig draws in place of `family` when it names
// one ahead of its generic fallbacks (a metric-compatible or configured
// alias, e.g. Liberation Serif for Times New Roman); empty when the family
// would only fall back to a generic font, or fontconfig cannot be asked.
// `installed` is what installedfontfamilies() gave.
std::string aliasedfontfamily(const std::string &family, const std::vector<std::string> &installed);

} // namespace sv
