/*
 * Defines the global editing session, which starts with an empty selection array.
 */
#include "model/session.h"

#include "model/modelhelpers.h"
#include "model/pointerstate.h"
#include "model/toolstate.h"
#include "services/programstate.h"

namespace sv {

Tsession thesession;

} // namespace sv
