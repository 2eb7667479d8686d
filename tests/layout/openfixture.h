// A fixture score opened as the program opens it, with an undo journal of
// twenty steps.
#pragma once

#include "documents/openscore.h"
#include "model/score.h"
#include "model/undo.h"

#include <string>

namespace svtest {

inline bool openfixture(sv::Tdocument &doc, sv::Tsession &session, const std::string &name)
{
    sv::resetscore(doc, session);
    const bool ok = sv::readscorefile(doc, session, std::string(SV_FIXTURES) + "/" + name, false).ok;
    doc.journal.levels = 20;
    sv::undoopen(doc.journal);
    return ok;
}

} // namespace svtest
