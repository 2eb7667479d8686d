/*
 * Scores a full text by its place on the stave, its font and its characters, and takes the type
 * with the highest total. scoretext fills an array of points indexed by type number, helped by the
 * word tests and the two nearness tests, and besttype reads the winner. guesstexttypes stores that
 * type with an alignment, while guessonetext only returns it. Points go to types 1 to 9 alone, so
 * a new guess is one of those or 0. Scoring reads staves[s] unchecked, so the stave must exist.
 */
#include "operations/texttypes.h"

#include "model/common.h"
#include "model/objectgroups.h"
#include "model/objectpoints.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "operations/glyphgeometry.h"
#include "operations/playbackmarks.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace sv {

namespace {

bool contains(const std::string &t, char c) { return t.find(c) != std::string::npos; }

bool anyof(const std::string &t, const char *set)
{
    // strchr also finds the terminator that ends set, so without the first test a zero byte in t
    // would count as a match.
    for (char c : t)
        if (c != '\0' && std::strchr(set, c)) return true;
    return false;
}

bool isdigit8(char c) { return c >= '0' && c <= '9'; }

// The type a text's scores choose: the highest, a tie to the lower type.
uint8_t besttype(const int32_t (&points)[16])
{
    // Type 0 starts as the best with its 0 points, so a text whose types all score 0 or less gets
    // no type.
    uint8_t best = 0;
    for (uint8_t t = 1; t < 16; ++t)
        if (points[t] > points[best]) best = t;
    return best;
}

void scoretext(const Tscore &score, uint16_t s, int k, int32_t (&points)[16])
{
    const Tstaverecord &r = *score.staves[s];
    const Tobjectrecord &o = r.objects[k];
    const bool first = s == 1, last = s == score.stavecount, sysstart = isfirstofsystem(score, s);
    const int32_t y = o.y;
    // The text counts itself, so near > 2 needs at least two others at its height. With five small
    // texts in a row near is 5, and lyrics gain 1 + 2 = 3 points from it.
    const int32_t near = textsneary(score, s, y);
    const std::string t = rawobjecttext(score, s, k);
    // y grows downwards, and a text within 16 of sy is neither above nor below.
    const bool above = y < r.sy - 16, below = y > r.sy + 16;
    const Tscorefont &font = score.scorefonts[o.ftext.ffnt];
    const int32_t size = font.size;
    const int32_t centre = o.x + textwidth(score, s, k) / 2;
    const int32_t half = (int32_t(r.maxx) - int32_t(r.minx)) / 2;

    if (contains(t, char(169))) points[ttcopyright] = 1000000;
    if (contains(t, char(176)) || contains(t, char(248))) points[ttchord] += 2;
    if (first) {
        if (o.ftext.fatt & taimmobile) {
            points[tttitle] += 2;
            points[ttauthor] += 2;
        }
        if (above) {
            if (size >= 20) points[tttitle] += 2;
            if (std::abs(centre - half) < 100) points[tttitle] += 1;
            else points[ttauthor] += 1;
            std::string start = o.ftext.fstr.str().substr(0, 5);
            for (char &c : start) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (start == "music" || start == "words") points[ttauthor] += 2;
        }
    } else {
        points[tttitle] -= 1000000;
        points[ttauthor] -= 1000000;
    }
    if (last && below && y > r.sy + 40) points[ttfootnote] += 2;
    if (size <= 14) {
        points[ttlyrics] += 1;
        if (below) points[ttlyrics] += 1;
        if (near > 2) points[ttlyrics] += 1;
        if (near >= 5) points[ttlyrics] += 2;
        if (noteneary(score, s, y) && contains(t, '_')) points[ttlyrics] += 1;
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].typ == oknote && std::abs(r.objects[i].x - centre) < 10) {
                points[ttlyrics] += 1;
                break;
            }
        if (hasoperatorchar(t)) points[ttlyrics] -= 5;
        if (isloneletter(t)) points[ttlyrics] -= 5;
        if (digitafternondigit(t)) points[ttlyrics] -= 2;
    }
    if (above && r.miny <= y && y <= r.miny + 150) {
        if (font.style & fontbold) points[tttempoword] += 1;
        points[tttempovalue] += tempodigits(t);
    }
    if (above && sysstart) {
        const int32_t percent = tempochangevalue(t);
        if (percent != 0 && percent != -100 && percent != 100) points[tttempochange] += 1000;
    }
    // A text that is also a tempo change has 1000 points there too; the tie then goes to the tempo
    // word, the lower type number.
    if (above && tempowordvalue(t) != 0) points[tttempoword] += 1000;
    if (y > r.sy - 50 && size > 12) {
        points[ttchord] += 1;
        if (above) points[ttchord] += 1;
        if (near > 4) points[ttchord] += 3;
    }
    for (char code : {char(27), char(29), char(28)})
        if (contains(t, code)) points[ttchord] += 2;
    if (above) points[ttchord] += 1;
    if (nolowernoteletter(t)) points[ttchord] += 2;
    // The two resets must stay after all additions: without a capital A to G a text can't be a
    // chord, whatever it gained before, and above the first stave it can't be lyrics.
    if (!hasnoteletter(t)) points[ttchord] = 0;
    if (first && above) points[ttlyrics] = 0;
}

int32_t guessrange(Tscore &score, uint16_t first, uint16_t last, bool overwrite)
{
    int32_t total = 0;
    // The counter is wider than a stave number, so the loop still ends when last is 65535.
    for (uint32_t s = first; s <= last; ++s)
        if (isstave(score, uint16_t(s))) total += guesstexttypes(score, uint16_t(s), overwrite);
    return total;
}

} // namespace

// The empty text and a single character outside the set both count, so "b" and "5" give true and
// "A" false.
bool isloneletter(const std::string &t) { return t.size() <= 1 && !anyof(t, "AIOao"); }

bool digitafternondigit(const std::string &t)
{
    for (size_t i = 1; i < t.size(); ++i)
        if (isdigit8(t[i]) && !isdigit8(t[i - 1])) return true;
    return false;
}

bool hasoperatorchar(const std::string &t) { return anyof(t, "#%&*+/<=>@\\^|"); }

// One point per digit, and equals signs are free: "=120" gives 3. Another character rules the type
// out, so "q=120" gives -1000000.
int32_t tempodigits(const std::string &t)
{
    int32_t digits = 0;
    for (char c : t) {
        if (isdigit8(c)) ++digits;
        else if (c != '=') return -1000000;
    }
    return digits;
}

bool nolowernoteletter(const std::string &t) { return !anyof(t, "abcdefg"); }

bool hasnoteletter(const std::string &t) { return anyof(t, "ABCDEFG"); }

bool noteneary(const Tscore &score, uint16_t s, int32_t y)
{
    if (!isstave(score, s)) return false;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k)
        if (r.objects[k].typ == oknote && std::abs(r.objects[k].y - y) < 10) return true;
    return false;
}

int32_t textsneary(const Tscore &score, uint16_t s, int32_t y)
{
    if (!isstave(score, s)) return 0;
    const Tstaverecord &r = *score.staves[s];
    int32_t n = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        // A long text is chained over several objects; counting its pieces would make one text
        // look like a row of several.
        const bool piece = (o.typ == oktext && (o.text.tatt & tacontinuation)) ||
                           (o.typ == okfulltext && (o.ftext.fatt & tacontinuation));
        if ((o.typ == oktext || o.typ == okfulltext) && !piece && std::abs(o.y - y) < 3) ++n;
    }
    return n;
}

namespace {

bool guessable(const Tobjectrecord &o)
{
    return o.typ == okfulltext && !(o.ttyp >= 1 && o.ttyp <= 15) && !(o.ftext.fatt & tacontinuation);
}

// What guesstexttypes makes the type of text k, worked out alone: no
// text's guess reads the other texts' types.
uint8_t guessonetext(const Tscore &score, uint16_t s, int k, bool overwrite)
{
    const Tobjectrecord &o = score.staves[s]->objects[k];
    // Without overwrite a type 16 text comes back as 16, just as guesstexttypes would leave it.
    if (!guessable(o) || !(overwrite || o.ttyp == 0)) return o.ttyp;
    int32_t points[16] = {};
    scoretext(score, s, k, points);
    return besttype(points);
}

} // namespace

int32_t guesstexttypes(Tscore &score, uint16_t s, bool overwrite)
{
    if (!isstave(score, s)) return 0;
    Tstaverecord &r = *score.staves[s];
    int32_t changed = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        // Types 1 to 15 are passed over even with overwrite, so a second run keeps the types
        // guessed before.
        if (!guessable(o)) continue;
        int32_t points[16] = {};
        scoretext(score, s, k, points);
        const uint8_t best = besttype(points);
        if (best != o.ttyp && (overwrite || o.ttyp == 0)) {
            o.ttyp = best;
            ++changed;
        }
        // This reads the type after any change, and runs even when the type stayed the same; a
        // type 16 text left alone gets 0.
        if (o.ttyp == ttlyrics) o.tal = isfulltextwithmelisma(o) ? 0 : 1;
        else o.tal = o.ttyp == tttitle || o.ttyp == ttchord ? 1 : 0;
    }
    return changed;
}

void installtexttypeguessing()
{
    installtexttypeguesser(guessrange);
    installtexttypeguess(guessonetext);
}

} // namespace sv
