/*
 * Tests staves for notation an engraver would question, such as lone brackets, barlines at the
 * left edge, bars without music and unannounced signature changes. Functions that look at one
 * stave only read the score; the checks run over a range of staves, word the result in detail and
 * return how many cases they found. Checks that list staves collect them in a bit set indexed by
 * stave number. The empty bar and signature checks alter the score before they compare, so their
 * order of steps matters.
 */
#include "layout/stylechecks.h"

#include "layout/stavecontents.h"
#include "layout/reflowsupport.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/notepitches.h"
#include "operations/queries.h"
#include "services/library1.h"
#include "services/terminology.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sv {

namespace {

// The first %s takes a, later ones take b, and other percent signs are copied as they stand.
// Without b, a second %s simply disappears.
std::string formatted(const char *pattern, const std::string &a, const std::string &b = {})
{
    std::string out;
    int n = 0;
    for (const char *p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += n++ == 0 ? a : b;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// One bit more than last, so a stave number is its own index: last 12 gives bits 0 to 12, and bit
// 0 stays unset.
TBits staveset(uint16_t last) { return TBits(std::size_t(last) + 1, false); }

int count(const TBits &bits)
{
    int n = 0;
    for (bool b : bits) n += b;
    return n;
}

} // namespace

// Stave 1 has nothing above it, so s is tested before s - 1 is used.
bool continuesbracket(const Tscore &score, uint16_t s) { return s > 1 && isstave(score, uint16_t(s - 1)) && score.staves[s - 1]->brackdown; }

// The first clef, key signature, time signature, note or barline in the list decides, and other
// objects are passed over. With minx 100 a deciding barline at x 104 counts, one at 105 does not.
bool barlineatstart(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return false;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig || o.typ == oknote) return false;
        if (o.typ == okbarline) return o.x - r.minx < 5;
    }
    return false;
}

bool hasthinthickbeforeend(const Tscore &score, uint16_t s)
{
    // The score's last system is exempt, since a closing barline belongs there.
    if (!isstave(score, s) || laststaveofsystem(score, s) >= score.stavecount) return false;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k)
        if (r.objects[k].typ == okbarline && r.objects[k].barline.btyp == 5) return true;
    return false;
}

bool hasemptybar(const Tscore &score, uint16_t s)
{
    if (!isstave(score, s)) return false;
    const Tstaverecord &r = *score.staves[s];
    // Left to right: the barlines copied from the system's first stave come
    // after the stave's own objects in its list.
    std::vector<int> order;
    for (int k = 1; k <= lastobject(r); ++k) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return r.objects[a].x < r.objects[b].x; });
    // A bar is judged only between two barlines, so what lies before the first or after the last
    // is not reported. Barline, note, barline passes; barline, clef, barline is an empty bar.
    bool barline = false, music = false;
    for (int k : order) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == okbarline) {
            if (barline && !music) return true;
            barline = true;
            music = false;
        } else if (isnotelike(o)) {
            music = true;
        }
    }
    return false;
}

// The stave that heads a system supplies the barlines, so a system whose head lies before first is
// left out.
void copysystembarlines(Tscore &score, uint16_t first, uint16_t last)
{
    for (uint32_t s = first; s <= last; ++s) {
        if (!isstave(score, uint16_t(s)) || !isfirstofsystem(score, uint16_t(s))) continue;
        const uint16_t end = laststaveofsystem(score, uint16_t(s));
        for (uint32_t t = s + 1; t <= end; ++t) copybarlinestostave(score, uint16_t(s), uint16_t(t), false);
    }
}

// A bracket is single when it neither runs on downwards nor is reached from above. If stave 2 has
// brackdown, a bracket on stave 3 closes a group and is not listed.
int checksinglebrackets(Tscore &score, uint16_t first, uint16_t last, std::string &detail)
{
    TBits set = staveset(last);
    for (uint32_t s = first; s <= last; ++s)
        if (isstave(score, uint16_t(s)) && score.staves[s]->bracket && !score.staves[s]->brackdown && !continuesbracket(score, uint16_t(s)))
            set[s] = true;
    detail = formatted("Warning: the following staves have a single bracket at the left: stave(s) %s",
                       bitsrangetext(set));
    return count(set);
}

int checkbarlinesatstart(Tscore &score, uint16_t first, uint16_t last, std::string &detail)
{
    TBits set = staveset(last);
    for (uint32_t s = first; s <= last; ++s) set[s] = barlineatstart(score, uint16_t(s));
    detail = formatted("Error. The following staves have barlines at the extreme left hand side: staves %s.",
                       bitsrangetext(set));
    return count(set);
}

// Looks at the head of a system alone, so the number returned counts systems and the text names
// their first staves.
int checkprematureendbarlines(Tscore &score, uint16_t first, uint16_t last, std::string &detail)
{
    TBits set = staveset(last);
    for (uint32_t s = first; s <= last; ++s)
        if (isstave(score, uint16_t(s)) && isfirstofsystem(score, uint16_t(s))) set[s] = hasthinthickbeforeend(score, uint16_t(s));
    detail = formatted("Warning: The following staves have a thin-thick double barline: stave(s) %s.",
                       bitsrangetext(set));
    return count(set);
}

int checkemptybars(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, std::string &detail)
{
    // hasemptybar sees just the stave's own list, so the system's barlines must be copied in
    // first. The tests are finished for the whole range before compacting starts.
    copysystembarlines(score, first, last);
    TBits set = staveset(last);
    for (uint32_t s = first; s <= last; ++s) set[s] = hasemptybar(score, uint16_t(s));
    for (uint32_t s = first; s <= last; ++s)
        if (isstave(score, uint16_t(s))) compactstave(score, session, uint16_t(s), true);
    detail = formatted("Warning: there is at least one %s without notes or rests on the following staves: %s.",
                       termbar(), bitsrangetext(set));
    return count(set);
}

int checksignaturechanges(Tscore &score, const Tsession &session, uint8_t what, uint16_t first, uint16_t last, std::string &detail)
{
    detail.clear();
    if (!isstave(score, first) || !isstave(score, last)) return 0;
    // Runs whatever is being compared, so a clef or time check changes the score as well.
    for (uint32_t s = first; s <= last; ++s) addkeysignatureatstart(score, session, uint16_t(s));
    const uint16_t firstsystemend = laststaveofsystem(score, first);
    const int32_t systemsize = systemstavecount(score, first);
    const uint16_t end = laststaveofsystem(score, last);
    static const char *const names[] = {"Clef", "Key signature", "Time signature"};
    const std::string name = names[what < 3 ? what : 0];
    int changes = 0;
    // The range's first system has nothing to be compared with, and the last one is checked to its
    // end. With systems of four staves, first 2 and last 6 compare staves 5 to 8, each with its
    // counterpart one system earlier.
    for (uint32_t s = firstsystemend + 1; s <= end; ++s) {
        const uint16_t p = prevsystemstave(score, uint16_t(s));
        if (!isstave(score, p)) continue;
        // The end of the earlier stave is set against the start of this one. A clef announced at
        // the end of the earlier stave is already its last clef, so the two agree and no change is
        // counted.
        bool differs = false;
        switch (what) {
        case stylechangeclef: differs = lastclef(score, p).clef != firstclef(score, uint16_t(s)).clef; break;
        case stylechangekey: differs = lastkeysig(score, p) != stavekeysig(score, uint16_t(s)); break;
        default:
            differs = !timesignaturesagree(timesigbystep(score, p, systemsize), stavetimesig(score, uint16_t(s), 0, 0));
            break;
        }
        // One sentence for each stave that changes.
        if (!differs) continue;
        ++changes;
        detail += formatted("Warning: there is a change of %s between these stave(s) and the next without a "
                            "warning %s on the previous ",
                            name, name) +
                  termstave() + "\r";
    }
    return changes;
}

int checkbarlengthsforstyle(uint16_t, uint16_t, std::string &detail)
{
    // Text left by an earlier check must not pass for a result of this one.
    detail.clear();
    return 0;
}

} // namespace sv
