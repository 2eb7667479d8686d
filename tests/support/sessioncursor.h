// Tells a document's journal where a session's cursor stands, as the score
// window does for the session it edits in: each undo record keeps it.
#pragma once

#include "model/edit.h"
#include "model/session.h"

namespace svtest {

struct Sessioncursor : sv::Teditlistener {
    explicit Sessioncursor(const sv::Tsession &s) : session(s) {}
    const sv::Tsession &session;
    void scorechanged(const sv::Tchange &) override {}
    sv::Tcursorplace cursorplace() const override { return {session.currentstave, session.cursorx}; }
};

} // namespace svtest
