// How far across the page the ink of some objects of a stave reaches, found
// by drawing them alone on a scratch page exactly as the screen draws them.
#pragma once

#include "layout/drawprep.h"

#include <cstdint>
#include <functional>
#include <optional>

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
// The same, of the ink within page columns from..to alone: the columns of
// the span are the first and last inked ones in there.
Tinkspan objectsinkspan(const Tscore &score, const Tsession &session, uint16_t s,
                        const std::function<bool(int k)> &wanted, int32_t from, int32_t to);

// Several sets of whole columns of stave s measured one after another from
// one layout of every object `any` names (a column and the music either side
// of it): each set's span is the one objectsinkspan gives.
class Tinkmeasure {
public:
    Tinkmeasure(const Tscore &score, const Tsession &session, uint16_t s, const std::function<bool(int k)> &any);
    Tinkspan span(const std::function<bool(int k)> &wanted) const;
    // Of the ink within page columns from..to alone, as objectsinkspan.
    Tinkspan span(const std::function<bool(int k)> &wanted, int32_t from, int32_t to) const;
    // Columns holding at least every column span gives, sometimes more,
    // found without drawing a pixel: what the drawing would reach.
    Tinkspan bound(const std::function<bool(int k)> &wanted, int32_t from = INT32_MIN,
                   int32_t to = INT32_MAX) const;

private:
    const Tscore &score_;
    const Tsession &session_;
    uint16_t stave_;
    std::optional<Tpagelayout> laid_;
};

} // namespace sv
