/*
 * Looks up two-key character compositions, steps through the symbol palette and removes a bar's
 * full-bar rest. The composition helpers try the printable characters ' ' to '~' as second key
 * against `composedcharacter`, where 0 means no composition. Palette steps find a symbol's
 * position in `symbolpaletteorder` and move by one modulo 256. Rest removal takes the bar's limits
 * from the first stave of the system, then looks for the rest on the requested stave.
 */
#include "operations/textcompose.h"

#include "model/common.h"
#include "model/presets.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "services/uihooks.h"

#include <climits>
#include <cstring>

namespace sv {

namespace {

// Returns the number of compositions. `only` ends up with the last one found, so it identifies a
// unique result just when the count is 1.
int compositioncount(char prefix, char &only)
{
    int n = 0;
    only = 0;
    for (int c = ' '; c <= '~'; ++c)
        if (const uint8_t composed = composedcharacter(prefix, c)) {
            ++n;
            only = char(composed);
        }
    return n;
}

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// 0 accent marks, 1 vowels, 2 consonants, 3 others.
int prefixgroup(char c)
{
    if (std::strchr("\"-/\\^~", c)) return 0;
    if (std::strchr("AEIOUaeiou", c)) return 1;
    return isletter(c) ? 2 : 3;
}

std::array<uint8_t, 256> numericorder()
{
    std::array<uint8_t, 256> order{};
    for (int i = 0; i < 256; ++i) order[size_t(i)] = uint8_t(i);
    return order;
}

} // namespace

bool iscomposeprefix(char c)
{
    char only = 0;
    return compositioncount(c, only) > 0;
}

void compose(char prefix, char c, char &character)
{
    if (const uint8_t composed = composedcharacter(prefix, c)) character = char(composed);
}

char onlycomposition(char prefix)
{
    char only = 0;
    return compositioncount(prefix, only) == 1 ? only : char(0);
}

std::string compositionlist(char prefix)
{
    std::string text;
    for (int c = ' '; c <= '~'; ++c) {
        const uint8_t composed = composedcharacter(prefix, c);
        if (!composed) continue;
        if (!text.empty()) text += '\r';
        text += "For   ";
        text += char(composed);
        text += "  type  ";
        text += char(c);
    }
    return text;
}

std::string composeprefixsummary()
{
    std::string lines[4];
    for (int c = ' '; c <= '~'; ++c)
        if (iscomposeprefix(char(c))) lines[prefixgroup(char(c))] += std::string(1, char(c)) + ' ';
    return lines[0] + '\r' + lines[1] + '\r' + lines[2] + '\r' + lines[3];
}

std::array<uint8_t, 256> symbolpaletteorder = numericorder();

void resetsymbolpaletteorder() { symbolpaletteorder = numericorder(); }

// An absent symbol counts as position 0, so the next symbol is then entry 1 and the previous one
// entry 255.
int paletteindexof(uint8_t n)
{
    for (int i = 0; i < 256; ++i)
        if (symbolpaletteorder[size_t(i)] == n) return i;
    return 0;
}

uint8_t nextpalettesymbol(uint8_t n) { return symbolpaletteorder[size_t((paletteindexof(n) + 1) % 256)]; }

// Adding 255 steps back by one without going negative: position 0 gives 255, position 5 gives 4.
uint8_t previouspalettesymbol(uint8_t n) { return symbolpaletteorder[size_t((paletteindexof(n) + 255) % 256)]; }

// A barline exactly at x bounds neither side. With barlines at 100, 200 and 300, x = 150 gives 100
// and 200, but x = 200 gives 100 and 300.
bool barlimitsat(const Tscore &score, uint16_t s, int32_t x, int32_t &start, int32_t &end)
{
    start = 0;
    end = INT32_MAX;
    if (!isstave(score, s)) return false;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != okbarline) continue;
        if (o.x < x && o.x > start) start = o.x;
        if (o.x > x && o.x < end) end = o.x;
    }
    // Without a barline to the right, `end` is still INT32_MAX and fails this test; a closing
    // barline may lie up to 2 beyond `maxx`.
    return end <= int32_t(r.maxx) + 2;
}

bool removebarrestat(Tscore &score, uint16_t s, int32_t x, bool erase)
{
    if (!isstave(score, s)) return false;
    int32_t start = 0, end = 0;
    if (!barlimitsat(score, firststaveofsystem(score, s), x, start, end)) return false;
    Tstaverecord &r = *score.staves[s];
    int found = 0, count = 0;
    // Stops at the first object beyond the closing barline, so it relies on the objects being in
    // order of x.
    for (int k = 1; k <= lastobject(r) && r.objects[k].x <= end; ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (objectisfullbarrest(score, o) && o.x >= start && o.note.p == 0) {
            ++count;
            found = k;
        }
    }
    if (count != 1) return false;
    // Erased before its kind changes, while the record still describes the rest to be drawn over.
    if (erase) uihooks().eraseobject(s, found);
    r.objects[found].typ = oknothing;
    return true;
}

} // namespace sv
