// Information about a text object or a barline, and the notation guide's
// help topics for a stave and for the page.
#pragma once

#include <string>

namespace sv {

class TMDIChild;

// Pieces of the text: the first and one for every link followed; 1 for an
// object that is not a text.
int textpiececount(uint16_t stave, int object);
void miTextInformationClick(TMDIChild &w);
// The barline's numbers, one a line.
std::string barlineinformation(uint16_t stave, int object);
void mibarInformationClick(TMDIChild &w);
// The stave information window for the cursor stave.
void miInformationClick(TMDIChild &w);
void miStaveGuideClick(TMDIChild &w);
void miLayoutGuideClick(TMDIChild &w);

} // namespace sv
