// Bar-by-bar tools of a stave: beat counts with fraction characters,
// running barline numbers, full-bar rests in empty bars, uniform hairpins,
// and the clean-ups of degenerate objects and right-to-left lines.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string>

namespace sv {

struct Tscore;
struct Tsession;

// The value with a fraction character (Windows-1252 ½ ¼ ¾) where it has one.
std::string fractiontext(double v);
// fractiontext, a blank and the terminology's word for crotchets.
std::string formatcrotchets(double v);
void numberbarlines(Tscore &score, uint16_t s);
// `bn` of the first barline at or after x; 0 when none.
int32_t barnumberat(const Tscore &score, uint16_t s, int32_t x);
// A full-bar rest in every empty bar of the staves; the number added. With
// temporary, rests count as contents and the new rests are marked temporary.
int32_t fillemptybarswithrests(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool temporary);
int32_t fillemptybars(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool temporary, int32_t &removed);
// fillemptybarswithrests, but a bar under no time signature that the system
// plays at another length than four crotchets gets rests of that length.
int32_t fillemptybarsasplayed(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
int32_t deleterestsbetween(Tscore &score, uint16_t s, int32_t x1, int32_t x2);
void addfullbarrest(Tscore &score, const Tsession &session, uint16_t s, int32_t x, bool temporary);
int32_t deletefullbarrests(Tscore &score, uint16_t first, uint16_t last);
// Every hairpin the same opening (and with align a common y above or below
// the stave); the number of hairpins.
int32_t uniformhairpins(Tstaverecord &stave, int32_t height, bool align);
int32_t deletedegenerateobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
int32_t normaliselines(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);

} // namespace sv
