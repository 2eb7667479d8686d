// Information about a text object or a barline, and the notation guide's
// help topics for a stave and for the page.
#pragma once

#include <string>

namespace sv {

class TMDIChild;
struct Tscore;

// Pieces of the text: the first and one for every link followed; 1 for an
// object that is not a text.
int textpiececount(const Tscore &score, uint16_t stave, int object);
void miTextInformationClick(TMDIChild &w);
// The barline's numbers, one a line.
std::string barlineinformation(const Tscore &score, uint16_t stave, int object);
void mibarInformationClick(TMDIChild &w);
// Marks every object of the page shown at its reference point and at its
// stored position; they last until the next redraw.
void midiagnosticClick(TMDIChild &w);
// The stave information window for the cursor stave.
void miInformationClick(TMDIChild &w);
void miStaveGuideClick(TMDIChild &w);
void miLayoutGuideClick(TMDIChild &w);
// The score information window opened on a tab; the tab shown at the end.
int showscoreinformation(TMDIChild &w, int page);
// Opens on the tab last shown from this command.
void acInfoScoreExecute(TMDIChild &w);

} // namespace sv
