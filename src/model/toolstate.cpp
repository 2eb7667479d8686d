/*
 * Puts a session's tools and three globals, shared by all sessions, back to their starting values.
 */
#include "model/toolstate.h"

#include "model/session.h"

namespace sv {

uint8_t linewidth = 1;
uint8_t curvedepth = 2;
bool fastcpu = false;

void resettoolstate(Tsession &session)
{
    session.tools = Ttoolstate{};
    linewidth = 1;
    curvedepth = 2;
    fastcpu = false;
}

} // namespace sv
