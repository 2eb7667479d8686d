#include "model/score.h"

#include "model/edit.h"
#include "model/selection.h"
#include "model/session.h"

#include <memory>
#include <utility>

namespace sv {

void resetscore()
{
    // Built on the heap: a score is too large for a thread's stack.
    auto fresh = std::make_unique<Tscore>();
    initscoreoptions(fresh->scoreoptions);
    fresh->naturalsinkeychange = thescore.naturalsinkeychange;
    thescore = std::move(*fresh);
    thesession.currentstave = 0;
    thesession.cursorx = 0;
    resetselection(thesession);
    resetedits(thedocument);
}

} // namespace sv
