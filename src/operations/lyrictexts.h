// Text pieces and lyric extenders: older scores keep texts as chains of
// 10-character simple pieces, which loading turns into full texts, and a
// lyric's trailing underscores become a measured melisma line.
#pragma once

#include "services/library1.h"

#include <array>
#include <cstdint>
#include <string>

namespace sv {

class Canvas;
struct Font;

struct Tstaverecord;
struct Tscorefont;
struct Tscore;

// -1 when the object is not a simple text or is a continuation piece; 0
// after turning it and its pieces into full-text pieces. The record forms
// serve readers that fill a stave before it is counted.
int convertsimpletext(Tstaverecord &stave, int object);
int convertsimpletext(Tscore &score, int stave, int object);
void convertsimpletexts(Tstaverecord &stave);
void convertsimpletexts(Tscore &score, int stave);

// Blank, hyphen and underscore: what lyrics trail with.
const Tcharset &lyricfillchars();

// The text without its trailing characters of the set; one character stays.
std::string trimtrailingchars(const std::string &text, const Tcharset &set);
// As trimtrailingchars, then the text's last character once again when it
// was in the set: "ab___" gives "ab_".
std::string collapsetrailingchars(const std::string &text, const Tcharset &set);

// The text without its trailing underscores (one character stays); width is
// the canvas width of the whole text, underscores included, in the font when
// one is given.
void stripextender(Canvas &canvas, const Font *font, const std::string &text, int &width, std::string &out);

// Renews the melisma width of every lyric of the stave whose text type is in
// the set (bit n = type n), measured in the fonts given (those of a score
// being read) or in the score's own.
void updatelyricextenders(Tstaverecord &stave, const std::array<Tscorefont, 256> &fonts, uint16_t types = 0xFFFF);
void updatelyricextenders(Tscore &score, int stave, uint16_t types = 0xFFFF);

} // namespace sv
