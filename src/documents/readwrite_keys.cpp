/*
 * Turns parts of a score to and from their written form, for the writer and reader of the tagged
 * score text. Keyword tables map words to the small numbers that objects store. Paired functions
 * escape and unescape strings, and pack and parse the percussion map; the two halves of a pair
 * must change together, or saved scores read back differently. The group functions find the
 * instrument groups a range of staves uses and match group data from a file against the score's
 * own groups. Nothing here keeps state apart from the constant tables.
 */
#include "documents/readwrite.h"
#include "documents/readwrite_keys.h"
#include "documents/scorewriter.h"
#include "model/score.h"

#include "platform/ascii.h"

#include <cstring>

namespace sv {

// A word's position is the value stored in an object, so the order is part of the format. "1/4" is
// 3, the value readplainkeys also falls back to for an unknown word.
const char *const durationkeywords[9] = {"2", "1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "0"};
const char *const clefkeywords[8] = {"G", "F", "C0", "C2", "NONE", "PERC1", "PERC2", "GRAND"};

namespace tagged {

// Both ends of the enum are shut out, as knone and kcount name no key; they give an empty view.
std::string_view keyname(Key k)
{
    return k > knone && k < kcount ? detail::keytext(k) : std::string_view();
}

const Wordtable<9, 5> durationtable([](size_t i) { return std::string_view(durationkeywords[i]); });
const Wordtable<objectkindcount, 7> objectkindtable([](size_t i) { return std::string_view(kindfacts[i].keyword); });

int durationindex(std::string_view text)
{
    return durationtable.find(text);
}

int clefindex(std::string_view token)
{
    static const Wordtable<8, 5> table([](size_t i) { return std::string_view(clefkeywords[i]); });
    return table.find(token);
}

int objectkindindex(std::string_view text)
{
    return objectkindtable.find(text);
}

} // namespace tagged

bool isscorefiletag(char b1, char b2, char b3, char b4)
{
    // Accepts "SV#5" to "SV#8" and nothing else.
    return b1 == 'S' && b2 == 'V' && b3 == '#' && b4 >= '5' && b4 <= '8';
}

// The backtick starts each escape, so it must itself be doubled for unescapescoretext to tell it
// from one. For example, a"b`c becomes a`Qb``c.
std::string escapescoretext(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '`': out += "``"; break;
        case '"': out += "`Q"; break;
        case 29: out += "`b"; break;
        case 28: out += "`n"; break;
        case 27: out += "`#"; break;
        case 30: out += "` "; break;
        // A line end would end the value with its line.
        case '\r': out += "`r"; break;
        case '\n': out += "`l"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string unescapescoretext(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backtick at the very end has no partner and stands for itself.
        if (c != '`' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char r = 0;
        switch (text[i + 1]) {
        case '`': r = '`'; break;
        case 'Q': r = '"'; break;
        case 'b': r = 29; break;
        case 'n': r = 28; break;
        case '#': r = 27; break;
        case ' ': r = 30; break;
        case 'r': r = '\r'; break;
        case 'l': r = '\n'; break;
        default: break;
        }
        // An unknown pair leaves r at 0: the backtick is kept and the next character is read on
        // its own. A known pair skips its second character, so "``Q" gives "`Q" and no quote mark.
        if (r) {
            out += r;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string percmaptext(const uint8_t (&map)[16][13], size_t limit)
{
    std::string out;
    for (int row = 0; row < 16; ++row)
        for (int line = -5; line <= 7; ++line) {
            const uint8_t key = map[row][line + 5];
            if (key == 0) continue;
            if (!out.empty()) out += ',';
            // Packs row, line and key into one decimal number: row 2, line -3, key 38 gives 200000
            // + 17000 + 38 = 217038. Adding 20 keeps the line part positive, and a key of at most
            // 255 can't reach into it.
            out += std::to_string(row * 100000 + (line + 20) * 1000 + key);
        }
    if (out.size() > limit) out.resize(limit);
    return out;
}

namespace {

// A whole decimal number without sign; false when s is not one.
bool plainnumber(std::string_view s, int64_t &value)
{
    // Twelve digits stay far below the limit of int64_t, so the sum can't overflow.
    if (s.empty() || s.size() > 12) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Calls f for each field until f returns false. Empty fields count: "1," gives "1" and "", and an
// empty text gives one empty field.
template <typename F>
void foreachcommafield(std::string_view text, F &&f)
{
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        if (!f(text.substr(pos, comma - pos))) return;
        pos = comma + 1;
    }
}

std::string_view trimblanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

} // namespace

void parsepercmaptext(std::string_view text, uint8_t (&map)[16][13])
{
    std::memset(map, 0, sizeof map);
    std::string clean;
    for (char c : text)
        if (c != '"' && c != '(' && c != ')' && c != '[' && c != ']') clean += c;
    foreachcommafield(clean, [&](std::string_view field) {
        int64_t n = 0;
        // A field that is no number or falls outside the map is passed over and the rest still
        // read. When two fields name the same cell, the later one wins.
        if (plainnumber(trimblanks(field), n) && n > 0) {
            const int64_t row = n / 100000;
            const int64_t line = (n % 100000) / 1000 - 20;
            const int64_t key = n % 1000;
            if (row <= 15 && line >= -5 && line <= 7 && key <= 255)
                map[row][line + 5] = static_cast<uint8_t>(key);
        }
        return true;
    });
}

// The number of pitches sets the number of stave lines: "64,59,55" gives 3. One bad or zero field
// drops them all and gives 5 lines, while fields after the twelfth are ignored.
void parsetabpitches(std::string_view text, Tstaverecord &stave)
{
    std::memset(stave.tabp, 0, sizeof stave.tabp);
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    int count = 0;
    bool bad = false;
    foreachcommafield(text, [&](std::string_view field) {
        if (count >= 12) return false;
        int64_t n = 0;
        if (!plainnumber(trimblanks(field), n) || n == 0) {
            bad = true;
            return false;
        }
        stave.tabp[count++] = static_cast<uint8_t>(n);
        return true;
    });
    if (bad || count == 0) {
        std::memset(stave.tabp, 0, sizeof stave.tabp);
        stave.lines = 5;
    } else {
        stave.lines = static_cast<uint8_t>(count);
    }
}

// Group numbers start at 130. Patch numbers are wider than a byte, so they are also checked
// against 255: bitset::set throws beyond its size.
std::bitset<256> usedgroupnumbers(const Tscore &score, int first, int last)
{
    std::bitset<256> used;
    for (int s = std::max(first, 0); s <= last && s <= maxstaves; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        if (r.midiU >= 130) used.set(r.midiU);
        if (r.midiD >= 130) used.set(r.midiD);
        for (int k = 1; k <= r.nobj && k < objectslots; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != okpatch) continue;
            for (int32_t p : {o.patch.cpatch1, o.patch.cpatch2})
                if (p >= 130 && p <= 255) used.set(static_cast<size_t>(p));
        }
    }
    return used;
}

// Writes the name, then byte 166 and "instrument,shift,volume" for each member in use, as in
// 57,0,100.
std::string groupdatatext(const Tstavegroup &group)
{
    std::string out(group.name.view());
    for (const Tgroupmember &m : group.members) {
        if (m.instrument == 0) continue;
        out += static_cast<char>(166);
        out += std::to_string(m.instrument) + "," + std::to_string(m.shift) + "," + std::to_string(m.volume);
    }
    return out;
}

namespace {

std::string_view aftersecondbar(std::string_view text)
{
    size_t pos = 0;
    for (int n = 0; n < 2; ++n) {
        pos = text.find(static_cast<char>(166), pos);
        if (pos == std::string_view::npos) return {};
        ++pos;
    }
    return text.substr(pos);
}

} // namespace

// Compares only what follows the second byte 166, so a difference before it doesn't count. The
// lowest matching number wins; 0 means none.
int findsamegroup(const Tscore &score, std::string_view text)
{
    const std::string_view tail = aftersecondbar(text);
    for (int g = 130; g <= 255; ++g) {
        if (score.stavegroups[g].name.empty()) continue;
        const std::string other = groupdatatext(score.stavegroups[g]);
        if (aftersecondbar(other) == tail) return g;
    }
    return 0;
}

// The point is kept when it is over 15 from the stave and over 31 from the note. With the stave at
// 100 and the note at 200, 130 is kept but 110 is not. The 64-bit differences can't overflow.
bool keepfbpoint(int32_t stavey, int32_t notey, int32_t fby)
{
    const int64_t fromstave = static_cast<int64_t>(fby) - stavey;
    const int64_t fromnote = static_cast<int64_t>(notey) - fby;
    return fby != 0 && (fromstave > 15 || fromstave < -15) && (fromnote > 31 || fromnote < -31);
}

} // namespace sv
