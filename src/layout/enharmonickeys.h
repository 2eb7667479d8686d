// A key signature of five to seven sharps or flats rewritten as its
// enharmonic twin, with every note it governs along the line of music.
#pragma once

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

// The next object along the line of music: the next object of the stave,
// after its last one the first object of the first later stave of the same
// name beyond the current system. end is set when there is none.
void nextobjectalongline(const Tscore &score, uint16_t &s, int &k, bool &end);

// Key signature k of stave s and the notes after it up to the next real
// key change take the other spelling (seven sharps become five flats); the
// staves it touched are respaced at their left and their stems tidied.
// Returns how many objects changed; "Unknown key signature" and 0 for a
// signature without sharps or flats. The caller records the undo range.
int enharmonickeychange(Tscore &score, const Tsession &session, uint16_t s, int k);

} // namespace sv
