// The arithmetic of writing music from the keyboard: the step a letter
// names near a reference step, the stepping of lengths, accents, staccato
// and quarter-tone accidentals, and the advance of the insertion point
// after an object is stored.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tscore;

// The step of the letter ('A'..'G') nearest the reference step for a clef
// kind (1 bass, 2 alto, 3 tenor, anything else treble). A one-line stave
// keeps the reference; with `spin` 1 the letters B to F keep a fixed octave.
int8_t nearestnotestep(const Tscore &score, uint8_t clefkind, char letter, int8_t reference, int lines);

// The next shorter duration (forward, 7 wraps to 0) or the next longer one
// (0 wraps to 7).
uint8_t stepduration(uint8_t d, bool forward);

// Horizontal room after an object, from the score's pulse and spacing (1..5).
int advancewidth(const Tobjectrecord &o, uint8_t pulse, uint8_t spacing);
// The plain Space step of the insertion point for a spacing option.
int spacingstep(uint8_t spacing);

// Cycles of the pending-note keys: dots up to a maximum, staccato 0 1 3 2 4,
// accents from "-" (0 1 4 2 5 3 6) or from ">" (0 2 5 3 6 1 4).
uint8_t nextdots(uint8_t dots, bool threedots);
uint8_t nextpendingstaccato(uint8_t stac);
uint8_t nextpendingaccent(uint8_t emp, char key);

// Glyph of an accidental code -4..4 (254 for any other code).
uint8_t accidentalcodeglyph(int8_t code);
// A quarter-tone key on an accidental code: flat direction -1 (Q), sharp +1.
int8_t quartertonestep(int8_t code, int direction);

// Two parts on one stave stand at one x. The x at which a note of the part
// with stem setting `stem` (0 up, 1 down), typed at x on stave s, sounds with
// the other part: the x of the other part's note that starts, counted from
// the start of the bar, when this part's notes before x end, when it stands
// within two notes' spacing of x; else the nearest note of the other part
// within the score's proximity; x itself otherwise.
int32_t partcolumnat(const Tscore &score, uint16_t s, int32_t x, uint8_t stem);

// The clef kind that letters follow at x on stave s: the clef in force on a
// normal stave, the percussion choice on a percussion stave, treble else.
uint8_t letterclefkind(const Tscore &score, uint16_t s, int32_t x, uint8_t percussionclef);

} // namespace sv

namespace sv {

// The symbol tool's current glyph.
extern uint8_t currentsymbol;
// The default note (model/common.h) a crotchet, stem automatic, normal
// size, step 0.
void resetnoteentry();

} // namespace sv
