#include "model/score.h"

#include "model/edit.h"
#include "model/selection.h"
#include "model/session.h"

#include <memory>
#include <utility>

namespace sv {

void resetscore(Tdocument &doc, Tsession &session)
{
    // Built on the heap: a score is too large for a thread's stack.
    auto fresh = std::make_unique<Tscore>();
    initscoreoptions(fresh->scoreoptions);
    fresh->naturalsinkeychange = doc.score.naturalsinkeychange;
    doc.score = std::move(*fresh);
    session.currentstave = 0;
    session.cursorx = 0;
    resetselection(session);
    resetedits(doc);
}

void copyscorewide(Tscore &to, const Tscore &from)
{
    to.scorepagecount = from.scorepagecount;
    to.scoreoptions = from.scoreoptions;
    to.pagesetup = from.pagesetup;
    to.stavescale = from.stavescale;
    to.pixelsperinch = from.pixelsperinch;
    to.stavegroups = from.stavegroups;
    to.naturalsinkeychange = from.naturalsinkeychange;
}

} // namespace sv
