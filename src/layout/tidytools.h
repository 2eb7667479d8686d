// The clean-up passes of the Tidy command: redundant accidentals, evenly
// spread lyric hyphens, separators between systems, systems spread evenly
// down their pages and one inner spacing for every system. Each works in
// place and returns how much it changed. (Emphases of two-voice chords:
// tidychordemphases in operations/staveservices.h; lyrics left of a stave:
// checkleftlyrics in layout/systemstarts.h.)
#pragma once

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// Symbol of the system separator, and its older form.
inline constexpr uint8_t separatorsymbol = 243;
inline constexpr uint8_t oldseparatorsymbol = 36;

// Removes accidentals already in force in their bar; one undo step of s
// when there are any. Returns how many were removed.
int removeredundantaccidentals(Tdocument &doc, const Tsession &session, uint16_t s);
// Hyphens between two syllables of a lyric line spread evenly; the number
// of hyphens moved.
int tidylyrichyphens(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
int deletesystemseparators(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
// keep: a separator goes where one was removed; otherwise between two
// systems of more than three staves on a page.
int placesystemseparators(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool keep);
// Returns the number of pages spaced.
int spacesystemsevenly(Tscore &score, const Tsession &session, uint16_t first, uint16_t last);
// Asks whether the system of `first` is the model; the number of staves
// moved.
int uniformsysteminternallook(Tscore &score, uint16_t first, uint16_t last, uint16_t current);

// The whole pass over staves first..last as the Tidy command chooses it by
// default: accidentals (then linked and arranged again), emphases of
// two-voice chords, lyric hyphens and system separators. The sum of the
// changes.
int tidyscore(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last);

} // namespace sv
