// Properties and Alter attributes: the property dialog of an object kind
// runs on the selection, and every answer that is not its attribute's
// No change code goes into every selected object. One routine per kind;
// each creates its dialog, shows it once and frees it, and sets changed
// when the dialog ended with OK (the key signature also needs a valid key).
// `score` is the window's, or the copy a pending object is placed in
// (Tpendingdialog), which the routines edit without an undo step.
#pragma once

#include "model/common.h"

#include <cstdint>

namespace sv {

class TMDIChild;
struct Tscore;
struct Tsession;

void editclefs(TMDIChild &w, Tscore &score, bool &changed);
void editkeysignatures(TMDIChild &w, Tscore &score, bool &changed);
void edittimesignatures(TMDIChild &w, Tscore &score, bool &changed);
// Properties only: Alter attributes has no barline dialog.
void editbarline(TMDIChild &w, Tscore &score, bool &changed);
void editnotes(TMDIChild &w, Tscore &score, bool &changed);
void editaccidentals(TMDIChild &w, Tscore &score, bool &changed);
void editlines(TMDIChild &w, Tscore &score, bool &changed);
void editcurves(TMDIChild &w, Tscore &score, bool &changed);
void editarpeggios(TMDIChild &w, Tscore &score, bool &changed);
void edittexts(TMDIChild &w, Tscore &score, bool &changed);
void edithairpins(TMDIChild &w, Tscore &score, bool &changed);
void edittempos(TMDIChild &w, Tscore &score, bool &changed);

// Runs the routine of the kind; a kind without one changes nothing. With
// properties false the barline has no routine.
void editattributes(TMDIChild &w, Tscore &score, uint8_t kind, bool properties, bool &changed);
bool hasattributeroutine(uint8_t kind, bool properties);

// Equal kinds, or two of the text kinds 16, 20, 21, 22.
bool kindsmatch(uint8_t a, uint8_t b);
bool istextkind(uint8_t kind);
// A tri-state into bit 0..7 of the text flag set of the object of
// selection entry i (`tatt`, `fatt` for a full text).
void settextflag(Tscore &score, const Tsession &session, uint8_t value, int bit, int32_t entry);
// A tri-state into bit 0..7 of the curve anchor set `catt` of entry i.
void setcurveflag(Tscore &score, const Tsession &session, uint8_t value, int bit, int32_t entry);
// The object record of selection entry i in the stave table; nullptr for a
// stale entry.
Tobjectrecord *selectedrecord(Tscore &score, const Tsession &session, int32_t entry);

// The page of the Note Attributes dialog last closed with OK.
extern int32_t notedialogpage;

// Edit > Properties: the pending object, the open focus object, else the
// cursor stave's properties.
void acPropertiesExecute(TMDIChild &w);
// Alter attributes: every selected object of one kind.
void acChgAttrExecute(TMDIChild &w);
// The Alter attributes action's hint and its button on the Selecting tool bar.
void installpropertiescommands(TMDIChild &w);

} // namespace sv
