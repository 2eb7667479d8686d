// The text tool bar's font boxes and style buttons while a text is typed,
// and the commands on text objects: quick change, centring on the page and
// "b" and "#" made proper flat and sharp signs.
#pragma once

#include "services/scorefont.h"

#include <string>

namespace sv {

class TMDIChild;

// The typed text takes the font name (size text, 12 when not a number),
// keeping its right end where the new width puts it.
void settypedfontname(TMDIChild &w, const std::string &name);
void settypedfontsize(TMDIChild &w, const std::string &size);
void centretextobject(TMDIChild &w);
void miEdittextClick(TMDIChild &w);
void miConverttoproperaccidentalsClick(TMDIChild &w);
// The Favourite Fonts dialog in mode 0 (select) or 1 (edit): its result,
// the chosen slot (0 none), and whether a font was replaced in the score.
int showfavouritefonts(TMDIChild &w, int mode, int &slot, bool *replaced = nullptr);
// A favourite font for the typed text or the selected texts.
void tbFavFontsClick(TMDIChild &w);
void tbalterfavfontClick(TMDIChild &w);
// Every selected text takes the font (added to the score's fonts when new).
void settextobjectfont(TMDIChild &w, const Tscorefont &font);
void miChoosefromanyfontClick(TMDIChild &w);
void tbFontchangeClick(TMDIChild &w);
// Equal fonts folded into one and unused ones dropped; tells how many remain.
void miCompressFontlistClick(TMDIChild &w);
// Respells the chord names of the focus text.
void miEnharmonicchangeClick(TMDIChild &w);

void installtextobjectcommands(TMDIChild &w);

} // namespace sv
