// The commands over whole systems: a new system at the end, justification
// and the alignment of a system's notes by time.
#pragma once

namespace sv {

class TMDIChild;

void acNewsystemExecute(TMDIChild &w);
void acSysWizExecute(TMDIChild &w);
void acJustifyallExecute(TMDIChild &w);
void acTimeAlignExecute(TMDIChild &w);

} // namespace sv
