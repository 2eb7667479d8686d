// Tools that format the whole score: pipe-music formatting and courtesy
// key signatures at stave ends; the transposition and TAB tools.
#pragma once

namespace sv {

class TMDIChild;

void FormatforGHB1Click(TMDIChild &w);
void micourtesykeysigchangesClick(TMDIChild &w);
void acTransposeExecute(TMDIChild &w);
void miTABtoolsClick(TMDIChild &w);
// Fills the cursor TAB stave again from the music stave above it.
void acRefreshTABExecute(TMDIChild &w);

} // namespace sv
