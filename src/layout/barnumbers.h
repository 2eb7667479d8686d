// Bar numbers: every barline carries the number of the bar that follows it
// and every stave the number of its first bar. Renumbering walks the
// systems of a range and counts bars; it also decides which numbers show
// when they stand above barlines every n bars.
#pragma once

#include "model/common.h"

#include <functional>
#include <string>

namespace sv {

struct Tscore;
struct Tsession;

// Renumbers the systems from first's to last's, counting from start. Unless
// doaskt is set, asks first whether forced numbers in the range (the skip
// barline excepted) should go. With redraw the score window redraws.
void renumberbars(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, int32_t start, int32_t frequency, bool redraw, uint16_t skipstave,
                  uint8_t skipobject, bool doaskt, const std::string &prefix);
// The number of the score's first bar: stave 1's, or 1 for a score whose
// bars were never numbered (a stave's number is 0 until they are).
int32_t firstbarnumber(const Tscore &score);
// The whole score from its first bar number, without asking. prepare, if
// given, sees each stave just before its system is renumbered.
void refreshbarnumbers(Tscore &score, const Tsession &session, const std::function<void(uint16_t)> &prepare = {});
// The number a barline gets after n.
int32_t nextbarnumber(int32_t n, const Tbarlinedata &b, bool first, bool shortfirst, int32_t marker, int32_t start);
// The first bar of s's system is an upbeat, shorter than its time signature's bar.
bool firstbarisshort(Tscore &score, const Tsession &session, uint16_t s);
// Length in crotchets of the first bar of s's system by the performance
// timing; 0 when the stave has no barline.
double upbeatlength(Tscore &score, const Tsession &session, uint16_t s);
// Barlines with a forced number on the first staves of the systems from
// first's to last (beyond fromx on the first system), the skip barline
// excepted.
int32_t countforcedbarlines(const Tscore &score, uint16_t first, int32_t fromx, uint16_t last, uint16_t skipstave, uint8_t skipobject);
// Staves a+1..b take stave a's start number.
void copystartbarnumber(Tscore &score, uint16_t a, uint16_t b);
void setbarnumbering(Tscore &score, uint16_t s, bool show, uint8_t position, uint8_t frequency);
// Whether and where the number at the start of s's system is drawn.
bool systemstartnumberx(const Tscore &score, uint16_t s, int32_t &x);
struct Tbarnumberpoint {
    int32_t x, y;
};
// Offset of a bar number from its anchor, by the numbers position.
void barnumberoffset(const Tscore &score, uint16_t s, Tbarnumberpoint &p);

} // namespace sv
