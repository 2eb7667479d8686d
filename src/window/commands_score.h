// Whole-stave and whole-score commands of the score window: deleting the
// cursor stave, sorting it, toggling its size, merging another score file
// into this one, and saving the first system as a template.
#pragma once

#include <functional>
#include <string>

namespace sv {

class TMDIChild;

void deletestavecommand(TMDIChild &w);
void sortstavecommand(TMDIChild &w);
// A normal stave becomes small and a small one normal again.
void changestavesize(TMDIChild &w);
void MergeFileAfterClick(TMDIChild &w);
void MergeFileBeforeClick(TMDIChild &w);
void MergeFileatEndClick(TMDIChild &w);
// Asks for a score file and merges it after stave t (0: first); the summary
// of what happened is shown whatever the user chose.
void mergescore(TMDIChild &w, bool after);
void SaveasTemplateClick(TMDIChild &w);

// The merge file dialog; empty when cancelled. Tests answer it.
extern std::function<std::string()> askmergefile;

// The summary of a merge: "File %s merged. Current page total is %s %d."
std::string mergesummary(bool merged, bool pageschanged, int pages);

} // namespace sv
