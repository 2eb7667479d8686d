// Whether each key signature placed after a stave's first one stands clear
// of what comes before it (the system's own signature, a barline) and of the
// note after it, by the extents that spacing works with.
#pragma once

#include "layout/objectextents.h"
#include "model/common.h"

#include <cstdint>
#include <string>
#include <vector>

namespace svtest {

// One line per key signature that touches or overprints its neighbour.
inline std::vector<std::string> keysnotclear(const sv::Tscore &score, uint16_t first, uint16_t last)
{
    std::vector<std::string> faults;
    for (uint16_t s = first; s <= last; ++s) {
        const sv::Tstaverecord &r = *score.staves[s];
        bool opening = true;
        for (int k = 1; k <= r.nobj; ++k) {
            const sv::Tobjectrecord &key = r.objects[k];
            if (key.typ != sv::okkeysig) continue;
            if (opening) {
                opening = false;
                continue;
            }
            // The nearest signature or barline at or left of it, and the
            // first note after that: a key pushed onto its note may stand
            // right of the note's x.
            // Barlines stand on the system's first stave only.
            int before = 0, after = 0;
            uint16_t beforestave = s;
            for (const bool barlines : {true, false})
                for (uint16_t t = barlines ? first : s, j = 1; j <= score.staves[t]->nobj; ++j) {
                    const sv::Tobjectrecord &o = score.staves[t]->objects[j];
                    const bool kind = barlines ? o.typ == sv::okbarline : o.typ == sv::okkeysig && j != k;
                    if (kind && o.x <= key.x && (before == 0 || o.x > score.staves[beforestave]->objects[before].x)) {
                        before = j;
                        beforestave = t;
                    }
                }
            const sv::Tobjectrecord *b = before != 0 ? &score.staves[beforestave]->objects[before] : nullptr;
            const int32_t from = b ? b->x : key.x;
            for (int j = 1; j <= r.nobj; ++j) {
                const sv::Tobjectrecord &o = r.objects[j];
                if (o.typ == sv::oknote && o.x > from && (after == 0 || o.x < r.objects[after].x)) after = j;
            }
            const int32_t left = sv::objectleftx(score, s, k, true, false), right = sv::objectrightx(score, s, k, true);
            const std::string at = "stave " + std::to_string(s) + ", key signature at " + std::to_string(key.x);
            if (b && left <= sv::objectrightx(score, beforestave, before, true))
                faults.push_back(at + " against the " + (b->typ == sv::okbarline ? "barline" : "key signature") + " at " +
                                 std::to_string(b->x));
            if (after != 0 && right >= sv::objectleftx(score, s, after, true, false))
                faults.push_back(at + " against the note at " + std::to_string(r.objects[after].x));
        }
    }
    return faults;
}

} // namespace svtest
