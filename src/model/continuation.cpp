#include "model/continuation.h"

#include "model/common.h"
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
uint16_t findcontinuationstave(uint16_t s, const Tstaverecord &r, bool brace, bool toend) { return findcontinuationstave(thescore, s, r, brace, toend); }

namespace {

int heldlinks = 0;

} // namespace

void linkstavesacrosssystems()
{
    for (uint16_t i = 1; i <= stavecount; ++i) {
        staves[i]->continuationstave = 0;
        staves[i]->predecessorstave = 0;
    }
    if (stavecount == 0) return;

    uint16_t first, last;
    systemextent(1, first, last);
    bool byname = false;
    for (uint16_t i = first; i <= last; ++i)
        if (!uppertrimmed(staves[i]->sname.view()).empty()) byname = true;

    // Each name is put in its compared form once: the brace flag, then the
    // name trimmed and upper-cased; every stave of that form in score order.
    std::vector<const std::vector<uint16_t> *> parts(size_t(stavecount) + 1);
    std::unordered_map<std::string, std::vector<uint16_t>> byform;
    if (byname) {
        for (uint16_t i = 1; i <= stavecount; ++i) {
            std::vector<uint16_t> &list = byform[(staves[i]->brace ? '1' : '0') + uppertrimmed(staves[i]->sname.view())];
            list.push_back(i);
            parts[i] = &list;
        }
    }

    uint16_t a = 1;
    uint16_t systemno = 1;
    while (true) {
        uint16_t c;
        systemextent(a, first, c);
        if (c >= stavecount) break; // the last system continues nowhere
        for (uint16_t i = a; i <= c; ++i) {
            Tstaverecord &st = *staves[i];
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
            systemextent(*next, f, l);
            st.continuationstave = int16_t(list.end() - next > n && next[n] <= l ? next[n] : *next);
        }
        a = uint16_t(c + 1);
        ++systemno;
    }

    for (uint16_t i = 1; i <= stavecount; ++i) {
        const int k = staves[i]->continuationstave;
        if (k >= 1 && k <= stavecount) staves[k]->predecessorstave = int16_t(i);
    }
}

Tstavelinks::Tstavelinks()
{
    if (heldlinks == 0) linkstavesacrosssystems();
    ++heldlinks;
}

Tstavelinks::~Tstavelinks() { --heldlinks; }

bool stavelinksheld() { return heldlinks > 0; }

} // namespace sv
