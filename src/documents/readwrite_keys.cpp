#include "documents/readwrite.h"
#include "documents/readwrite_keys.h"

#include "platform/ascii.h"

#include <cstring>

namespace sv {

const char *const durationkeywords[9] = {"2", "1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "0"};
const char *const clefkeywords[8] = {"G", "F", "C0", "C2", "NONE", "PERC1", "PERC2", "GRAND"};

namespace tagged {

namespace {

const char *const rawnames[kcount] = {
    "",
#define SV_KEY_NAME(name) #name,
    SV_SCORE_KEYS(SV_KEY_NAME)
#undef SV_KEY_NAME
};

// Names whose text is not a C++ name.
std::string_view spelled(Key k)
{
    switch (k) {
    case k_template_: return "template";
    case k_ptrack_4: return "ptrack-4";
    case k_ptrack_3: return "ptrack-3";
    case k_ptrack_2: return "ptrack-2";
    case k_ptrack_1: return "ptrack-1";
    case k_midiu: return "midiU";
    case k_midid: return "midiD";
    case k_up8: return "8up";
    case k_dn8: return "8dn";
    case k_fig1: return "1fig";
    case k_abrk: return "a()";
    case k_tpercent: return "t%";
    default: return rawnames[k];
    }
}

bool sameword(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Keys are short: length and three characters tell them apart well enough
// for the probe, and cost far less than hashing every byte.
uint32_t hashof(std::string_view s)
{
    const size_t n = s.size();
    if (n == 0) return 0;
    const uint32_t a = static_cast<unsigned char>(s[0]);
    const uint32_t b = static_cast<unsigned char>(s[n / 2]);
    const uint32_t c = static_cast<unsigned char>(s[n - 1]);
    return (static_cast<uint32_t>(n) * 0x9E3779B1u) ^ (a * 0x85EBCA77u) ^ (b * 0xC2B2AE3Du) ^ (c * 0x27D4EB2Fu);
}

// Open addressing over lower-case names; built once.
struct Keytable {
    static constexpr uint32_t slots = 1024;
    Key table[slots] = {};
    uint32_t hashes[slots] = {};
    std::string_view lowered[kcount];
    char storage[kcount][16] = {};

    Keytable()
    {
        for (int k = 1; k < kcount; ++k) {
            const std::string_view name = spelled(static_cast<Key>(k));
            for (size_t i = 0; i < name.size(); ++i) storage[k][i] = asciilower(name[i]);
            lowered[k] = std::string_view(storage[k], name.size());
            const uint32_t full = hashof(lowered[k]);
            uint32_t h = (full >> 16 ^ full) & (slots - 1);
            while (table[h] != knone) h = (h + 1) & (slots - 1);
            table[h] = static_cast<Key>(k);
            hashes[h] = full;
        }
    }

    Key find(std::string_view s) const
    {
        if (s.empty() || s.size() > 15) return knone;
        const uint32_t full = hashof(s);
        uint32_t h = (full >> 16 ^ full) & (slots - 1);
        while (table[h] != knone) {
            if (hashes[h] == full && sameword(lowered[table[h]], s)) return table[h];
            h = (h + 1) & (slots - 1);
        }
        return knone;
    }
};

const Keytable &keytable()
{
    static const Keytable t;
    return t;
}

// The keyword tables as views, measured once.
template <size_t N>
struct Wordlist {
    std::string_view words[N];
    explicit Wordlist(const char *const (&table)[N])
    {
        for (size_t i = 0; i < N; ++i) words[i] = table[i];
    }
    int find(std::string_view s) const
    {
        for (size_t i = 0; i < N; ++i)
            if (s == words[i]) return static_cast<int>(i);
        return -1;
    }
};

} // namespace

Key findkey(std::string_view lowered)
{
    return keytable().find(lowered);
}

std::string_view keyname(Key k)
{
    return k > knone && k < kcount ? spelled(k) : std::string_view();
}

int durationindex(std::string_view lowered)
{
    static const Wordlist list(durationkeywords);
    return list.find(lowered);
}

int clefindex(std::string_view token)
{
    char upper[8];
    if (token.size() > sizeof upper) return -1;
    for (size_t i = 0; i < token.size(); ++i) upper[i] = asciiupper(token[i]);
    static const Wordlist list(clefkeywords);
    return list.find(std::string_view(upper, token.size()));
}

int objectkindindex(std::string_view lowered)
{
    static const Wordlist list(objectkeywords);
    return list.find(lowered);
}

} // namespace tagged

bool isscorefiletag(char b1, char b2, char b3, char b4)
{
    return b1 == 'S' && b2 == 'V' && b3 == '#' && b4 >= '5' && b4 <= '8';
}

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
        default: break;
        }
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
            out += std::to_string(row * 100000 + (line + 20) * 1000 + key);
        }
    if (out.size() > limit) out.resize(limit);
    return out;
}

namespace {

// A whole decimal number without sign; false when s is not one.
bool plainnumber(std::string_view s, int64_t &value)
{
    if (s.empty() || s.size() > 12) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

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

std::bitset<256> usedgroupnumbers(int first, int last)
{
    std::bitset<256> used;
    for (int s = std::max(first, 0); s <= last && s <= maxstaves; ++s) {
        if (!staves[s]) continue;
        const Tstaverecord &r = *staves[s];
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

int findsamegroup(std::string_view text)
{
    const std::string_view tail = aftersecondbar(text);
    for (int g = 130; g <= 255; ++g) {
        if (stavegroups[g].name.empty()) continue;
        const std::string other = groupdatatext(stavegroups[g]);
        if (aftersecondbar(other) == tail) return g;
    }
    return 0;
}

bool keepfbpoint(int32_t stavey, int32_t notey, int32_t fby)
{
    const int64_t fromstave = static_cast<int64_t>(fby) - stavey;
    const int64_t fromnote = static_cast<int64_t>(notey) - fby;
    return fby != 0 && (fromstave > 15 || fromstave < -15) && (fromnote > 31 || fromnote < -31);
}

} // namespace sv
