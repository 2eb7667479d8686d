// The time grid of the bar-length checks: the timed objects of a group of
// staves as events with an onset time in crotchets. Stave tools append the
// objects of the staves they work on; the check empties it before it
// collects a system.
#pragma once

#include <cstdint>
#include <vector>

namespace sv {

struct Tscore;

enum : uint8_t {
    gridtimed = 1,   // a note, rest or multi-bar rest
    gridtimesig = 3,
    gridbarline = 4,
    gridend = 5,
};

struct Ttimegridevent {
    uint16_t stave;
    int32_t x;
    double time;     // onset in crotchets; a barline's expected time after computebartimes
    uint8_t kind;
    uint16_t row = 0;       // 2 x (stave - group's first) + 1, + 2 for a lower part
    double duration = 0;    // crotchets
    bool timed = false;
    uint8_t index = 0;      // object on the stave, 0 for the end marker
    uint32_t timesig = 0;   // packed, for time signatures
};

extern std::vector<Ttimegridevent> timegridevents;

// What the last collection of a stave found for one of its notes.
struct Tgridmark {
    uint16_t row = 0;       // 0 for a note no collection timed
    bool twopart = false;   // in a two-part passage
};
Tgridmark gridmark(uint16_t s, int k);

// Empties the event list.
void resettimegrid();
void cleartimegrid();
// Appends the notes and rests of stave s (every size, plain heads) in stave
// order and marks each note with its row and two-part flag.
void collectstaveevents(Tscore &score, uint16_t s);

// The events of the staves first..last of one group (barlines from the
// first only, normal-size notes whose head is in headset), sorted by x,
// then an end marker 20 units after the last.
void collectsystemevents(Tscore &score, uint16_t first, uint16_t last, uint16_t headset, bool braced);
// Gives every event the onset time all rows agree on at its x.
void aligneventtimes(uint16_t first, uint16_t last);
// Gives every barline the time at which it should fall; false when no time
// signature governs the range and 4/4 was assumed.
bool computebartimes(const Tscore &score, uint16_t first, uint16_t last, int32_t x);

} // namespace sv
