// Finding texts: the Find Text window over this score, and the search of
// texts in score files.
#pragma once

namespace sv {

class TMDIChild;

// The Find Text window emptied, set to Find first and shown without
// blocking; what it finds is shown in this window.
void acFindhereExecute(TMDIChild &w);
// The frame's search of score files for a text.
void acFindAllExecute(TMDIChild &w);

} // namespace sv
