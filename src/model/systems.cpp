/*
 * Works out systems, brace and bar-through groups and pages from what the stave records hold, and
 * moves staves vertically. A flag on a stave binds it to the stave below, so each extent comes
 * from walking up and down while the flag is set. Page lookups scan the page numbers and need them
 * never to fall from one stave to the next. All vertical moves end in shiftobjecty, which keeps a
 * note's cached points in step with its y.
 */
#include "model/systems.h"

#include "model/common.h"
#include "services/mydialoglib.h"

#include <algorithm>
#include <string>

namespace sv {

namespace {

uint16_t clampstave(const Tscore &score, uint16_t s)
{
    // The upper limit comes first, so an empty score ends at 1 as well; flagwalk then stops at
    // once without reading a stave.
    if (s > score.stavecount) s = score.stavecount;
    if (s == 0) s = 1;
    return s;
}

// The one walk behind every extent: up while the stave above carries the
// flag, down while the stave itself carries it; never past 1 or the last stave.
template <typename Flag>
void flagwalk(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last, Flag flag)
{
    // With the flag on staves 2 and 3 only, starting at 3 goes up to 2 because stave 1 lacks it,
    // and down to 4 because stave 3 has it: the extent is 2 to 4.
    s = clampstave(score, s);
    first = s;
    while (first > 1 && flag(*score.staves[first - 1])) --first;
    last = s;
    while (last < score.stavecount && flag(*score.staves[last])) ++last;
}

bool joinflag(const Tstaverecord &r) { return r.join; }
bool braceflag(const Tstaverecord &r) { return r.brace; }
bool bthruflag(const Tstaverecord &r) { return r.bthru; }

} // namespace

int32_t systemextent(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last)
{
    flagwalk(score, s, first, last, joinflag);
    return int32_t(last) - int32_t(first) + 1;
}

uint16_t firststaveofsystem(const Tscore &score, uint16_t s)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    return first;
}

uint16_t laststaveofsystem(const Tscore &score, uint16_t s)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    return last;
}

int32_t systemstavecount(const Tscore &score, uint16_t s)
{
    uint16_t first, last;
    return systemextent(score, s, first, last);
}

int32_t positioninsystem(const Tscore &score, uint16_t s)
{
    return int32_t(s) - int32_t(firststaveofsystem(score, s)) + 1;
}

int32_t systemheight(const Tscore &score, uint16_t s)
{
    uint16_t first, last;
    systemextent(score, s, first, last);
    // An empty score still gives an extent of 1 to 1, so it must be caught before the records are
    // read.
    if (score.stavecount == 0) return 0;
    return score.staves[last]->maxy - score.staves[first]->miny;
}

bool isfirstofsystem(const Tscore &score, uint16_t s)
{
    return s <= 1 || !score.staves[s - 1]->join;
}

bool islastofsystem(const Tscore &score, uint16_t s)
{
    return !score.staves[s]->join;
}

int32_t countsystems(const Tscore &score, uint16_t first, uint16_t last)
{
    if (last > score.stavecount) last = score.stavecount;
    // Counts the breaks between neighbours and adds one. For staves 1 to 6 with the join flag
    // missing on 2 and 4, staves 3 and 5 each begin a system and the result is 3. A range of one
    // stave gives 1.
    int32_t n = 1;
    for (uint32_t k = uint32_t(first) + 1; k <= last; ++k) {
        if (!score.staves[k - 1]->join) ++n;
    }
    return n;
}

void braceextent(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last)
{
    // This walk looks at the brace flag alone and may cross a system border; stavegroupextent
    // stays inside the system.
    flagwalk(score, s, first, last, braceflag);
}

void barthruextent(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last)
{
    flagwalk(score, s, first, last, bthruflag);
}

bool isgroupstart(const Tscore &score, uint16_t s, bool bracegroup)
{
    // The first stave of a system starts a group even if the stave above carries the flag.
    if (s <= 1 || isfirstofsystem(score, s)) return true;
    const Tstaverecord &above = *score.staves[s - 1];
    return !(bracegroup ? above.brace : above.bthru);
}

void stavegroupextent(const Tscore &score, uint16_t s, uint16_t &first, uint16_t &last, bool barthru, bool brace)
{
    s = clampstave(score, s);
    first = s;
    last = s;
    // With neither group asked for, the extent is the stave itself.
    if ((!barthru && !brace) || score.stavecount == 0) return;
    uint16_t sysfirst, syslast;
    // The system bounds both walks below. When both groups are asked for, the downward walk
    // follows the brace.
    systemextent(score, s, sysfirst, syslast);
    // The upward walk follows the brace flag whichever group is asked for.
    while (first > sysfirst && !isgroupstart(score, first, true)) --first;
    while (last < syslast && (brace ? score.staves[last]->brace : score.staves[last]->bthru)) ++last;
}

uint16_t firststaveonpage(const Tscore &score, uint16_t page)
{
    if (page == 0) return 0;
    // A single stave belongs to page 1 even if it was never paginated.
    const auto pageof = [&](uint32_t s) { return score.stavecount == 1 ? uint16_t(1) : score.staves[s]->pagen; };
    // Stops at the first stave on this page or a later one, so an empty page gives the first stave
    // of the next page in use. Only a page after the last stave's ends in the message and 0.
    uint32_t s = 1;
    while (s <= score.stavecount && pageof(s) < page) ++s;
    if (s <= score.stavecount) return uint16_t(s);
    showinfomessage("Problem with firststaveonpage " + std::to_string(page));
    return 0;
}

uint16_t laststaveonpage(const Tscore &score, uint16_t page)
{
    if (page == 0) return 0;
    // Stave 1 is the least answer and its own page is not tested.
    uint32_t s = 1;
    while (s + 1 <= score.stavecount && score.staves[s + 1]->pagen <= page) ++s;
    return uint16_t(s);
}

int32_t stavesonpage(const Tscore &score, uint16_t page)
{
    // An empty page between two used ones counts 0: with staves on pages 1, 1 and 3, page 2 has
    // last stave 2 and first stave 3, and 2 - 3 + 1 is 0.
    return int32_t(laststaveonpage(score, page)) - int32_t(firststaveonpage(score, page)) + 1;
}

bool isfirstonpage(const Tscore &score, uint16_t s)
{
    return s <= 1 || score.staves[s - 1]->pagen < score.staves[s]->pagen;
}

bool islastonpage(const Tscore &score, uint16_t s)
{
    return s >= score.stavecount || score.staves[s]->pagen < score.staves[s + 1]->pagen;
}

bool placestaverun(Tscore &score, uint16_t first, uint16_t last, uint16_t page, int32_t bottomlimit, int32_t topy)
{
    // Taken once before the loop, because moving the first stave changes its miny. A miny of 40
    // and a topy of 100 move every stave by 60, so the gaps between them stay.
    const int32_t dy = topy - score.staves[first]->miny;
    for (uint32_t s = first; s <= last; ++s) {
        score.staves[s]->pagen = page;
        shiftstave(score, uint16_t(s), dy);
    }
    // Read after the move; ending exactly on the limit still fits.
    return bottomlimit >= score.staves[last]->maxy;
}

void shiftstave(Tscore &score, uint16_t s, int32_t dy)
{
    shiftstaverecord(*score.staves[s], dy, true);
}

void shiftstaverecord(Tstaverecord &stave, int32_t dy, bool withextents)
{
    if (dy == 0) return;
    stave.sy += dy;
    if (withextents) {
        stave.miny += dy;
        stave.maxy += dy;
    }
    const int n = lastobject(stave);
    // Objects hold their own y, not an offset from the stave, so each one has to move along with
    // sy.
    for (int k = 1; k <= n; ++k) shiftobjecty(stave.objects[k], dy);
}

void shiftobjecty(Tobjectrecord &object, int32_t dy)
{
    if (dy == 0) return;
    object.y += dy;
    // Rests and other objects move by y alone; the cached points below are adjusted only for
    // notes.
    if (object.typ != oknote || object.note.rest) return;
    // A zero marks a cached point not computed yet; it must stay zero.
    for (int32_t *cached : {&object.note.stemstarty, &object.note.stemendy, &object.note.fby, &object.note.doty,
                            &object.note.beamliney}) {
        if (*cached != 0) *cached += dy;
    }
}

void setstaverecordy(Tstaverecord &stave, int32_t y)
{
    // Turns the target into a distance from the present sy, so a second call with the same y moves
    // nothing.
    shiftstaverecord(stave, y - stave.sy, true);
}

void setstavey(Tscore &score, uint16_t s, int32_t y)
{
    shiftstave(score, s, y - score.staves[s]->sy);
}

} // namespace sv
