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

// A key of at most 15 characters as two zero-padded words: hashing and
// comparing them costs a few instructions whatever the key.
struct Packedkey {
    uint64_t a = 0, b = 0;
    bool operator==(const Packedkey &o) const { return a == o.a && b == o.b; }
};

// Lower-cases on the way; false for an empty or too long text. The words
// are built in registers: bytes stored one by one and read back as a word
// would stall the load.
bool packkey(std::string_view s, Packedkey &out)
{
    const size_t n = s.size();
    if (n == 0 || n > 15) return false;
    uint64_t w[2] = {0, 0};
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = static_cast<uint8_t>(asciilower(s[i]));
        w[i >> 3] |= static_cast<uint64_t>(c) << (8 * (i & 7));
    }
    out.a = w[0];
    out.b = w[1];
    return true;
}

// The same from 16 readable bytes at s.data(), a word at a time: letters
// A-Z gain 0x20, bytes past the text are masked off.
inline uint64_t lowercaseword(uint64_t x)
{
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const uint64_t low = x & ~highs;
    const uint64_t atleastA = low + (0x80 - 'A') * ones;
    const uint64_t aboveZ = low + (0x80 - 'Z' - 1) * ones;
    const uint64_t upper = atleastA & ~aboveZ & ~x & highs;
    return x | upper >> 2;
}

inline uint64_t firstbytes(size_t n)
{
    return n >= 8 ? ~0ull : n == 0 ? 0 : ~0ull >> (64 - 8 * n);
}

bool packkeywide(std::string_view s, Packedkey &out)
{
    const size_t n = s.size();
    if (n == 0 || n > 15) return false;
    uint64_t a, b;
    std::memcpy(&a, s.data(), 8);
    std::memcpy(&b, s.data() + 8, 8);
    out.a = lowercaseword(a) & firstbytes(n);
    out.b = n > 8 ? lowercaseword(b) & firstbytes(n - 8) : 0;
    return true;
}

uint32_t slotof(const Packedkey &k, uint32_t bits)
{
    // One multiply: the lookup sits on the reader's critical path.
    const uint64_t h = (k.a ^ (k.b << 7 | k.b >> 57)) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> (64 - bits));
}

// Open addressing over lower-case names; built before any reading. A slot
// holds the name and its key together, one cache line a probe.
struct Keytable {
    static constexpr uint32_t bits = 10;
    static constexpr uint32_t slots = 1u << bits;
    struct Slot {
        Packedkey name;
        Key key = knone;
    };
    Slot table[slots] = {};

    Keytable()
    {
        for (int k = 1; k < kcount; ++k) {
            Packedkey p;
            packkey(spelled(static_cast<Key>(k)), p);
            uint32_t h = slotof(p, bits);
            while (table[h].key != knone) h = (h + 1) & (slots - 1);
            table[h] = {p, static_cast<Key>(k)};
        }
    }

    Key find(std::string_view s, size_t readable) const
    {
        Packedkey p;
        if (!(readable >= 16 ? packkeywide(s, p) : packkey(s, p))) return knone;
        for (uint32_t h = slotof(p, bits); table[h].key != knone; h = (h + 1) & (slots - 1))
            if (table[h].name == p) return table[h].key;
        return knone;
    }
};

const Keytable keys;

// A keyword table searched like the keys: letters in any case, one probe.
template <size_t N>
struct Hashedwords {
    static constexpr uint32_t bits = 7;
    static constexpr uint32_t slots = 1u << bits;
    static_assert(N < slots / 2);
    struct Slot {
        Packedkey name;
        int index = -1;
    };
    Slot table[slots] = {};

    explicit Hashedwords(const char *const (&words)[N])
    {
        for (size_t i = 0; i < N; ++i) {
            Packedkey p;
            packkey(words[i], p);
            uint32_t h = slotof(p, bits);
            while (table[h].index >= 0) h = (h + 1) & (slots - 1);
            table[h] = {p, static_cast<int>(i)};
        }
    }

    int find(std::string_view s) const
    {
        Packedkey p;
        if (!packkey(s, p)) return -1;
        for (uint32_t h = slotof(p, bits); table[h].index >= 0; h = (h + 1) & (slots - 1))
            if (table[h].name == p) return table[h].index;
        return -1;
    }
};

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

Key findkey(std::string_view text)
{
    return keys.find(text, text.size());
}

Key findkey(std::string_view text, size_t readable)
{
    return keys.find(text, readable);
}

std::string_view keyname(Key k)
{
    return k > knone && k < kcount ? spelled(k) : std::string_view();
}

int durationindex(std::string_view text)
{
    static const Hashedwords table(durationkeywords);
    return table.find(text);
}

int clefindex(std::string_view token)
{
    char upper[8];
    if (token.size() > sizeof upper) return -1;
    for (size_t i = 0; i < token.size(); ++i) upper[i] = asciiupper(token[i]);
    static const Wordlist list(clefkeywords);
    return list.find(std::string_view(upper, token.size()));
}

int objectkindindex(std::string_view text)
{
    static const Hashedwords table(objectkeywords);
    return table.find(text);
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
