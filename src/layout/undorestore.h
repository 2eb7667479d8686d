// Undoing a step: the stave records the journal kept go back, with the page
// layout, the stave scale and the cursor of the moment they were recorded.
#pragma once

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tsession;

// Undoes the last step whole (every record its edit wrote) as one edit,
// checking the page shown; true when anything changed.
bool undolaststep(Tdocument &doc, Tsession &session);
// Undoes one record group; s is the stave of its step record, changed
// whether anything changed on screen.
void undorestore(Tdocument &doc, Tsession &session, int16_t &s, bool &changed, bool pagecheck);

} // namespace sv
