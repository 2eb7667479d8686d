// Tests on the lines of ABC text that the export, the tune book and the
// reflow share: blanks, and the character set a book is written in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

inline constexpr const char *abcutf8declaration = "%%abc-charset utf-8";

inline std::string stripblanks(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

inline bool isutf8(std::string_view t)
{
    for (size_t i = 0; i < t.size();) {
        const uint8_t c = uint8_t(t[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > t.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((uint8_t(t[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

inline bool hasnonascii(const std::vector<std::string> &lines)
{
    for (const std::string &l : lines)
        for (char c : l)
            if (uint8_t(c) >= 0x80) return true;
    return false;
}

} // namespace sv
