// The sounding MIDI pitch of every note and accidental of a stave, read left
// to right as a player reads it: clef and key in force, accidentals holding
// to the end of the bar, ties carrying a pitch on (also from the previous
// system), octave signs with their lines, and the stave's transposition.
// Also the barline copies the walk needs on the lower staves of a system.
#pragma once

#include "model/common.h"
#include "model/session.h"

namespace sv {

// Sets `m` of every note and `accpitch` of every accidental object of the
// stave; returns the pitch of the last note set, 0 when none. With
// transpose the stave's `xpose` is added to every pitch.
double computestavepitches(Tscore &score, const Tsession &session, uint16_t s, bool transpose);
// The same on the staves of a build, the score left as it is.
class Tplaystaves;
double computestavepitches(Tplaystaves &w, uint16_t s, bool transpose);

// Reach and direction of an octave sign at x of `octaves` (1 or 2)
// octaves: the x where it ends and the shift in semitones, downward when
// its line says so.
void octavelineextent(const Tscore &score, uint16_t s, int32_t x, int octaves, int32_t &endx, int32_t &shift);

// Appends to the destination a copy of every barline of the source whose
// `bind` is clear, where the destination has room and no barline within 5
// units; copies stand at the destination's `sy`, marked temporary when asked.
void copybarlines(const Tstaverecord &source, Tstaverecord &destination, bool mark);
// copybarlines from stave a to stave b when they differ.
void copybarlinestostave(Tscore &score, uint16_t a, uint16_t b, bool mark);
// Empties the barlines whose `bind` is clear and every tempo mark of the
// stave, then compacts it with barline removal.
void stripbarlinestempo(Tscore &score, const Tsession &session, uint16_t s);

} // namespace sv
