// Guessing the function of full texts (lyrics, title, tempo word, chord
// name ...): each text is scored for every text type by where it stands,
// its font and its characters and words, and the best type wins.
#pragma once

#include "model/score.h"

#include <cstdint>
#include <string>

namespace sv {

// Text type numbers (`ttyp` of texts).
enum : uint8_t {
    ttnone = 0, ttlyrics = 1, tttitle = 2, ttauthor = 3, tttempoword = 4, tttempovalue = 5, tttempochange = 6,
    ttfootnote = 7, ttchord = 8, ttcopyright = 9, ttdynamics = 10, ttmusicflow = 11, ttnochange = 12,
    ttrubric = 13, ttrepeatnum = 14, tttabnote = 15, ttdashed = 16,
};

// Guesses every full text of stave s whose type is 0 or 16 and which is
// not a continuation piece; a type-16 text changes only with overwrite.
// Every text examined gets the alignment of its type. Returns how many
// types changed.
int32_t guesstexttypes(Tscore &score, uint16_t s, bool overwrite);
// Makes guesstexttypes the guesser that the model's range walk runs, and
// its guess of one text the model's guess without storing.
void installtexttypeguessing();

// Word tests on a text.
bool isloneletter(const std::string &t);
bool digitafternondigit(const std::string &t);
bool hasoperatorchar(const std::string &t);
int32_t tempodigits(const std::string &t);
bool nolowernoteletter(const std::string &t);
bool hasnoteletter(const std::string &t);
// Some note or rest of the stave within 9 of y.
bool noteneary(const Tscore &score, uint16_t s, int32_t y);
// Simple and full texts of the stave, continuation pieces aside, within 2
// of y.
int32_t textsneary(const Tscore &score, uint16_t s, int32_t y);

} // namespace sv
