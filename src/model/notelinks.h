// Beam chains, ties and chords of notes. A beam chain runs along `b_lf`
// (back) and `b_rt` (on), onto the stave above or below where the note's
// flags say so; a tie link of 255 crosses a system break to the stave that
// carries the part on. The notes (not rests) of one stave at one x with one
// stem value form a chord, which must agree on duration, dots and beam.
#pragma once

#include "model/common.h"

namespace sv {

struct Tscore;
struct Tsession;

bool hasbeamlinks(const Tobjectrecord &o);
bool payloadhasbeamlinks(const Tnotedata &n);
// Quaver or shorter, carrying its chord's tail, not a rest, not beamed yet.
bool isfreebeamablenote(const Tnotedata &n);
// Note k is semiquaver or shorter and beamed back to a note that is too:
// the two share a second beam.
bool isbeamednote(const Tscore &score, uint16_t s, int k);
// Note k starts a beam and has a mark placed at its stem's tail.
bool tailmarkbeamstart(const Tscore &score, uint16_t s, int k);
// The stave a note's forward (backward) beam link leads to.
uint16_t forwardbeamstave(const Tscore &score, uint16_t s, int k);
uint16_t backwardbeamstave(const Tscore &score, uint16_t s, int k);
// The last note of the beam chain through note k (k itself when it has no
// beam) and its stave.
void lastbeamnote(const Tscore &score, uint16_t s, int k, uint16_t &stave, int &last);

// Sets `flatb` on every note of the beam chain through k that has a forward
// link (the last note keeps its own).
void tagchain(Tscore &score, uint16_t s, int k, bool value);
// The lowest and highest stave the beam chain through note k reaches; s
// alone for a rest, a minim or longer, or what is not a note.
void chainstaverange(const Tscore &score, uint16_t s, int k, uint16_t &lo, uint16_t &hi);
// Widens lo..hi by the chains of every note of s.
void chainstaverangeonstave(const Tscore &score, uint16_t s, uint16_t &lo, uint16_t &hi);

// Cuts both ties of note k, on its partners too (across system breaks).
void untienote(Tscore &score, uint16_t s, int k);
// The note that note k is tied on to: stave, a copy of its payload and its
// index; false (stave and index 0) when there is none.
bool findnextsystemtiepartner(const Tscore &score, uint16_t s, int k, uint16_t &stave, Tnotedata &payload, int &index);
// Cuts both beam links of note k, on its partners too.
void unbeamnote(Tscore &score, uint16_t s, int k);

// After note k of a chord was edited: the other notes take its duration,
// dots, marks, stem lengthening, flat beam, bar and shortening; a chord
// now crotchet or longer loses its beam on both ends.
void matchchordnotes(Tscore &score, uint16_t s, int k);
// Makes the chord of note k agree: the longest value, most tremolo bars
// and most dots, and the chord's beam links on every note when the chord
// is beamed, none otherwise.
void mergechordsettings(Tscore &score, uint16_t s, int k);
// What a new note joining the chord at x would take: the payload of the
// last note whose stem value is in the set (bit v for value v) with the
// chord's dots, beam links, marks, tremolos and beam flags; found tells
// whether there was one. Returns the most tremolo bars.
uint8_t chordsummaryat(const Tscore &score, uint16_t s, int32_t x, uint8_t stemset, Tnotedata &out, bool &found);
// A note (not a rest) at x with the payload's stem value and position.
bool chordhasnote(const Tscore &score, uint16_t s, int32_t x, const Tnotedata &n);
// The note at x whose stem goes the payload's way and has a back beam
// link; 0 when none.
int chordbeamcarrier(const Tscore &score, uint16_t s, int32_t x, const Tnotedata &n);
// Beam tremolo of the note k beams on to; false when none.
bool nextbeamtremolo(const Tscore &score, uint16_t s, int k);
// Stem tremolo of note k when it has tremolo bars.
bool stemtremolo(const Tscore &score, uint16_t s, int k);
bool istuplet(const Tnotedata &n);

// On the stave carrying s's part in the previous (next) system, notes at
// position p tied across the break lose that tie; with erase the half tie
// drawn for it is erased first.
void clearprevsystemties(Tscore &score, uint16_t s, int8_t p, bool erase);
void clearnextsystemties(Tscore &score, uint16_t s, int8_t p, bool erase);

// Every note's cached stem end and computed mark cleared.
void clearnotecaches(Tscore &score, uint16_t s);

// The chords with a beam tremolo and the full-bar rests that playback
// plays as such.
bool instaveobjectset(const Tscore &score, uint16_t s, int k);
void buildchordobjectset(Tscore &score, uint16_t s);

} // namespace sv
