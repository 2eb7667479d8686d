#include "model/scorecopy.h"

#include "model/systemtable.h"

namespace sv {

Tscorecopy::Tscorecopy()
    : pages_(scorepagecount), options_(scoreoptions), pagesetup_(pagesetup), scale_(stavescale),
      groups_(stavegroups), fonts_(scorefonts)
{
    for (uint32_t s = 0; s <= stavecount; ++s)
        staves_.push_back(staves[s] ? std::optional<Tstaverecord>(*staves[s]) : std::nullopt);
}

void Tscorecopy::restore() const
{
    const uint32_t count = uint32_t(staves_.size() - 1);
    for (uint32_t s = 0; s <= count; ++s) {
        if (!staves_[s]) {
            staves[s].reset();
            continue;
        }
        if (!staves[s]) staves[s] = std::make_unique<Tstaverecord>();
        *staves[s] = *staves_[s];
    }
    for (uint32_t s = count + 1; s <= stavecount; ++s) staves[s].reset();
    stavecount = uint16_t(count);
    scorepagecount = pages_;
    scoreoptions = options_;
    pagesetup = pagesetup_;
    setstavescale(scale_);
    stavegroups = groups_;
    scorefonts = fonts_;
    buildsystemtable();
}

} // namespace sv
