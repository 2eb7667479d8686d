/*
 * Copies a score by value, empty slots included, and writes it back over whatever the score holds
 * by then. The system list is not copied: restore rebuilds it last, from the staves and settings
 * already put back.
 */
#include "model/scorecopy.h"

#include "model/systems.h"
#include "model/systemtable.h"

namespace sv {

Tscorecopy::Tscorecopy(const Tscore &score)
    : pages_(score.scorepagecount), options_(score.scoreoptions), pagesetup_(score.pagesetup),
      scale_(score.stavescale), groups_(score.stavegroups), fonts_(score.scorefonts),
      naturals_(score.naturalsinkeychange)
{
    for (uint32_t s = 0; s <= score.stavecount; ++s)
        staves_.push_back(score.staves[s] ? std::optional<Tstaverecord>(*score.staves[s]) : std::nullopt);
}

void Tscorecopy::restore(Tscore &score) const
{
    // Slot 0 is stored too, so size() is at least 1 and the subtraction cannot wrap.
    const uint32_t count = uint32_t(staves_.size() - 1);
    for (uint32_t s = 0; s <= count; ++s) {
        if (!staves_[s]) {
            score.staves[s].reset();
            continue;
        }
        if (!score.staves[s]) score.staves[s] = std::make_unique<Tstaverecord>();
        *score.staves[s] = *staves_[s];
    }
    // Staves beyond the copy are emptied while the old count is still known: with 5 copied and 8
    // present, 6 to 8 go.
    for (uint32_t s = count + 1; s <= score.stavecount; ++s) score.staves[s].reset();
    score.stavecount = uint16_t(count);
    score.scorepagecount = pages_;
    score.scoreoptions = options_;
    score.pagesetup = pagesetup_;
    setstavescale(score, scale_);
    score.stavegroups = groups_;
    score.scorefonts = fonts_;
    score.naturalsinkeychange = naturals_;
    buildsystemtable(score);
}

} // namespace sv
