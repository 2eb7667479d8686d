// The text tool: typing text, lyrics and chord names on the page and
// storing them as text objects of the cursor stave (or header and footer
// texts on stave 0).
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class TMDIChild;
struct Tscore;
struct Tsession;

// Back to no special-character entry, no line start and no chord offset:
// the text tool starting afresh.
void resettexttool(const Tsession &session);
// A character typed in Text mode: key is the character (control codes for
// Ctrl with a letter, 13 Enter, 8 Backspace), modifiers the window's set.
void typetextkey(TMDIChild &w, int key, uint8_t modifiers);
// Escape: leaves the tool, dropping the text being typed (after a question
// when it is long and the user new).
void abandontext(TMDIChild &w);
// Insert released: the next two keys compose a special character.
void specialtextkey(TMDIChild &w);
// The space bar is held: Tab then types a hard space.
void setspaceheld(bool held);
// Stores the typed text as text objects; with leave, back to the previous
// mode with the lyric and chord-name tools off.
void completetext(TMDIChild &w, bool leave);
// Draws the typed text, or removes it when drawn (exclusive-or).
void drawtypedtext(TMDIChild &w);
void centretypedtext(TMDIChild &w);
void changetextsize(TMDIChild &w, int step);
// The lyric and chord-name objects made since the tool started, moved.
void movetextobjects(TMDIChild &w, int32_t dy);
// The text hangs from (x, y): the press, move and release of the text tool.
void texttoolpoint(TMDIChild &w, int32_t x, int32_t y);
// The text tool's point moved by key.
void movetexttool(TMDIChild &w, int32_t dx, int32_t dy);
// Writes one piece of a text into object `slot` of the cursor stave and
// returns what is left for the next piece.
std::string storetextpiece(Tscore &score, const Tsession &session, uint8_t kind, const std::string &text, uint8_t flags,
                           uint8_t font, int slot, bool chordname, bool lyric, bool first, int32_t x, int32_t y);

} // namespace sv
