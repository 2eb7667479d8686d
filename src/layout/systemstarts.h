// The opening of every system tidied: clef, key and time signature put at
// standard distances chosen by how full the system is, the music moved up
// to them.
#pragma once

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// Occupied columns of s's system from the left end to the right end of s,
// as a fraction of that width.
double systemfullness(Tscore &score, const Tsession &session, uint16_t s);
// Puts the stave's opening key signature 30 after its clef; -1 when a key
// signature comes before the first clef, else 0.
int32_t placeopeningkeysig(Tscore &score, const Tsession &session, uint16_t s);
// Lyrics left of the stave's left end: with ask, offers to make them texts
// of no type; true when changed.
bool checkleftlyrics(Tscore &score, uint16_t s, bool ask);
// Tidies the opening of s's system; 1 when the music moved.
int32_t tidysystemstart(Tdocument &doc, const Tsession &session, uint16_t s);
// Tidies every system from first's to last's; the number whose music moved.
int32_t tidystavestarts(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last);

} // namespace sv
