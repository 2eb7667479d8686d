// The checks part extraction runs on stave names: the characters that
// cannot stand in file names, and whether every later system's staves can
// be matched by name to the first system's.
#pragma once

#include "services/library1.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct Tscore;

// Result codes of checkstavenames.
enum : int {
    sncrepeatedconnected = -2,
    sncperfect = -1,
    sncclear = 0,
    sncunnamed = 1,
    sncoutoforder = 2,
    sncduplicates = 16,
    sncfirstsmaller = 32,
};

// The name characters of the system holding s that file names cannot take;
// when there are any and a report is given, a warning is added to it.
void checkstavenamechars(const Tscore &score, uint16_t s, std::vector<std::string> *report, Tcharset &chars);
// Checks staves a..b; unnamed staves get their default names in the score.
int checkstavenames(Tscore &score, uint16_t a, uint16_t b, std::vector<std::string> &report, int32_t &largest,
                    int32_t &smallest, int32_t &firstsize);
std::string stavenameordefault(const std::string &name);

} // namespace sv
