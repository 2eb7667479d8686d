// The system wizard's two ends that touch files and the score: reading the
// first system of a stored score as the wizard's staves, and a new score
// made from the wizard's staves.
#pragma once

#include <string>

namespace sv {

struct Tscore;

class TSysWizform;

// The default name of wizard stave k: the capitalised stave word and k.
std::string wizarddefaultname(int k);
// A wizard stave as a new list starts it: no clef, five lines.
void setdefaultwizardstave(TSysWizform &form, int k);

// The staves of the first system of a tagged score file; false, with the
// reason shown, when the file is not one or cannot be read.
bool loadwizardsource(const std::string &file, TSysWizform &form);
// Replaces the score by one system built from the wizard's staves, on page
// 1, for the new score window to lay out.
void buildwizardscore(Tscore &score, const TSysWizform &form, uint8_t spacing);

} // namespace sv
