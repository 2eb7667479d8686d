// What the score window's hit test tells its mouse and key handlers, and
// what the block tool found in its rectangle: the editing session's
// (model/session.h), the names standing for its members. The gesture's
// points are the tools' state (model/toolstate.h).
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

// The part of the focus object the last hit test found: 0 its body, 1 a
// line's middle or a hairpin's lower arm end, 2 a second box (melisma end,
// line end, upper arm end), 5 a pedal point or body, also "nothing".
extern uint8_t &hitpart;
// 1-based pedal point hit on a pedal line, 0 otherwise.
extern uint8_t &hitpedalpoint;
// Pointer x less the pedal line's x when its body was hit.
extern int32_t &hitlineoffset;

// The marked block holds objects that stand free of the stave.
extern bool &blockhasfreeobjects;

// Kinds whose y is their own, not tied to a stave step: texts, lines,
// curve anchors, symbols, arpeggios, hairpins, shapes, tempo marks.
inline constexpr uint32_t freeobjectkinds = (1u << okoldtext) | (1u << okline) | (1u << okcurve) |
                                            (1u << oksymbol) | (1u << okarpeggiando) | (1u << oktext) |
                                            (1u << okhairpin) | (1u << okdrawobject) | (1u << okheadertext) |
                                            (1u << okfootertext) | (1u << okfulltext) | (1u << oktempo);
inline bool isfreeobjectkind(uint8_t kind) { return kind < 32 && (freeobjectkinds >> kind & 1u) != 0; }

void resetpointerstate();

} // namespace sv
