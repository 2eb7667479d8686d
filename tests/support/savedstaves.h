// The saved document of the score in memory cut into its staves (block 0 is
// stave 0), for comparing what an edit changed stave by stave.
#pragma once

#include "documents/readwrite.h"
#include "model/common.h"

#include <string>
#include <vector>

namespace svtest {

inline std::vector<std::string> savedstaves(sv::Tscore &score)
{
    std::string text = sv::writepreparedscoretext(score, "t.svq", sv::Tsavescope::whole(score));
    text = text.substr(0, text.find("{Total")); // the object count follows the staves
    std::vector<std::string> blocks;
    for (size_t at = text.find("STAVE "); at != std::string::npos;) {
        const size_t next = text.find("STAVE ", at + 1);
        blocks.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return blocks;
}

} // namespace svtest
