// The choir-to-piano reduction: a two-stave piano part added under every
// three- or four-stave system, voices 1 and 2 on the upper stave, 3 and 4 on
// the lower, each voice with its own stem direction; a treble-clef tenor
// moves into the bass clef on the way. The choral staves are left as they
// were.
#pragma once

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

struct Tobjectrecord;
struct Tstaverecord;

// Reduction types: only voice 3 tested for a treble clef, every voice, none.
enum : uint8_t { reducesatb = 0, reducettbb = 1, reduceother = 2 };

// The systems holding staves first..last; false, after the error box and
// with nothing changed, when one of them has not 3 or 4 staves or when the
// stave table cannot take the new staves. No undo step and no pagination.
bool pianoreduction(Tdocument &doc, Tsession &session, uint16_t first, uint16_t last, uint8_t type);

// Five stave positions up (direction -1) or down (+1), y following by the
// line spacing of the stave size.
void shiftstaveposition(int32_t &y, int8_t &position, int direction, uint8_t size);
// Clefs of code from become code to (octave marks dropped); the notes,
// rests, accidentals and curve anchors they govern move five positions.
// Other directions do nothing.
void changestaveclef(Tstaverecord &r, int direction, uint8_t from, uint8_t to, uint8_t size);
// The first note or rest of stave s other than skip with that rest flag,
// stem (4 any) and duration (8 any) within tolerance of x; 0 when none.
int findnoteat(const Tscore &score, uint16_t s, int skip, int32_t x, bool rest, uint8_t stem, uint8_t duration,
               int32_t tolerance);
// One voice of the source stave onto the target: stems and rests of the
// part (0 up, 1 down), signs kept only with keep; the source is unchanged.
void copyvoicetopiano(Tdocument &doc, Tsession &session, uint16_t source, uint16_t target, uint8_t part, bool keep);
// The notes, accidentals and curve anchors of stave source moved so that
// they sound the same read in the clefs of keeper.
void reclefvoice(Tscore &score, uint16_t source, const Tstaverecord &keeper);
// Tie sides settled and doubled rests merged on a finished piano stave.
void tidypianostave(Tscore &score, uint16_t s);

} // namespace sv
