// Edits and helpers the score window's keys run directly: locking the object
// nearest the cursor, the brace and bracket between the cursor stave and the
// next, putting the pointer on an object, and the random tune on an empty stave.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace sv {

class TMDIChild;
struct Tscore;

void locknearestobject(TMDIChild &w);
void togglebrace(TMDIChild &w);
void togglebracketdown(TMDIChild &w);
void snappointertoobject(TMDIChild &w);
// The pointer onto the object's handle (a line's or hairpin's by the part
// the last hit test found), else onto its reference point.
void movemousetoobject(TMDIChild &w, uint16_t s, int k);

// The Random Tune Generator's choices: length 5..32, clef 0 treble or 1 bass,
// complexity 0 Simple .. 3 Hyper.
struct Trandomtune {
    int32_t length = 32;
    uint8_t clef = 0;
    uint8_t complexity = 0;
};
// Writes a clef, a key signature and the tune's quavers, beamed in fours,
// onto the stave (which the caller has emptied).
void writerandomtune(Tscore &score, uint16_t s, const Trandomtune &tune, std::mt19937 &random);
// Asks for the tune in place of the dialog (false: cancelled); tests set it.
extern std::function<bool(Trandomtune &)> randomtunechooser;
void randomtune(TMDIChild &w);

} // namespace sv
