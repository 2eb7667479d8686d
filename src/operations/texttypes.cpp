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
    for (char c : t)
        if (c != '\0' && std::strchr(set, c)) return true;
    return false;
}

bool isdigit8(char c) { return c >= '0' && c <= '9'; }

// The type a text's scores choose: the highest, a tie to the lower type.
uint8_t besttype(const int32_t (&score)[16])
{
    uint8_t best = 0;
    for (uint8_t t = 1; t < 16; ++t)
        if (score[t] > score[best]) best = t;
    return best;
}

void scoretext(uint16_t s, int k, int32_t (&score)[16])
{
    const Tstaverecord &r = *staves[s];
    const Tobjectrecord &o = r.objects[k];
    const bool first = s == 1, last = s == stavecount, sysstart = isfirstofsystem(s);
    const int32_t y = o.y;
    const int32_t near = textsneary(s, y);
    const std::string t = rawobjecttext(s, k);
    const bool above = y < r.sy - 16, below = y > r.sy + 16;
    const Tscorefont &font = scorefonts[o.ftext.ffnt];
    const int32_t size = font.size;
    const int32_t centre = o.x + textwidth(s, k) / 2;
    const int32_t half = (int32_t(r.maxx) - int32_t(r.minx)) / 2;

    if (contains(t, char(169))) score[ttcopyright] = 1000000;
    if (contains(t, char(176)) || contains(t, char(248))) score[ttchord] += 2;
    if (first) {
        if (o.ftext.fatt & taimmobile) {
            score[tttitle] += 2;
            score[ttauthor] += 2;
        }
        if (above) {
            if (size >= 20) score[tttitle] += 2;
            if (std::abs(centre - half) < 100) score[tttitle] += 1;
            else score[ttauthor] += 1;
            std::string start = o.ftext.fstr.str().substr(0, 5);
            for (char &c : start) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (start == "music" || start == "words") score[ttauthor] += 2;
        }
    } else {
        score[tttitle] -= 1000000;
        score[ttauthor] -= 1000000;
    }
    if (last && below && y > r.sy + 40) score[ttfootnote] += 2;
    if (size <= 14) {
        score[ttlyrics] += 1;
        if (below) score[ttlyrics] += 1;
        if (near > 2) score[ttlyrics] += 1;
        if (near >= 5) score[ttlyrics] += 2;
        if (noteneary(s, y) && contains(t, '_')) score[ttlyrics] += 1;
        for (int i = 1; i <= lastobject(r); ++i)
            if (r.objects[i].typ == oknote && std::abs(r.objects[i].x - centre) < 10) {
                score[ttlyrics] += 1;
                break;
            }
        if (hasoperatorchar(t)) score[ttlyrics] -= 5;
        if (isloneletter(t)) score[ttlyrics] -= 5;
        if (digitafternondigit(t)) score[ttlyrics] -= 2;
    }
    if (above && r.miny <= y && y <= r.miny + 150) {
        if (font.style & fontbold) score[tttempoword] += 1;
        score[tttempovalue] += tempodigits(t);
    }
    if (above && sysstart) {
        const int32_t percent = tempochangevalue(t);
        if (percent != 0 && percent != -100 && percent != 100) score[tttempochange] += 1000;
    }
    if (above && tempowordvalue(t) != 0) score[tttempoword] += 1000;
    if (y > r.sy - 50 && size > 12) {
        score[ttchord] += 1;
        if (above) score[ttchord] += 1;
        if (near > 4) score[ttchord] += 3;
    }
    for (char code : {char(27), char(29), char(28)})
        if (contains(t, code)) score[ttchord] += 2;
    if (above) score[ttchord] += 1;
    if (nolowernoteletter(t)) score[ttchord] += 2;
    if (!hasnoteletter(t)) score[ttchord] = 0;
    if (first && above) score[ttlyrics] = 0;
}

int32_t guessrange(uint16_t first, uint16_t last, bool overwrite)
{
    int32_t total = 0;
    for (uint32_t s = first; s <= last; ++s)
        if (isstave(uint16_t(s))) total += guesstexttypes(uint16_t(s), overwrite);
    return total;
}

} // namespace

bool isloneletter(const std::string &t) { return t.size() <= 1 && !anyof(t, "AIOao"); }

bool digitafternondigit(const std::string &t)
{
    for (size_t i = 1; i < t.size(); ++i)
        if (isdigit8(t[i]) && !isdigit8(t[i - 1])) return true;
    return false;
}

bool hasoperatorchar(const std::string &t) { return anyof(t, "#%&*+/<=>@\\^|"); }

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

bool noteneary(uint16_t s, int32_t y)
{
    if (!isstave(s)) return false;
    const Tstaverecord &r = *staves[s];
    for (int k = 1; k <= lastobject(r); ++k)
        if (r.objects[k].typ == oknote && std::abs(r.objects[k].y - y) < 10) return true;
    return false;
}

int32_t textsneary(uint16_t s, int32_t y)
{
    if (!isstave(s)) return 0;
    const Tstaverecord &r = *staves[s];
    int32_t n = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        const bool piece = (o.typ == oktext && (o.text.tatt & tacontinuation)) ||
                           (o.typ == okfulltext && (o.ftext.fatt & tacontinuation));
        if ((o.typ == oktext || o.typ == okfulltext) && !piece && std::abs(o.y - y) < 3) ++n;
    }
    return n;
}

int32_t guesstexttypes(uint16_t s, bool overwrite)
{
    if (!isstave(s)) return 0;
    Tstaverecord &r = *staves[s];
    int32_t changed = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        Tobjectrecord &o = r.objects[k];
        if (o.typ != okfulltext || (o.ttyp >= 1 && o.ttyp <= 15) || (o.ftext.fatt & tacontinuation)) continue;
        int32_t score[16] = {};
        scoretext(s, k, score);
        const uint8_t best = besttype(score);
        if (best != o.ttyp && (overwrite || o.ttyp == 0)) {
            o.ttyp = best;
            ++changed;
        }
        if (o.ttyp == ttlyrics) o.tal = isfulltextwithmelisma(o) ? 0 : 1;
        else o.tal = o.ttyp == tttitle || o.ttyp == ttchord ? 1 : 0;
    }
    return changed;
}

void installtexttypeguessing() { installtexttypeguesser(guessrange); }

} // namespace sv
