// Accidental arrangement: the accidentals of a chord laid out in columns
// left of the notes so that they do not collide, the highest nearest the
// notes, the others stepping left in a fixed zig-zag order, at distances
// from the glyph boxes of the music font and a table of how far two
// accidental shapes may interlock.
#pragma once

#include "model/common.h"

namespace sv {

struct Tsession;

// Glyph of an accidental type at normal size (asz 0) or any other size.
uint8_t accidentalglyph(int8_t type, uint8_t size);
// How far left of accidental b accidental a stands with a two-unit
// clearance between their glyph boxes (negative), 8 more when a is
// bracketed.
int accidentalgap(const Taccidentaldata &a, const Taccidentaldata &b);
// How far left an accidental may stand against one a fifth or sixth away
// where the shapes interlock; row the accidental being placed, column the
// one already placed. 0 for types outside -4..4.
int accidentalkern(bool placedlower, int8_t placed, int8_t other);

// Lays out the accidentals of the chord at x; returns the number whose x
// changed, or the x of the chord's note whose accidental was placed by hand
// (nothing is moved then).
int arrangeaccidentalsatx(Tscore &score, uint16_t s, int32_t x);
// x non-zero: the chord at x; x 0: every chord of the stave holding a note
// with an accidental, once each. Marks the score modified. The number of
// accidentals moved (a chord holding a hand-placed accidental moves none).
int arrangechordaccidentals(Tscore &score, uint16_t s, int32_t x);
int arrangestaveaccidentals(Tscore &score, uint16_t first, uint16_t last);
// The chord of the first note whose accidental is object a.
int arrangeaccidentalsoflink(Tscore &score, uint16_t s, int a);
// The first note whose accidental is object a; 0 when none.
int notewithaccidental(const Tscore &score, uint16_t s, int a);
// Clears the hand-placed mark of the accidentals of the chord at x; returns
// how many notes had an accidental.
int resetchordaccidentals(Tscore &score, uint16_t s, int32_t x);
int resetaccidentalsofnote(Tscore &score, uint16_t s, int a);
// Clears the hand-placed mark of every accidental; returns how many were set.
int clearuserplacedaccidentals(Tscore &score, uint16_t s);

// Gives note k of stave s an accidental of the kind (-4..4): the accidental
// it links takes the kind, or, while the stave has room, a new one of the
// note's size is added and the stave compacted into drawing order; the
// chord's accidentals are laid out again. The note's index afterwards; 0
// when refused (no note, a link to another kind, a full stave).
int setnoteaccidental(Tscore &score, const Tsession &session, uint16_t s, int k, int8_t kind);

// The pitches worked out for the notes of stave s are dropped (m 0), to be
// worked out again when next asked for: an accidental changed there sounds
// through the rest of its bar.
void droppitches(Tscore &score, uint16_t s);

} // namespace sv
