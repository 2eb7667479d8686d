/*
 * Turns tempo marks and tempo words into crotchets per minute, with note lengths taken from
 * notevalue. tempoat walks back through the systems until one gives a tempo, while starttempo
 * looks at a single system. starttempo takes the way to find a text's type as a parameter, so one
 * caller can store the types in the score and the other leave it unchanged. tempowords is shared
 * by all lookups, filled when a lookup finds it empty. Ttempotable is separate and keeps tempos by
 * stave and x.
 */
#include "model/tempo.h"

#include "model/compact.h"
#include "model/objectgroups.h"
#include "model/score.h"
#include "model/systems.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <climits>
#include <cmath>

namespace sv {

std::vector<std::string> tempowords;

namespace {

constexpr double durationvalue[9] = {8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0};
constexpr double dotfactor[4] = {1, 1.5, 1.75, 1.875};
constexpr int tempowordbase = 6300;

double notevalue(uint8_t d, uint8_t dots)
{
    // Lengths are in crotchets: d 3 with one dot gives 1 * 1.5. A d above 8 gives 0, and more than
    // three dots count as none.
    return (d <= 8 ? durationvalue[d] : 0) * (dots <= 3 ? dotfactor[dots] : 1);
}

// In the default rounding mode halves go to the even neighbour, so 62.5 becomes 62.
int32_t roundeven(double v) { return int32_t(std::nearbyint(v)); }

const Tstaverecord *stavep(const Tscore &score, int s) { return s >= 1 && s <= score.stavecount ? score.staves[s].get() : nullptr; }

} // namespace

int32_t tempomarkvalue(const Ttempodata &t) { return roundeven(t.tbpm * notevalue(t.tdur, t.tdots)); }

double tempochangefactor(const Ttempodata &t)
{
    if (t.tetyp == 1) {
        const double from = notevalue(t.tdur, t.tdots);
        // From d 3 to d 2, undotted, gives 2 / 1 = 2. A first note of length 0 gives 0 instead of
        // a division by zero.
        return from != 0 ? notevalue(t.tdur2, t.tdots2) / from : 0;
    }
    // A tpercent of -20 gives 0.8.
    if (t.tetyp == 2) return t.tpercent / 100.0 + 1;
    return 0;
}

int32_t firsttempoonstave(const Tscore &score, uint16_t s)
{
    if (const Tstaverecord *r = stavep(score, s))
        for (int k = 1; k <= lastobject(*r); ++k)
            if (r->objects[k].typ == oktempo)
                return r->objects[k].tempo.tetyp == 0 ? tempomarkvalue(r->objects[k].tempo) : 0;
    return 0;
}

int32_t tempoat(Tscore &score, uint16_t s, int32_t x)
{
    score.scoreoptions.tempofactor = 1;
    double b = 1;
    int32_t c = 0;
    if (stavep(score, s)) {
        for (;;) {
            const uint16_t first = firststaveofsystem(score, s);
            // At x 0 of the first system no mark is compared with x: stave 1's first tempo mark is
            // taken, wherever it stands.
            if (x != 0 || first != 1) {
                if (const Tstaverecord *r = stavep(score, first))
                    for (int k = 1; k <= lastobject(*r); ++k) {
                        const Tobjectrecord &o = r->objects[k];
                        // Strictly left of x: a mark at x itself does not count yet.
                        if (o.typ != oktempo || o.x >= x) continue;
                        if (o.tempo.tetyp == 0) {
                            c = tempomarkvalue(o.tempo);
                            score.scoreoptions.tempofactor = 1;
                        } else if (o.tempo.tetyp == 1) {
                            b *= tempochangefactor(o.tempo);
                        } else if (o.tempo.tetyp == 2) {
                            score.scoreoptions.tempofactor = float(tempochangefactor(o.tempo));
                        }
                    }
            } else {
                c = firsttempoonstave(score, 1);
            }
            if (c > 0 || first <= 1) break;
            // Continue on the last stave of the system before; the huge x lets all marks there
            // count and keeps the x 0 case from applying.
            s = first - 1;
            x = INT32_MAX;
        }
    }
    const int32_t d = roundeven(c * b);
    return d != 0 ? d : score.scoreoptions.tempo;
}

double beatlength(uint32_t packed)
{
    // Low byte first: 6/8 is 6 + 8 * 256 = 2054.
    const uint32_t top = packed & 0xFF, bot = (packed >> 8) & 0xFF;
    const uint32_t fig1 = (packed >> 16) & 0xFF, spec = packed >> 24;
    if (spec != 0) return spec == 1 ? 1 : spec == 2 ? 2 : 0;
    if (fig1) return 4;
    double v = 0;
    switch (bot) {
    case 1: v = 4; break;
    case 2: v = 2; break;
    case 4: v = 1; break;
    case 8: v = 0.5; break;
    case 16: v = 0.25; break;
    case 32: v = 0.125; break;
    case 64: v = 0.0625; break;
    default: return 0;
    }
    // Compound time beats in threes: 6/8 gives 0.5 * 3 = 1.5, but 3/8 stays at 0.5.
    return top % 3 == 0 && top != 3 ? v * 3 : v;
}

double stavebeatlength(const Tscore &score, uint16_t s)
{
    if (const Tstaverecord *r = stavep(score, s))
        for (int k = 1; k <= lastobject(*r); ++k)
            if (r->objects[k].typ == oktimesig) return beatlength(packedtimesignature(r->objects[k]));
    return 1;
}

namespace {

// texttype(first, k): the type full text k of the system's first stave counts as.
template <class Texttype> int32_t starttempo(const Tscore &score, uint16_t s, Texttype texttype)
{
    if (!stavep(score, s)) return 0;
    const uint16_t first = firststaveofsystem(score, s);
    const Tstaverecord *r = stavep(score, first);
    if (!r) return 0;
    for (int k = 1; k <= lastobject(*r); ++k) {
        const Tobjectrecord &o = r->objects[k];
        // Only a mark near the start opens the system: with minx 50, x 249 counts and 250 does
        // not.
        if (o.typ == oktempo && o.tempo.tetyp == 0 && o.x < r->minx + 200) {
            if (const int32_t v = tempomarkvalue(o.tempo)) return v;
            // A mark worth 0 ends the search for marks, and the texts decide.
            break;
        }
    }
    for (int k = 1; k <= lastobject(*r); ++k) {
        const Tobjectrecord &o = r->objects[k];
        if (o.typ != okfulltext) continue;
        const uint8_t type = texttype(first, k);
        if (type != 0 && type != 4) continue;
        const int32_t v = tempowordvalue(o.ftext.fstr.view());
        // A word's value counts beats, so 80 in 6/8 becomes 1.5 * 80 = 120. Values up to 10 are
        // passed over for the next text.
        if (v > 10) return roundeven(stavebeatlength(score, first) * v);
    }
    return 0;
}

} // namespace

int32_t systemstarttempo(Tscore &score, uint16_t s)
{
    // The guessing waits until a full text is met, so a system opened by a mark leaves its types
    // alone.
    bool guessed = false;
    return starttempo(score, s, [&](uint16_t first, int k) {
        // No text's guess reads another's type: guessing them all at the first asked for is the same.
        if (!guessed) guesstexttypesinrange(score, first, first, true);
        guessed = true;
        return score.staves[first]->objects[k].ttyp;
    });
}

int32_t guessedsystemstarttempo(const Tscore &score, uint16_t s)
{
    return starttempo(score, s, [&score](uint16_t first, int k) { return guessedtexttype(score, first, k, true); });
}

void loadtempowords()
{
    tempowords.clear();
    // The first missing number ends the list, so the strings must be numbered without gaps.
    for (int n = tempowordbase; hasstr(n); ++n) tempowords.push_back(loadstr(n));
}

int32_t tempowordvalue(std::string_view word)
{
    if (tempowords.empty()) loadtempowords();
    const std::string key = ansiuppercase(stripaccents(word));
    for (const std::string &line : tempowords) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (ansiuppercase(trimspaces(line.substr(0, eq), false, true)) != key) continue;
        // The first matching line wins; a value that is no number reads 0, like an unlisted word.
        return strtointdef(trimspaces(line.substr(eq + 1), true, true), 0);
    }
    return 0;
}

void setmusicdefaults(Tscoreoptions &o, uint8_t spacing)
{
    o.fullbarrest = 1;
    o.tempo = 120;
    o.barnumtype = 0;
    o.barnumfreq = 5;
    o.pulse = 3;
    o.spacing = spacing;
    o.pnpos = 4;
    o.proximity = 5;
}

void tempowordtest()
{
    std::string word;
    if (!askforstring("programmer test", "Tempoword", word)) return;
    showinfomessage(word + " has tempo " + std::to_string(tempowordvalue(word)));
}

// The next tempowordvalue loads the list again.
void resettempowords() { tempowords.clear(); }

void Ttempotable::set(uint16_t s, int32_t fromx, Tobjecttempo t)
{
    if (bystave_.size() <= s) bystave_.resize(size_t(s) + 1);
    std::vector<Tfrom> &from = bystave_[s];
    // Those starting at or after x are hidden for good.
    while (!from.empty() && from.back().x >= fromx) from.pop_back();
    from.push_back({fromx, t});
}

Tobjecttempo Ttempotable::at(uint16_t s, int32_t x) const
{
    if (s >= bystave_.size()) return {};
    const std::vector<Tfrom> &from = bystave_[s];
    // From the back, the first entry not right of x is the one in force: with 100 and 200, x 150
    // finds 100 and x 50 gives zeros.
    for (auto i = from.rbegin(); i != from.rend(); ++i)
        if (i->x <= x) return i->tempo;
    return {};
}

} // namespace sv
