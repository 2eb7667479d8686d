/*
 * Converts pitch numbers to letter spellings and stave steps, and relates pitches to the strings
 * and frets of TAB staves. Spelling rests on one table of twelve names: pitchtostaffstep reads
 * letter and accidental back out of the text that pitchname returns. The TAB functions share one
 * lookup that gives null for a missing or non-TAB stave, and each then returns its own fallback.
 */
#include "operations/pitchnames.h"

#include <cstdlib>

namespace sv {

const std::array<const char *, 12> pitchclassnames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "Bb", "B"};

const std::array<int8_t, 8> clefbasestep = {-6, 6, 0, 2, 0, 0, 0, 0};

namespace {

// Offsets of the letters within an octave, C first.
int letteroffset(char letter)
{
    static const char letters[] = "CDEFGAB";
    for (int k = 0; k < 7; ++k)
        if (letters[k] == letter) return k;
    return 0;
}

const Tstaverecord *tabstave(const Tscore &score, uint16_t s)
{
    if (s > score.stavecount || !score.staves[s] || !istabstave(*score.staves[s])) return nullptr;
    return score.staves[s].get();
}

} // namespace

bool istabstave(const Tstaverecord &r) { return r.stype >= 2 && r.stype <= 4; }

std::string pitchname(int pitch)
{
    // The second modulo keeps the index in 0..11 for negative pitches: -1 gives 11, B.
    std::string name = pitchclassnames[((pitch % 12) + 12) % 12];
    if (name.size() == 2) name[1] = name[1] == '#' ? sharpchar : flatchar;
    return name;
}

void pitchtostaffstep(int pitch, uint8_t clef, int &step, int &accidental)
{
    const std::string name = pitchname(pitch);
    // Pitch 70 in clef 0 is spelled B flat: -6 + 7 * (5 - 5) + 6 = 0, with accidental -1.
    step = (clef < clefbasestep.size() ? clefbasestep[clef] : 0) + 7 * (pitch / 12 - 5) + letteroffset(name[0]);
    accidental = name.size() < 2 ? 0 : (name[1] == sharpchar ? 1 : -1);
}

int stringcount(const uint8_t (&tuning)[12])
{
    int n = 0;
    while (n < 12 && tuning[n] != 0) ++n;
    return n;
}

int fretnumber(const Tscore &score, uint16_t s, int k, int pitch)
{
    const Tstaverecord *r = tabstave(score, s);
    if (!r || k < 1 || k > 12) return -1;
    return pitch - r->tabp[k - 1] - r->capo;
}

uint8_t tabstringpitch(const Tscore &score, uint16_t s, int k, int fret)
{
    const Tstaverecord *r = tabstave(score, s);
    if (!r || k < 1 || k > 12) return 0;
    return uint8_t(r->tabp[k - 1] + r->capo + fret);
}

int32_t nearesttabstring(const Tscore &score, uint16_t s, int32_t y, int &string)
{
    const Tstaverecord *r = tabstave(score, s);
    if (!r || r->lines < 2 || !tabspacing.inrange(r->tabsize)) return y;
    const int32_t top = r->sy + r->linetop;
    const int spacing = tabspacing[r->tabsize];
    int best = 1;
    // Strictly nearer wins, so a y midway between two lines stays with the upper one.
    for (int i = 2; i <= r->lines; ++i)
        if (std::abs(top + spacing * (i - 1) - y) < std::abs(top + spacing * (best - 1) - y)) best = i;
    // Lines count from the top, strings from the bottom: of 6 lines the first is string 6.
    string = r->lines - best + 1;
    return top + spacing * (best - 1);
}

} // namespace sv
