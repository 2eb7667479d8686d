#include "documents/documentfile.h"
#include "documents/readwrite.h"
#include "documents/readwrite_keys.h"
#include "documents/scramble.h"
#include "operations/lyrictexts.h"
#include "platform/ascii.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/screen.h"
#include "services/strings.h"

#include <bit>
#include <cstddef>
#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <unistd.h>

namespace sv {

using namespace tagged;

std::vector<std::string> fileheaderlines;
std::array<uint8_t, 256> fontremap{};
std::string scorereaderror;

namespace {

constexpr size_t maxlinelength = 255;

// Every failure of the reader goes this one way: the message is kept for
// the caller and the read is abandoned with Ebadfile; the entry points turn
// that into their status 1.
[[noreturn]] void readfailure(const std::string &message)
{
    scorereaderror = message;
    throw Ebadfile(message);
}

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
const Separators separators;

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

    void open(std::string text)
    {
        owned = std::move(text);
        view(owned);
    }

    // Reads the caller's text in place; it must outlive the reading.
    void view(std::string_view text)
    {
        data = text;
        pos = 0;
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

    void incompletemessage() const
    {
        std::string text = loadstr(9722);
        const size_t at = text.find("%d");
        if (at != std::string::npos) text.replace(at, 2, std::to_string(linenumber));
        scorereaderror = text;
    }

    [[noreturn]] void incomplete() const
    {
        incompletemessage();
        readfailure(scorereaderror);
    }

    bool fetchline()
    {
        if (pos >= data.size()) return false;
        std::string_view raw = nexttextline(data, pos);
        if (raw.size() > maxlinelength) raw = raw.substr(0, maxlinelength);
        ++linenumber;
        if (scramblekey != 0 && linenumber > 1) {
            unscrambleline(raw, linebuffer);
            const size_t size = linebuffer.size();
            linebuffer.append(separatorblock, '\0');
            line = std::string_view(linebuffer.data(), size);
            readable = linebuffer.data() + linebuffer.size();
        } else {
            line = raw;
            readable = data.data() + data.size();
        }
        linepos = 0;
        if (linenumber >= 5 && linenumber <= 14) fileheaderlines.emplace_back(line);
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

Scoretext scoretext;

// The pending line as the section readers read it: the line and the place
// in it kept in registers, handed back to scoretext when the cursor ends and
// around every read that goes through scoretext itself. While a cursor
// lives, its reader reads only through it.
struct Linecursor {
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

    Linecursor() { load(); }
    Linecursor(const Linecursor &) = delete;
    Linecursor &operator=(const Linecursor &) = delete;
    ~Linecursor() { store(); }

    void load()
    {
        d = scoretext.line.data();
        readable = scoretext.readable;
        n = scoretext.line.size();
        pos = scoretext.linepos;
        inplace = !scoretext.haspeeked;
        scan();
    }
    void store() const { scoretext.linepos = pos; }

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

    // As scoretext.next(); unquoted tokens are read in place.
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
            if (!scoretext.fetchline()) scoretext.incomplete();
            load();
        }
        store();
        const Token t = scoretext.next();
        load();
        return t;
    }

    void pushback(const Token &t)
    {
        store();
        scoretext.pushback(t);
        inplace = false;
    }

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

// Reading context shared by the section readers.
struct Readcontext {
    int fileversion = scorefileversion;
    Tscoreoptions *options = &scoreoptions;
    // Reading a whole document: simple texts become full texts stave by
    // stave, while each stave is still in the cache.
    bool convertsimpletexts = false;
    // The last stave read whole.
    int lastcomplete = 0;
};
Readcontext context;

// ---------------------------------------------------------------------------
// Values

bool parseint(std::string_view s, int32_t &value)
{
    const std::optional<int32_t> v = parseinteger(s, {.widthlimit = true});
    if (v) value = *v;
    return v.has_value();
}

std::string_view lowercase(std::string_view s)
{
    std::string &out = scoretext.lowered;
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

bool boolvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) && !v.text.empty() && (v.text[0] == 'T' || v.text[0] == 'Y');
}

std::string stringvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) ? unescapescoretext(v.text) : std::string();
}

std::string_view rawvalue(Linecursor &c, const Token &key)
{
    Token v;
    return valuetoken(c, key, v) ? v.text : std::string_view();
}

uint16_t fractionvalue(Linecursor &c, const Token &key)
{
    const std::string_view t = rawvalue(c, key);
    const size_t slash = t.find('/');
    int32_t a, b;
    if (slash == std::string_view::npos || !parseint(t.substr(0, slash), a) || !parseint(t.substr(slash + 1), b))
        return 0;
    return static_cast<uint16_t>((static_cast<uint32_t>(a) & 0xFF) | ((static_cast<uint32_t>(b) & 0xFF) << 8));
}

uint8_t clefvalue(Linecursor &c, const Token &key)
{
    if (context.fileversion < 512) return static_cast<uint8_t>(intvalue(c, key, 4));
    const int i = clefindex(rawvalue(c, key));
    return static_cast<uint8_t>(i < 0 ? 4 : i);
}

uint8_t alignmentvalue(Linecursor &c, const Token &key)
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

uint8_t stylevalue(Linecursor &c, const Token &key)
{
    return static_cast<uint8_t>(fontstylefromletters(stringvalue(c, key)));
}

// A key the reader does not take: its value goes with it.
void skipvalue(Linecursor &c, const Token &key)
{
    Token v;
    valuetoken(c, key, v);
}

// A number that indexes a table: outside low..high the file is refused.
int32_t checkedvalue(Linecursor &c, const Token &key, int32_t low, int32_t high)
{
    Token v;
    int32_t n;
    if (!valuetoken(c, key, v) || !parseint(v.text, n) || n < low || n > high) scoretext.incomplete();
    return n;
}

// Equal ignoring the case of ASCII letters; word is lower case.
bool islowercaseword(std::string_view text, std::string_view word)
{
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (asciilower(text[i]) != word[i]) return false;
    return true;
}

// Skips tokens up to an unquoted token equal (lower-cased) to word.
void skipto(Linecursor &c, std::string_view word)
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

uint8_t durationvalue(Linecursor &c, const Token &key)
{
    const int i = wordvalue(c, key, durationtable);
    return static_cast<uint8_t>(i < 0 ? 3 : i);
}

void setflagbit(uint8_t &flags, bool on)
{
    flags = on ? static_cast<uint8_t>(flags | 1) : static_cast<uint8_t>(flags & ~1);
}

void readpedpoints(Linecursor &c, const Token &key, Tlinedata &line)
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

void readfontnumber(Linecursor &c, const Token &key, uint8_t &field)
{
    field = fontremap[static_cast<size_t>(checkedvalue(c, key, 0, 255))];
}

} // namespace

// ---------------------------------------------------------------------------
// Token layer

void openscoretextbuffer(std::string text)
{
    scoretext.open(std::move(text));
}

void openscoretext(const std::string &filename)
{
    std::string data;
    const Tdocumentopen result = readdocument(filename, data);
    if (result == Tdocumentopen::notfound || result == Tdocumentopen::notplainfile) readfailure("cannot open " + filename);
    if (result != Tdocumentopen::ok) readfailure("cannot read " + filename);
    scoretext.open(std::move(data));
}

std::string nextscoreline()
{
    if (!scoretext.fetchline()) scoretext.incomplete();
    scoretext.linepos = scoretext.line.size();
    scoretext.haspeeked = false;
    return std::string(scoretext.line);
}

void readscorekey(bool lower, std::string &token)
{
    const Token t = scoretext.next();
    token.assign(lower && !t.quoted ? lowercase(t.text) : t.text);
}

void skiptokey(std::string_view word)
{
    Linecursor c;
    skipto(c, asciilowered(word));
}

bool scoretextended()
{
    return !scoretext.haspeeked && scoretext.linepos >= scoretext.line.size() && scoretext.ended();
}

void closescoretext()
{
    scoretext.close();
}

int scoretextlinenumber()
{
    return scoretext.linenumber;
}

std::string fileheadertext()
{
    std::string text = loadstr(9725);
    for (const std::string &l : fileheaderlines) text += "\n" + l;
    return text;
}

void showfileheader()
{
    showmessageboxcentred(loadstr(9724), "", fileheadertext(), mtinformation, mbok, 0, false);
}

// ---------------------------------------------------------------------------
// Section readers

int readfileheader(double &screenratio, int &version)
{
    Tscoreoptions &o = *context.options;
    o.maker.clear();
    o.progver.clear();
    o.datestamp.clear();
    o.fileversion = 0;
    version = 0;
    Linecursor c;
    try {
        skipto(c, "[");
        for (;;) {
            const Token t = c.next();
            if (t.is(']')) break;
            switch (keyof(c, t)) {
            case k_fileversion: version = intvalue(c, t, 0); break;
            case k_maker: o.maker = stringvalue(c, t); break;
            case k_progver: o.progver = stringvalue(c, t); break;
            case k_datestamp: o.datestamp = stringvalue(c, t); break;
            case k_screenppi: screenratio = intvalue(c, t, 96) / static_cast<double>(currentscreenppi()); break;
            default: skipvalue(c, t); break;
            }
        }
    } catch (const Ebadfile &) {
        return 1;
    }
    context.fileversion = version;
    if (version > scorefileversion) {
        std::string text = loadstr(9721);
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, "Scorevane");
        if (showmessageboxcentred(loadstr(9723), "", text, mtwarning, mbok | mbcancel, 0, false) != mrok) return 2;
    }
    o.fileversion = static_cast<int16_t>(version);
    return 0;
}

namespace {

void readscorekeys(bool whole, uint8_t &nfonts, uint16_t &stavecount, double &stavescale, Tpagesetup &ps,
                   Tscoreoptions &o, bool &ghbmusic, bool &istemplate, bool &partial)
{
    if (whole) {
        o.title.clear();
        o.description.clear();
        o.playwhat = 0;
        o.spacing = 3;
        o.pulse = 3;
        o.temperament = 0;
    }
    ps.gutm = 0;
    ps.orientation = 0;
    stavescale = 0.3;
    stavecount = 0;
    o.startpage = 1;
    o.withpn = false;
    o.pnpos = 4;
    o.pnfstyle = 0;
    o.pnpg1 = true;
    ghbmusic = false;
    o.fullbarrest = 1;
    o.spin = 0;
    o.notspin = true;
    o.defss = 0;
    istemplate = false;
    partial = false;
    o.barnumtype = 0;
    o.boxedbarnums = false;
    o.tempo = 120;
    o.patch = 0;
    o.proximity = 0;
    o.playgracenotes = false;
    nfonts = 0;

    Linecursor c;
    skipto(c, "[");
    for (;;) {
        const Token t = c.next();
        if (t.is('[')) break;
        switch (keyof(c, t)) {
        case k_title: o.title = stringvalue(c, t); break;
        case k_description: o.description = stringvalue(c, t); break;
        case k_width: ps.width = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_height: ps.height = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_topm: ps.topm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_botm: ps.botm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_leftm: ps.leftm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_rightm: ps.rightm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_headm: ps.headm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_footm: ps.footm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_gutm: ps.gutm = intvalue(c, t, INT32_MAX) / 1000.0; break;
        case k_facing: ps.facing = boolvalue(c, t); break;
        case k_landscape: ps.orientation = boolvalue(c, t) ? 1 : 0; break;
        case k_stavesize: stavescale = intvalue(c, t, 300) / 1000.0; break;
        case k_staves: stavecount = static_cast<uint16_t>(checkedvalue(c, t, 0, maxstaves)); break;
        case k_startpage: o.startpage = static_cast<uint16_t>(intvalue(c, t, 1)); break;
        case k_withpn: o.withpn = boolvalue(c, t); break;
        case k_pnpos: o.pnpos = static_cast<uint8_t>(intvalue(c, t, 4)); break;
        case k_pnstyle: o.pnstyle = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_pnfstyle: o.pnfstyle = stylevalue(c, t); break;
        case k_pnpg1: o.pnpg1 = boolvalue(c, t); break;
        case k_pnalt: o.pnalt = boolvalue(c, t); break;
        case k_playwhat: o.playwhat = static_cast<uint8_t>(intvalue(c, t, INT32_MAX)); break;
        case k_instrument: ghbmusic = intvalue(c, t, INT32_MAX) == 1; break;
        case k_neaten1: o.neaten1 = static_cast<uint8_t>(intvalue(c, t, 1)); break;
        case k_fullbarrest: o.fullbarrest = durationvalue(c, t); break;
        case k_spin:
            o.spin = static_cast<uint8_t>(intvalue(c, t, INT32_MAX));
            o.notspin = o.spin != 1;
            o.playgracenotes = o.spin == 1;
            break;
        case k_natks: naturalsinkeychange = boolvalue(c, t); break;
        case k_spacing: o.spacing = static_cast<uint8_t>(intvalue(c, t, INT32_MAX)); break;
        case k_defss: o.defss = intvalue(c, t, 0); break;
        case k_lsg: o.lsg = intvalue(c, t, 30); break;
        case k_pulse: o.pulse = static_cast<uint8_t>(intvalue(c, t, 3)); break;
        case k_template_: istemplate = boolvalue(c, t); break;
        case k_partial: partial = boolvalue(c, t); break;
        case k_barnumtype: o.barnumtype = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_boxedbarnums: o.boxedbarnums = boolvalue(c, t); break;
        case k_barnumfreq: o.barnumfreq = static_cast<uint8_t>(intvalue(c, t, 5)); break;
        case k_tempo: o.tempo = static_cast<int16_t>(intvalue(c, t, 120)); break;
        case k_patch: o.patch = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_temperament: o.temperament = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_proximity: o.proximity = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_playgracenotes: o.playgracenotes = boolvalue(c, t); break;
        case k_quartertones: o.quartertones = boolvalue(c, t); break;
        case k_xtst: o.xtst = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_nfonts: nfonts = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        default: skipvalue(c, t); break;
        }
    }
    if (istemplate) o.description.clear();
}

} // namespace

int readscoresection(int staveoffset, bool readrest, bool skipstave0, uint8_t &nfonts, uint16_t &stavecount,
                     double &stavescale, Tpagesetup &ps, Tscoreoptions &o, bool &ghbmusic, bool &istemplate,
                     bool &partial, int fontbase)
{
    Tscoreoptions *const previous = context.options;
    context.options = &o;
    int result = 0;
    try {
        readscorekeys(staveoffset == 0 && !skipstave0, nfonts, stavecount, stavescale, ps, o, ghbmusic,
                      istemplate, partial);
        if (readrest) {
            if (staveoffset < 0 || staveoffset + stavecount > maxstaves || fontbase < 0 || fontbase > 255)
                scoretext.incomplete();
            readgroupblock();
            readfontblock(nfonts, fontbase);
            readstavesection(stavecount, staveoffset, fontbase, skipstave0, partial);
        }
    } catch (const Ebadfile &) {
        result = 1;
    }
    context.options = previous;
    return result;
}

void readgroupblock()
{
    // The SCORE keys ended at a "[": the GROUP block's, or the FONT block's
    // when there are no groups. An empty GROUP block is closed at once.
    Linecursor c;
    Token t = c.next();
    if (t.is(']')) return;
    if (t.quoted || !islowercaseword(t.text, "group")) {
        c.pushback(t);
        return;
    }
    std::vector<std::string> unknowngroups;
    for (;;) {
        if (t.is(']')) break;
        if (!t.quoted && islowercaseword(t.text, "group")) {
            skipto(c, "[");
            for (;;) {
                const Token e = c.next();
                if (e.is(']')) break;
                if (keyof(c, e) == k_groupdata) {
                    const std::string text = stringvalue(c, e);
                    if (findsamegroup(text) == 0) unknowngroups.push_back(text);
                } else {
                    skipvalue(c, e);
                }
            }
        }
        t = c.next();
    }
    // Groups are not taken over from files: the instrument group library
    // keeps them.
}

void readfontblock(uint8_t &nfonts, int base)
{
    (void)nfonts;
    for (int f = base + 1; f <= 255; ++f) {
        scorefonts[f].charset = 1;
        scorefonts[f].colour = 0;
        scorefonts[f].size = 8;
        scorefonts[f].style = 0;
        scorefonts[f].assigned = false;
    }
    // Font 0 is the score font whatever the base; the entries read map the rest.
    for (int i = 0; i <= 255; ++i) fontremap[i] = static_cast<uint8_t>(i == 0 ? 0 : std::min(base + i, 255));
    std::string previousname;
    Linecursor c;
    for (;;) {
        const Token t = c.next();
        if (t.is(']')) break;
        if (t.quoted || !islowercaseword(t.text, "font")) continue;
        const int i = checkedvalue(c, t, 0, 255 - base);
        Tscorefont font{true, previousname, 12, 0, 0, 1};
        skipto(c, "[");
        for (;;) {
            const Token e = c.next();
            if (e.is(']')) break;
            switch (keyof(c, e)) {
            case k_fname: font.name = stringvalue(c, e); break;
            case k_fsize: font.size = intvalue(c, e, 12); break;
            case k_fstyle: font.style = stylevalue(c, e); break;
            case k_fcharset: font.charset = static_cast<uint8_t>(intvalue(c, e, 1)); break;
            case k_fcolour: font.colour = static_cast<uint32_t>(intvalue(c, e, 0)); break;
            default: skipvalue(c, e); break;
            }
        }
        previousname = font.name;
        if (i > 0 || base == 0) {
            scorefonts[base + i] = font;
            fontremap[i] = static_cast<uint8_t>(base + i);
            if (base + i == 0) context.options->scorefont = font.name.empty() ? barnumberfont : font;
        }
    }
}

namespace {

// Whether a key belongs to the payload of a kind. Kinds share one payload
// area, so a key of another kind would set bytes this kind reads as
// something else (a flag holding 6, say): such keys are skipped.
constexpr bool keyfitskind(Key k, uint8_t kind)
{
    if (k >= k_clef && k <= k_dn8) return kind == okclef;
    if (k == k_ks || k == k_nat) return kind == okkeysig;
    if (k >= k_top && k <= k_spec) return kind == oktimesig;
    if (k >= k_btyp && k <= k_show) return kind == okbarline;
    if (k >= k_p && k <= k_xautosh) return kind == oknote;
    if (k >= k_ap && k <= k_datx) return kind == okaccidental;
    if (k >= k_relx && k <= k_lid) return kind == okline;
    if (k >= k_cdep && k <= k_cid) return kind == okcurve;
    if (k == k_rot || k == k_rep || k == k_repx || k == k_repy) return kind == oksymbol;
    if (k >= k_ntw && k <= k_adn) return kind == okarpeggiando;
    if (k == k_text || k == k_link || k == k_font || k == k_tatt || k == k_emel)
        return kind == oktext || kind == okheadertext || kind == okfootertext;
    if (k == k_hwid) return kind == okhairpin || kind == okhairpinend;
    if (k == k_high || k == k_deep || k == k_hvol || k == k_hid) return kind == okhairpin;
    if (k >= k_dtyp && k <= k_p1y) return kind == okdrawobject;
    if (k == k_dglobal) return kind == okdrawobject;
    if (k == k_fstr || k == k_ffnt || k == k_flink || k == k_fangle || k == k_fmel || k == k_fmidi ||
        k == k_fwire || k == k_fatt)
        return kind == okfulltext;
    if (k >= k_tdur && k <= k_tpercent) return kind == oktempo;
    if (k == k_cpatch1 || k == k_cpatch2) return kind == okpatch;
    return true; // header keys
}

// How an object key is read, looked up once per key: keyfitskind as one
// bit per kind and, for a key whose value goes straight into a field, the
// field. Such a value, a number, a boolean read as 0 or 1 or a duration's
// index, is cut to the field's width as an assignment to it would.
enum class Fieldvalue : uint8_t { own, number, boolean, duration };

struct Objectfield {
    uint32_t kinds = 0;
    uint8_t offset = 0;
    uint8_t size = 0;
    Fieldvalue value = Fieldvalue::own; // own: the key is read its own way
    int32_t fallback = 0;   // a number key given no value
    bool fits(uint8_t kind) const { return kind >= 32 || (kinds >> kind & 1u); }
};

#define SV_FIELD(member) offsetof(Tobjectrecord, member), sizeof(std::declval<Tobjectrecord &>().member)

struct Objectfields {
    Objectfield key[kcount] = {};
    constexpr Objectfields()
    {
        for (int k = 0; k < kcount; ++k)
            for (uint8_t kind = 0; kind < 32; ++kind)
                if (keyfitskind(static_cast<Key>(k), kind)) key[k].kinds |= 1u << kind;
        const auto field = [&](Key k, size_t offset, size_t size, Fieldvalue value, int32_t fallback) {
            if (size != 1 && size != 2 && size != 4) throw "a field no number fits";
            if (value != Fieldvalue::number && size != 1) throw "a flag or duration wider than a byte";
            key[k].offset = static_cast<uint8_t>(offset);
            key[k].size = static_cast<uint8_t>(size);
            key[k].value = value;
            key[k].fallback = fallback;
        };
        const auto number = [&](Key k, size_t offset, size_t size, int32_t fallback) {
            field(k, offset, size, Fieldvalue::number, fallback);
        };
        const auto boolean = [&](Key k, size_t offset, size_t size) {
            field(k, offset, size, Fieldvalue::boolean, 0);
        };
        const auto duration = [&](Key k, size_t offset, size_t size) {
            field(k, offset, size, Fieldvalue::duration, 0);
        };
        number(k_x, SV_FIELD(x), 0);
        number(k_y, SV_FIELD(y), 0);
        number(k_sy, SV_FIELD(sy), 254);
        number(k_gaset, SV_FIELD(gaset), 0);
        number(k_sypar1, SV_FIELD(sypar1), 0);
        number(k_sypar2, SV_FIELD(sypar2), 0);
        number(k_sypar3, SV_FIELD(sypar3), 0);
        number(k_sypar4, SV_FIELD(sypar4), 0);
        number(k_sypar5, SV_FIELD(sypar5), 0);
        number(k_sypar6, SV_FIELD(sypar6), 0);
        number(k_sypar7, SV_FIELD(sypar7), 0);
        number(k_sypar8, SV_FIELD(sypar8), 0);
        number(k_spare, SV_FIELD(spare), 0);
        number(k_omag, SV_FIELD(omag), 0);
        number(k_ttyp, SV_FIELD(ttyp), 0);
        number(k_ftyp, SV_FIELD(ttyp), 0);
        number(k_csize, SV_FIELD(clef.csize), 0);
        number(k_ks, SV_FIELD(keysig.ks), 0);
        number(k_top, SV_FIELD(timesig.top), 0);
        number(k_bot, SV_FIELD(timesig.bot), 0);
        number(k_spec, SV_FIELD(timesig.spec), 0);
        number(k_btyp, SV_FIELD(barline.btyp), 0);
        number(k_bn, SV_FIELD(barline.bn), 0);
        number(k_fbn, SV_FIELD(barline.fbn), 0);
        number(k_p, SV_FIELD(note.p), 0);
        number(k_s, SV_FIELD(note.s), 0);
        number(k_st, SV_FIELD(note.s), 0);
        number(k_dots, SV_FIELD(note.dots), 0);
        number(k_naccid, SV_FIELD(note.naccid), 0);
        number(k_nalink, SV_FIELD(note.nalink), 0);
        number(k_emp, SV_FIELD(note.emp), 0);
        number(k_stac, SV_FIELD(note.stac), 0);
        number(k_tbars, SV_FIELD(note.tbars), 0);
        number(k_head, SV_FIELD(note.head), 0);
        number(k_t_lf, SV_FIELD(note.t_lf), 0);
        number(k_t_rt, SV_FIELD(note.t_rt), 0);
        number(k_nsize, SV_FIELD(note.nsize), 0);
        number(k_b_lf, SV_FIELD(note.b_lf), 0);
        number(k_b_rt, SV_FIELD(note.b_rt), 0);
        number(k_linc, SV_FIELD(note.linc), 0);
        number(k_fbx, SV_FIELD(note.fbx), 0);
        number(k_fby, SV_FIELD(note.fby), 0);
        number(k_bar, SV_FIELD(note.bar), 0);
        number(k_ap, SV_FIELD(acc.ap), 0);
        number(k_atyp, SV_FIELD(acc.atyp), 0);
        number(k_asz, SV_FIELD(acc.asz), 0);
        number(k_datx, SV_FIELD(acc.datx), 0);
        number(k_relx, SV_FIELD(line.relx), 0);
        number(k_rely, SV_FIELD(line.rely), 0);
        number(k_ltyp, SV_FIELD(line.ltyp), 0);
        number(k_ldep, SV_FIELD(line.ldep), 1);
        number(k_seg, SV_FIELD(line.seg), 0);
        number(k_gap, SV_FIELD(line.gap), 0);
        number(k_leg, SV_FIELD(line.leg), 0);
        number(k_legdir, SV_FIELD(line.legdir), 0);
        number(k_wend, SV_FIELD(line.wend), 0);
        number(k_arrowtype, SV_FIELD(line.arrowtype), 0);
        number(k_lid, SV_FIELD(line.lid), 0);
        number(k_cdep, SV_FIELD(curve.cdep), 2);
        number(k_c_lf, SV_FIELD(curve.c_lf), 0);
        number(k_c_rt, SV_FIELD(curve.c_rt), 0);
        number(k_cminy, SV_FIELD(curve.cminy), 0);
        number(k_cmaxy, SV_FIELD(curve.cmaxy), 0);
        number(k_catt, SV_FIELD(curve.catt), 0);
        number(k_cgrad, SV_FIELD(curve.cgrad), 90);
        number(k_cid, SV_FIELD(curve.cid), 0);
        number(k_rot, SV_FIELD(symbol.rot), 0);
        number(k_rep, SV_FIELD(symbol.rep), 0);
        number(k_repx, SV_FIELD(symbol.repx), 0);
        number(k_repy, SV_FIELD(symbol.repy), 0);
        number(k_ntw, SV_FIELD(arpeggio.ntw), 0);
        number(k_link, SV_FIELD(text.link), 0);
        number(k_tatt, SV_FIELD(text.tatt), 0);
        number(k_emel, SV_FIELD(text.emel), 0);
        number(k_flink, SV_FIELD(ftext.flink), 0);
        number(k_fangle, SV_FIELD(ftext.fangle), 0);
        number(k_fmel, SV_FIELD(ftext.fmel), 0);
        number(k_fmidi, SV_FIELD(ftext.fmidi), 0);
        number(k_fwire, SV_FIELD(ftext.fwire), 0);
        number(k_fatt, SV_FIELD(ftext.fatt), 0);
        number(k_hwid, SV_FIELD(hairpin.hwid), 0);
        number(k_high, SV_FIELD(hairpin.high), 0);
        number(k_deep, SV_FIELD(hairpin.deep), 1);
        number(k_hvol, SV_FIELD(hairpin.hvol), 127);
        number(k_hid, SV_FIELD(hairpin.hid), 0);
        number(k_dtyp, SV_FIELD(draw.dtyp), 0);
        number(k_p1x, SV_FIELD(draw.p1x), 0);
        number(k_p1y, SV_FIELD(draw.p1y), 0);
        number(k_tdots, SV_FIELD(tempo.tdots), 0);
        number(k_tetyp, SV_FIELD(tempo.tetyp), 0);
        number(k_tbpm, SV_FIELD(tempo.tbpm), 0);
        number(k_tdots2, SV_FIELD(tempo.tdots2), 0);
        number(k_tpercent, SV_FIELD(tempo.tpercent), 0);
        number(k_cpatch1, SV_FIELD(patch.cpatch1), -1);
        boolean(k_up8, SV_FIELD(clef.up8));
        boolean(k_dn8, SV_FIELD(clef.dn8));
        boolean(k_nat, SV_FIELD(keysig.nat));
        boolean(k_fig1, SV_FIELD(timesig.fig1));
        boolean(k_bind, SV_FIELD(barline.bind));
        boolean(k_show, SV_FIELD(barline.show));
        boolean(k_rest, SV_FIELD(note.rest));
        boolean(k_btrem, SV_FIELD(note.btrem));
        boolean(k_strem, SV_FIELD(note.strem));
        boolean(k_white, SV_FIELD(note.white));
        boolean(k_legato, SV_FIELD(note.legato));
        boolean(k_cue, SV_FIELD(note.cue));
        boolean(k_t_ov, SV_FIELD(note.t_ov));
        boolean(k_flatb, SV_FIELD(note.flatb));
        boolean(k_singleb, SV_FIELD(note.singleb));
        boolean(k_b_bup, SV_FIELD(note.b_bup));
        boolean(k_b_bdn, SV_FIELD(note.b_bdn));
        boolean(k_boup, SV_FIELD(note.boup));
        boolean(k_bodn, SV_FIELD(note.bodn));
        boolean(k_xautosh, SV_FIELD(note.xautosh));
        boolean(k_abrk, SV_FIELD(acc.abrk));
        boolean(k_auser, SV_FIELD(acc.auser));
        boolean(k_aup, SV_FIELD(arpeggio.aup));
        boolean(k_adn, SV_FIELD(arpeggio.adn));
        boolean(k_solid, SV_FIELD(draw.solid));
        boolean(k_dwhite, SV_FIELD(draw.dwhite));
        duration(k_d, SV_FIELD(note.d));
        duration(k_tdur, SV_FIELD(tempo.tdur));
        duration(k_tdur2, SV_FIELD(tempo.tdur2));
    }
};

#undef SV_FIELD

constexpr Objectfields objectfields;

[[gnu::always_inline]] inline void setfield(Tobjectrecord &o, const Objectfield &f, int32_t value)
{
    auto *const at = reinterpret_cast<unsigned char *>(&o) + f.offset;
    if (f.size == 1) {
        *at = static_cast<unsigned char>(value);
    } else if (f.size == 2) {
        const uint16_t half = static_cast<uint16_t>(value);
        std::memcpy(at, &half, sizeof half);
    } else {
        std::memcpy(at, &value, sizeof value);
    }
}

} // namespace

namespace {

// What a kind's object holds when only its kind has been given; that of
// kind Nothing is the cleared object. Objects are set by copying these in,
// which costs a few vector moves where clearing them costs a string store.
const std::array<Tobjectrecord, objectkindcount> kindrecords = [] {
    std::array<Tobjectrecord, objectkindcount> records;
    for (int kind = 0; kind < objectkindcount; ++kind) initobjectkind(records[size_t(kind)], uint8_t(kind));
    return records;
}();

inline void setobject(Tobjectrecord &o, int kind)
{
    std::memcpy(static_cast<void *>(&o), &kindrecords[size_t(kind)], sizeof o);
}

// A stave read in place keeps its old objects until each slot is first
// written, and loses those not written when the stave's keys end: no slot
// is cleared only to be written over.
struct Staverewrite {
    Tobjectslots &slots;
    int stale;          // slots below this may hold the old stave's objects
    Tobjectset written;
    explicit Staverewrite(Tobjectslots &s) : slots(s), stale(s.used()) {}
    Staverewrite(const Staverewrite &) = delete;
    Staverewrite &operator=(const Staverewrite &) = delete;
    ~Staverewrite() { slots.settle(written); }
};

// Whether a key leaves an object fresh: see readobjectline.
constexpr bool keepsfresh(Key key)
{
    return unsigned(key - k_x) <= unsigned(k_typ - k_x) || key == k_sy;
}

// The token [start, end) of the pending line as a word for findpadded:
// unquoted, no bracket, and its first eight bytes readable.
[[gnu::always_inline]] inline bool paddedword(const Linecursor &c, size_t start, size_t end)
{
    const char *const w = c.d + start;
    return *w != '"' && !(end - start == 1 && (*w == '[' || *w == ']')) && w + sizeof(uint64_t) <= c.readable;
}

// Sets a fresh object's kind: see readobjectline.
[[gnu::always_inline]] inline void setfreshkind(Tobjectrecord &o, int kind)
{
    const Tobjectrecord &k = kindrecords[size_t(kind < 0 ? 0 : kind)];
    o.typ = k.typ;
    std::memcpy(o.payload, k.payload, sizeof o.payload);
}

// The keys of an object that follow in the pending line with their values,
// when a value is a plain decimal or a word going straight into a field,
// or the kind of a fresh object: read here as the token path reads them,
// without making tokens. Stops at anything else, which the token path then
// reads.
[[gnu::always_inline]] inline void readplainkeys(Linecursor &c, Tobjectrecord &o, bool &fresh, bool &cpatch2seen)
{
    if (!c.inplace) return;
    const char *const d = c.d;
    const uint32_t first = c.taken, count = c.count;
    uint8_t kind = o.typ;
    bool stillfresh = fresh;
    uint32_t k = first;
    while (k + 1 < count) {
        const size_t start = c.starts[k], end = c.ends[k];
        if (d + start + sizeof(uint64_t) > c.readable || (end < c.n && d[end] == ';')) break;
        const Key key = findkeypadded(d + start, end - start);
        const Objectfield &field = objectfields.key[key];
        if (!field.fits(kind)) break;
        const size_t vstart = c.starts[k + 1], vend = c.ends[k + 1];
        int32_t value;
        if (field.value == Fieldvalue::number) {
            if (!plaindecimal(d, vstart, vend, value)) break;
        } else if (field.value == Fieldvalue::duration && paddedword(c, vstart, vend)) {
            value = durationtable.findpadded(d + vstart, vend - vstart);
            if (value < 0) value = 3;
        } else if (key == k_typ && stillfresh && paddedword(c, vstart, vend)) {
            setfreshkind(o, objectkindtable.findpadded(d + vstart, vend - vstart));
            kind = o.typ;
            cpatch2seen = false;
            k += 2;
            continue;
        } else {
            break;
        }
        stillfresh = stillfresh && keepsfresh(key);
        setfield(o, field, value);
        k += 2;
    }
    if (k == first) return;
    c.taken = k;
    c.pos = c.ends[k - 1];
    fresh = stillfresh;
}

void readobjectline(Linecursor &c, Tstaverecord &stave, bool skipobject0, Staverewrite *rewrite)
{
    Token t;
    int32_t n;
    if (!c.shortdecimal(n)) {
        t = c.next();
        if (!parseint(t.text, n)) scoretext.incomplete();
    }
    if (n < 0 || n >= objectslots) scoretext.incomplete();
    skipopening(c);
    if (n == 0 && skipobject0) {
        skipto(c, "]");
        return;
    }
    Tobjectrecord &o = stave.objects[n];
    // A cleared stave prepares slots 1..maxobjects only; the others start
    // empty here, so absent keys read as their defaults there too.
    const bool outside = n == 0 || n > maxobjects;
    // Fresh: every field as initobjectkind leaves it but x, y, sy and gaset,
    // so a kind needs no clearing of the rest.
    bool fresh = outside;
    if (rewrite && !rewrite->written[size_t(n)]) {
        rewrite->written.set(size_t(n));
        if (n < rewrite->stale && !outside) setobject(o, oknothing);
        fresh = true;
    }
    if (outside) setobject(o, oknothing);
    bool cpatch2seen = false;
    for (;;) {
        readplainkeys(c, o, fresh, cpatch2seen);
        t = c.next();
        if (t.is(']')) break;
        const Key key = keyof(c, t);
        const Objectfield &field = objectfields.key[key];
        if (!field.fits(o.typ)) {
            skipvalue(c, t);
            continue;
        }
        fresh = fresh && keepsfresh(key);
        if (field.value != Fieldvalue::own) {
            setfield(o, field,
                     field.value == Fieldvalue::number    ? intvalue(c, t, field.fallback)
                     : field.value == Fieldvalue::boolean ? int32_t(boolvalue(c, t))
                                                          : int32_t(durationvalue(c, t)));
            continue;
        }
        switch (key) {
        case k_typ: {
            const int kind = wordvalue(c, t, objectkindtable);
            if (fresh) {
                setfreshkind(o, kind);
                cpatch2seen = false;
                break;
            }
            const int16_t x = o.x;
            const int32_t y = o.y;
            const uint8_t sy = o.sy, gaset = o.gaset;
            setobject(o, kind < 0 ? 0 : kind);
            o.x = x;
            o.y = y;
            o.sy = sy;
            o.gaset = gaset;
            cpatch2seen = false;
            break;
        }
        case k_tal: case k_fal: o.tal = alignmentvalue(c, t); break;
        case k_clef: o.clef.clef = clefvalue(c, t); break;
        case k_dm: o.note.dm = fractionvalue(c, t); break;
        case k_flatt: if (boolvalue(c, t)) o.note.tieatt |= tieflat; break;
        case k_dottie: if (boolvalue(c, t)) o.note.tieatt |= tiedotted; break;
        case k_invtie: if (boolvalue(c, t)) o.note.tieatt |= tieinvisible; break;
        case k_lglobal: setflagbit(o.line.lflags, boolvalue(c, t)); break;
        case k_pedpts: readpedpoints(c, t, o.line); break;
        case k_cglobal: setflagbit(o.curve.cflags, boolvalue(c, t)); break;
        case k_oglobal: setflagbit(o.gaset, boolvalue(c, t)); break;
        case k_text: o.text.text = stringvalue(c, t); break;
        case k_font: readfontnumber(c, t, o.text.font); break;
        case k_fstr: o.ftext.fstr = stringvalue(c, t); break;
        case k_ffnt: readfontnumber(c, t, o.ftext.ffnt); break;
        case k_hglobal: setflagbit(o.gaset, boolvalue(c, t)); break;
        case k_dglobal: setflagbit(o.draw.dflags, boolvalue(c, t)); break;
        case k_trel: if (boolvalue(c, t)) o.tempo.tetyp = 1; break;
        case k_cpatch2:
            o.patch.cpatch2 = intvalue(c, t, 0);
            cpatch2seen = true;
            break;
        default: skipvalue(c, t); break;
        }
    }
    if (o.typ == okpatch && !cpatch2seen) o.patch.cpatch2 = o.patch.cpatch1;
}

void readstavekeys(Linecursor &c, Tstaverecord &r, bool skipobject0, Staverewrite &rewrite)
{
    skipto(c, "[");
    for (;;) {
        const Token t = c.next();
        if (t.is(']')) return;
        // Most lines of a stave are objects, the key spelt as the writer
        // spells it: known without a search.
        const Key key = !t.quoted && t.text == "Object" ? k_object : keyof(c, t);
        switch (key) {
        case k_sy: r.sy = intvalue(c, t, INT32_MAX); break;
        case k_miny: r.miny = intvalue(c, t, INT32_MAX); break;
        case k_maxy: r.maxy = intvalue(c, t, INT32_MAX); break;
        case k_minx: r.minx = static_cast<int16_t>(intvalue(c, t, INT32_MAX)); break;
        case k_maxx: r.maxx = static_cast<int16_t>(intvalue(c, t, INT32_MAX)); break;
        case k_sname: r.sname = stringvalue(c, t); break;
        case k_pagen: {
            const uint16_t page = static_cast<uint16_t>(intvalue(c, t, 1));
            r.pagen = page == 0 ? 1 : page;
            break;
        }
        case k_pagebreak: r.pagebreak = boolvalue(c, t); break;
        case k_endsec: r.endsec = boolvalue(c, t); break;
        case k_invisible: r.invisible = boolvalue(c, t); break;
        case k_sbarn: r.sbarn = static_cast<uint16_t>(intvalue(c, t, 0)); break;
        case k_showbn: r.showbn = boolvalue(c, t); break;
        case k_ptrack_4: case k_ptrack_3: case k_ptrack_2: case k_ptrack_1: case k_ptrack0:
        case k_ptrack1: case k_ptrack2: case k_ptrack3: case k_ptrack4:
            r.ptrack[key - k_ptrack0] = static_cast<uint8_t>(intvalue(c, t, 0));
            break;
        case k_join: r.join = boolvalue(c, t); break;
        case k_bracket: r.bracket = boolvalue(c, t); break;
        case k_brackdown: r.brackdown = boolvalue(c, t); break;
        case k_brace: r.brace = boolvalue(c, t); break;
        case k_sqbrace: r.sqbrace = boolvalue(c, t); break;
        case k_bthru: r.bthru = boolvalue(c, t); break;
        case k_midiu:
            r.midiU = static_cast<uint8_t>(intvalue(c, t, 0));
            if (r.midiD == 0) r.midiD = r.midiU;
            break;
        case k_midid: r.midiD = static_cast<uint8_t>(intvalue(c, t, r.midiU)); break;
        case k_quiet: r.quiet = intvalue(c, t, 0); break;
        case k_uvol: r.uvol = boolvalue(c, t); break;
        case k_xpose: r.xpose = static_cast<int8_t>(intvalue(c, t, 0)); break;
        case k_ossia: r.ossia = boolvalue(c, t); break;
        case k_xtnl: r.xtnl = static_cast<int8_t>(intvalue(c, t, INT32_MAX)); break;
        case k_xt2: r.xt2 = boolvalue(c, t); break;
        case k_lines: r.lines = static_cast<uint8_t>(intvalue(c, t, 5)); break;
        case k_stype: r.stype = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_tabp: parsetabpitches(rawvalue(c, t), r); break;
        case k_capo: r.capo = static_cast<int8_t>(intvalue(c, t, 0)); break;
        case k_percmap: parsepercmaptext(rawvalue(c, t), r.percmap); break;
        case k_tabsize: r.tabsize = static_cast<int8_t>(intvalue(c, t, 0)); break;
        case k_size: r.size = static_cast<uint8_t>(intvalue(c, t, 0)); break;
        case k_nobj:
            r.nobj = static_cast<uint8_t>(checkedvalue(c, t, 0, objectslots - 1));
            r.objects.reserve(r.nobj + 1);
            break;
        case k_startpage: context.options->startpage = static_cast<uint16_t>(intvalue(c, t, 1)); break;
        case k_object: readobjectline(c, r, skipobject0, &rewrite); break;
        default: skipvalue(c, t); break;
        }
    }
}

} // namespace

void readobjectline(Tstaverecord &stave, bool skipobject0)
{
    Linecursor c;
    readobjectline(c, stave, skipobject0, nullptr);
}

void readstavesection(uint16_t &stavecount, int staveoffset, int fontbase, bool skipstave0, bool partial)
{
    (void)fontbase;
    const int first = partial ? 1 : 0;
    Linecursor c;
    for (int k = first; k <= stavecount; ++k) {
        skipto(c, "stave");
        const Token t = c.next();
        int32_t number;
        // A section out of order means staves are missing: the score is not whole.
        if (!parseint(t.text, number) || number != k) scoretext.incomplete();
        // A stave the table already holds is read in place: a file that
        // fails part way is refused as a whole, so nothing needs the old
        // record, and a large score is read without reallocating it.
        const bool thrownaway = skipstave0 && k == 0;
        static std::unique_ptr<Tstaverecord> scratch;
        std::unique_ptr<Tstaverecord> &slot = thrownaway ? scratch : staves[k + staveoffset];
        if (slot) initstavefields(*slot);
        else slot = newstaverecord();
        slot->lines = 5;
        {
            Staverewrite rewrite(slot->objects);
            readstavekeys(c, *slot, partial || thrownaway, rewrite);
        }
        if (thrownaway) continue;
        context.lastcomplete = k + staveoffset;
        if (context.convertsimpletexts && k + staveoffset >= 1) {
            convertsimpletexts(*slot);
            // Scores older than version 600 stored extenders unmeasured.
            if (context.fileversion < 600) updatelyricextenders(*slot);
        }
    }
}

// ---------------------------------------------------------------------------
// Whole documents

int readtaggedscoretext(std::string_view text, bool &partial, bool &istemplate, int &version, double &screenratio,
                        bool &ghbmusic, uint8_t &nfonts)
{
    fileheaderlines.clear();
    scorereaderror.clear();
    context = Readcontext{};
    context.convertsimpletexts = true;
    // The fifth character is the key letter of a scrambled text; "B".."M" plain.
    const char fifth = text.size() >= 5 ? text[4] : 'C';
    scramblekey = (fifth >= 'B' && fifth <= 'M') ? 0 : static_cast<unsigned char>(fifth);
    scoretext.view(text);
    struct Closer {
        ~Closer()
        {
            closescoretext();
            scramblekey = 0;
        }
    } closer;
    if (!scoretext.fetchline()) {
        scoretext.incompletemessage();
        return 1;
    }
    try {
        Linecursor c;
        skipto(c, "fileheader");
    } catch (const Ebadfile &) {
        return 1;
    }
    const int header = readfileheader(screenratio, version);
    if (header != 0) return header;
    double scale = 0.3;
    uint16_t count = 0;
    int result;
    try {
        {
            Linecursor c;
            skipto(c, "score");
        }
        result = readscoresection(0, true, false, nfonts, count, scale, pagesetup, scoreoptions, ghbmusic,
                                  istemplate, partial, 0);
    } catch (const Ebadfile &) {
        result = 1;
    }
    setstavescale(scale);
    if (result != 0) {
        // Only the staves read whole count.
        stavecount = static_cast<uint16_t>(std::min<int>(context.lastcomplete, count));
        return 1;
    }
    stavecount = count;
    if (!staves[0]) createstavezero();
    if (stavecount == 0) {
        stavecount = 1;
        staves[1] = newstaverecord();
        initnewstave(*staves[1], 63, 25, 75, 1);
        return 2;
    }
    return 0;
}

int readtaggedscorefile(const std::string &filename, bool &partial, bool &istemplate, int &version,
                        double &screenratio, bool &ghbmusic, uint8_t &nfonts)
{
    std::string data;
    if (readdocument(filename, data) != Tdocumentopen::ok) {
        scorereaderror = "cannot read " + filename;
        return 1;
    }
    return readtaggedscoretext(data, partial, istemplate, version, screenratio, ghbmusic, nfonts);
}

Ttaggedread readtaggedscoretext(std::string_view text)
{
    Ttaggedread r;
    r.status = readtaggedscoretext(text, r.partial, r.istemplate, r.version, r.screenratio, r.ghbmusic, r.nfonts);
    r.error = scorereaderror;
    return r;
}

Ttaggedread readtaggedscorefile(const std::string &filename)
{
    Ttaggedread r;
    r.status =
        readtaggedscorefile(filename, r.partial, r.istemplate, r.version, r.screenratio, r.ghbmusic, r.nfonts);
    r.error = scorereaderror;
    return r;
}

void resetreadwrite()
{
    closescoretext();
    fileheaderlines.clear();
    for (int i = 0; i <= 255; ++i) fontremap[i] = static_cast<uint8_t>(i);
    context = Readcontext{};
    fileheaderinfo = Tfileheaderinfo{};
    scramblekey = 0;
}

} // namespace sv
