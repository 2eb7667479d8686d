/*
 * Turns a stave position into a sounding pitch in layers: the clef tables give the natural note,
 * the key signature or an accidental alters it, and two offsets shift it before the clamp.
 * Positions count from the middle line, so 0 is that line and negative ones lie below it. The
 * tables indexed by clef must agree entry by entry. The semitone ratios are separate and stay zero
 * until initsemitoneratios has run.
 */
#include "model/pitch.h"

#include "model/common.h"
#include "services/messages.h"
#include "services/strings.h"

#include <cmath>
#include <string_view>

namespace sv {

double semitoneratios[12];

namespace {

// Tables by clef code; codes 4..7 behave as treble.
constexpr int middlelinepitch[8] = {71, 50, 60, 57, 71, 71, 71, 71};
constexpr int letteroffset[8] = {1, -4, 2, 0, 1, 1, 1, 1};
// Semitones from the middle-line note up to itself and the next six natural notes: in treble, B to
// C is 1 and B to A is 10.
constexpr int intervalrow[8][7] = {
    {0, 1, 3, 5, 6, 8, 10},
    {0, 2, 3, 5, 7, 9, 10},
    {0, 2, 4, 5, 7, 9, 11},
    {0, 2, 3, 5, 7, 8, 10},
    {0, 1, 3, 5, 6, 8, 10},
    {0, 1, 3, 5, 6, 8, 10},
    {0, 1, 3, 5, 6, 8, 10},
    {0, 1, 3, 5, 6, 8, 10},
};

constexpr std::string_view sharporder = "FCGDAEB";
constexpr std::string_view flatorder = "BEADGCF";

// Codes beyond the tables (damaged files) are read as treble.
int clefindex(uint8_t clef)
{
    return clef < 8 ? clef : 0;
}

// Division and remainder rounding toward minus infinity, so that positions
// far below the stave stay inside the octave tables.
int floordiv(int a, int b)
{
    // C++ division truncates toward zero, so a nonzero remainder with unlike signs takes one more
    // off: -1 / 7 gives 0, corrected to -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int floormod(int a, int b)
{
    return a - floordiv(a, b) * b;
}

} // namespace

char noteletter(uint8_t clef, int p)
{
    if (clef == clefnone) return '?';
    return static_cast<char>('A' + floormod(letteroffset[clefindex(clef)] + p, 7));
}

// A letter is altered when it is among the first |ks| of its order: with ks 2, F and C are raised
// but G, at index 2, is not. A '?' is never found and gives 0.
int keyalteration(int8_t ks, char letter)
{
    if (ks > 0) {
        const auto i = sharporder.find(letter);
        return i != std::string_view::npos && static_cast<int>(i) < ks ? 1 : 0;
    }
    if (ks < 0) {
        const auto i = flatorder.find(letter);
        return i != std::string_view::npos && static_cast<int>(i) < -ks ? -1 : 0;
    }
    return 0;
}

float accidentalalteration(uint8_t kind)
{
    switch (kind) {
    case 12: return -1.5f;
    case 13: return -0.5f;
    case 14: return -2.0f;
    case 15: return -1.0f;
    case 17: return 1.0f;
    case 18: return 2.0f;
    case 19: return 0.5f;
    case 20: return 1.5f;
    default: return 0.0f;
    }
}

float pitchtomidinote(int8_t p, uint8_t clef, int8_t ks, uint8_t kind, int8_t off1, int8_t off2)
{
    const int c = clefindex(clef);
    const char letter = noteletter(clef, p);
    float value = static_cast<float>(middlelinepitch[c]);
    // In treble with p = -1, floordiv gives -1 and floormod 6, so the sum is 71 - 12 + 10 = 69,
    // the A just below the middle line.
    value += static_cast<float>(floordiv(p, 7) * 12 + intervalrow[c][floormod(p, 7)]);
    // A nonzero kind replaces the key's alteration instead of adding to it, so a natural (16)
    // cancels a sharp of the key.
    if (kind == 0) value += static_cast<float>(keyalteration(ks, letter));
    else value += accidentalalteration(kind);
    value += static_cast<float>(off1);
    value += static_cast<float>(off2);
    if (value < 0.0f) value = 0.0f;
    if (value > 127.0f) value = 127.0f;
    return value;
}

std::string accidentalname(int8_t code)
{
    switch (code) {
    case -4: return "\xBE tone flat";
    case -3: return "\xBC tone flat";
    case -2: return "Double flat";
    case -1: return "Flat";
    case 0: return "Natural";
    case 1: return "Sharp";
    case 2: return "Double sharp";
    case 3: return "\xBC tone sharp";
    case 4: return "\xBE tone sharp";
    case 127: return "No accidental";
    default: return "???";
    }
}

std::string drumsoundname(int n)
{
    if (n == 0 || (n >= 27 && n <= 87)) return loadstr(msgpitchnames + n);
    if (n >= 1 && n <= 127) return "MIDI drum kit sound " + std::to_string(n);
    return {};
}

bool nearlyequal(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}

void initsemitoneratios()
{
    const double step = std::pow(2.0, 1.0 / 12.0);
    double r = 1.0;
    for (double &v : semitoneratios) {
        v = r;
        r *= step;
    }
}

} // namespace sv
