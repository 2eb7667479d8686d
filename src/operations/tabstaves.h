// TAB staves: a stave of string lines below a music stave of the same
// system, on which every note of the music stave shows as a fret number on
// the string that plays it, with optional rhythm symbols above and tuplet
// brackets; a chord that cannot be played shows "?".
#pragma once

#include "model/common.h"
#include "model/session.h"

#include <bitset>
#include <string>

namespace sv {

struct Tdocument;

// Font number of the "TAB FONT" font among the score's fonts; -1 until filled.
extern int32_t tabfont;
// Width and height of "0" in that font, the height scaled by the TAB line
// spacing of the stave's size against the medium one.
struct Ttabtextextent {
    int32_t width = 0;
    int32_t height = 0;
};
extern Ttabtextextent tabtextextent;
void resettabstaves();

// Measures "0" in the TAB font for a TAB size.
void measuretabtext(const Tscore &score, int8_t tabsize);

// Rhythm symbols by duration code 0..8 and dots by count 0..3.
extern const uint8_t rhythmnoteglyphs[9];
extern const uint8_t rhythmrestglyphs[9];
extern const uint8_t rhythmdotglyphs[4];
bool isrhythmsymbol(uint8_t sy);

bool inbracegroup(const Tscore &score, uint16_t s);
// Top and bottom offsets of the outermost lines from `sy`; the same into
// `linetop` and `linebottom`.
void tablineextent(const Tstaverecord &r, int &top, int &bottom);
void tabextent(Tscore &score, uint16_t s);

// String and fret of each note of a chord: 0 done, -1 the music stave is not
// a normal stave, -2 a note cannot be played. order[1..12] is the string
// number by rank (rank 1 the lowest open pitch), frets[1..12] the fret by
// rank (255 none); ties and slurs hold the tied and slurred pitches.
struct Ttabchord {
    uint8_t order[13] = {};
    uint8_t frets[13] = {};
    std::bitset<128> ties;
    std::bitset<128> slurs;
};
int tabfrets(const Tscore &score, uint16_t music, const Tobjectset &chord, const uint8_t (&tuning)[12], int8_t capo,
              Ttabchord &out);

bool fretnumberexists(const Tscore &score, uint16_t music, int note);
bool fretnumbercurrent(const Tscore &score, uint16_t tab, int text);
int deletefretnumbers(Tscore &score, const Tsession &session, uint16_t s);
int tabshowsrhythm(Tscore &score, uint16_t tab);

bool addtabstave(Tscore &score, uint16_t music, uint8_t stype, int gap, int8_t tabsize, int8_t capo,
                 const uint8_t (&tuning)[12]);
int filltabstave(Tscore &score, const Tsession &session, uint16_t s, bool rebuild, bool rhythm, bool ask);
void createtabstave(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last, bool all, int8_t tabsize, int8_t capo,
                    const uint8_t (&tuning)[12], uint8_t stype, const std::string &name, bool rhythm,
                    bool namefilter);

} // namespace sv
