// Choosing to edit the header or the footer, and leaving the strip again.
#pragma once

namespace sv {

class TMDIChild;

void beginheadfoot(TMDIChild &w, bool header);
// In Music, asks header or footer and begins; in the strip, ends it.
void acHeadFootExecute(TMDIChild &w);

} // namespace sv
