/*
 * Walks the objects of a range of staves to answer a question about them or to change them in
 * bulk. The text queries share two small predicates and stop as soon as the answer is settled. The
 * range functions raise a first stave of 0 to 1, stop at the score's stave count and skip empty
 * slots, so a caller may pass a range wider than the score. Only removing objects renumbers them,
 * and it does so one stave at a time, after that stave's scan.
 */
#include "model/scorequeries.h"

#include "model/compact.h"
#include "model/objectgroups.h"
#include "model/objects.h"
#include "model/selection.h"
#include "model/session.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace sv {

namespace {

bool istext(const Tobjectrecord &o)
{
    return o.typ == oktext || o.typ == okfulltext;
}

bool hasimmobileflag(const Tobjectrecord &o)
{
    // The two kinds of text keep their attributes in different fields, so typ decides which one is
    // read.
    return (o.typ == oktext && (o.text.tatt & taimmobile)) || (o.typ == okfulltext && (o.ftext.fatt & taimmobile));
}

} // namespace

bool hasuntypedtext(const Tscore &score)
{
    // The test s >= 1 ends the loop if the 16-bit counter wraps to 0 after 65535.
    for (uint16_t s = 1; s <= score.stavecount && s >= 1; ++s)
        if (score.staves[s])
            for (int i = 1; i <= lastobject(*score.staves[s]); ++i)
                if (istext(score.staves[s]->objects[i]) && score.staves[s]->objects[i].ttyp == 0) return true;
    return false;
}

int32_t guessalltexttypes(Tscore &score)
{
    // With no staves the range would be 1..0, so the answer 0 is given without asking.
    return score.stavecount ? guesstexttypesinrange(score, 1, score.stavecount, true) : 0;
}

int32_t firstimmobiletextstave(const Tscore &score, uint16_t first, uint16_t last)
{
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        if (score.staves[s])
            for (int i = 1; i <= lastobject(*score.staves[s]); ++i)
                if (hasimmobileflag(score.staves[s]->objects[i])) return int32_t(s);
    }
    return -1;
}

Ttextsurvey surveytexts(const Tscore &score, uint16_t first)
{
    Ttextsurvey survey;
    for (uint16_t s = 1; s <= score.stavecount && s >= 1; ++s) {
        prefetchstaves(score, s);
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        // Staves go upwards, so once one is found later staves are no longer looked at for the
        // flag. Staves before first are still walked, as an untyped text there counts too.
        const bool looking = s >= first && survey.firstimmobile < 0;
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (!istext(o)) continue;
            // One untyped text settles the survey: an immobile stave found earlier is withdrawn
            // and the walk ends.
            if (o.ttyp == 0) {
                survey.untyped = true;
                survey.firstimmobile = -1;
                return survey;
            }
            if (looking && hasimmobileflag(o)) survey.firstimmobile = int32_t(s);
        }
    }
    return survey;
}

int32_t limitrightends(Tscore &score, uint16_t first, uint16_t last, int32_t limit)
{
    int32_t largest = 0;
    bool over = false;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s)
        if (score.staves[s]) {
            largest = std::max<int32_t>(largest, score.staves[s]->maxx);
            over = over || score.staves[s]->maxx > limit;
        }
    // Right ends 500, 700 and 900 with limit 800 give x = 800, and only the 900 is lowered. With
    // limit 1000 nothing is written and 900 is returned. A range without staves gives 0, or limit
    // is never reached.
    const int32_t x = over ? limit : largest;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s)
        if (score.staves[s] && score.staves[s]->maxx > limit) score.staves[s]->maxx = int16_t(x);
    return x;
}

int32_t wrongstaveobjects(const Tscore &score, Tsession &session, uint16_t first, uint16_t last, bool select)
{
    int32_t count = 0;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        std::vector<int32_t> neighbours;
        // For s = 1 the upper neighbour is 0, which the test t >= 1 drops. A stave on another page
        // is no neighbour, since its sy is not comparable on this page.
        for (uint32_t t : {s - 1, s + 1})
            if (t >= 1 && t <= score.stavecount && score.staves[t] && score.staves[t]->pagen == r.pagen)
                neighbours.push_back(score.staves[t]->sy);
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ != oknote && o.typ != okclef && o.typ != okkeysig && o.typ != oktimesig) continue;
            // Only a strictly smaller distance counts: with the own stave at 100 and a neighbour
            // at 200, an object at y 150 stays right and one at 151 is wrong.
            const int64_t own = std::llabs(int64_t(o.y) - r.sy);
            bool wrong = false;
            for (int32_t y : neighbours) wrong = wrong || std::llabs(int64_t(o.y) - y) < own;
            if (!wrong) continue;
            ++count;
            // An object already selected is counted again but not entered twice, as selectobject
            // skips it.
            if (select) selectobject(session, int32_t(s), i);
        }
    }
    return count;
}

int32_t removezerosizeobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last)
{
    int32_t removed = 0;
    for (uint32_t s = std::max<uint16_t>(first, 1); s <= last && s <= score.stavecount; ++s) {
        prefetchstaves(score, s);
        if (!score.staves[s]) continue;
        int32_t here = 0;
        for (int i = 1; i <= lastobject(*score.staves[s]); ++i) {
            Tobjectrecord &o = score.staves[s]->objects[i];
            // A line with a point list keeps its shape in the points.
            const bool zero = (o.typ == okhairpin && std::abs(int(o.hairpin.hwid)) < 2) ||
                              (o.typ == okline && o.line.ltyp != 6 && o.line.relx == 0 && o.line.rely == 0) ||
                              // A circle or a square has only its first size.
                              (o.typ == okdrawobject && o.draw.p1x == 0 && (o.draw.dtyp <= 1 || o.draw.p1y == 0));
            // The hairpin width is judged without its sign, so -1, 0 and 1 go while -2 stays.
            if (!zero) continue;
            initobjectrecord(o);
            ++here;
        }
        // Compacting waits until the scan is over, so that object numbers do not shift under the
        // loop; the deleted records are blank until then.
        if (here) compactstave(score, session, uint16_t(s), false);
        removed += here;
    }
    return removed;
}

} // namespace sv
