/*
 * Gathers the repeat signs and volta brackets of a range of staves, rejects a structure that
 * cannot be played, and unrolls timed items into playing order. The check turns each system into
 * marks, runs them through a small state machine, and ends in a message and an exception at the
 * first fault. The walk runs no check itself; it works on its own list of items and yields indexes
 * with time offsets. It also clears flags in that list, so another walk needs a fresh one.
 */
#include "playback/repeats.h"

#include "model/common.h"
#include "model/objectpoints.h"
#include "model/systems.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <cstdio>

namespace sv {

// Returns 0 or the number of the first fault, which repeaterror adds to its message base. On a
// fault, stave is that of the offending mark.
int findrepeatfault(const std::vector<std::pair<Trepeatmark, uint16_t>> &marks, uint16_t &stave)
{
    bool startallowed = true, open = false, voltaopen = false, voltaclosed = false;
    for (const auto &[mark, s] : marks) {
        stave = s;
        switch (mark) {
        case repeatstartmark:
            if (open) return 2;
            open = true;
            startallowed = false;
            if (voltaopen) return 3;
            break;
        case repeatendmark:
            if (!startallowed && !open) return 4;
            open = false;
            // The walk repeats a later end without its own start from here,
            // as written music does (AABB tunes).
            startallowed = true;
            // An end inside a bracket makes the next volta mark the second-time bracket, which is
            // accepted without opening another.
            voltaclosed = voltaopen;
            voltaopen = false;
            break;
        case repeatbothmark:
            if (!startallowed && !open) return 4;
            startallowed = false;
            voltaclosed = voltaopen;
            voltaopen = false;
            open = true;
            break;
        case voltamark:
            if (voltaclosed) {
                voltaclosed = false;
            } else {
                if (voltaopen) return 1;
                voltaopen = true;
            }
            break;
        }
    }
    return 0;
}

// Does not return: after the message is dismissed it throws, so callers need no failure path.
void repeaterror(int n, uint16_t stave)
{
    std::string text = loadstr(msgrepeatproblems + n);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, text.c_str(), int(stave));
    showmessagebox(loadstr(msgplaybackcaption), std::string(buffer) + "\n" + loadstr(msgplaybackaborted), mterror,
                   mbok);
    throw Ebadrepeats("Incorrect repeat structure");
}


bool checkrepeatstructure(const Tscore &score, uint16_t first, uint16_t last)
{
    std::vector<std::pair<Trepeatmark, uint16_t>> marks;
    for (uint32_t s = firststaveofsystem(score, first); s >= 1 && s <= last && s <= score.stavecount;) {
        uint16_t a = uint16_t(s), b = uint16_t(s);
        systemextent(score, uint16_t(s), a, b);
        if (isstave(score, a)) {
            // Only the system's first stave is read, so signs repeated on its other staves count
            // once.
            const Tstaverecord &r = *score.staves[a];
            for (int i = 1; i <= lastobject(r); ++i) {
                const Tobjectrecord &o = r.objects[i];
                if (o.typ == okbarline && o.barline.btyp >= 2 && o.barline.btyp <= 4)
                    marks.push_back({o.barline.btyp == 2 ? repeatstartmark
                                     : o.barline.btyp == 3 ? repeatendmark : repeatbothmark, a});
                else if (o.typ == okline && voltabracketstart(score, a, i) > 0)
                    marks.push_back({voltamark, a});
            }
        }
        s = uint32_t(std::max(a, b)) + 1;
    }
    uint16_t stave = 0;
    int fault = findrepeatfault(marks, stave);
    if (fault != 0) repeaterror(fault, stave);
    return true;
}

// An item sounds at its own time plus the step's offset. While armed, a repeat end jumps back;
// unarmed means the second pass is under way.
std::vector<Tplaystep> repeatwalk(std::vector<Trepeatitem> &items)
{
    std::vector<Tplaystep> steps;
    const size_t n = items.size();
    steps.reserve(n);
    long lateststart = -1; // the beginning of the piece
    bool armed = true;
    bool secondtime = false; // in the second-time bar, no repeat sign met since
    double offset = 0;
    size_t i = 0;
    // Each sign jumps back at most once per arrival; this bounds a walk the
    // check let through but that would loop.
    size_t guard = 4 * n + 16;
    while (i < n && guard > 0) {
        const Trepeatitem e = items[i];
        steps.push_back({i, offset});
        if (!e.repeatsign) {
            ++i;
            continue;
        }
        if (e.volta) {
            if (armed) {
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < n && !(items[j].repeatsign && items[j].volta)) {
                if (items[j].repeatsign && !items[j].repeatend) lateststart = long(j);
                ++j;
            }
            if (j < n) {
                // With brackets at 6 and 8 and an offset of 8, the skip leaves 6, so the second
                // bracket sounds at 14, just when the first would have.
                offset -= items[j].time - e.time;
                // Made an ordinary item, it cannot be taken for a first-time bracket later.
                items[j].repeatsign = false;
                items[j].volta = false;
                secondtime = true;
            } else {
                // No second-time bar: the music after the first-time bar's
                // repeat end is the second time.
                size_t k = i + 1;
                while (k < n && !(items[k].repeatsign && items[k].repeatend)) ++k;
                if (k < n) {
                    offset -= items[k].time - e.time;
                    j = k + 1;
                }
            }
            armed = true;
            i = j;
        } else if (e.repeatend) {
            // A repeat end closing the second-time bar ends the section: the
            // first pass through it is already the second time.
            if (armed && !secondtime) {
                // A start at 8 and an end at 16 add 8, so music written at 8 sounds again at 16.
                offset += e.time - (lateststart >= 0 ? items[size_t(lateststart)].time : 0.0);
                armed = false;
                // Resumes after the start sign; -1 gives index 0.
                i = size_t(lateststart + 1);
                --guard;
            } else {
                armed = true;
                // A later end without its own start goes back to here.
                lateststart = long(i);
                ++i;
            }
            secondtime = false;
        } else {
            secondtime = false;
            lateststart = long(i);
            armed = true;
            ++i;
        }
    }
    return steps;
}

} // namespace sv
