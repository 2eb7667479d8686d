// The time grid of the bar-length checks: the timed objects of a group of
// staves as events with an onset time in crotchets. Stave tools append the
// objects of the staves they work on; the check empties it before it
// collects a system.
#pragma once

#include <cstdint>
#include <vector>

namespace sv {

enum : uint8_t {
    gridtimed = 1,   // a note or rest
    gridbarline = 4,
    gridend = 5,
};

struct Ttimegridevent {
    uint16_t stave;
    int32_t x;
    double time;     // onset in crotchets, from the timing pass
    uint8_t kind;
};

extern std::vector<Ttimegridevent> timegridevents;

// Empties the event list.
void resettimegrid();
// Appends the notes and rests of stave s, in stave order.
void collectstaveevents(uint16_t s);

} // namespace sv
