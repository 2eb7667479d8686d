// The commands over whole systems: new systems, deleting one, justification
// and the alignment of a system's notes by time.
#pragma once

namespace sv {

class TMDIChild;

void acNewsystemExecute(TMDIChild &w);
// An empty system below or above the cursor stave's, shaped like it, and
// the deletion of that system (never the only one, and only when confirmed).
void acnewsystembelowExecute(TMDIChild &w);
void acNewsystemaboveExecute(TMDIChild &w);
void acDelsystemExecute(TMDIChild &w);
void acSysWizExecute(TMDIChild &w);
void acJustifyallExecute(TMDIChild &w);
void acTimeAlignExecute(TMDIChild &w);

} // namespace sv
