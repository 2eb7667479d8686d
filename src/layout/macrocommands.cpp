/*
 * Hands stored command lines one at a time, in list order, to the cleanup command runner.
 */
#include "layout/macrocommands.h"

#include "layout/cleanupcommands.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"


namespace sv {

namespace {

constexpr size_t maxmacroline = 255;

} // namespace

void play1macro(Tdocument &doc, Tsession &session, const std::string &given)
{
    const std::string line = given.substr(0, maxmacroline);
    if (debugoption('L')) showinfomessage(line);
    runcleanupline(doc, session, line);
}

void playmacrocommands(Tdocument &doc, Tsession &session)
{
    // The size is read anew each round, so lines appended by a running command would be played
    // too.
    for (size_t i = 0; i < macrolist.size(); ++i)
        play1macro(doc, session, macrolist[i].substr(0, maxmacroline));
}

} // namespace sv
