// Merging another stored score into the open one: all its staves go after a
// given stave as one undo step, its fonts after the score's own, and the
// score is repaginated and its bars renumbered.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// Inserts the staves of the file after stave position (0: before stave 1);
// ok tells whether it was merged. Every refusal is shown in a message box.
void mergescorefile(Tdocument &doc, const Tsession &session, uint16_t position, const std::string &name, bool &ok);

} // namespace sv
