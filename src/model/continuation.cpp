#include "model/continuation.h"

#include "model/common.h"
#include "model/score.h"
#include "model/stavewalk.h"
#include "model/systems.h"
#include "services/library1.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace sv {

uint16_t findcontinuationstave(const Tscore &score, uint16_t s, const Tstaverecord &r, bool brace, bool toend)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    if (toend) last = score.stavecount;
    for (uint16_t k = first; k <= last && k <= score.stavecount; ++k)
        if (samenamenocase(score.staves[k]->sname, r.sname) && bool(score.staves[k]->brace) == brace) return k;
    return 0;
}

namespace {

// The compared form of a stave: the brace flag, then the name trimmed and
// upper-cased.
std::string partform(const Tstaverecord &r) { return (r.brace ? '1' : '0') + uppertrimmed(r.sname.view()); }

bool firstsystemnamed(const Tscore &score)
{
    if (score.stavecount == 0) return false;
    uint16_t first, last;
    systemextent(score, 1, first, last);
    for (uint16_t i = first; i <= last; ++i)
        if (!uppertrimmed(score.staves[i]->sname.view()).empty()) return true;
    return false;
}

} // namespace

void linkstavesacrosssystems(Tscore &score)
{
    for (uint16_t i = 1; i <= score.stavecount; ++i) {
        score.staves[i]->continuationstave = 0;
        score.staves[i]->predecessorstave = 0;
    }
    if (score.stavecount == 0) return;

    uint16_t first;
    const bool byname = firstsystemnamed(score);

    // Each name is put in its compared form once: the brace flag, then the
    // name trimmed and upper-cased; every stave of that form in score order.
    std::vector<const std::vector<uint16_t> *> parts(size_t(score.stavecount) + 1);
    std::unordered_map<std::string, std::vector<uint16_t>> byform;
    if (byname) {
        for (uint16_t i = 1; i <= score.stavecount; ++i) {
            std::vector<uint16_t> &list = byform[partform(*score.staves[i])];
            list.push_back(i);
            parts[i] = &list;
        }
    }

    uint16_t a = 1;
    uint16_t systemno = 1;
    while (true) {
        uint16_t c;
        systemextent(score, a, first, c);
        if (c >= score.stavecount) break; // the last system continues nowhere
        for (uint16_t i = a; i <= c; ++i) {
            Tstaverecord &st = *score.staves[i];
            st.stavesystemno = systemno;
            if (!byname) {
                st.continuationstave = int16_t(c + 1 + (i - a));
                continue;
            }
            // The first stave of the name after this system; when a system
            // holds the name more than once, the n-th continues into the
            // n-th there, so that no two parts run into one stave.
            const std::vector<uint16_t> &list = *parts[i];
            const auto next = std::lower_bound(list.begin(), list.end(), uint16_t(c + 1));
            if (next == list.end()) continue;
            const auto self = std::lower_bound(list.begin(), list.end(), i);
            const auto n = self - std::lower_bound(list.begin(), list.end(), a);
            uint16_t f, l;
            systemextent(score, *next, f, l);
            st.continuationstave = int16_t(list.end() - next > n && next[n] <= l ? next[n] : *next);
        }
        a = uint16_t(c + 1);
        ++systemno;
    }

    for (uint16_t i = 1; i <= score.stavecount; ++i) {
        const int k = score.staves[i]->continuationstave;
        if (k >= 1 && k <= score.stavecount) score.staves[k]->predecessorstave = int16_t(i);
    }
}

Tstavelinks::Tstavelinks(const Tscore &score) : score_(score), byname_(firstsystemnamed(score)) {}

const std::string &Tstavelinks::form(uint16_t s) const
{
    auto [at, added] = forms_.try_emplace(s);
    if (added) at->second = partform(*score_.staves[s]);
    return at->second;
}

uint16_t Tstavelinks::predecessor(uint16_t s) const
{
    if (s < 1 || s > score_.stavecount) return 0;
    if (const auto known = predecessors_.find(s); known != predecessors_.end()) return known->second;
    const uint16_t p = byname_ ? bynamepredecessor(s) : bypositionpredecessor(s);
    predecessors_.emplace(s, p);
    return p;
}

// The part comes from the nearest earlier system that holds its name: the
// n-th stave of the name there goes on to the n-th here, and those beyond
// this system's count to its first, the last of them being its predecessor.
uint16_t Tstavelinks::bynamepredecessor(uint16_t s) const
{
    const std::string &name = form(s);
    uint16_t first, last;
    systemextent(score_, s, first, last);
    uint16_t nearest = 0;
    for (uint16_t t = uint16_t(first - 1); t >= 1 && !nearest; --t)
        if (form(t) == name) nearest = t;
    if (!nearest) return 0;
    int here = 0, herecount = 0;
    for (uint16_t t = first; t <= last; ++t)
        if (form(t) == name) {
            if (t < s) ++here;
            ++herecount;
        }
    uint16_t a, c;
    systemextent(score_, nearest, a, c);
    std::vector<uint16_t> there;
    for (uint16_t t = a; t <= c; ++t)
        if (form(t) == name) there.push_back(t);
    if (here == 0 && int(there.size()) > herecount) return there.back();
    return here < int(there.size()) ? there[size_t(here)] : 0;
}

// Stave i of an earlier system [a, c] goes on to c + 1 + (i - a): the
// nearest system reaching s gives its predecessor.
uint16_t Tstavelinks::bypositionpredecessor(uint16_t s) const
{
    uint16_t first, last;
    systemextent(score_, s, first, last);
    for (uint16_t c = uint16_t(first - 1); c >= 1;) {
        uint16_t a, z;
        systemextent(score_, c, a, z);
        const int i = a + (s - c - 1);
        if (i <= c) return uint16_t(i);
        c = uint16_t(a - 1);
    }
    return 0;
}

} // namespace sv
