/*
 * Turns an ornamented note into a run of pitch offsets and lengths that shares out the note's own
 * time. A linked small note is settled first; otherwise the symbol picks the pattern, and an
 * unknown symbol leaves the note plain. Many patterns play short notes of fixed length and give
 * the main note what remains, others divide the whole length in proportion.
 */
#include "playback/ornaments.h"

#include <algorithm>
#include <cmath>

namespace sv {

uint8_t ornamentspeed(int32_t tempo)
{
    if (tempo > 180) return 5;
    if (tempo > 90) return 6;
    if (tempo > 45) return 7;
    return 8;
}

double codelength(uint8_t code)
{
    // Each code halves the one before: 0 gives 8 crotchets, 3 gives 1, and 7 or more gives 0.0625.
    return 8.0 / double(1u << std::min<uint8_t>(code, 7));
}

bool isornamentsymbol(uint8_t s)
{
    // These are the symbols realiseornament has a case for; one added only there would not be
    // recognised here.
    switch (s) {
    case 91: case 92: case 105: case 106: case 107: case 108: case 110: case 120: case 129: case 130:
    case 136: case 161: case 162: case 164: case 166: case 168:
        return true;
    default:
        return false;
    }
}

std::vector<Tfigureelement> realiseornament(Tornamentcase &c)
{
    const double L = c.length;
    const int32_t m = 0, u = c.upper, l = c.lower;
    std::vector<Tfigureelement> f;
    auto add = [&f](int32_t offset, double length) { f.push_back({offset, length}); };
    auto rest = [&](int32_t offset) {
        double used = 0;
        for (const Tfigureelement &e : f) used += e.length;
        add(offset, L - used);
    };
    if (c.trillspeed == 0) c.trillspeed = ornamentspeed(c.tempo);
    const double t = c.durationcode <= 3 ? 0.125 : 0.0625;

    if (c.smallnote) {
        double own = codelength(c.durationcode);
        // With dots the small note takes the undotted value and the main note the remainder: 1 and
        // 0.5 for a dotted crotchet. Without dots it takes its own value, at most half the main
        // one.
        double a = c.dots ? own : std::min(own / 2, codelength(c.smallcode));
        add(c.smalloffset, a);
        add(m, L - a);
        return f;
    }
    switch (c.symbol) {
    case 130: add(m, t); add(l, t); rest(m); break;
    case 129: add(m, t); add(u, t); rest(m); break;
    case 161:
        for (int32_t o : {u, m, u, m, u, m, l}) add(o, 0.0625);
        rest(m);
        break;
    case 110: add(u, 0.25); add(m, 0.125); add(u, 0.125); add(m, 0.125); add(u, 0.125); rest(m); break;
    case 105: case 106: case 120: case 168:
        for (int32_t o : {l, m, u, m}) add(o, L / 4);
        break;
    case 136:
        if (c.signafter) {
            if (c.dots) {
                // A dotted crotchet of 1.5 splits into 0.5, three notes of 1/6, and 0.5 again.
                add(m, L / 3); add(u, L / 9); add(m, L / 9); add(l, L / 9); rest(m);
            } else {
                add(m, L / 2); add(u, L / 8); add(m, L / 8); add(l, L / 8); add(m, L / 8);
            }
        } else {
            for (int32_t o : {u, m, l, m}) add(o, L / 4);
        }
        break;
    case 107: case 108: {
        // Seven quick notes leave an eighth of a note up to a crotchet, or all beyond 0.875 of a
        // longer one, to the main pitch.
        double b = L > 1 ? 0.125 : L / 8;
        if (c.symbol == 107)
            for (int32_t o : {u, m, l, m, u, m, u}) add(o, b);
        else
            for (int32_t o : {l, m, u, m, u, m, u}) add(o, b);
        rest(m);
        break;
    }
    case 162: {
        double b = L >= 1 ? 0.5 : L / 2;
        add(c.signabove ? u : l, b);
        add(m, L - b);
        break;
    }
    case 164: add(c.slideoffset, 0.125); add(l, 0.125); add(m, L - 0.25); break;
    case 166: {
        double s = 0.125;
        // Each speed step halves the notes: 4 gives 1 crotchet, 7 gives 0.125, 9 gives 1/32.
        if (c.trillspeed >= 4 && c.trillspeed <= 9) s = 1.0 / double(1u << (c.trillspeed - 4));
        int32_t n = int32_t(std::nearbyint(L / s));
        for (int32_t k = 1; k <= n; ++k) add((k % 2 == 1) == c.baroque ? u : m, s);
        if (!c.baroque && n >= 4) {
            f.back().offset = l;
            add(m, s);
            // The closing turn adds a note, so the last five are squeezed into the time of four (5
            // * 0.8 = 4) and the trill keeps its length.
            for (size_t k = f.size() - 5; k < f.size(); ++k) f[k].length *= 0.8;
        }
        break;
    }
    case 91: case 92: {
        const int32_t n = int32_t(c.graces.size()) + 1;
        // The tempo term keeps a grace at about a twelfth of a second whatever the tempo; L / n
        // caps it so that the main note gets at least an equal share.
        double step = std::min(L / n, double(c.tempo) / 90 * 0.125);
        for (auto it = c.graces.rbegin(); it != c.graces.rend(); ++it) add(*it, step);
        add(m, L - (n - 1) * step);
        break;
    }
    default: add(m, L); break;
    }
    return f;
}

} // namespace sv
