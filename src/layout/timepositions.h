// Time positions of a stretch of one stave: when each clef, time
// signature, barline, note and rest sounds, in crotchets from the start of
// the stretch, which of two parts each note belongs to, and the bars whose
// contents do not add up to the time signature.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

// reportbars 1: the numbers of faulty bars go into result; 0: the indices
// of the notes of a single part.
void timestaveobjects(Tscore &score, const Tsession &session, uint16_t s, int32_t fromx, int32_t tox, bool smallnotes, uint8_t reportbars,
                      bool fillbars, Tobjectset &result);
int32_t settimeatx(Tscore &score, uint16_t s, int32_t x, double time);
bool istremolonote(const Tscore &score, uint16_t s, uint8_t k);
// Rests go to the part opposite the notes at their x; the number of changes.
int32_t assignrestvoices(Tscore &score, uint16_t s);

} // namespace sv
