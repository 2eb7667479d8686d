/*
 * Turns a bar number into a stave and an x for the cursor. After renumbering, the score's opening
 * bar is handled first, then the staves are searched in order for the barline with the number. A
 * multi-bar rest met on the way is remembered until the next barline, whose higher number shows
 * that the wanted bar lies inside the rest.
 */
#include "layout/bartarget.h"

#include "layout/barnumbers.h"
#include "layout/barqueries.h"
#include "model/common.h"
#include "model/stavelookups.h"

namespace sv {

namespace {

constexpr uint8_t multirestsymbol = 137;

// Looks to the end of the stave, past later barlines; a rest counts as a note.
bool notefollows(const Tstaverecord &r, int i)
{
    for (int j = i + 1; j <= r.nobj; ++j)
        if (r.objects[j].typ == oknote) return true;
    return false;
}

// The x of the first note after barline i, or the barline's own x when a
// barline or the stave's end comes first.
int32_t firstnoteafter(const Tstaverecord &r, int i)
{
    for (int j = i + 1; j <= r.nobj; ++j) {
        if (r.objects[j].typ == okbarline) break;
        if (r.objects[j].typ == oknote) return r.objects[j].x;
    }
    return r.objects[i].x;
}

} // namespace

bool findbartarget(Tscore &score, const Tsession &session, uint16_t bar, Tbartarget &target)
{
    refreshbarnumbers(score, session);
    // The score's first bar has no barline before it unless it follows an
    // upbeat, whose barline carries its number.
    if (isstave(score, 1) && bar == firstbarnumber(score)) {
        const Tstaverecord &r = *score.staves[1];
        int first = 1;
        while (first <= r.nobj && r.objects[first].typ != okbarline) ++first;
        // With the first bar numbered 1 and a first barline numbered 2, the target is the start of
        // the music; a first barline numbered 1 follows an upbeat and is left to the search below.
        if (first > r.nobj || r.objects[first].barline.bn != bar) {
            target = {1, systemmusicstart(score, 1)};
            return true;
        }
    }
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        bool inrest = false;
        int32_t restx = 0;
        for (int i = 1; i <= r.nobj; ++i) {
            const Tobjectrecord &o = r.objects[i];
            if (o.typ == okbarline) {
                if (o.barline.bn == bar) {
                    // Nothing is played after this barline, so its bar starts on the next system;
                    // without one the cursor stays at the barline.
                    if (!notefollows(r, i)) {
                        const uint16_t next = nextsystemstave(score, uint16_t(s));
                        if (next != 0) target = {next, systemmusicstart(score, next)};
                        else target = {uint16_t(s), o.x};
                    } else {
                        target = {uint16_t(s), firstnoteafter(r, i)};
                    }
                    return true;
                }
                // A rest after barline 5 with barline 9 next covers bars 5 to 8. Bar 7 has no
                // barline of its own, but 9 > 7 while the rest is pending gives the rest's x.
                if (o.barline.bn > bar && inrest) {
                    target = {uint16_t(s), restx};
                    return true;
                }
                inrest = false;
            } else if (o.typ == oksymbol && o.sy == multirestsymbol) {
                inrest = true;
                restx = o.x;
            }
        }
    }
    return false;
}

} // namespace sv
