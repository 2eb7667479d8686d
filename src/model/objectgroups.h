// Groups of objects of one stave given as object sets: deleting their
// members, merging barlines that stand on top of each other, and a few
// score-wide questions about barlines and systems.
#pragma once

#include "model/common.h"

namespace sv {

struct Tscore;
struct Tsession;

// The objects that form one group with object k: the anchors of its curve
// for a curve anchor, else the object alone.
void objectgroupset(const Tscore &score, uint16_t s, int k, Tobjectset &out);

// The selection becomes the group of the first object of s at the record's
// x and y, sorted by x; returns that object's index, 0 when none.
int32_t selectobjectgroup(const Tscore &score, Tsession &session, uint16_t s, const Tobjectrecord &o);
// The selection becomes the objects of s of the kinds (bit k = kind k)
// within 2 of y; returns their number.
int32_t selectobjectsatheight(const Tscore &score, Tsession &session, uint16_t s, Tkindset kinds, int32_t y);
// The selection becomes the objects of s's system of the kinds standing at
// x and the marks attached to that column; returns their number. The text
// types of the system are guessed first when a guesser is installed.
int32_t selectcolumn(Tscore &score, Tsession &session, uint16_t s, Tkindset kinds, int32_t x);

// Text-type guessing belongs to the score operations; they install it here.
using Ttexttypeguesser = int32_t (*)(Tscore &score, uint16_t first, uint16_t last, bool overwrite);
void installtexttypeguesser(Ttexttypeguesser guesser);
// Runs the installed guesser over first..last; 0 without one.
int32_t guesstexttypesinrange(Tscore &score, uint16_t first, uint16_t last, bool overwrite);
// The type that guesser would give full text k of stave s, none stored;
// the text's own type without one.
using Ttexttypeguess = uint8_t (*)(const Tscore &score, uint16_t s, int k, bool overwrite);
void installtexttypeguess(Ttexttypeguess guess);
uint8_t guessedtexttype(const Tscore &score, uint16_t s, int k, bool overwrite);

// Every member becomes Nothing, then the stave is compacted with barline
// removal.
void deleteobjectset(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set);
// The same, sparing members with the stave-start mark (`gaset` bit 2).
void deleteobjectsetunflagged(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set);
// The same, sparing immobile full texts; returns how many went.
int32_t deletekeepingimmobiletexts(Tscore &score, const Tsession &session, uint16_t s, Tobjectset set);
// Every member becomes Nothing; no compaction.
void clearobjectset(Tscore &score, uint16_t s, const Tobjectset &set);

// Barlines of one stave at one x: a repeat end and a repeat start become one
// repeat-both barline, otherwise the strongest barline stays.
void mergecoincidentbarlines(Tscore &score, const Tsession &session, uint16_t s, const Tobjectset &set);
// Merges the barlines sharing an x on every stave of the range; returns how
// many barlines went.
int32_t removeduplicatebarlines(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);

// Some barline of the score carries a bar number.
bool hasbarnumbers(const Tscore &score);
// A barline, a bar-repeat sign or a multi-bar rest.
bool isbarlikeobject(const Tobjectrecord &o);

// Smallest / largest y of the set's objects on stave s (the old forms: the
// current stave); INT32_MAX / -INT32_MAX for an empty set.
int32_t objectsetminy(const Tscore &score, uint16_t s, const Tobjectset &set);
int32_t objectsetmaxy(const Tscore &score, uint16_t s, const Tobjectset &set);

// Stave 1 and every stave whose predecessor is not joined to it.
bool beginsystemforbarnumbers(const Tscore &score, uint16_t s);
// Every stave of the range that begins a system shows bar numbers.
void showbarnumbersrange(Tscore &score, uint16_t first, uint16_t last);
// Some system has more staves than the first.
bool systemsizesdiffer(const Tscore &score);

} // namespace sv
