// Tempo in crotchets per minute anywhere in the score: tempo marks on the
// first stave of each system, tempo words in full texts, beat lengths, and
// the musical defaults of a new score.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

struct Tscore;

// Lines "word = value", loaded from the string table.
extern std::vector<std::string> tempowords;

int32_t tempomarkvalue(const Ttempodata &t);
double tempochangefactor(const Ttempodata &t);
int32_t firsttempoonstave(const Tscore &score, uint16_t s);
// Also sets the score's tempo factor from the percentage marks walked.
int32_t tempoat(Tscore &score, uint16_t s, int32_t x);
double beatlength(uint32_t packedtimesig);
double stavebeatlength(const Tscore &score, uint16_t s);
// The tempo the system of s opens with: its opening tempo mark, else a tempo
// word among the full texts of its first stave of type 0 or 4; 0 for none.
// The types of those texts are guessed first, and kept.
int32_t systemstarttempo(Tscore &score, uint16_t s);
// The same with the types the guessing would give those texts, none kept.
int32_t guessedsystemstarttempo(const Tscore &score, uint16_t s);

void loadtempowords();
// Accents stripped, case ignored; 0 when the word is not listed.
int32_t tempowordvalue(std::string_view word);
// The musical defaults of a new score; spacing is the program's default
// spacing setting.
void setmusicdefaults(Tscoreoptions &o, uint8_t spacing);
// A programmer's test: asks for a word and shows its tempo.
void tempowordtest();

void resettempowords();

// The tempo a performance build finds in force at an object: crotchets per
// minute and the percentage factor; zeros where no build set them.
struct Tobjecttempo {
    float objecttempo = 0;
    float tempofactor = 0;
};

// The tempos of one build, by stave: kept apart from the object records, as
// only the build reads them and every object of a large score would carry
// them; the build's own, so a build from a copy of a score reads the copy's.
class Ttempotable {
public:
    // Objects of stave s from x on are at tempo t; a later call wins over
    // an earlier one from its own x on.
    void set(uint16_t s, int32_t fromx, Tobjecttempo t);
    Tobjecttempo at(uint16_t s, int32_t x) const;
    void clear() { bystave_.clear(); }

private:
    struct Tfrom {
        int32_t x;
        Tobjecttempo tempo;
    };
    std::vector<std::vector<Tfrom>> bystave_;
};

} // namespace sv
