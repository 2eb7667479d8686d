// The kinds of damage a library or settings file is put to by the tests,
// and the bytes that stand for the first three.
#pragma once

#include <random>
#include <string>

namespace svtest {

enum class Damage { garbage, truncated, huge, unreadable, folder };

inline const char *damagename(Damage d)
{
    switch (d) {
    case Damage::garbage: return "garbage";
    case Damage::truncated: return "truncated";
    case Damage::huge: return "huge";
    case Damage::unreadable: return "unreadable";
    case Damage::folder: return "folder";
    }
    return "";
}

// What a garbage, truncated or huge file holds before a huge one is grown
// (sparse) to its size; good is the file as it was.
inline std::string damagedbytes(Damage d, const std::string &good)
{
    if (d == Damage::garbage) {
        std::mt19937 random(64);
        std::string noise;
        for (int i = 0; i < 4096; ++i) noise += char(random() & 0xFF);
        return noise;
    }
    // Cut past a line end, where a cut shows.
    if (d == Damage::truncated) return good.substr(0, good.size() / 2 + 1);
    return good;
}

// The size a huge file is grown to.
constexpr long long hugesize = 200LL << 20;

} // namespace svtest
