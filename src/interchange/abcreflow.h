// The stave size an imported tune's lines need, and lines rewritten so that
// whole bars fill the staves of a given size.
#pragma once

#include <string>
#include <vector>

namespace sv {

// The widest line of the text in pixels for the note spacing, and the stave
// size (inches) that fits it across the page set-up for new scores, chords
// written in chordchar's brackets.
int abclinewidth(const std::vector<std::string> &text, int density, char chordchar);
// Room of event i of the line the reader read last, and the width a line
// of that room takes on the stave.
struct Tabcreader;
int abceventroom(const Tabcreader &rd, int i, int density);
int abcroomwidth(int room);
double abcstavesizeestimate(const std::vector<std::string> &text, int density, char chordchar);
// Rewrites the text so that whole bars fill lines of the given stave size.
std::vector<std::string> reflowabclines(const std::vector<std::string> &text, int density, char forcedend,
                                        double stavesize, char chordchar);

} // namespace sv
