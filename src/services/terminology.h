// The user's choice of words in messages and captions: British ("stave",
// "bar") or American ("staff", "measure").
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// 0 British words, 1 American words; the settings set it.
extern uint8_t language;

// "stave" or "staff", and with a capital.
std::string termstave();
std::string termstavecap();
// "bar" or "measure".
std::string termbar();
// The name of duration code 0 (breve) to 7, 8 "No change": "Crotchet" or
// "Quarter note"; "???" outside.
std::string termduration(uint8_t code);
// "Bar" or "Measure".
std::string termbarcap();
// "centre" or "center".
std::string termcentre();
// "colour" or "color".
std::string termcolour();
// "semitones" or "half steps".
std::string termsemitones();

// British words again.
void resetterminology();

} // namespace sv
