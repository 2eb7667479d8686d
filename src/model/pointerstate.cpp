/*
 * Puts the session's whole pointer state back to its defaults in one assignment.
 */
#include "model/pointerstate.h"

#include "model/session.h"

namespace sv {

void resetpointerstate(Tsession &session) { session.pointer = Tpointerstate{}; }

} // namespace sv
