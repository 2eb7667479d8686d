// The debug letters: one switch per character "!" to "~" that turns on
// a diagnostic behaviour somewhere in the program; kept in the settings
// as Debug/Options.
#pragma once

#include "services/programstate.h"

#include <string>

namespace sv {

// The switches themselves and debugoption are program-wide state
// (services/programstate.h).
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
