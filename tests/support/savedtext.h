// What Save writes for a score, from its score section on (the header holds
// the time of writing), and where two such texts first part.
#pragma once

#include "documents/readwrite.h"
#include "model/score.h"

#include <sstream>
#include <string>

namespace svtest {

inline std::string savedtext(sv::Tscore &score)
{
    const std::string text = sv::writepreparedscoretext(score, "kept.svq", sv::Tsavescope::whole(score));
    const size_t at = text.find("SCORE");
    return at == std::string::npos ? text : text.substr(at);
}

inline std::string firstdifference(const std::string &a, const std::string &b)
{
    std::istringstream x(a), y(b);
    std::string l, m;
    for (int n = 1;; ++n) {
        const bool more = bool(std::getline(x, l)), other = bool(std::getline(y, m));
        if (!more && !other) return "none";
        if (!more || !other || l != m) return "line " + std::to_string(n) + ": \"" + l + "\" became \"" + m + "\"";
    }
}

} // namespace svtest
