// Commands on one object or a few selected ones: deleting the current
// object, visibility, alignment, beams, stems and beam tremolos, general
// attributes, clef and accidental items, dynamics, symbol sizes and moves
// to a neighbouring stave. Each change is one edit.
#pragma once

#include <cstdint>

namespace sv {

class TMDIChild;
struct Tscore;
struct Tsession;

void acDeleteObExecute(TMDIChild &w);
// Direction 0 lines the selected objects up vertically, 1 horizontally.
void alignselection(TMDIChild &w, int direction);
void tbAbort2Click(TMDIChild &w);
// The focus object (a whole curve for an anchor) hidden or shown.
void acVisibleExecute(TMDIChild &w);

void acBeamExecute(TMDIChild &w);
void acUnbeamExecute(TMDIChild &w);
void acReverseStemExecute(TMDIChild &w);
void miFlatbeamClick(TMDIChild &w);
// Two selected notes of one stave or of neighbouring staves: linked by a
// beam, or unlinked when they already are.
void acCrossStaveBeamExecute(TMDIChild &w);
void acbeamtremuloExecute(TMDIChild &w);
// The two selected notes' beam tremolo with 0 (none) to 4 beams.
void beamtremolo(TMDIChild &w, int count);
// 0 done, 1 the notes lie more than one stave apart, 2 they share an x.
int makebeamtremolo(Tscore &score, Tsession &session, bool flag, int count);

// Attribute bits of the five groups (global, invisible, replicatable,
// immobile, indelible): 1 set, 0 clear, 2 leave.
void setgeneralattributes(TMDIChild &w, const int (&groups)[5]);
void acsetGAExecute(TMDIChild &w);
void setfocusclef(TMDIChild &w, uint8_t kind);
void setfocusclefsize(TMDIChild &w, uint8_t size);
// 0 none, 1 octave down sign, 2 octave up sign.
void setfocusclefoctave(TMDIChild &w, int tag);
void setfocusaccidentalkind(TMDIChild &w, int8_t kind);
void miCourtesyClick(TMDIChild &w);
// Tag -4 (ppp) .. 3 (fff).
void setfocusdynamic(TMDIChild &w, int tag);
void dynamiclouder(TMDIChild &w);
void dynamicsofter(TMDIChild &w);
// Size change in percent, -25..25.
void setfocussymbolsize(TMDIChild &w, int tag);
// The size item whose tag is nearest the focus symbol's size.
int nearestsizetag(int omag);
void acMoveObExecute(TMDIChild &w, int direction);
void miksEnharmonicChangeClick(TMDIChild &w);
void acAttributesExecute(TMDIChild &w);

// The actions of these commands, their pop-up items and handlers.
void installobjectcommands(TMDIChild &w);

// Accidentals above and below the focus ornament, and a trill's start and end.
void miOrnamentPropertiesClick(TMDIChild &w);

} // namespace sv
