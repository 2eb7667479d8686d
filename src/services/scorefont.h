// The font record of a score's font table, also the program's default text
// font: low enough that program-wide state can hold one.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// A font of the score: what texts are drawn and measured with.
struct Tscorefont {
    bool assigned = false;   // the score has this font
    std::string name;        // Windows-1252
    int32_t size = 0;        // points
    uint8_t style = 0;       // fontbold | fontitalic | fontunderline | fontstrikeout
    uint32_t colour = 0;     // COLORREF
    uint8_t charset = 0;
    bool operator==(const Tscorefont &) const = default;
};
enum : uint8_t { fontbold = 1, fontitalic = 2, fontunderline = 4, fontstrikeout = 8 };

} // namespace sv
