// Ornament figures: the short runs of notes a trill, mordent, turn, hook,
// slide, appoggiatura, acciaccatura or small note plays in place of its note.
#pragma once

#include <cstdint>
#include <vector>

namespace sv {

struct Tfigureelement {
    int32_t offset = 0; // semitones from the main note
    double length = 0;  // crotchets
};

// What the figure of one ornamented note depends on.
struct Tornamentcase {
    uint8_t symbol = 0;        // the ornament symbol; 0 when a small note is linked
    bool smallnote = false;    // the linked object is a small note
    double length = 0;         // the note's length, ties included
    int32_t upper = 0;         // steps to the neighbours (lower negative)
    int32_t lower = 0;
    int32_t tempo = 120;       // crotchets per minute at the note
    uint8_t trillspeed = 0;    // 4..9; 0 is set from the tempo
    bool baroque = false;
    uint8_t durationcode = 3;  // the main note's, 0 breve .. 7
    uint8_t dots = 0;
    bool signafter = false;    // a turn sign more than 20 units right of the note
    bool signabove = true;     // an appoggiatura sign above the note
    int32_t slideoffset = 0;   // the note two stave positions below
    std::vector<int32_t> graces; // acciaccatura chain from the symbol on, as offsets
    int32_t smalloffset = 0;   // a small note's offset and its own code
    uint8_t smallcode = 4;
};

// Trill speed by tempo: above 180 5, above 90 6, above 45 7, else 8.
uint8_t ornamentspeed(int32_t tempo);
// Crotchets of a duration code without dots.
double codelength(uint8_t code);
bool isornamentsymbol(uint8_t symbol);

// The figure; writes the trill speed it settled into c.trillspeed.
std::vector<Tfigureelement> realiseornament(Tornamentcase &c);

} // namespace sv
