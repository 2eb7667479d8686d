// Repairs and additions on the texts of one stave, mostly after an import:
// hyphens glued to lyric syllables become separate centred hyphens, "b" and
// "#" in chord names become the accidental glyph codes, chord names are
// attached to their nearest note, and a drum note can be labelled with the
// name of its sound. Continuation pieces of chained texts are never touched.
#pragma once

#include "model/common.h"
#include "model/score.h"
#include "model/session.h"

#include <string>

namespace sv {

// A simple or full text that is not a continuation piece.
bool isheadtext(const Tobjectrecord &o);

// Each lyric syllable ending in "-" (a lone "-" aside) loses it, and a "-"
// is added between it and the next syllable of its line (same font, y within
// 3), or 10 units after it at the end of the line. A full stave keeps the
// syllable as it is. Stave s of the score.
void separatelyrichyphens(Tscore &score, uint16_t s);
// In every transposable head text, "b" becomes the flat code, then "#" the
// sharp code.
void convertaccidentalchars(Tstaverecord &r);
// Each transposable simple head text is attached to the note (any kind 5
// object) nearest in x, the first of equally near ones.
void attachchordtexts(Tstaverecord &r);
// The chord text of the first note at exactly x that has one, in double
// quotes; empty when none.
std::string chordtextat(const Tstaverecord &r, int32_t x);
// Labels note k of a drum stave with the name of its drum sound (Arial 10
// italic) when the stave has room, then compacts the stave.
void addpercussionlabel(Tscore &score, const Tsession &session, uint16_t s, int k);

} // namespace sv
