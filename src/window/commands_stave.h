// The Stave menu and the stave pop-up menu: binding a stave to the one
// below, adding and deleting staves, moving a system's ends to the cursor,
// inserting and deleting the empty staves of systems and starting an
// octave marking.
#pragma once

#include <cstdint>
#include <functional>

namespace sv {

class TMDIChild;
struct Tscore;
struct Tstaveattributes;

// The stave attributes dialog filled from the record; after OK the record
// holds its answers.
bool runstaveattributes(TMDIChild &w, Tstaveattributes &a);

// The staves from stave from on that Delete empty staves would remove: whole
// brace groups that are empty, and empty staves outside brace groups, never
// the only stave of a system.
int32_t deletableemptystaves(const Tscore &score, uint16_t from);

void acDelEmptyStavesExecute(TMDIChild &w);

void acJoindownExecute(TMDIChild &w);
void acnojoindownExecute(TMDIChild &w);
void acBracebelowExecute(TMDIChild &w);
void acNobracebelowExecute(TMDIChild &w);
void acStaveAttributesExecute(TMDIChild &w);
void acNewstaveaboveExecute(TMDIChild &w);
void acNewstavebelowExecute(TMDIChild &w);
void accutleftExecute(TMDIChild &w);
void accutrightExecute(TMDIChild &w);
void acFillSystemExecute(TMDIChild &w);
void miDeleteemptystaves2Click(TMDIChild &w);
void miInsertemptystavesClick(TMDIChild &w);
// The stave popup places the marking where the stave was right-clicked; the
// Add menu, which has no such press, at the insertion cursor.
void ac8vaExecute(TMDIChild &w, bool atcursor = false);
// The Add menu's clef, signature and tempo items only on staves that are
// not TAB staves.
void enableplaceitems(TMDIChild &w);
void pumstavePopup(TMDIChild &w);

// The octave marking dialog: the octave shift (2, 1 or -1) and whether the
// line ends in a jog; false when cancelled. Unset, the command says the
// dialog is missing.
extern std::function<bool(int &octaves, bool &jog)> askoctavemarking;

// Makes the stave pop-up menu's items and connects the stave commands.
void installstavecommands(TMDIChild &w);

} // namespace sv
