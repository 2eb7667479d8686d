// Small stateless helpers used all over the program: arithmetic, number and
// text conversions, hexadecimal, short-text editing, packed ratios, sets of
// small numbers and their range texts, tokens and flag bytes.
// Texts are Windows-1252 bytes; every text built here is cut at 255.
#pragma once

#include <cstdint>

namespace sv {

// The program-wide pseudo-random generator.
void randomize();                  // re-seeds from the clock
void setrandomseed(uint32_t seed); // a repeatable sequence
int randomint(int n);              // 0..n-1; 0 when n <= 0
int randombetween(int a, int b);   // a + randomint(b - a)

} // namespace sv
