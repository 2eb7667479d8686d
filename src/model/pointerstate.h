// What the score window's hit test tells its mouse and key handlers, and
// what the block tool found in its rectangle: the editing session's
// (Tpointerstate, model/session.h). The gesture's
// points are the tools' state (model/toolstate.h).
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

struct Tsession;

void resetpointerstate(Tsession &session);

} // namespace sv
