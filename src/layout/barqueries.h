// Where the music of a stave or a system begins (after the opening clef,
// key and time signatures), where the barlines are, and which barline lies
// before or after a position. Read-only walks in stored order, which is the
// order of x; barlines live on the first stave of each system.
#pragma once

#include "model/common.h"

#include <array>

namespace sv {

struct Tscore;

// Kind sets are 32-bit sets of object kinds (bit k = kind k).

// Music start of one stave record; the flag tells that a barline came first.
int32_t recordmusicstart(const Tstaverecord &r, bool &startswithbarline);
int32_t musicstart(const Tscore &score, uint16_t s, bool &startswithbarline);
int32_t musicstartx(const Tscore &score, uint16_t s);
// Where a typed note stands at the start of stave s: clear of its opening signatures.
int32_t typingstartx(const Tscore &score, uint16_t s);
// Where the music of staves first..last begins; the flag variant also tells
// whether a barline comes before the music.
int32_t firstmusicx(const Tscore &score, uint16_t first, uint16_t last);
int32_t firstmusicxflag(const Tscore &score, uint16_t first, uint16_t last, bool &barlinefirst);
// Smallest x of the first note or rest of each stave of s's system;
// INT32_MAX when the system has none.
int32_t firstnotexinsystem(const Tscore &score, uint16_t s);
// firstnotexinsystem, or firstmusicx of the system when it has no note.
int32_t systemmusicstart(const Tscore &score, uint16_t s);
// Smallest right edge of the first object of the kinds on each stave whose
// edge beats the minimum so far; INT32_MAX when none. A multi-bar rest
// counts as a note.
int32_t firstofkinds(const Tscore &score, uint16_t first, uint16_t last, Tkindset kinds);
// First barline of the first stave of s's system; INT32_MAX when none.
int32_t firstbarlinex(const Tscore &score, uint16_t s);
// x of the first key signature plus its width; 0 when none.
int32_t keysignatureend(const Tscore &score, uint16_t s);
// x + 10 of the last clef up to the first object beyond x 30; 0 when none.
int32_t clefend(const Tscore &score, uint16_t s);
// The stave's last barline when no note or rest follows it; 0 otherwise.
uint8_t finalbarlineindex(const Tscore &score, uint16_t s);
// Barline xs of the stave, with a bar start put first when the system's
// first note comes before the first barline; one entry (the stave's right
// end) when there is no barline.
void barlinepositions(const Tscore &score, uint16_t s, std::array<int32_t, 256> &list, int32_t &count);
// x of the last barline at or before x; the stave's music start when none.
int32_t barlinebefore(const Tscore &score, uint16_t s, int32_t x);
// x of the first barline after object k; the stave's right end when none.
int32_t nextbarlineafter(const Tscore &score, uint16_t s, int k);
// x of the first barline at or after x whose type is in the set (bit btyp);
// the stave's right end when none.
int32_t nextbarlineoftype(const Tscore &score, uint16_t s, int32_t x, uint16_t types);
inline constexpr uint16_t allbarlinetypes = 0x03FF;
// Type of the first repeat barline (2, 3, 4) at or after x; 9 when none.
uint8_t nextrepeatbarlinetype(const Tscore &score, uint16_t s, int32_t x);
// Type of the last barline at or before x; 9 when none.
uint8_t barlinetypebefore(const Tscore &score, uint16_t s, int32_t x);

// Moves what lies between the stave's left end and the music start of its
// system to just after the music start; returns how many objects moved.
int clearmusicstart(Tscore &score, uint16_t s);

} // namespace sv
