/*
 * Looks up the minimum gap for an ordered pair of column classes in a fixed table, with ncstart on
 * the left handled by a rule of its own.
 */
#include "layout/spacinggaps.h"

namespace sv {

int32_t neatengap(uint8_t left, uint8_t right, uint8_t level)
{
    if (level > 2) return 0;
    struct Tgap {
        uint8_t left, right;
        int32_t gaps[3];
    };
    // Pairs match in this order only: key then time gives 14 at level 1, while time then key falls
    // through to 0.
    static constexpr Tgap table[] = {
        {ncopeningclef, ncopeningkey, {5, 7, 9}},   {ncopeningclef, ncopeningtime, {5, 7, 9}},
        {ncopeningclef, ncbarline, {18, 24, 32}},   {ncopeningclef, ncnote, {18, 24, 32}},
        {ncopeningclef, ncaccidental, {15, 20, 30}}, {ncopeningkey, ncopeningtime, {10, 14, 21}},
        {ncopeningkey, ncbarline, {16, 22, 30}},    {ncopeningkey, ncnote, {16, 22, 30}},
        {ncopeningkey, ncaccidental, {12, 16, 24}}, {ncopeningtime, ncbarline, {12, 16, 24}},
        {ncopeningtime, ncnote, {14, 18, 22}},      {ncopeningtime, ncaccidental, {10, 14, 21}},
    };
    // The level changes nothing here, and a right class not in the table still gets 16.
    if (left == ncstart) return right == ncopeningclef ? 8 : 16;
    for (const Tgap &g : table)
        if (g.left == left && g.right == right) return g.gaps[level];
    return 0;
}

} // namespace sv
