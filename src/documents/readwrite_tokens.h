// The tagged score text's reader, shared by its parts: the token scan over
// the text in memory, the cursor over the pending line and the values of
// keys. The reader's own; nothing outside documents/readwrite_*.cpp uses it.
#pragma once

#include "documents/documentfile.h"
#include "documents/readwrite.h"
#include "documents/readwrite_keys.h"
#include "documents/scramble.h"
#include "platform/ascii.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/strings.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sv::tagged {

constexpr size_t maxlinelength = 255;

// Every failure of the reader goes this one way: the message is kept for
// the caller in error and the read is abandoned with Ebadfile; the entry
// points turn that into their status 1.
[[noreturn]] void readfailure(std::string &error, const std::string &message);

struct Token {
    std::string_view text;
    bool quoted = false;
    bool endsstatement = false;   // directly followed by ";"
    bool is(char c) const { return !quoted && text.size() == 1 && text[0] == c; }
};

// Separators between tokens: tab, blank, ";" and "=".
struct Separators {
    bool table[256] = {};
    Separators()
    {
        for (unsigned char c : {'\t', ' ', ';', '='}) table[c] = true;
    }
};
inline const Separators separators;

inline bool isseparator(char c)
{
    return separators.table[static_cast<unsigned char>(c)];
}

// Separators are found a block of bytes at a time.
constexpr size_t separatorblock = 16;

// Bit i set where byte i of the block at p is a separator.
inline uint32_t separatorbits(const char *p)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(is(' '), is(';')), _mm_or_si128(is('='), is('\t')))));
#else
    uint32_t bits = 0;
    for (size_t i = 0; i < separatorblock; ++i) bits |= uint32_t(isseparator(p[i])) << i;
    return bits;
#endif
}

// The token [first, end) of d as a plain decimal of at most nine digits,
// with or without a minus; false for anything else.
[[gnu::always_inline]] inline bool plaindecimal(const char *d, size_t first, size_t end, int32_t &value)
{
    const bool negative = d[first] == '-';
    const size_t start = first + negative;
    const size_t digits = end - start;
    if (digits == 0 || digits > 9) return false;
    uint32_t v = 0;
    for (size_t i = start; i < end; ++i) {
        if (d[i] < '0' || d[i] > '9') return false;
        v = v * 10 + uint32_t(d[i] - '0');
    }
    value = negative ? -int32_t(v) : int32_t(v);
    return true;
}

// The open score text: the whole file in memory, one pending line at a time.
struct Scoretext {
    std::string owned;      // the text when the reader read it itself
    std::string_view data;
    size_t pos = 0;
    int linenumber = 0;
    bool isopen = false;
    std::string linebuffer;
    std::string_view line;
    // The line's bytes may be read up to here, past its end: the token scan
    // reads whole blocks.
    const char *readable = nullptr;
    size_t linepos = 0;
    std::string scratch;
    std::string lowered;
    Token peeked;
    bool haspeeked = false;
    // The line scrambler's key, taken when the text is opened.
    int32_t key = 0;
    // Header lines (5 to 14), unscrambled.
    std::vector<std::string> headerlines;
    // Why the reading failed.
    std::string error;
    // Where the text's passed pages go back, a stretch at a time: what lies
    // before the line before the pending one is never read again.
    Tdocumenttext *pages = nullptr;
    size_t previousline = 0, givebackat = 0;
    static constexpr size_t givebackstep = size_t(1) << 20;

    void open(std::string text)
    {
        owned = std::move(text);
        view(owned);
    }

    // Reads the caller's text in place; it must outlive the reading.
    void view(std::string_view text)
    {
        data = text;
        key = scramblekey;
        headerlines.clear();
        error.clear();
        pos = 0;
        previousline = givebackat = 0;
        pages = nullptr;
        linenumber = 0;
        isopen = true;
        line = {};
        linepos = 0;
        haspeeked = false;
    }

    void close()
    {
        data = {};
        owned.clear();
        owned.shrink_to_fit();
        line = {};
        isopen = false;
        haspeeked = false;
    }

    bool ended() const { return pos >= data.size(); }

    void incompletemessage()
    {
        std::string text = loadstr(msgincomplete);
        const size_t at = text.find("%d");
        if (at != std::string::npos) text.replace(at, 2, std::to_string(linenumber));
        error = text;
    }

    [[noreturn]] void incomplete()
    {
        incompletemessage();
        readfailure(error, error);
    }

    bool fetchline()
    {
        if (pos >= data.size()) return false;
        if (pages && pos >= givebackat) {
            pages->giveback(previousline);
            givebackat = pos + givebackstep;
        }
        previousline = pos;
        std::string_view raw = nexttextline(data, pos);
        if (raw.size() > maxlinelength) raw = raw.substr(0, maxlinelength);
        ++linenumber;
        if (key != 0 && linenumber > 1) {
            unscrambleline(raw, linebuffer, key);
            const size_t size = linebuffer.size();
            linebuffer.append(separatorblock, '\0');
            line = std::string_view(linebuffer.data(), size);
            readable = linebuffer.data() + linebuffer.size();
        } else {
            line = raw;
            readable = data.data() + data.size();
        }
        linepos = 0;
        if (linenumber >= 5 && linenumber <= 14) headerlines.emplace_back(line);
        return true;
    }

    // The next token; its text stays valid until the next call. The scan
    // works on locals: the members are written back once, not per byte.
    [[gnu::always_inline]] Token next()
    {
        if (haspeeked) {
            haspeeked = false;
            return peeked;
        }
        const char *d = line.data();
        size_t n = line.size(), pos = linepos;
        for (;;) {
            while (pos < n && isseparator(d[pos])) ++pos;
            if (pos < n) break;
            if (!fetchline()) incomplete();
            d = line.data();
            n = line.size();
            pos = 0;
        }
        Token t;
        if (d[pos] == '"') {
            linepos = pos;
            t.quoted = true;
            t.text = quoted();
            d = line.data();
            n = line.size();
            pos = linepos;
        } else {
            const size_t start = pos;
            while (pos < n && !isseparator(d[pos])) ++pos;
            t.text = std::string_view(d + start, pos - start);
        }
        t.endsstatement = pos < n && d[pos] == ';';
        linepos = pos;
        return t;
    }

    void pushback(const Token &t)
    {
        // Only tokens that still lie in the pending line or the scratch can
        // be pushed back; callers push back the token they just took.
        peeked = t;
        haspeeked = true;
    }

    // A quoted token from the opening quote at linepos. Two quotes stand for
    // one. A value too long for one line is broken with a backquote ending
    // the line and one beginning the next; without both the token ends with
    // its line.
    std::string_view quoted()
    {
        ++linepos;
        size_t start = linepos;
        bool built = false;
        for (;;) {
            const size_t close = line.find('"', linepos);
            if (close != std::string_view::npos) {
                if (close + 1 < line.size() && line[close + 1] == '"') {
                    if (!built) scratch.clear();
                    built = true;
                    scratch.append(line.substr(start, close + 1 - start));
                    linepos = close + 2;
                    start = linepos;
                    continue;
                }
                linepos = close + 1;
                if (!built) return line.substr(start, close - start);
                scratch.append(line.substr(start, close - start));
                return scratch;
            }
            // The line ends inside the quotes: the rest of the line, copied
            // now because taking the next line overwrites it.
            if (!built) scratch.clear();
            built = true;
            const std::string_view rest = line.substr(start);
            size_t bodysize = rest.size();
            while (bodysize > 0 && static_cast<unsigned char>(rest[bodysize - 1]) <= ' ') --bodysize;
            size_t ticks = 0;
            while (ticks < bodysize && rest[bodysize - 1 - ticks] == '`') ++ticks;
            const size_t keep = scratch.size();
            scratch.append(rest);
            linepos = line.size();
            if (ticks % 2 == 0 || !fetchline()) return scratch;
            size_t lead = 0;
            while (lead < line.size() && static_cast<unsigned char>(line[lead]) <= ' ') ++lead;
            if (lead >= line.size() || line[lead] != '`') return scratch; // the new line is read normally
            scratch.resize(keep + bodysize - 1);
            linepos = lead + 1;
            start = linepos;
        }
    }
};

// Reading context shared by the section readers.
struct Readcontext {
    int fileversion = scorefileversion;
    Tscoreoptions *options = nullptr;
    // Reading a whole document: simple texts become full texts stave by
    // stave, while each stave is still in the cache.
    bool convertsimpletexts = false;
    // The last stave read whole.
    int lastcomplete = 0;
};

// One read of a score text into a score: the text, where the reading is,
// and what the sections read so far tell the later ones. Each read makes
// its own and hands it to its parts.
struct Reader {
    explicit Reader(Tscore &target) : score(target)
    {
        context.options = &target.scoreoptions;
        for (size_t i = 0; i < fontremap.size(); ++i) fontremap[i] = static_cast<uint8_t>(i);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    Tscore &score;
    Scoretext text;
    Readcontext context;
    // Font numbers of the file to numbers of the score, set by the FONT block.
    std::array<uint8_t, 256> fontremap{};
};

// The pending line as the section readers read it: the line and the place
// in it kept in registers, handed back to scoretext when the cursor ends and
// around every read that goes through scoretext itself. While a cursor
// lives, its reader reads only through it.
struct Linecursor {
    Reader &reader;
    Scoretext &text;
    const char *d = nullptr;
    const char *readable = nullptr;
    size_t n = 0;
    size_t pos = 0;
    bool inplace = false; // no token pushed back: tokens are read from the line here
    // The tokens of the line from pos on, found in one scan of the line:
    // where each begins and ends. Lines hold at most maxlinelength bytes.
    uint32_t count = 0, taken = 0;
    uint8_t starts[maxlinelength / 2 + 1];
    uint8_t ends[maxlinelength / 2 + 1];

    explicit Linecursor(Reader &r) : reader(r), text(r.text) { load(); }
    Linecursor(const Linecursor &) = delete;
    Linecursor &operator=(const Linecursor &) = delete;
    ~Linecursor() { store(); }

    void load()
    {
        d = text.line.data();
        readable = text.readable;
        n = text.line.size();
        pos = text.linepos;
        inplace = !text.haspeeked;
        scan();
    }
    void store() const { text.linepos = pos; }

    // Finds the tokens from pos to the line's end: a token begins at a
    // byte that is no separator after one that is (or at pos), and ends at
    // the next separator or the line's end.
    void scan()
    {
        count = taken = 0;
        if (pos >= n) return;
        static_assert(maxlinelength < 256);
        uint64_t sep[4] = {};
        const size_t blocks = n / separatorblock + 1;
        if (d + blocks * separatorblock <= readable) {
            for (size_t b = 0; b < blocks; ++b)
                sep[b / 4] |= uint64_t(separatorbits(d + b * separatorblock)) << (b % 4 * separatorblock);
        } else {
            for (size_t i = 0; i < n; ++i) sep[i / 64] |= uint64_t(isseparator(d[i])) << (i % 64);
        }
        // Bytes before pos and from the line's end on count as separators.
        uint32_t k = 0, e = 0;
        uint64_t carry = 1;
        for (size_t w = 0; w * 64 <= n; ++w) {
            const size_t from = w * 64;
            uint64_t s = sep[w];
            if (pos > from) s |= pos - from >= 64 ? ~0ull : (1ull << (pos - from)) - 1;
            if (n < from + 64) s |= ~0ull << (n - from);
            const uint64_t before = s << 1 | carry;
            carry = s >> 63;
            for (uint64_t m = ~s & before; m != 0; m &= m - 1)
                starts[k++] = static_cast<uint8_t>(from + size_t(std::countr_zero(m)));
            for (uint64_t m = s & ~before; m != 0; m &= m - 1)
                ends[e++] = static_cast<uint8_t>(from + size_t(std::countr_zero(m)));
        }
        count = k;
    }

    // As text.next(); unquoted tokens are read in place.
    [[gnu::always_inline]] Token next()
    {
        while (inplace) {
            if (taken < count) {
                if (d[starts[taken]] == '"') break;
                const size_t start = starts[taken], end = ends[taken];
                ++taken;
                Token t;
                t.text = std::string_view(d + start, end - start);
                t.endsstatement = end < n && d[end] == ';';
                pos = end;
                return t;
            }
            if (!text.fetchline()) text.incomplete();
            load();
        }
        store();
        const Token t = text.next();
        load();
        return t;
    }

    void pushback(const Token &t)
    {
        store();
        text.pushback(t);
        inplace = false;
    }

    [[noreturn]] void incomplete() const { text.incomplete(); }

    // A plain decimal of at most nine digits that follows in the line, read
    // in one pass; false (nothing taken) for anything else, which the token
    // path then reads.
    [[gnu::always_inline]] bool shortdecimal(int32_t &value)
    {
        if (!inplace || taken >= count || !plaindecimal(d, starts[taken], ends[taken], value)) return false;
        pos = ends[taken];
        ++taken;
        return true;
    }
};

// ---------------------------------------------------------------------------
// Values

inline bool parseint(std::string_view s, int32_t &value)
{
    const std::optional<int32_t> v = parseinteger(s, {.widthlimit = true});
    if (v) value = *v;
    return v.has_value();
}

inline std::string_view lowercase(Scoretext &text, std::string_view s)
{
    std::string &out = text.lowered;
    out.assign(s);
    for (char &c : out) c = asciilower(c);
    return out;
}

// The value token of a key: none when the key ended its statement or the
// next token closes or opens a block.
[[gnu::always_inline]] inline bool valuetoken(Linecursor &c, const Token &key, Token &value)
{
    if (key.endsstatement) return false;
    value = c.next();
    if (value.is('[') || value.is(']')) {
        c.pushback(value);
        return false;
    }
    return true;
}

[[gnu::always_inline]] inline int32_t intvalue(Linecursor &c, const Token &key, int32_t fallback)
{
    if (key.endsstatement) return fallback;
    int32_t n;
    if (c.shortdecimal(n)) return n;
    Token v;
    if (valuetoken(c, key, v) && parseint(v.text, n)) return n;
    return fallback;
}

inline bool boolvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) && !v.text.empty() && (v.text[0] == 'T' || v.text[0] == 'Y');
}

inline std::string stringvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) ? unescapescoretext(v.text) : std::string();
}

inline std::string_view rawvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) ? v.text : std::string_view();
}

inline uint16_t fractionvalue(Linecursor &c, const Token &key)
{
    const std::string_view t = rawvalue(c, key);
    const size_t slash = t.find('/');
    int32_t a, b;
    if (slash == std::string_view::npos || !parseint(t.substr(0, slash), a) || !parseint(t.substr(slash + 1), b))
        return 0;
    return static_cast<uint16_t>((static_cast<uint32_t>(a) & 0xFF) | ((static_cast<uint32_t>(b) & 0xFF) << 8));
}

inline uint8_t clefvalue(Linecursor &c, const Token &key)
{
    if (c.reader.context.fileversion < 512) return static_cast<uint8_t>(intvalue(c, key, 4));
    const int i = clefindex(rawvalue(c, key));
    return static_cast<uint8_t>(i < 0 ? 4 : i);
}

inline uint8_t alignmentvalue(Linecursor &c, const Token &key)
{
    const std::string_view t = rawvalue(c, key);
    if (t.size() != 1) return 0;
    switch (t[0]) {
    case 'C': case 'c': return 1;
    case 'R': case 'r': return 2;
    case 'X': case 'x': return 3;
    default: return 0;
    }
}

inline uint8_t stylevalue(Linecursor &c, const Token &key)
{
    return static_cast<uint8_t>(fontstylefromletters(stringvalue(c, key)));
}

// A key the reader does not take: its value goes with it.
inline void skipvalue(Linecursor &c, const Token &key)
{
    Token v;
    valuetoken(c, key, v);
}

// A number that indexes a table: outside low..high the file is refused.
inline int32_t checkedvalue(Linecursor &c, const Token &key, int32_t low, int32_t high)
{
    Token v;
    int32_t n;
    if (!valuetoken(c, key, v) || !parseint(v.text, n) || n < low || n > high) c.incomplete();
    return n;
}

// Equal ignoring the case of ASCII letters; word is lower case.
inline bool islowercaseword(std::string_view text, std::string_view word)
{
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (asciilower(text[i]) != word[i]) return false;
    return true;
}

// Skips tokens up to an unquoted token equal (lower-cased) to word.
inline void skipto(Linecursor &c, std::string_view word)
{
    for (;;) {
        const Token t = c.next();
        if (!t.quoted && islowercaseword(t.text, word)) return;
    }
}

// An opening bracket, which almost always is the next token.
[[gnu::always_inline]] inline void skipopening(Linecursor &c)
{
    if (!c.next().is('[')) skipto(c, "[");
}

// Whether the first eight bytes from a token's text may all be read: it
// lies in the cursor's line.
[[gnu::always_inline]] inline bool padded(const Linecursor &c, std::string_view text)
{
    return text.data() >= c.d && text.data() + sizeof(uint64_t) <= c.readable;
}

// The key of a token the cursor just gave; quoted tokens are never keys.
[[gnu::always_inline]] inline Key keyof(const Linecursor &c, const Token &t)
{
    if (t.quoted) return knone;
    return padded(c, t.text) ? findkeypadded(t.text.data(), t.text.size()) : findkey(t.text);
}

// The index of a key's value in a table of words; -1 for none.
template <size_t N, uint32_t Bits>
[[gnu::always_inline]] inline int wordvalue(Linecursor &c, const Token &key, const Wordtable<N, Bits> &table)
{
    Token v;
    if (!valuetoken(c, key, v)) return -1;
    return padded(c, v.text) ? table.findpadded(v.text.data(), v.text.size()) : table.find(v.text);
}

inline uint8_t durationvalue(Linecursor &c, const Token &key)
{
    const int i = wordvalue(c, key, durationtable);
    return static_cast<uint8_t>(i < 0 ? 3 : i);
}

inline void setflagbit(uint8_t &flags, bool on)
{
    flags = on ? static_cast<uint8_t>(flags | 1) : static_cast<uint8_t>(flags & ~1);
}

inline void readpedpoints(Linecursor &c, const Token &key, Tlinedata &line)
{
    const std::string_view text = rawvalue(c, key);
    line.count = 0;
    size_t pos = 0;
    while (line.count < 30 && pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        int32_t n;
        const bool ok = parseint(text.substr(pos, comma - pos), n) && n >= 0 && n <= 65535;
        line.pedpts[++line.count] = static_cast<uint16_t>(ok ? n : 0);
        if (!ok) break;
        pos = comma + 1;
    }
}

inline void readfontnumber(Linecursor &c, const Token &key, uint8_t &field)
{
    field = c.reader.fontremap[static_cast<size_t>(checkedvalue(c, key, 0, 255))];
}

} // namespace sv::tagged
