// Words looked up in any letter case, as the tagged score text spells its
// keys and keywords.
#pragma once

#include "platform/ascii.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sv::tagged {

// Words longer than this are never looked for.
inline constexpr size_t longestword = 15;
// Words up to this long are compared as one 64-bit word, first byte lowest.
inline constexpr size_t shortword = 8;
static_assert(std::endian::native == std::endian::little, "short words are loaded first byte lowest");

// Where the search for a word of n >= 1 letters starts: its length and its
// first two and last two letters. Setting bit 5 of each makes the letters
// of either case alike, and leaves alike whatever was alike.
constexpr uint32_t wordhash(const char *s, size_t n, uint32_t bits)
{
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
    const uint32_t ends =
        (byte(0) | byte(n > 1 ? 1 : 0) << 8 | byte(n - 1) << 16 | byte(n > 1 ? n - 2 : 0) << 24) | 0x20202020u;
    return ((ends + static_cast<uint32_t>(n) * 0x9E3779B1u) * 0x85EBCA6Bu) >> (32 - bits);
}

// Bytes 'A'..'Z' of a word of eight bytes made lower case, all at once;
// every other byte stays.
constexpr uint64_t lowerbytes(uint64_t w)
{
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    const uint64_t seven = w & ~high;
    const uint64_t fromA = seven + ones * (0x80 - 'A');    // high bit where >= 'A'
    const uint64_t pastZ = seven + ones * (0x80 - 'Z' - 1); // high bit where > 'Z'
    const uint64_t upper = fromA & ~pastZ & ~w & high;
    return w | upper >> 2;
}

// The first n <= 8 bytes of s as one word, first byte lowest.
inline uint64_t loadshort(const char *s, size_t n)
{
    if (n >= 4) {
        uint32_t lo, hi;
        std::memcpy(&lo, s, 4);
        std::memcpy(&hi, s + n - 4, 4);
        return lo | static_cast<uint64_t>(hi) << (8 * (n - 4));
    }
    const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(s[i])); };
    return byte(0) | byte(n >> 1) << (8 * (n >> 1)) | byte(n - 1) << (8 * (n - 1));
}

constexpr uint32_t shorthash(uint64_t w, size_t n, uint32_t bits)
{
    return static_cast<uint32_t>(((w ^ n) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// A table of N words over 2^Bits slots: one hashed probe, rarely more, and
// a compare of the letters. Built at compile time where the words are known.
template <size_t N, uint32_t Bits>
struct Wordtable {
    static constexpr uint32_t slots = 1u << Bits;
    static_assert(N < slots / 2 && N < 0xFFFF);
    struct Word {
        char text[longestword] = {}; // lower case
        char fold[longestword] = {}; // 0x20 where text has a letter, so either case matches it
        uint8_t size = 0;
    };
    // Words of up to eight bytes: lower case, first byte lowest.
    struct Short {
        uint64_t word = 0;
        uint16_t index = 0; // index + 1; 0 for none
        uint8_t size = 0;
    };
    Word words[N] = {};
    uint16_t slot[slots] = {}; // index + 1 of a longer word; 0 for none
    Short shorts[slots] = {};

    // text(i) is word i. Words from `first` on are placed first: a word
    // placed earlier is more often found at the first probe.
    template <typename Text>
    constexpr explicit Wordtable(Text &&text, size_t first = 0)
    {
        for (size_t k = 0; k < N; ++k) {
            const size_t i = (first + k) % N;
            const std::string_view w = text(i);
            if (w.empty() || w.size() > longestword) throw "a word the table cannot hold";
            uint64_t packed = 0;
            for (size_t c = 0; c < w.size(); ++c) {
                const char lower = asciilower(w[c]);
                words[i].text[c] = lower;
                words[i].fold[c] = lower >= 'a' && lower <= 'z' ? 0x20 : 0;
                if (c < shortword) packed |= static_cast<uint64_t>(static_cast<uint8_t>(lower)) << (8 * c);
            }
            words[i].size = static_cast<uint8_t>(w.size());
            if (w.size() <= shortword) {
                uint32_t h = shorthash(packed, w.size(), Bits);
                while (shorts[h].index != 0) h = (h + 1) & (slots - 1);
                shorts[h] = {packed, static_cast<uint16_t>(i + 1), static_cast<uint8_t>(w.size())};
                continue;
            }
            uint32_t h = wordhash(w.data(), w.size(), Bits);
            while (slot[h] != 0) h = (h + 1) & (slots - 1);
            slot[h] = static_cast<uint16_t>(i + 1);
        }
    }

    // As find, for a word of n bytes at t whose first eight bytes may all
    // be read, the line's text holding them: one load, and no branch on how
    // long a short word is.
    [[gnu::always_inline]] int findpadded(const char *t, size_t n) const
    {
        if (n - 1 >= shortword) return find(std::string_view(t, n));
        uint64_t raw;
        std::memcpy(&raw, t, sizeof raw);
        return findshort(raw & ~0ull >> (64 - 8 * n), n);
    }

    [[gnu::always_inline]] int findshort(uint64_t raw, size_t n) const
    {
        // Words are mostly written in lower case: that is tried first, at
        // its first slot, without waiting for the lowering.
        const Short &first = shorts[shorthash(raw, n, Bits)];
        if (first.word == raw && first.size == n) return first.index - 1;
        const uint64_t w = lowerbytes(raw);
        for (uint32_t h = shorthash(w, n, Bits);; h = (h + 1) & (slots - 1)) {
            const Short &e = shorts[h];
            if (e.word == w && e.size == n) return e.index - 1;
            if (e.index == 0) return -1;
        }
    }

    // The index of s, letters in any case; -1 when none.
    int find(std::string_view s) const
    {
        const size_t n = s.size();
        if (n == 0 || n > longestword) return -1;
        const char *const t = s.data();
        if (n <= shortword) return findshort(loadshort(t, n), n);
        for (uint32_t h = wordhash(t, n, Bits);; h = (h + 1) & (slots - 1)) {
            const int i = slot[h] - 1;
            if (i < 0) return -1;
            const Word &w = words[i];
            if (w.size != n) continue;
            size_t c = 0;
            while (c < n && static_cast<char>(t[c] | w.fold[c]) == w.text[c]) ++c;
            if (c == n) return i;
        }
    }
};

} // namespace sv::tagged
