// The score window's help: its Explain button and the explanations of its
// tool buttons.
#pragma once

namespace sv {

class TMDIChild;

// Gives the window its explanations and connects its Explain button.
void installwindowexplain(TMDIChild &window);

} // namespace sv
