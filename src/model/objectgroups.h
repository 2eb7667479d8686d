// Groups of objects of one stave given as object sets: deleting their
// members, merging barlines that stand on top of each other, and a few
// score-wide questions about barlines and systems.
#pragma once

#include "model/common.h"

namespace sv {

// Every member becomes Nothing, then the stave is compacted with barline
// removal.
void deleteobjectset(uint16_t s, const Tobjectset &set);
// The same, sparing members with the stave-start mark (`gaset` bit 2).
void deleteobjectsetunflagged(uint16_t s, const Tobjectset &set);
// The same, sparing immobile full texts; returns how many went.
int32_t deletekeepingimmobiletexts(uint16_t s, Tobjectset set);
// Every member becomes Nothing; no compaction.
void clearobjectset(uint16_t s, const Tobjectset &set);

// Barlines of one stave at one x: a repeat end and a repeat start become one
// repeat-both barline, otherwise the strongest barline stays.
void mergecoincidentbarlines(uint16_t s, const Tobjectset &set);
// Merges the barlines sharing an x on every stave of the range; returns how
// many barlines went.
int32_t removeduplicatebarlines(uint16_t first, uint16_t last);

// Some barline of the score carries a bar number.
bool hasbarnumbers();
// A barline, a bar-repeat sign or a multi-bar rest.
bool isbarlikeobject(const Tobjectrecord &o);

// Smallest / largest y of the set's objects on the current stave;
// 2147483647 / -2147483647 for an empty set.
int32_t objectsetminy(const Tobjectset &set);
int32_t objectsetmaxy(const Tobjectset &set);

// Stave 1 and every stave whose predecessor is not joined to it.
bool beginsystemforbarnumbers(uint16_t s);
// Every stave of the range that begins a system shows bar numbers.
void showbarnumbersrange(uint16_t first, uint16_t last);
// Some system has more staves than the first.
bool systemsizesdiffer();

} // namespace sv
