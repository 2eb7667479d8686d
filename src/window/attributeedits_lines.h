// The line legs of the object being edited, the line tool's settings and
// the uniform hairpin shapes: the line and hairpin dialogs' other callers.
#pragma once

namespace sv {

class TMDIChild;

// The legs or arrow heads of the edit copy of a line, written back to the
// focus line as one undo step.
void acLineLegsExecute(TMDIChild &w);
// The line tool's thickness, type and dash values for lines to come.
void tblinechgattrClick(TMDIChild &w);
// One mouth size for every hairpin of the stave, system or score chosen.
void acUniformHairpinsExecute(TMDIChild &w);

} // namespace sv
