// Hidden, temporary tempo marks that carry the meaning of tempo words
// ("Allegro") and gradual changes ("rit.", "accel.") while a range plays.
#pragma once

#include "model/session.h"
#include <cstdint>
#include <string>

namespace sv {

struct Tscore;

extern uint16_t playmarkfirst;
extern uint16_t playmarklast;

// Percentage at the end of a tempo-change word; 0 when unknown, -100 for an empty text.
int32_t tempochangevalue(const std::string &text);
void beatnoteofbeatlength(double beat, uint8_t &code, uint8_t &dots);
// The x where the music of s's system starts; the stave's right end when none.
int32_t systemfirstnotex(const Tscore &score, uint16_t s);

void prepareplaybackmarks(Tscore &score, Tsession &session, uint16_t first, uint16_t last, bool whole);
void deleteplaybackmarks(Tscore &score, const Tsession &session);
void addgradualtempochanges(Tscore &score, Tsession &session, uint16_t first, uint16_t last);
// The last mark's percentage is endpercent: 0 gives the tempo back, a
// closing percentage mark's own keeps the tempo it reached.
void addtemporegion(Tscore &score, const Tsession &session, uint16_t a, int i, uint16_t b, int32_t value, int j,
                    int32_t endpercent = 0);

} // namespace sv
