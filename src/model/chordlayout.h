// Chord layout and stem geometry: for the notes of one stave at one x, the
// y of each note, which side of the stem each head goes, how two voices
// sharing the stave avoid each other, where the dots go, where each stem
// starts and ends and which note carries the stem end and the beam links.
// The results go into the work fields of each note's payload (`headx`,
// `dotx`/`doty`, `stemstartx`/`stemstarty` = stem base, `stemendx`/`stemendy`,
// `stemstub`, `stemendnote`, `stemstartnote`, `wrongside` = head moved,
// `validated` = computed); drawing only reads them.
#pragma once

#include "model/common.h"

namespace sv {

struct Tscore;
struct Tsession;

// Duration classes: whether two voices may share a head.
int durationclass(uint8_t d);

// x of the stem relative to the note x, for the note's fixed stem direction.
int stemsideoffset(const Tnotedata &n);
// Stem-up offset less stem-down offset; with `small` 5/8 of it, rounded.
int headwidth(const Tnotedata &n, bool small);
// Stem length in steps of a note whose stem points away from the middle
// line from step p, when automatic shortening applies.
double shortstemlength(int p, bool fixed);

// The notes of a set holding beam links, by stem direction (0 up, 1 down):
// the last found wins.
struct Tbeamholders {
    int leftnote[2] = {0, 0};
    uint8_t leftvalue[2] = {0, 0};
    int rightnote[2] = {0, 0};
    uint8_t rightvalue[2] = {0, 0};
};
Tbeamholders chordbeamholders(const Tscore &score, uint16_t s, const Tobjectset &set);
// A note of the set with that stem has a beam link.
bool chordhasbeamedstem(const Tscore &score, uint16_t s, const Tobjectset &set, uint8_t stem);
// Another note of the chord at x with that stem that has a left beam link; 0
// when none.
int beamedchordnote(const Tscore &score, uint16_t s, int note, int32_t x, uint8_t stem);

// The head and dot placement of one note of a chord.
struct Tchordplacement {
    int32_t headx = 0;
    int32_t stemadjust = 0; // added to the stem base x
    int32_t dotx = 0;
    int32_t doty = 0;
    bool stemend = false;
    bool stemstart = false;
    bool headmoved = false;
};
Tchordplacement placechordnote(const Tscore &score, uint16_t s, int note, const Tobjectset &chord);

// Lays out the chord at x of stave s. With movelinks the beam links of each
// stem group move onto its stem-end note.
void computechordstems(Tscore &score, const Tsession &session, uint16_t s, int32_t x, bool movelinks);
// Lays out one chord of stave s given as its set of notes (as notesatxrecord
// finds it).
void layoutchord(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &chord, bool movelinks);
// Lays out every chord of stave s whose x lies in fromx..tox, links kept.
void computestavechords(Tscore &score, const Tsession &session, uint16_t s, int32_t fromx, int32_t tox);
// Clears the layout of every note of stave s as clearnotecaches does, then
// lays out every chord holding a note of full size: those whose head x the
// extents of its objects ask for. Links kept.
void layoutheadedchords(Tscore &score, const Tsession &session, uint16_t s);
// Clears the computed mark of every note of the chord at x.
void invalidatechordstems(Tscore &score, uint16_t s, int32_t x);

} // namespace sv
