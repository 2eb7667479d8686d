// Instrument changes carried along a part: the chain of same-named staves
// through the systems of a score, and drum assignments copied along it.
#pragma once

#include <cstdint>

namespace sv {

struct Tscore;

// The stave that carries t's part on into a later system: the first later
// system with as many staves of t's name as t's place among the staves of
// that name in its own system, and the one at that place (equal names, two
// unnamed voices or a piano's hands under one name, keep their order); 0
// when none.
uint16_t nextstaveofpart(const Tscore &score, uint16_t t);
// Each later stave of the chain that starts at s starts with the upper
// instrument in force at the end of the one before it.
void propagatepatchchanges(Tscore &score, uint16_t s);
// percmap[row][position] = drumkey on every stave after s up to last named
// exactly like s; the number of staves changed.
int copypercussionentry(Tscore &score, uint16_t s, uint16_t last, int row, int position, uint8_t drumkey);
// A percussion stave, or object k a note whose head shape and position
// have a drum key on the stave.
bool hasdrummapentry(const Tscore &score, uint16_t s, int k);

} // namespace sv
