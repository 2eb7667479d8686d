/*
 * Works out what note entry needs before an object is placed: the stave position for a typed
 * letter, the x that lines up with the other part, the room to leave after a symbol, and the next
 * value when a key steps through durations, dots or marks. Most functions only compute from their
 * arguments and the score. The widths share one set of tables, indexed by the spacing option. The
 * symbol chosen and the default note are kept between calls and set back together.
 */
#include "model/noteentry.h"

#include "model/notevalues.h"
#include "model/stavelookups.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/score.h"
#include "model/staves.h"
#include "model/systems.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace sv {

int8_t nearestnotestep(const Tscore &score, uint8_t clefkind, char letter, int8_t reference, int lines)
{
    if (lines == 1) return reference;
    int offset = -1;
    switch (clefkind) {
    case clefbass: offset = 4; break;
    case clefalto: offset = -2; break;
    case cleftenor: offset = 0; break;
    default: break;
    }
    // Position 0 is the middle line and the offset places the letter A for the clef: -1 in treble,
    // 4 in bass. In treble G gives 5; with reference -3 that is 8 away, so it drops by 7 to -2. As
    // letters repeat every 7 steps, exactly one octave lies within 3 of the reference.
    int step = letter - 'A' + offset;
    if (score.scoreoptions.spin == 1 && letter >= 'B' && letter <= 'F') return int8_t(step);
    if (step < reference)
        while (reference - step > 3) step += 7;
    else
        while (step - reference > 3) step -= 7;
    return int8_t(std::clamp(step, -128, 127));
}

uint8_t stepduration(uint8_t d, bool forward)
{
    if (forward) return d >= 7 ? 0 : uint8_t(d + 1);
    // Codes above 7 also go to 7, so a bad value comes back into range in one step.
    return d == 0 || d > 7 ? 7 : uint8_t(d - 1);
}

namespace {

// Columns by spacing option 1..5.
constexpr int notebase[5] = {15, 19, 26, 36, 51};
constexpr int keyextra[5] = {8, 11, 14, 17, 21};
constexpr int widesymbols[5] = {11, 19, 30, 47, 72};
constexpr int narrowsymbols[5] = {6, 9, 13, 20, 30};
constexpr int othersymbols[5] = {12, 18, 27, 40, 60};

// Spacing options outside 1..5 take the nearest end column, so 0 reads the first entry and 9 the
// last.
int column(uint8_t spacing) { return std::clamp<int>(spacing, 1, 5) - 1; }

} // namespace

int spacingstep(uint8_t spacing) { return othersymbols[column(spacing)]; }

// Finds the x at which a note of the given stem setting entered near x should stand. It first
// looks for the other part's note that starts at the same time in the bar, then for one merely
// close by, and otherwise returns x unchanged.
int32_t partcolumnat(const Tscore &score, uint16_t s, int32_t x, uint8_t stem)
{
    if (stem > 1 || !isstave(score, s)) return x;
    const Tstaverecord &r = *score.staves[s];
    // The bar around x, from the barlines of the system's first stave.
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    int32_t from = INT32_MIN, to = INT32_MAX;
    if (isstave(score, first)) {
        const Tstaverecord &top = *score.staves[first];
        for (int k = 1; k <= lastobject(top); ++k) {
            const Tobjectrecord &o = top.objects[k];
            if (o.typ != okbarline) continue;
            // A barline exactly at x opens the bar, so it becomes the left bound.
            if (o.x <= x) from = std::max<int32_t>(from, o.x);
            else to = std::min<int32_t>(to, o.x);
        }
    }
    // Each part's places in the bar, with the length of the first note
    // there; a rest's part is not known until it stands beside a note.
    std::map<int32_t, double> own, other;
    bool rests = false;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oknote || o.x <= from || o.x >= to || o.note.nsize != 0) continue;
        if (o.note.rest) rests = rests || !isfullbarrest(score, o.note);
        if (o.note.rest || o.note.s > 1) continue;
        std::map<int32_t, double> &part = o.note.s == stem ? own : other;
        // The first note at an x is kept and later ones there are ignored, so a chord adds its
        // length once.
        part.emplace(o.x, noteduration(o.note, true));
    }
    // Time already filled by the own part before x. Own lengths 1 and 1 at 100 and 140 make 2 for
    // x 180; an other part with length 2 at 100 starts its next note at 2, so that note's x, say
    // 170, is the match.
    double time = 0;
    for (const auto &[at, length] : own)
        if (at < x) time += length;
    // A bar with rests in it is not timed here: which part a rest belongs
    // to is not settled until it stands beside a note.
    double start = 0;
    int32_t best = x;
    for (auto it = other.begin(); !rests && it != other.end(); ++it) {
        // The sums are floating point, so they are compared with a small tolerance.
        if (std::fabs(start - time) < 1e-6) {
            best = it->first;
            break;
        }
        start += it->second;
    }
    // Space after the last note of a bar stops short of the next bar's
    // first note by about a note's spacing: two of them still reach it.
    const int32_t reach = 2 * notebase[column(score.scoreoptions.spacing)];
    if (best != x && std::abs(best - x) <= reach) return best;
    // Else a note of the other part within the score's proximity is one
    // column with it, as the performance hears it.
    int32_t nearest = x, distance = int32_t(score.scoreoptions.proximity) + 1;
    for (const auto &[at, length] : other)
        if (std::abs(at - x) < distance) {
            nearest = at;
            distance = std::abs(at - x);
        }
    return nearest;
}

int advancewidth(const Tobjectrecord &o, uint8_t pulse, uint8_t spacing)
{
    const int c = column(spacing);
    switch (o.typ) {
    case okclef:
        if (o.sy <= 3) return 24;
        if (o.sy <= 7) return 20;
        return 24; // the other clef glyphs are as wide as a normal clef
    // Three flats at spacing 3 take 8 * 3 + 14 = 38; the sign of ks does not matter.
    case okkeysig: return 8 * std::abs(int(o.keysig.ks)) + keyextra[c];
    case oknote: {
        // Small notes have a fixed width, whatever their duration, dots or the spacing.
        if (o.note.nsize == 1) return 10;
        const int base = notebase[c];
        int w;
        if (o.note.d < pulse)
            w = 2 * base - symbolwidth(o.sy);
        else if (o.note.d == pulse)
            w = base;
        else
            w = (symbolwidth(o.sy) + base) / 2 - 1;
        static constexpr double dotfactor[4] = {1.0, 1.35, 1.7, 1.9};
        // A note at the pulse at spacing 3 is 26 wide; one dot makes 26 * 1.35 = 35.1, rounded to
        // 35. More than three dots widen no further.
        if (o.note.dots >= 1) w = int(std::nearbyint(w * dotfactor[std::min<int>(o.note.dots, 3)]));
        return w;
    }
    case oktimesig: case okcommontime: case okbarline: case okother: case okaccidental: case oknothing:
    case okoldtext: case oktie: case okline: case okcurve: case oksymbol: case okarpeggiando: case okdynamic:
    case oktext: case okhairpin: case okdrawobject: case okslur: case okheadertext: case okfootertext:
    case okfulltext: case okstavename: case okarc: case oktempo: case okhairpinend: case okpatch: case okothersym:
        break;
    }
    if ((o.sy >= 8 && o.sy <= 17) || o.sy == 19 || o.sy == 20) return widesymbols[c];
    if (o.sy == 39 || o.sy == 40 || o.sy == 67 || o.sy == 68) return narrowsymbols[c];
    return othersymbols[c];
}

uint8_t nextdots(uint8_t dots, bool threedots)
{
    // With threedots the cycle is 0, 1, 2, 3 and back; without it 0, 1 and back, and a leftover 2
    // or 3 goes to 0.
    return dots >= (threedots ? 3 : 1) ? 0 : uint8_t(dots + 1);
}

namespace {

uint8_t nextin(const uint8_t *cycle, int n, uint8_t v)
{
    for (int i = 0; i < n; ++i)
        if (cycle[i] == v) return cycle[(i + 1) % n];
    // A value that is not in the cycle restarts it at 0.
    return 0;
}

} // namespace

uint8_t nextpendingstaccato(uint8_t stac)
{
    static constexpr uint8_t cycle[] = {0, 1, 3, 2, 4};
    return nextin(cycle, 5, stac);
}

uint8_t nextpendingaccent(uint8_t emp, char key)
{
    static constexpr uint8_t fromdash[] = {0, 1, 4, 2, 5, 3, 6};
    // Both orders hold the same seven values, so switching keys midway continues from the current
    // value in the other order.
    static constexpr uint8_t fromgreater[] = {0, 2, 5, 3, 6, 1, 4};
    return nextin(key == '>' ? fromgreater : fromdash, 7, emp);
}

uint8_t accidentalcodeglyph(int8_t code)
{
    static constexpr uint8_t glyphs[9] = {118, 117, 45, 44, 48, 46, 47, 228, 229};
    // Codes -4..4 become indices 0..8, so code 0 reads the middle entry, 48.
    return code >= -4 && code <= 4 ? glyphs[code + 4] : nosymbol;
}

int8_t quartertonestep(int8_t code, int direction)
{
    // Backward the codes run 4, 3, -3, -4 and round to 4; any code outside the cycle enters at -3,
    // while forward it enters at 3.
    if (direction < 0) {
        switch (code) {
        case -4: return 4;
        case 3: return -3;
        case 4: return 3;
        default: return code == -3 ? -4 : -3;
        }
    }
    switch (code) {
    case -4: return -3;
    case -3: return 3;
    case 3: return 4;
    case 4: return -4;
    default: return 3;
    }
}

uint8_t letterclefkind(const Tscore &score, uint16_t s, int32_t x, uint8_t percussionclef)
{
    if (!isstave(score, s)) return cleftreble;
    const Tstaverecord &r = *score.staves[s];
    if (r.stype == 0) {
        // The clef in force at x counts, with treble assumed where the stave gives none.
        const uint8_t c = clefcodeat(r, x);
        return c == clefnone ? uint8_t(cleftreble) : c;
    }
    if (r.stype == 1) return percussionclef;
    return cleftreble;
}

} // namespace sv

namespace sv {

uint8_t currentsymbol = 0;

void resetnoteentry()
{
    // The whole record is replaced first, so fields of an earlier entry cannot linger; the two
    // non-zero defaults must follow it.
    defaultnote = Tnotedata{};
    defaultnote.d = 3;
    defaultnote.s = 3;
    currentsymbol = 0;
}

} // namespace sv
