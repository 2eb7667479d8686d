// The objects the drawing layer can draw so far, one at a time: notes with
// their chord layout, stems, beams, dots, articulations and ledger lines,
// rests, accidentals, clef, barline and symbol glyphs and full texts. The
// score window and the command-line drivers draw a stave's objects here.
#pragma once

#include <cstdint>

namespace sv {

// Chord stems of the stave's notes that no edit has laid out yet.
void preparestavesketch(uint16_t s);
// Object i of stave s in the colour, on the current target.
void sketchobject(uint16_t s, int i, uint32_t colour);

} // namespace sv
