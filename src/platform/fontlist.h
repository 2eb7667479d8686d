// The font families installed on this computer, as fontconfig knows them.
#pragma once

#include <string>
#include <vector>

namespace sv {

// Every family name fontconfig lists (each name a font answers to), UTF-8,
// sorted and without repeats; empty when fontconfig cannot be asked.
std::vector<std::string> installedfontfamilies();

} // namespace sv
