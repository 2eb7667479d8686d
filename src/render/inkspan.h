// How far across the page the ink of some objects of a stave reaches, found
// by drawing them alone on a scratch page exactly as the screen draws them.
#pragma once

#include <cstdint>
#include <functional>

namespace sv {

struct Tscore;
struct Tsession;

struct Tinkspan {
    int32_t left = INT32_MAX;
    int32_t right = INT32_MIN;
    bool empty() const { return left > right; }
};

// The page columns covered by the objects k of stave s for which `wanted`
// holds. Notes are drawn without their beams (a beam belongs to the group,
// not to one column); the score is left as it was.
// Makes the scratch page of the measure ready, white, for pages of that
// size: the first measure of a session then costs what later ones do.
void prepareinkscratch(int pagewidth, int pageheight);

Tinkspan objectsinkspan(const Tscore &score, const Tsession &session, uint16_t s,
                        const std::function<bool(int k)> &wanted);

} // namespace sv
