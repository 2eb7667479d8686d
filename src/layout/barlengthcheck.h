// The bar-length check: the bars of each stave group whose length differs
// from their neighbours', listed in `midievents` for the caller to show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

struct Tscore;
struct Tsession;

// The first stave of system 1 named so (case and surrounding blanks
// ignored); 0 when none.
uint16_t findstaveinfirstsystem(const Tscore &score, std::string_view name);
// A whole number when the value lies within 0.01 of one, else n decimals.
void formatrealdecimals(int n, std::string &text, double value);

// Adds the bars of the grid just built that start off time; returns how
// many entries were added.
int32_t collectbarlengtherrors(uint16_t s, bool irregular);
// The head set that times notes of every head shape.
inline constexpr uint16_t everyhead = 0xFFFF;
// Checks the groups of staves a..b; the score is left as it was.
int32_t checkbarlengths(Tscore &score, const Tsession &session, uint16_t a, uint16_t b, bool barthru, bool &aborted, bool showprogress, uint16_t headset,
                        bool brace);

} // namespace sv
