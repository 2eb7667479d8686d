#include "model/pointerstate.h"

#include "model/session.h"

namespace sv {

void resetpointerstate() { thesession.pointer = Tpointerstate{}; }

} // namespace sv
