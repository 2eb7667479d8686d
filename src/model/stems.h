// Stem directions in one pass: a beamed group takes one direction, a chord
// one, a single note by its position; small notes keep theirs and ties are
// turned away from the stems. Also the chord questions of playback and the
// column tools. Stem values: 0 up, 1 down, 2 none, 3 automatic.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tscore;

// Gives the notes of the set on stave s their stems; returns how many
// changed.
int optimisenotestems(Tscore &score, uint16_t s, const Tobjectset &set);
int optimisestemsrange(Tscore &score, uint16_t first, uint16_t last);

// Small and grace notes (size 1 or 5).
void smallnoteset(const Tstaverecord &r, Tobjectset &out);
// First note of k's beam group; -1 when the group comes from another
// stave, 0 when k's chord has no beam links.
int beamgroupstart(const Tstaverecord &r, int k);
// The notes of k's beam group and the direction for them; an empty group
// when it must be left alone (it leaves the stave, mixes stems or holds a
// split chord).
uint8_t beamgroupstems(const Tstaverecord &r, int k, Tobjectset &group);
// 1 (down) when the highest position is at least minus the lowest.
uint8_t chordstemdirection(const Tstaverecord &r, const Tobjectset &set);
uint8_t chordstemdirection(const Tscore &score, uint16_t s, const Tobjectset &set);
// A lone note tied from the left puts its tie on the side away from its stem.
void tiesfollowstems(Tscore &score, uint16_t s);
bool islowestofchord(const Tscore &score, uint16_t s, int k);
bool ishighestofchord(const Tscore &score, uint16_t s, int k);
// Stemless notes get a voice stem for playback (changes the score).
void splitstemlesschords(Tscore &score, uint16_t first, uint16_t last);
bool twopartsat(const Tscore &score, uint16_t s, int32_t x, bool withsmall);
int chordtremolobars(const Tscore &score, uint16_t s, int k);
// The member of k's chord that carries the tail; 0 when none.
int chordtailnote(const Tscore &score, uint16_t s, int k);

} // namespace sv
