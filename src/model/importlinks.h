// Importers build a stave object by object and link its notes afterwards:
// a tie or a beam between two given notes, curves drawn between two notes
// of one pitch turned into ties, notes near a point, and the packing of a
// time signature's four bytes.
#pragma once

#include "model/common.h"

#include <QPoint>

#include <optional>

namespace sv {

struct Tscore;
struct Tsession;

// Ties note a to note b when both are notes (not rests): the tie is drawn
// under them when both stand above the middle line, else over.
void tienotes(Tstaverecord &r, int a, int b);
// Beams a to b when both are notes (not rests); false and no change else.
bool beamnotes(Tscore &score, uint16_t s, int a, int b);
// Every curve from a note to a later note at the same stave position, with
// no note at that position between them, becomes a tie (over when the curve
// rises from its start); its anchors go. The stave is tidied when any
// changed. Returns how many became ties.
int curvestoties(Tscore &score, const Tsession &session, uint16_t s);
// Notes (not rests) whose x and y lie within the tolerance of the point;
// the scan ends at the first object further right.
void notesnearpoint(const Tscore &score, uint16_t s, QPoint point, int tolerance, Tobjectset &out);
// The first of them, at stave position p when one is given; 0 when none.
int notenearpoint(const Tscore &score, uint16_t s, QPoint point, int tolerance,
                  std::optional<int8_t> position = std::nullopt);
// A note (not a rest) at stave position p among objects from..to.
bool hasnotewithposition(const Tscore &score, uint16_t s, int from, int to, int8_t position);
// a in bits 0-7, b in 8-15, c in 16-23, d in 24-31.
uint32_t packfourbytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

} // namespace sv
