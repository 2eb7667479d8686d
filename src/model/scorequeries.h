// Whole-score questions asked before and after a reflow: untyped and
// immobile texts, a common right end for the staves, and the objects left
// with no size.
#pragma once

#include "model/common.h"

namespace sv {

struct Tsession;

// True when some simple or full text of the score has text type 0.
bool hasuntypedtext(const Tscore &score);
// Guesses the type of every simple and full text (overwriting); the number set.
int32_t guessalltexttypes(Tscore &score);
// The first stave of first..last with a simple or full text marked
// Immobile; -1 when none.
int32_t firstimmobiletextstave(const Tscore &score, uint16_t first, uint16_t last);
// Both in one walk: whether some text is untyped, as hasuntypedtext; and
// when none is, the first stave of first..the last with an immobile text, as
// firstimmobiletextstave (-1 when none, or when a text is untyped: guessing
// its type comes first).
struct Ttextsurvey {
    bool untyped = false;
    int32_t firstimmobile = -1;
};
Ttextsurvey surveytexts(const Tscore &score, uint16_t first);
// x := limit when some right end exceeds it, else the largest right end;
// every right end above limit becomes x. Returns x.
int32_t limitrightends(Tscore &score, uint16_t first, uint16_t last, int32_t limit);

// Notes, rests, clefs and key or time signatures of first..last that sit
// nearer to the neighbouring stave above or below on the same page than to
// their own; with select they are appended to the selection. The count.
int32_t wrongstaveobjects(const Tscore &score, Tsession &session, uint16_t first, uint16_t last, bool select);

// Deletes hairpins narrower than 2, lines with no extent and drawn objects
// of no size, compacting the staves changed; returns how many went.
int32_t removezerosizeobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);

} // namespace sv
