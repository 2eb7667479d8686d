// Bringing scores of earlier versions up to date after they are read or
// merged, and the two checks every loaded score gets: multi-bar rest counts
// cached, curves with broken anchor chains removed.
#pragma once

#include "model/session.h"
#include <cstdint>

namespace sv {

struct Tscore;

// The early-version update of a whole score (record files of versions
// 300..499): duplicates removed with a report, header and footer texts of
// stave 0 sorted out, old stave settings and object fields reset, old
// two-line time signatures joined, notes brought to the current layout.
void updateearlyversion(Tscore &score, const Tsession &session, bool shownotice);
// One early note (not a rest) of stave s: stem, chord, duration, beam and
// head fields as the current version keeps them.
void convertearlynote(Tscore &score, uint16_t s, int k);
// Conversions for files older than 602 and for version 600 itself.
void convertbyversion(Tscore &score, int version, uint16_t first, uint16_t last);
// Stores the bar count of every multi-bar rest of the stave in the rest.
void cachemultirestcounts(Tscore &score, uint16_t s);
// Clears every curve anchor met on a broken chain (a link to something that
// is not an anchor, or back to an anchor already met); true when any.
bool checkcurvelinks(Tscore &score, uint16_t first, uint16_t last);

// Page numbers as a score needs them: counting from 1 without gaps, never
// falling from one stave to the next, shared by the staves of a system. A
// number past the pages that hold staves is brought back. True when any
// stave's number changed.
bool mendpagenumbers(Tscore &score);

// Packed time signatures: numerator in byte 0, denominator in byte 1; the
// second form also sets the single-figure byte when the denominator is 1.
uint32_t timesigcode(uint8_t numerator, uint8_t denominator);
uint32_t timesigcodefig(uint8_t numerator, uint8_t denominator);

} // namespace sv
