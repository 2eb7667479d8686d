// ASCII letter case: only 'A'..'Z' and 'a'..'z' change, every other byte
// (Windows-1252 letters too) stays. The lowest layer holds it so that every
// layer, the platform's INI reader included, shares one.
#pragma once

#include <string>
#include <string_view>

namespace sv {

inline constexpr char asciilower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline constexpr char asciiupper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

inline std::string asciilowered(std::string_view text)
{
    std::string s(text);
    for (char &c : s) c = asciilower(c);
    return s;
}

} // namespace sv
