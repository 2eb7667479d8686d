// Score to ABC text: one music line per stave, and the tune's information
// fields from the score options.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// What the export dialog holds besides the score itself.
struct Tabcexportfields {
    // Readers number tunes from 1.
    int tunenumber = 1;
    std::string title;
    std::string composer;
    std::string key = "C";
    std::string unittext;   // "1/8" ...
    bool withtempo = true;
};

std::string abckeyname(int key);
// Modes 0 major, 1 minor, 2 Mix, 3 Dor, 4 Phr, 5 Lyd, 6 Loc.
std::string abcmodekeyname(int key, int mode);
std::string abcmetertext(uint32_t meter);
int abcunitindex(const std::string &unittext);
int defaultabcunit(uint32_t meter);
// The name of the note at a stave position under the clef (treble for
// clefs without pitch).
std::string abcpitchtext(int position, uint8_t clef = 0);
// The unit index u says which duration is one L: unit.
std::string abclengthtext(const Tnotedata &note, bool broken, int unit);

// The stave's music line; key and meter in force carry over to the next stave.
std::string abcstaveline(const Tscore &score, const Tstaverecord &r, int8_t &key, uint32_t &meter, int unit);

// Title and composer read off stave 1's texts.
void abcexporttitles(const Tscore &score, std::string &title, std::string &composer);
// What the export window first shows for the current score.
Tabcexportfields abcexportdefaults(const Tscore &score);
// The whole tune, line by line.
std::vector<std::string> buildabctext(const Tscore &score, const Tabcexportfields &f);

} // namespace sv
