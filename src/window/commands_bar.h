// The Bar menu's Merge to multi-bar rest: the full-bar rests of neighbouring
// bars between two selected rests become one multi-bar rest.
#pragma once

namespace sv {

class TMDIChild;

void acmultbarcompressExecute(TMDIChild &w);

} // namespace sv
