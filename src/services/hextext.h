// Hexadecimal digits and texts. Header-only and free of Qt, so that the
// console reporter can use it too; part of the general helpers (library1.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

namespace hexdetail {
constexpr char upper[] = "0123456789ABCDEF";
constexpr char lower[] = "0123456789abcdef";

// At least mindigits digits (at most 255).
inline std::string digits(uint64_t v, int mindigits, const char *table)
{
    std::string s;
    do {
        s.insert(s.begin(), table[v & 15]);
        v >>= 4;
    } while (v != 0);
    const int want = std::min(mindigits, 255);
    if (static_cast<int>(s.size()) < want) s.insert(0, want - s.size(), '0');
    return s;
}
} // namespace hexdetail

// '1'..'9', 'A'..'F', 'a'..'f' give 1..15; everything else (also '0') 0.
inline int hexdigitvalue(char c)
{
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Left to right, value x 16 + digit, wrapping at 32 bits.
inline int32_t hextoint(std::string_view text)
{
    uint32_t v = 0;
    for (char c : text) v = v * 16 + static_cast<uint32_t>(hexdigitvalue(c));
    return static_cast<int32_t>(v);
}

inline std::string bytehex(uint8_t b) { return hexdetail::digits(b, 2, hexdetail::upper); }
inline std::string bytehexlower(uint8_t b) { return hexdetail::digits(b, 2, hexdetail::lower); }

// Four upper-case digits; only the low two when the high byte is 0 and
// alwaysfour is clear.
inline std::string wordhex(uint16_t w, bool alwaysfour)
{
    if (!alwaysfour && (w >> 8) == 0) return bytehex(static_cast<uint8_t>(w));
    return hexdetail::digits(w, 4, hexdetail::upper);
}

// The last three of the four digits.
inline std::string wordhex3(uint16_t w)
{
    return hexdetail::digits(w, 4, hexdetail::upper).substr(1);
}

// "$" and at least the given number of upper-case digits.
inline std::string dollarhex(uint32_t value, int digits)
{
    return "$" + hexdetail::digits(value, std::min(digits, 254), hexdetail::upper);
}

} // namespace sv
