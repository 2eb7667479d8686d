// Helpers of the score window's keyboard handling: special characters
// composed from two keys while text is typed, stepping through the symbol
// palette, and removing a bar's full-bar rest when a note goes into it.
#pragma once

#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>

namespace sv {

// True when some character composes with c as its first key.
bool iscomposeprefix(char c);
// The composition of prefix and c into character when there is one;
// otherwise character is left as it is.
void compose(char prefix, char c, char &character);
// The composed character when the prefix has exactly one composition, else 0.
char onlycomposition(char prefix);
// "For   X  type  c" for each composition of the prefix, lines separated by
// a carriage return.
std::string compositionlist(char prefix);
// The prefixes grouped as accent marks, vowels, consonants and others, one
// line each (each prefix followed by a blank), lines separated by a
// carriage return.
std::string composeprefixsummary();

// The 256 symbol numbers in the order of the symbol palette, which fills it;
// numeric order until then.
extern std::array<uint8_t, 256> symbolpaletteorder;
void resetsymbolpaletteorder();
// The position of symbol n in the palette order, 0 when absent.
int paletteindexof(uint8_t n);
// The symbol after / before n in the palette order, wrapping round.
uint8_t nextpalettesymbol(uint8_t n);
uint8_t previouspalettesymbol(uint8_t n);

// On stave s: start = the largest barline x left of x (0 when none), end =
// the smallest barline x right of x (INT32_MAX when none); true when end
// lies within the stave.
bool barlimitsat(const Tscore &score, uint16_t s, int32_t x, int32_t &start, int32_t &end);
// Turns the lone full-bar rest at stave position 0 of the bar holding x on
// stave s into Nothing (erased from the page first when erase is set);
// nothing when the bar has no closing barline or holds none or several.
// True when a rest was removed.
bool removebarrestat(Tscore &score, uint16_t s, int32_t x, bool erase);

} // namespace sv
