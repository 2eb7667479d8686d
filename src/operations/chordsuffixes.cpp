/*
 * Turns the text of a chord symbol into a root pitch, the intervals above it and a bass pitch. The
 * text is split at its first slash; the part before it gives a letter, an optional sign and a
 * suffix that must equal a table entry exactly. The bass is looked up last, because it is searched
 * for downward from the finished root.
 */
#include "operations/chordsuffixes.h"

#include <initializer_list>
#include <vector>

namespace sv {

namespace {

struct Suffix {
    std::vector<std::string> texts;
    std::vector<int8_t> intervals;
};

// One byte each and compared bytewise: a sign encoded as several bytes matches no entry.
const std::string sharp(1, char(27)), flat(1, char(29)), degree(1, char(176)), slashedo(1, char(248));

const std::vector<Suffix> &suffixes()
{
    // Built on the first call, since its entries copy the sign strings above, which must be
    // constructed by then.
    static const std::vector<Suffix> table = {
        {{""}, {4, 7, 12}},
        {{"m"}, {3, 7, 12}},
        {{"7"}, {4, 7, 10}},
        {{"m7"}, {3, 7, 10}},
        {{"6", "add13"}, {4, 7, 9}},
        {{"m6"}, {3, 7, 9}},
        {{"9"}, {4, 7, 10, 14}},
        {{"m9"}, {3, 7, 10, 14}},
        {{"11"}, {4, 7, 10, 14, 17}},
        {{"m11"}, {3, 7, 10, 14, 17}},
        {{"13"}, {4, 7, 10, 14, 17, 21}},
        {{"m13"}, {3, 7, 10, 14, 17, 21}},
        {{"maj7", "^", "^7"}, {4, 7, 11}},
        {{"^9"}, {4, 7, 11, 14}},
        {{"mmaj7", "m^7"}, {3, 7, 11}},
        {{"+", "aug"}, {4, 8, 12}},
        {{"7aug", "7+5", "7" + sharp + "5", "+7", "aug7"}, {4, 8, 10}},
        {{"9+5", "9" + sharp + "5"}, {4, 8, 10, 14}},
        {{"9-5", "9" + flat + "5"}, {4, 6, 10, 14}},
        {{degree, "dim"}, {3, 6}},
        {{degree + "7", "dim7"}, {3, 6, 9}},
        {{slashedo, slashedo + "7", "m7-5", "m7" + flat + "5"}, {3, 6, 10}},
        {{"-9", "7" + flat + "9", "(" + flat + "9)"}, {4, 7, 10, 13}},
        {{"2", "add9"}, {4, 7, 14}},
        {{"add11"}, {4, 7, 17}},
        {{"sus4", "sus"}, {5, 7}},
        {{"7sus4", "7sus"}, {5, 7, 10}},
        {{"5"}, {7}},
    };
    return table;
}

} // namespace

uint8_t bassbelowroot(uint8_t root, const std::string &bassname)
{
    // A bass is named by its letter and a sharp or flat, typed or as the
    // music font's sign, in any spelling: E flat as well as D sharp.
    static const int naturals[] = {9, 11, 0, 2, 4, 5, 7}; // A .. G
    if (bassname.empty() || bassname[0] < 'A' || bassname[0] > 'G' || bassname.size() > 2) return 0;
    int pitchclass = naturals[bassname[0] - 'A'];
    if (bassname.size() == 2) {
        const char sign = bassname[1];
        if (sign == char(27) || sign == '#') ++pitchclass;
        else if (sign == char(29) || sign == 'b') --pitchclass;
        else return 0;
    }
    // Wraps C flat (-1) to 11 and B sharp (12) to 0.
    pitchclass = (pitchclass + 12) % 12;
    // Starts below the root, so a bass of the root's own name lands an octave down. For C/E, root
    // 48 and class 4 give 40.
    for (int p = int(root) - 1; p >= 0; --p)
        if (p % 12 == pitchclass) return uint8_t(p);
    return 0;
}

bool chordsuffixtable(const std::string &text, uint8_t &root, uint8_t &bass, std::array<int8_t, 8> &intervals)
{
    // A false result can still leave root set, as an unknown suffix is found out only after the
    // letter is read.
    root = bass = 0;
    if (text.empty()) return false;
    const size_t slash = text.find('/');
    const std::string chord = text.substr(0, slash);
    const std::string bassname = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    intervals.fill(0);
    if (chord.empty() || chord[0] < 'A' || chord[0] > 'G') return false;
    //                      A   B   C   D   E   F   G
    static const int alone[] = {57, 47, 48, 50, 52, 53, 55};
    static const int flats[] = {56, 46, 47, 49, 51, 52, 54};
    static const int sharps[] = {58, 48, 49, 51, 53, 54, 56};
    // Differs from the bare-letter table only at B: "B" gives 47, "Bm" 59.
    static const int other[] = {57, 59, 48, 50, 52, 53, 55};
    const int letter = chord[0] - 'A';
    size_t used = 1;
    if (chord.size() == 1) {
        root = uint8_t(alone[letter]);
    } else if (chord[1] == char(29) || chord[1] == 'b') {
        root = uint8_t(flats[letter]);
        used = 2;
    } else if (chord[1] == char(27) || chord[1] == '#') {
        root = uint8_t(sharps[letter]);
        used = 2;
    } else {
        root = uint8_t(other[letter]);
    }
    const std::string suffix = chord.substr(used);
    for (const Suffix &s : suffixes())
        for (const std::string &t : s.texts)
            if (t == suffix) {
                // The zero fill ends the list, so an entry needs at most seven intervals, none of
                // them 0.
                for (size_t i = 0; i < s.intervals.size() && i < 8; ++i) intervals[i] = s.intervals[i];
                // Must precede the bass search: C5/G lowers the root from 48 to 36, then finds 31.
                if (suffix == "5") root = uint8_t(root - 12);
                // An unrecognised bass name leaves bass 0 but the chord still counts as found.
                bass = bassname.empty() ? 0 : bassbelowroot(root, bassname);
                return true;
            }
    return false;
}

} // namespace sv
