// Moving one bar across a system break, with every stave of both systems:
// the last bar of a system down to the start of the next, or the first bar
// of a system up to the end of the previous one.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// The final barline's new type when the barline after the break, of type
// removed, goes (10 x 10 table by own type, removed type).
uint8_t combinedbarlinetype(uint8_t own, uint8_t removed);

int32_t barlinecount(const Tstaverecord &r);
bool endswithbarline(const Tscore &score, uint16_t s);
void addopeningbarline(Tscore &score, uint16_t first, uint16_t last);
void barlinebeforeopeningrest(Tscore &score, const Tsession &session, uint16_t s);

// s: any stave of the system whose bar moves. False when nothing moved
// (no system there, or a system without clear bars).
bool movelastbardown(Tdocument &doc, Tsession &session, uint16_t s);
bool movefirstbarup(Tdocument &doc, Tsession &session, uint16_t s);

} // namespace sv
