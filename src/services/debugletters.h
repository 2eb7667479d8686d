// The debug letters: one switch per character "!" to "~" that turns on
// a diagnostic behaviour somewhere in the program; kept in the settings
// as Debug/Options.
#pragma once

#include <bitset>
#include <string>

namespace sv {

// Element n stands for the character of code 32 + n. Defined with the
// drawing globals (render/draw_target.cpp), which read it too.
extern std::bitset<95> debugoptions;

// Whether a letter is on: debugoption (render/draw.h).
// The letters that are on, in ascending order.
std::string debuglettersastext();
// Every letter off, then each character "!" to "~" of the text on (upper-cased).
void setdebuglettersfromtext(const std::string &text);

// Debug/Options; written empty, the section is erased.
void readdebugoptions();
void writedebugoptions();

// The prompt: asks for the letters with the current ones as default,
// keeps the answer, switches the frame's memory display by letter "9"
// and shows the score window's other-tools menu.
void askdebugletters();

void resetdebugletters();

} // namespace sv
