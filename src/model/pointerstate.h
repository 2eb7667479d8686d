// What the score window's hit test tells its mouse and key handlers, and
// what the block tool found in its rectangle: the editing session's
// (Tpointerstate, model/session.h). The gesture's
// points are the tools' state (model/toolstate.h).
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tsession;

// Kinds whose y is their own, not tied to a stave step: texts, lines,
// curve anchors, symbols, arpeggios, hairpins, shapes, tempo marks.
inline constexpr uint32_t freeobjectkinds = (1u << okoldtext) | (1u << okline) | (1u << okcurve) |
                                            (1u << oksymbol) | (1u << okarpeggiando) | (1u << oktext) |
                                            (1u << okhairpin) | (1u << okdrawobject) | (1u << okheadertext) |
                                            (1u << okfootertext) | (1u << okfulltext) | (1u << oktempo);
inline bool isfreeobjectkind(uint8_t kind) { return kind < 32 && (freeobjectkinds >> kind & 1u) != 0; }

void resetpointerstate(Tsession &session);

} // namespace sv
