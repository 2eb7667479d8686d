#include "interchange/abcreader.h"

#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/rounding.h"
#include "services/strings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>

namespace sv {

namespace {

// Internal characters of a rewritten music line, outside every byte value.
enum : char32_t {
    chdoublesharp = 0x100,
    chdoubleflat,
    chgreater3,
    chless3,
    chgreater2,
    chless2,
};

struct Tescape {
    std::string_view sequence;
    uint8_t result;
};

// Sequences without their backslash, in the order they are replaced.
constexpr Tescape textescapes[] = {
    {"`A", 0xC0}, {"`E", 0xC8}, {"`I", 0xCC}, {"`O", 0xD2}, {"`U", 0xD9},
    {"`a", 0xE0}, {"`e", 0xE8}, {"`i", 0xEC}, {"`o", 0xF2}, {"`u", 0xF9},
    {"'A", 0xC1}, {"'E", 0xC9}, {"'I", 0xCD}, {"'O", 0xD3}, {"'U", 0xDA}, {"'Y", 0xDD},
    {"'a", 0xE1}, {"'e", 0xE9}, {"'i", 0xED}, {"'o", 0xF3}, {"'u", 0xFA}, {"'y", 0xFD},
    {"^A", 0xC2}, {"^E", 0xCA}, {"^I", 0xCE}, {"^O", 0xD4}, {"^U", 0xDB}, {"^Y", 'Y'},
    {"^a", 0xE2}, {"^e", 0xEA}, {"^i", 0xEE}, {"^o", 0xF4}, {"^u", 0xFB}, {"^y", 'y'},
    {"\"A", 0xC4}, {"\"E", 0xCB}, {"\"I", 0xCF}, {"\"O", 0xD6}, {"\"U", 0xDC}, {"\"Y", 0x9F},
    {"\"a", 0xE4}, {"\"e", 0xEB}, {"\"i", 0xEF}, {"\"o", 0xF6}, {"\"u", 0xFC}, {"\"y", 0xFF},
    {"~A", 0xC3}, {"~O", 0xD5}, {"~N", 0xD1}, {"~a", 0xE3}, {"~o", 0xF5}, {"~n", 0xF1},
    {"oA", 0xC5}, {"oa", 0xE5},
    {"AE", 0xC6}, {"Ae", 0xC6}, {"ae", 0xE6},
    {"ss", 0xDF},
    {"O", 0xD8}, {"o", 0xF8},
    {"vZ", 0x8E}, {"vz", 0x9E},
    {"=D", 0xD0}, {"=d", 0xF0},
    {"vS", 0x8A}, {"vs", 0x9A},
    {",C", 0xC7}, {",c", 0xE7}, {"cC", 0xC7}, {"cc", 0xE7},
    {"?", 0xBF}, {"!", 0xA1},
};
static_assert(std::size(textescapes) == 72);

// A V: field (its text after the colon): the voice it names takes the clef
// the field gives, else the one it had, else the tune's first.
void switchvoice(Tabcreader &rd, const std::string &value)
{
    std::istringstream words(value);
    std::string id, settings, w;
    words >> id;
    while (words >> w) settings += w + ' ';
    if (id.empty()) return;
    rd.voiceclefs[rd.currentvoice] = rd.clef;
    Tabcclef clef;
    if (parseabcclef(settings, clef)) rd.voiceclefs[id] = clef;
    else if (!rd.voiceclefs.count(id)) rd.voiceclefs[id] = rd.voiceclefs.count("") ? rd.voiceclefs[""] : rd.clef;
    rd.currentvoice = id;
    rd.clef = rd.voiceclefs[id];
}

bool isblankorcontrol(unsigned char c)
{
    return c <= ' ';
}

std::string trimline(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && isblankorcontrol(uint8_t(s[a]))) ++a;
    while (b > a && isblankorcontrol(uint8_t(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

std::string trimmed(std::string_view s)
{
    return trimline(s);
}

std::string upper(std::string_view s)
{
    std::string r(s);
    for (char &c : r) c = char(std::toupper(uint8_t(c)));
    return r;
}

std::string withoutblanks(std::string_view s)
{
    std::string r;
    for (char c : s)
        if (c != ' ') r += c;
    return r;
}

// A whole decimal number, blanks around it allowed.
bool readnumber(std::string_view text, long &value)
{
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    const char *b = t.data(), *e = t.data() + t.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, value);
    return ec == std::errc() && p == e;
}

void replaceall(std::u32string &s, std::u32string_view from, std::u32string_view to)
{
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::u32string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::u32string widen(std::string_view s)
{
    std::u32string r;
    r.reserve(s.size());
    for (char c : s) r += char32_t(uint8_t(c));
    return r;
}

bool isnoteletter(char32_t c)
{
    return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g');
}

uint8_t times8(uint8_t v, int k)
{
    static constexpr uint8_t mult[4] = {1, 3, 7, 15};
    return uint8_t(v * mult[k & 3]);
}

uint8_t doubled8(uint8_t v, int times)
{
    for (int i = 0; i < times; ++i) v = uint8_t(v * 2);
    return v;
}

// The state of one music line.
struct Tlinestate {
    explicit Tlinestate(Tabcreader &reader) : rd(reader) {}
    Tabcreader &rd;
    std::u32string text;
    size_t i = 0;
    char32_t previous = 0;
    bool joined = false;
    bool inchord = false;
    bool chordfirst = false;
    bool grace = false;
    bool joinedbeforegrace = false;  // the join as it stood at '{'
    bool staccato = false;
    bool roll = false;
    uint8_t decoration = abcnodecoration;
    std::string annotation;
    std::vector<int> slurs;  // events that opened the slurs still open, innermost last
    int tupletp = 0, tupletq = 0, tupletleft = 0;
    int tupletnumber = 0;
    bool tupletchord = false;  // a tuplet ended on the first note of the open chord
    bool nestedtuplet = false; // a tuplet began inside another
    bool tupletended = false;  // the last tuplet's notes are all read
    bool indenominator = false;
    size_t lengthend = 0;  // just after the last digit read into a length
    bool microtonal = false;  // a microtone sign read for the next note
    int32_t microtone = 0;
    bool full = false;  // a further event found no room
    int chordopen = 0;  // the first event of the chord being read
    size_t chordend = std::u32string::npos;  // the chord's closing sign, or the last digit of its length
    uint8_t overlay = 0;       // the voice being read: 0 the line's own, n the nth overlay
    uint8_t overlaystart = 0;  // for the next event: an overlay starts there (Tabcevent)
    bool overlayanchor = false;  // "(&" read, its event not yet
    bool longoverlay = false;    // between "(&" and "&)": bar lines go on in the overlay

    char32_t at(size_t k) const { return k < text.size() ? text[k] : 0; }
    Tabcevent &current() { return rd.events[size_t(rd.eventcount)]; }
};

Tabcevent *newevent(Tlinestate &st)
{
    Tabcreader &rd = st.rd;
    if (rd.eventcount >= abcmaxevents) {
        st.full = true;
        return nullptr;
    }
    Tabcevent &e = rd.events[size_t(++rd.eventcount)];
    e = Tabcevent{};
    e.accidental = abcnoaccidental;
    e.barafter = abcnobar;
    e.decoration = abcnodecoration;
    e.tuplet = 257;
    e.lengthnum = 1;
    e.lengthden = 1;
    return &e;
}

void addnote(Tlinestate &st, char32_t c, char32_t before)
{
    Tabcreader &rd = st.rd;
    Tabcevent *e = newevent(st);
    if (!e) return;
    const bool rest = c == 'z' || c == 'Z';
    e->decoration = st.decoration;
    st.decoration = abcnodecoration;
    e->letter = rest ? 'Z' : char(std::toupper(int(c)));
    e->barrest = c == 'Z';
    e->octave = (c >= 'A' && c <= 'G') ? 4 : 5;
    e->defaultduration = rd.defaultduration;
    if (st.inchord) {
        e->chordstate = st.chordfirst ? 1 : 2;
        st.chordfirst = false;
    }
    if (!rest && st.microtonal && st.microtone != abcnoaccidental) {
        e->accidental = st.microtone;
    } else if (!rest) {
        switch (before) {
        case '=': e->accidental = 0; break;
        case '^': e->accidental = 1; break;
        case '_': e->accidental = -1; break;
        case chdoublesharp: e->accidental = 2; break;
        case chdoubleflat: e->accidental = -2; break;
        default: e->accidental = rd.keyaccidentals[size_t(e->letter - 'A')]; break;
        }
    }
    st.microtonal = false;
    // A tuplet's notes are beamed apart from the notes after them.
    if (st.tupletended && !rest && !st.grace && e->chordstate != 2) {
        st.joined = false;
        st.tupletended = false;
    }
    e->joined = st.joined;
    st.joined = true;
    e->grace = st.grace;
    e->staccato = st.staccato;
    st.staccato = false;
    e->annotation = st.annotation;
    e->roll = st.roll && rd.tildeisroll;
    st.roll = false;
    if (e->grace) {
        e->tuplet = 257;
        e->tupletnumber = 0;
    } else if (st.tupletleft > 0 || (e->chordstate == 2 && st.tupletchord)) {
        // A tuplet that ends on a chord holds the chord's further notes too.
        e->tuplet = uint16_t(st.tupletp | st.tupletq << 8);
        if (e->chordstate != 2) e->tupletnumber = uint8_t(st.tupletnumber);
        if (e->chordstate != 2 && --st.tupletleft == 0) {
            st.tupletchord = e->chordstate == 1;
            st.tupletended = true;
        }
    }
    st.indenominator = false;
    e->overlay = st.overlay;
    if (e->chordstate != 2) {
        e->overlaystart = st.overlaystart;
        e->overlayanchor = st.overlayanchor;
        st.overlaystart = 0;
        st.overlayanchor = false;
    }
}

int digitat(const Tlinestate &st, size_t k)
{
    const char32_t c = st.at(k);
    return c >= '0' && c <= '9' ? int(c - '0') : -1;
}

// A microtone sign, "^/", "_3/2", "_22/100" (a fraction of a semitone), on
// st.i: taken to the nearest quarter tone for the next note.
void readmicrotone(Tlinestate &st, int sign)
{
    size_t k = st.i + 1;
    long num = 0, den = 0;
    for (int d; (d = digitat(st, k)) >= 0 && num < 100000; ++k) num = num * 10 + d;
    if (st.at(k) != '/') return;
    for (int d; (d = digitat(st, ++k)) >= 0 && den < 100000;) den = den * 10 + d;
    if (!isnoteletter(st.at(k))) return;
    const long quarters = std::lround(2.0 * double(num ? num : 1) / double(den ? den : 2));
    static constexpr int32_t codes[4] = {abcnoaccidental, 3, 1, 4};
    st.microtonal = true;
    st.microtone = quarters >= 4 ? 2 * sign : codes[quarters] == abcnoaccidental ? abcnoaccidental : codes[quarters] * sign;
    st.i = k - 1;
}

// "(p", "(p:q", "(p:q:r", "(p::r"; st.i is on p.
void parsetuplet(Tlinestate &st)
{
    Tabcreader &rd = st.rd;
    const int p = digitat(st, st.i);
    if (p < 2) return;
    size_t k = st.i + 1;
    int q = 0, r = p;
    bool ok = true;
    if (st.at(k) == ':') {
        ++k;
        const int dq = digitat(st, k);
        if (dq >= 2) {
            q = dq;
            ++k;
            if (st.at(k) == ':') {
                ++k;
                const int dr = digitat(st, k);
                if (dr >= 2) {
                    r = dr;
                    ++k;
                } else {
                    ok = false;
                }
            }
        } else if (dq >= 0) {
            ok = false;
        } else if (st.at(k) == ':') {
            ++k;
            const int dr = digitat(st, k);
            if (dr >= 2) {
                r = dr;
                ++k;
            } else if (dr >= 0) {
                ok = false;
            }
        }
    }
    st.i = k - 1;
    st.previous = st.at(st.i);
    if (!ok) return;
    // A note holds one ratio: the outer tuplet keeps its notes, as abc2midi
    // plays them, and the inner one is left out.
    if (st.tupletleft > 0) {
        st.nestedtuplet = true;
        return;
    }
    if (q == 0) {
        switch (p) {
        case 2: case 4: case 8: q = 3; break;
        case 3: case 6: q = 2; break;
        // The meter in force where the tuplet stands, as players count it:
        // the first line's meter is on no stave yet.
        default: q = rd.meter.top > 0 && rd.meter.top % 3 == 0 ? 3 : 2; break;
        }
    }
    // ...and from the notes before them.
    st.joined = false;
    st.tupletended = false;
    ++st.tupletnumber;
    st.tupletp = p;
    st.tupletq = q;
    st.tupletleft = r;
}

void barline(Tlinestate &st, uint8_t code, size_t consumed)
{
    // ":| |:" with no note between is one barline that ends and starts a repeat.
    const uint8_t before = st.current().barafter;
    if ((before == 3 && code == 2) || (before == 4 && (code == 2 || code == 0)) || (before == 3 && code == 0))
        code = before == 3 && code == 0 ? 3 : 4;
    st.current().barafter = code;
    if (!st.longoverlay) st.overlay = st.overlaystart = 0;
    st.i += consumed;
    const int d = digitat(st, st.i + 1);
    if (d >= 1) {
        st.current().ending = uint8_t(d);
        ++st.i;
    }
    st.previous = st.at(st.i);
}

std::string narrow(std::u32string_view s)
{
    std::string r;
    for (char32_t c : s) r += c < 0x100 ? char(c) : ' ';
    return r;
}

// A chord lasts as long as its first note: the notes of one stem share one
// length. A length written after its closing bracket ("[CEG]2", "[CE]3/2",
// "[CE]/") applies to every note of the chord.
void chordlength(Tlinestate &st)
{
    Tabcreader &rd = st.rd;
    const Tabcevent *first = nullptr;
    for (int e = std::max(1, st.chordopen); e <= rd.eventcount; ++e) {
        Tabcevent &n = rd.events[size_t(e)];
        if (!n.letter || !n.chordstate) continue;
        if (!first) first = &n;
        n.lengthnum = first->lengthnum;
        n.lengthden = first->lengthden;
    }

    size_t k = st.i + 1;
    int num = 0, den = 1;
    while (k < st.text.size() && st.text[k] >= '0' && st.text[k] <= '9' && num < 100) num = num * 10 + int(st.text[k++] - '0');
    if (k < st.text.size() && st.text[k] == '/') {
        ++k;
        int written = 0;
        while (k < st.text.size() && st.text[k] >= '0' && st.text[k] <= '9' && written < 100)
            written = written * 10 + int(st.text[k++] - '0');
        den = written ? written : 2;
        while (!written && k < st.text.size() && st.text[k] == '/' && den < 64) {
            den *= 2;
            ++k;
        }
    }
    if (num == 0 && den == 1) return;
    if (num == 0) num = 1;
    for (int e = std::max(1, st.chordopen); e <= rd.eventcount; ++e) {
        Tabcevent &n = rd.events[size_t(e)];
        if (!n.letter || !n.chordstate) continue;
        n.lengthnum = uint8_t(std::min(255, n.lengthnum * num));
        n.lengthden = uint8_t(std::min(255, n.lengthden * den));
    }
    st.i = k - 1;
}

void inlinefield(Tlinestate &st)
{
    Tabcreader &rd = st.rd;
    const char32_t kind = st.at(st.i + 1);
    const size_t close = st.text.find(U']', st.i);
    const size_t end = close == std::u32string::npos ? st.text.size() : close;
    const std::string field = narrow(std::u32string_view(st.text).substr(st.i + 1, end - st.i - 1));
    int result = 0;
    // Fields before the line's first event set the stave's opening; all
    // stay in force for the lines after.
    const bool opening = rd.eventcount == 0;
    if (kind == 'K') {
        std::array<uint8_t, 3> buffer{};
        Tabcclef clef;
        const bool clefnamed = parseabcclef(field, clef);
        if (clefnamed) rd.clef = clef;
        const int8_t key = parseabckey(rd, field, result, buffer);
        if (result == 0) rd.key = key;
        if (opening) {
            rd.linestartkey = rd.key;
            rd.linestartclef = rd.clef;
        } else if (result == 0 || clefnamed) {
            if (Tabcevent *e = newevent(st)) {
                e->letter = 0;
                e->keychange = result == 0;
                e->newkey = key;
                e->clefchange = clefnamed;
                e->newclef = clef;
                e->accidental = abcnoaccidental;
            }
        }
    } else if (kind == 'L') {
        parseabclength(rd, field);
    } else {
        const Ttimesigdata m = parseabcmeter(rd, field, false, result);
        if (opening && result == 0) {
            rd.linestartmeter = rd.meter;
            rd.linestartnumerator = rd.meternumerator;
        } else if (m.top != 0 && result == 0) {
            if (Tabcevent *e = newevent(st)) {
                e->letter = 0;
                e->newmeter = m;
                e->accidental = abcnoaccidental;
            }
        }
    }
    st.i = close == std::u32string::npos ? st.i : close;
    st.previous = st.at(st.i);
}

} // namespace

std::array<uint8_t, 94> abcinitialdecorationletters()
{
    std::array<uint8_t, 94> t;
    t.fill(abcnodecoration);
    for (auto [c, sym] : {std::pair{'H', 65}, {'L', 76}, {'M', 130}, {'O', 115}, {'P', 129}, {'S', 116},
                          {'T', 166}, {'u', 126}, {'v', 127}, {'~', 136}})
        t[size_t(c - '!')] = uint8_t(sym);
    return t;
}

const std::array<Tabcdecoration, abcdecorationcount> abcdecorations = {{
    {"nil", 254, 0}, {"none", 254, 0}, {"trill", 166, 'T'}, {"fermata", 65, 'U'}, {"emphasis", 76, 'L'},
    {"lowermordent", 130, 'M'}, {"uppermordent", 129, 'P'}, {"segno", 116, 'S'}, {"coda", 115, 'O'},
    {"upbow", 126, 'u'}, {"downbow", 127, 'v'}, {"roll", 254, '~'}, {"mordent", 130, 0}, {"accent", 76, 'L'},
    {"pralltriller", 129, 0}, {"invertedmordent", 66, 0}, {"tenuto", 254, 0}, {"tenuto", 254, 0},
    {"tenuto", 254, 0}, {"0", 244, 0}, {"1", 245, 0}, {"2", 246, 0}, {"3", 247, 0}, {"4", 248, 0},
    {"5", 249, 0}, {"+", 254, 0}, {"wedge", 74, 0}, {"open", 133, 0}, {"thumb", 254, 0}, {"snap", 254, 0},
    {"turn", 136, 0}, {"breath", 125, 0}, {"D.S.", 214, 0}, {"D.C.", 213, 0}, {"p", 139, 0}, {"pp", 138, 0},
    {"mp", 140, 0}, {"mf", 141, 0}, {"f", 142, 0}, {"ff", 143, 0}, {"sf", 144, 0}, {"fz", 145, 0},
}};


namespace {

void resetunitsandaccidentals(Tabcreader &rd)
{
    rd.unitnum = 1;
    rd.unitden = 8;
    rd.defaultduration = 4;
    rd.unitgiven = false;
    rd.keyaccidentals.fill(abcnoaccidental);
    rd.clef = {};
}

} // namespace

namespace {

// As upper(a) == upper(b), without making either: a decoration's name is
// looked for through the whole table.
bool sameupper(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
    return true;
}

} // namespace

uint8_t findabcdecoration(std::string_view name)
{
    for (const Tabcdecoration &d : abcdecorations)
        if (sameupper(d.name, name)) return d.symbol;
    // Later names of the same signs.
    static constexpr std::pair<std::string_view, uint8_t> others[] = {
        {">", 76}, {"ppp", 159}, {"fff", 160}, {"sfz", 167}};
    for (const auto &[other, symbol] : others)
        if (sameupper(other, name)) return symbol;
    return abcnodecoration;
}

std::string decodeabctext(const std::string &text)
{
    if (text.find('\\') == std::string::npos) return text;
    std::string s = text;
    for (const Tescape &e : textescapes) {
        std::string from(1, '\\');
        from.append(e.sequence);
        size_t pos = 0;
        while ((pos = s.find(from, pos)) != std::string::npos) {
            s.replace(pos, from.size(), 1, char(e.result));
            pos += 1;
        }
    }
    if (s.find('\\') == std::string::npos) return s;
    std::string octal;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && std::isdigit(uint8_t(s[i + 1]))) {
            int code = 0;
            size_t k = i + 1;
            while (k < s.size() && k < i + 4 && s[k] >= '0' && s[k] <= '7') code = code * 8 + (s[k++] - '0');
            if ((code >= 32 && code <= 126) || (code >= 128 && code <= 255)) octal += char(code);
            i = k - 1;
        } else {
            octal += s[i];
        }
    }
    std::string out;
    for (size_t i = 0; i < octal.size(); ++i) {
        if (octal[i] == '\\') {
            ++i;
            continue;
        }
        out += octal[i];
    }
    return out;
}

namespace {

// The key and its mode, without blanks: "A min" and "Amin" alike. A
// further word that names no mode ("C bass", "G clef=treble") is no part
// of the key.
std::string keyandmode(const std::string &text)
{
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    if (words.empty()) return {};
    static const std::string_view modes[] = {"M", "MIN", "MAJ", "LYD", "ION", "MIX", "DOR", "AEO", "PHR", "LOC"};
    static constexpr std::string_view names = "MINORMAJORLYDIANIONIANMIXOLYDIANDORIANAEOLIANPHRYGIANLOCRIAN";
    std::string key = words[0];
    for (size_t k = 1; k < words.size(); ++k) {
        const std::string m = upper(words[k]);
        const bool letters = std::all_of(m.begin(), m.end(), [](char c) { return std::isalpha(uint8_t(c)); });
        const bool mode = k == 1 && letters &&
                          std::find(std::begin(modes), std::end(modes), m.size() == 1 ? m : m.substr(0, 3)) !=
                              std::end(modes) &&
                          (m.size() <= 3 || names.find(m) != std::string_view::npos);
        // Explicit accidentals stay with the key as written.
        if (mode || m.find_first_of("^=_") == 0) key += words[k];
    }
    return key;
}

} // namespace

int8_t parseabckey(Tabcreader &rd, const std::string &field, int &result, std::array<uint8_t, 3> &keybuffer)
{
    result = 0;
    keybuffer = {};
    rd.keyaccidentals.fill(abcnoaccidental);
    rd.pipes = false;
    // Settings written name=value (clef=alto, middle=B) name no accidental.
    std::string signs;
    {
        std::istringstream words(field);
        for (std::string w; words >> w;) {
            const size_t eq = w.find('=');
            if (eq != std::string::npos && eq > 0 && std::isalpha(uint8_t(w[eq - 1])) && w.rfind("K:", 0) != 0) continue;
            signs += w + ' ';
        }
    }
    if (signs.find_first_of("^=_") != std::string::npos) {
        std::u32string copy = widen(signs);
        replaceall(copy, U"^^", std::u32string(1, chdoublesharp));
        replaceall(copy, U"__", std::u32string(1, chdoubleflat));
        const std::pair<char32_t, int32_t> signs[] = {
            {chdoubleflat, -2}, {U'_', -1}, {U'=', 0}, {U'^', 1}, {chdoublesharp, 2}};
        for (auto [sign, value] : signs) {
            for (size_t k = 0; k + 1 < copy.size();) {
                const char32_t l = copy[k + 1] < 0x100 ? char32_t(std::toupper(int(copy[k + 1]))) : 0;
                if (copy[k] == sign && l >= 'A' && l <= 'G') {
                    rd.keyaccidentals[size_t(l - 'A')] = value;
                    copy.erase(k, 2);
                } else {
                    ++k;
                }
            }
        }
    }
    std::string rest = field;
    if (rest.size() >= 2 && std::toupper(uint8_t(rest[0])) == 'K' && rest[1] == ':') rest.erase(0, 2);
    rest = keyandmode(rest);
    if (rest.empty()) {
        result = 5;
        return 0;
    }
    std::string tonic(1, rest[0]);
    if (rest.size() > 1 && (rest[1] == '#' || rest[1] == 'b')) tonic += rest[1];
    const std::string written = rest.substr(tonic.size());
    int key = 0;
    if (tonic == "H") {
        if (written == "P") {
            rd.pipes = true;
            return 0;
        }
        if (written == "p") return int8_t(keybuffer[0] = 2);
        result = 5;
        return 0;
    }
    static const std::pair<std::string_view, int> tonics[] = {
        {"A", 3}, {"Ab", -4}, {"B", 5}, {"Bb", -2}, {"C", 0}, {"Cb", -7}, {"C#", 7}, {"D", 2}, {"Db", -5},
        {"D#", 9}, {"E", 4}, {"Eb", -3}, {"F", -1}, {"F#", 6}, {"G", 1}, {"G#", 8}, {"Gb", -6}};
    bool found = false;
    for (auto [name, value] : tonics)
        if (name == tonic) {
            key = value;
            found = true;
        }
    if (!found) {
        result = 5;
        return 0;
    }
    // The explicit accidentals are read above: they are no part of the mode.
    const std::string mode = upper(written.substr(0, written.find_first_of("^=_"))).substr(0, 3);
    static const std::pair<std::string_view, int> modes[] = {
        {"M", -3}, {"MIN", -3}, {"MAJ", 0}, {"LYD", 1}, {"ION", 0}, {"MIX", -1},
        {"DOR", -2}, {"AEO", -3}, {"PHR", -4}, {"LOC", -5}};
    for (auto [name, value] : modes)
        if (name == mode) key += value;
    if (key < -7 || key > 7) {
        showmessagebox(loadstr(msgabcimport), trimline(field) + loadstr(msgkeynotsupported), mterror, mbok);
        key = 0;
    }
    keybuffer[0] = uint8_t(int8_t(key));
    return int8_t(key);
}

bool parseabcclef(const std::string &field, Tabcclef &clef)
{
    std::string text = field;
    if (text.size() >= 2 && std::toupper(uint8_t(text[0])) == 'K' && text[1] == ':') text.erase(0, 2);
    text = text.substr(0, text.find('%'));
    std::string word;
    std::istringstream words(text);
    static const std::pair<std::string_view, uint8_t> names[] = {
        {"treble", cleftreble}, {"bass", clefbass}, {"alto", clefalto}, {"tenor", cleftenor}};
    while (words >> word) {
        std::string w;
        for (char c : word) w += char(std::tolower(uint8_t(c)));
        if (w.rfind("clef=", 0) == 0) w.erase(0, 5);
        for (auto [name, code] : names) {
            if (w.rfind(name, 0) != 0) continue;
            // A line number may follow the name, then an octave mark.
            size_t at = name.size();
            while (at < w.size() && std::isdigit(uint8_t(w[at]))) ++at;
            const std::string octave = w.substr(at);
            if (!octave.empty() && octave != "+8" && octave != "-8") continue;
            // The C clef on the fourth line is the tenor clef.
            const bool tenor = code == clefalto && w.compare(name.size(), at - name.size(), "4") == 0;
            clef = Tabcclef{uint8_t(tenor ? cleftenor : code), octave == "+8", octave == "-8"};
            return true;
        }
    }
    return false;
}

Ttimesigdata parseabcmeter(Tabcreader &rd, const std::string &field, bool first, int &result)
{
    result = 0;
    std::string value = field;
    const size_t colon = value.find(':');
    if (colon != std::string::npos && colon <= 1) value.erase(0, colon + 1);
    Ttimesigdata m{0, 0, false, 0};
    const std::string u = upper(trimmed(value));
    if (!value.empty() && std::toupper(uint8_t(value[0])) == 'N') {
        rd.meternumerator = 0;
        if (!rd.unitgiven) rd.defaultduration = 4;
        result = 2;
        rd.meter = m;
        return m;
    }
    if (u == "C" || u == "C|") {
        const bool cut = u == "C|";
        m = Ttimesigdata{uint8_t(cut ? 2 : 4), uint8_t(cut ? 2 : 4), false, uint8_t(cut ? 2 : 1)};
        rd.meternumerator = m.top;
        if (!rd.unitgiven) rd.defaultduration = 4;
    } else {
        const size_t slash = value.find('/');
        long num = 0, den = 0;
        long alone = 0;
        if (slash == std::string::npos && readnumber(trimmed(value), alone) && alone >= 1 && alone <= 255) {
            // A lone figure is shown alone; its bars are counted in halves.
            rd.meternumerator = int(alone);
            m = Ttimesigdata{uint8_t(alone), 2, true, 0};
        } else if (slash == std::string::npos) {
            result = 2;
        } else {
            const bool numok = readnumber(std::string_view(value).substr(0, slash), num) && num >= 0 && num <= 255;
            if (numok) rd.meternumerator = int(num);
            if (!numok || !readnumber(std::string_view(value).substr(slash + 1), den) || den < 1 || den > 255)
                result = 2;
            else
                m = Ttimesigdata{uint8_t(num), uint8_t(den), false, 0};
        }
    }
    rd.meter = m;
    // A metre that could not be read shows no 0/0 time signature.
    if (m.top == 0 || m.bot == 0) rd.meternumerator = 0;
    if (first && result == 0) {
        if (!rd.unitgiven)
            rd.defaultduration = (m.top == 0 || double(m.top) / m.bot >= 0.75) ? 4 : 5;
        rd.tempobeatnum = m.top % 3 == 0 ? 3 : 1;
        rd.tempobeatden = m.bot;
    }
    return m;
}

int parseabclength(Tabcreader &rd, const std::string &field)
{
    std::string value = field;
    if (value.size() >= 2 && value[1] == ':') value.erase(0, 2);
    const size_t slash = value.find('/');
    long num = 0, den = 0;
    if (slash == std::string::npos || !readnumber(std::string_view(value).substr(0, slash), num) ||
        !readnumber(std::string_view(value).substr(slash + 1), den) || num < 0 || num > 255 || den < 0 || den > 255)
        return 4;
    rd.unitnum = uint8_t(num);
    rd.unitden = uint8_t(den);
    rd.unitgiven = true;
    if (num == 2 && den == 1) {
        rd.defaultduration = 0;
        return 0;
    }
    if (num == 1) {
        static constexpr std::pair<int, uint8_t> table[] = {{1, 1}, {2, 2}, {4, 3}, {8, 4}, {16, 5}, {32, 6}, {64, 7}};
        for (auto [d, index] : table)
            if (d == den) {
                rd.defaultduration = index;
                return 0;
            }
    }
    return 4;
}

int parseabctempo(Tabcreader &rd, const std::string &field)
{
    std::string value = field;
    if (value.size() >= 2 && value[1] == ':') value.erase(0, 2);
    long n = 0;
    uint8_t a = rd.tempobeatnum, b = rd.tempobeatden;
    const size_t eq = value.find('=');
    if (eq == std::string::npos) {
        if (!readnumber(value, n) || n < 0) return 2;
    } else {
        if (!readnumber(std::string_view(value).substr(eq + 1), n) || n < 0) return 2;
        const std::string beat = trimmed(std::string_view(value).substr(0, eq));
        const size_t slash = beat.find('/');
        long ba = 0, bb = 0;
        if (slash == std::string::npos || !readnumber(std::string_view(beat).substr(0, slash), ba) ||
            !readnumber(std::string_view(beat).substr(slash + 1), bb) || ba < 1 || ba > 255 || bb < 1 || bb > 255)
            return 4;
        a = uint8_t(ba);
        b = uint8_t(bb);
    }
    if (b == 0) return 4;
    const int64_t tempo = roundeven(double(a) * double(n) * 4.0 / double(b));
    if (tempo > 65535) return 2;
    rd.tempobeatnum = a;
    rd.tempobeatden = b;
    rd.tempo = uint16_t(tempo);
    return 0;
}

int parseabcuserdef(Tabcreader &rd, const std::string &field)
{
    std::string value = field;
    if (value.size() >= 2 && value[1] == ':') value.erase(0, 2);
    value = withoutblanks(value);
    if (value.empty()) return -1;
    const char c = value[0];
    if (!((c >= 'H' && c <= 'Z') || (c >= 'h' && c <= 'w') || c == '~')) return -1;
    if (value.size() < 3 || value[1] != '=' || value[2] != '!') return -2;
    std::string name;
    for (char ch : value.substr(3))
        if (ch != '!') name += ch;
    const std::string u = upper(name);
    for (Tabcdecoration &d : rd.decorationcopy) {
        if (upper(d.name) == u) {
            d.letter = c;
            rd.decorationletters[size_t(c - '!')] = d.symbol;
            return 0;
        }
    }
    return -3;
}

int parseabcline(Tabcreader &rd, const std::string &line, int /*density: spacing is the conversion's*/,
                 Tabccharset &found)
{
    found.reset();
    if (line.size() >= 2) {
        const std::string head = upper(line.substr(0, 2));
        if (head == "W:") found.set('W');
        if (head == "V:") found.set('V');
        if (head == "P:") found.set('P');
    }
    // Only the events a parse since the last clearing can have written.
    const int dirty = std::max(rd.eventswritten, rd.eventcount);
    for (int i = 0; i <= dirty; ++i) rd.events[size_t(i)] = Tabcevent{};
    rd.events[0].barafter = abcnobar;
    rd.events[0].accidental = abcnoaccidental;
    rd.events[0].decoration = abcnodecoration;
    rd.eventcount = 0;

    Tlinestate st(rd);
    std::string cut = line.substr(0, line.find('%'));
    st.text = widen(cut);
    std::u32string &t = st.text;
    // Most lines hold few of the signs these marks open with: a mark is
    // looked for only where its first sign is (no tidying makes one).
    std::bitset<128> signs;
    for (const char32_t c : t)
        if (c < 128) signs.set(c);
    if (signs[':']) {
        replaceall(t, U":||:", U"::");
        replaceall(t, U":|]", U":|");
    }
    if (signs['[']) {
        replaceall(t, U"[|:", U"|:");
        replaceall(t, U"[|", U"||");
    }
    if (signs['^']) replaceall(t, U"^^", std::u32string(1, chdoublesharp));
    if (signs['_']) replaceall(t, U"__", std::u32string(1, chdoubleflat));
    if (signs['>']) replaceall(t, U">>>", std::u32string(1, chgreater3));
    if (signs['<']) replaceall(t, U"<<<", std::u32string(1, chless3));
    if (signs['>']) replaceall(t, U">>", std::u32string(1, chgreater2));
    if (signs['<']) replaceall(t, U"<<", std::u32string(1, chless2));
    // Ending numbers after a bar line lose their bracket; only a line with
    // a bracket right after a bar line, or a blank after, has one to lose.
    const bool barbracket = signs['['] && signs['|'] &&
                            (t.find(U"|[") != std::u32string::npos || t.find(U"| [") != std::u32string::npos);
    for (char32_t d = '1'; d <= '9' && barbracket && t.find(U'[') != std::u32string::npos; ++d) {
        const char32_t spaced[] = {'|', ' ', '[', d}, bracketed[] = {'|', '[', d}, plain[] = {'|', d};
        replaceall(t, {spaced, 4}, {bracketed, 3});
        replaceall(t, {bracketed, 3}, {plain, 2});
    }
    // A chord written right after a bar line keeps its bracket.
    auto startschord = [&](char32_t c) {
        return rd.chordchar == '[' && (isnoteletter(c) || c == 'z' || c == 'Z' || c == '^' || c == '=' || c == '_' ||
                                       c == chdoublesharp || c == chdoubleflat);
    };
    // Any field letter and colon after the bracket make an inline field, read or passed over whole.
    const auto opensfield = [&](size_t k) {
        return k + 2 < t.size() && t[k + 1] < 0x80 && std::isalpha(int(t[k + 1])) && t[k + 2] == ':';
    };
    for (size_t k = 1; k + 1 < t.size(); ++k)
        if (t[k] == '[' && t[k - 1] == '|' && !opensfield(k) && !startschord(t[k + 1]))
            t[k] = ' ';
    if (!t.empty() && t.back() == '[' && t.size() > 1 && t[t.size() - 2] == '|') t.back() = ' ';

    for (st.i = 0; st.i < t.size() && !st.full; ++st.i) {
        const char32_t c = t[st.i];
        const char32_t before = st.i > 0 ? t[st.i - 1] : 0;
        st.previous = c;
        if (isnoteletter(c)) {
            addnote(st, c, before);
            st.annotation.clear();
            continue;
        }
        // A nought only ever goes on a length already begun ("Z10", "c20").
        if ((c >= '1' && c <= '9') || (c == '0' && st.lengthend == st.i && st.i > 0)) {
            if (before == '(') {
                parsetuplet(st);
            } else if (rd.eventcount > 0 &&
                       (isnoteletter(before) || before == 'z' || before == 'Z' || before == ',' || before == '\'' ||
                        (before >= '1' && before <= '9') || before == '/' || st.lengthend == st.i)) {
                Tabcevent &e = st.current();
                const bool append = (before >= '1' && before <= '9') || st.lengthend == st.i;
                uint8_t &field = st.indenominator ? e.lengthden : e.lengthnum;
                field = append ? uint8_t(field * 10 + (c - '0')) : uint8_t(c - '0');
                st.lengthend = st.i + 1;
            }
            continue;
        }
        switch (c) {
        case 'z': case 'Z': {
            // A rest is never beamed; the note after it joins the note
            // before it only when nothing parted the rest from that note.
            const bool joined = st.joined;
            st.joined = false;
            addnote(st, c, before);
            st.joined = joined;
            // The rest carries its chord name; the next note has its own.
            st.annotation.clear();
            break;
        }
        // "(," and "('" set a slur below or above, not an octave.
        case ',': if (before != '(') st.current().octave -= 1; break;
        case '\'': if (before != '(') st.current().octave += 1; break;
        case '-':
            // After the chord, the tie holds every note of it.
            if (st.chordend != std::u32string::npos && st.chordend + 1 == st.i) {
                for (int e = std::max(1, st.chordopen); e <= rd.eventcount; ++e)
                    if (rd.events[size_t(e)].letter) rd.events[size_t(e)].tie = true;
            } else {
                st.current().tie = true;
            }
            break;
        case ' ': st.joined = false; break;
        // Grace notes stand aside: the notes either side of them keep
        // the join they had, so a beam runs across the graces.
        case '{':
            st.grace = true;
            st.joinedbeforegrace = st.joined;
            break;
        case '}':
            st.grace = false;
            st.joined = st.joinedbeforegrace;
            break;
        case '[': {
            const char32_t n1 = st.at(st.i + 1);
            if (st.at(st.i + 2) == ':' && (n1 == 'K' || n1 == 'L' || n1 == 'M')) {
                inlinefield(st);
            } else if (opensfield(st.i)) {
                // A field the import does not take: its text is no music.
                if (n1 == 'P' || n1 == 'V' || n1 == 'W') found.set(uint8_t(n1));
                const size_t close = t.find(U']', st.i);
                if (n1 == 'V') {
                    const size_t end = close == std::u32string::npos ? t.size() : close;
                    const Tabcclef was = rd.clef;
                    switchvoice(rd, narrow(std::u32string_view(t).substr(st.i + 3, end - st.i - 3)));
                    const bool changed = was.clef != rd.clef.clef || was.up8 != rd.clef.up8 || was.dn8 != rd.clef.dn8;
                    if (rd.eventcount == 0) {
                        rd.linestartclef = rd.clef;
                    } else if (changed) {
                        if (Tabcevent *e = newevent(st)) {
                            e->letter = 0;
                            e->clefchange = true;
                            e->newclef = rd.clef;
                            e->accidental = abcnoaccidental;
                        }
                    }
                }
                st.i = close == std::u32string::npos ? t.size() : close;
            } else if (rd.chordchar == '[') {
                st.inchord = true;
                st.chordfirst = true;
                st.chordopen = rd.eventcount + 1;
            }
            break;
        }
        case ']':
            if (rd.chordchar == '[' && st.inchord) {
                st.inchord = false;
                st.tupletchord = false;
                chordlength(st);
                st.chordend = st.i;
            }
            break;
        case '+':
            if (rd.chordchar == '+') {
                st.inchord = !st.inchord;
                st.chordfirst = st.inchord;
                if (st.inchord) {
                    st.chordopen = rd.eventcount + 1;
                } else {
                    chordlength(st);
                    st.chordend = st.i;
                }
                st.tupletchord = false;
            } else if (const size_t close = t.find(U'+', st.i + 1); close != std::u32string::npos) {
                // "+1+", "+trill+": a decoration written between plus signs.
                const uint8_t sym = findabcdecoration(narrow(std::u32string_view(t).substr(st.i + 1, close - st.i - 1)));
                if (sym != abcnodecoration) st.decoration = sym;
                st.i = close;
            } else if (rd.decorationletters['+' - '!'] != abcnodecoration) {
                st.decoration = rd.decorationletters['+' - '!'];
            }
            break;
        case '~':
            if (rd.tildeisroll)
                st.roll = true;
            else
                st.decoration = 136;
            break;
        case '!': {
            // A decoration's name holds no blank or bar line: a '!' that
            // closes none (a line end marked '!') is passed over, and the
            // music after it is read.
            const size_t close = t.find_first_of(U"! |", st.i + 1);
            if (close == std::u32string::npos || t[close] != '!') break;
            const uint8_t sym = findabcdecoration(narrow(std::u32string_view(t).substr(st.i + 1, close - st.i - 1)));
            if (sym != abcnodecoration) st.decoration = sym;
            st.i = close;
            break;
        }
        case '.': st.staccato = true; break;
        case '>': st.current().greater = 1; break;
        case chgreater2: st.current().greater = 2; break;
        case chgreater3: st.current().greater = 3; break;
        case '<': st.current().less = 1; break;
        case chless2: st.current().less = 2; break;
        case chless3: st.current().less = 3; break;
        case '/':
            // "{/" marks an acciaccatura, not a length.
            if (before == '{') break;
            st.current().lengthden = uint8_t(st.current().lengthden * 2);
            st.indenominator = true;
            break;
        case '(':
            if (st.at(st.i + 1) == '&') {
                // "(&": the overlays up to "&)" start here and may run over bar lines.
                st.overlayanchor = st.longoverlay = true;
                ++st.i;
                break;
            }
            // "(3" opens a tuplet, not a slur.
            if (!(st.at(st.i + 1) >= '1' && st.at(st.i + 1) <= '9')) st.slurs.push_back(rd.eventcount + 1);
            break;
        case '&':
            st.joined = false;
            if (st.at(st.i + 1) == ')') {
                // "&)": the line's own voice goes on where it stopped.
                st.overlay = st.overlaystart = 0;
                st.longoverlay = false;
                ++st.i;
                break;
            }
            // Each '&' sets the time back to its bar's start: a further voice.
            if (st.overlay < 255) ++st.overlay;
            st.overlaystart = st.longoverlay ? 2 : 1;
            break;
        case ')': {
            Tabcevent &closing = st.current();
            if (st.slurs.empty()) {
                if (rd.slurscarried > 0 && rd.eventcount > 0) {
                    --rd.slurscarried;
                    ++closing.slursin;
                }
                break;
            }
            const uint8_t opening = uint8_t(std::min(st.slurs.back(), abcmaxevents));
            st.slurs.pop_back();
            if (!closing.slurstart) closing.slurstart = opening;
            else if (!closing.slurouter) closing.slurouter = opening;
            break;
        }
        case '|': {
            st.joined = false;
            const char32_t n = st.at(st.i + 1);
            if (n == ':') barline(st, 2, 1);
            else if (n == '|') barline(st, 1, 1);
            else if (n == ']') barline(st, 5, 1);
            else if (n >= '1' && n <= '9') barline(st, 0, 0);
            else barline(st, 0, 0);
            break;
        }
        case ':': {
            st.joined = false;
            const char32_t n = st.at(st.i + 1);
            if (n == ':') barline(st, 4, 1);
            else if (n == '|') barline(st, 3, 1);
            else {
                const int d = digitat(st, st.i + 1);
                if (d >= 1) {
                    st.current().ending = uint8_t(d);
                    ++st.i;
                }
            }
            break;
        }
        case '"': {
            const size_t close = t.find(U'"', st.i + 1);
            const size_t end = close == std::u32string::npos ? t.size() : close;
            // One text a note: a chord name before all, else the first.
            const std::string text = narrow(std::u32string_view(t).substr(st.i + 1, end - st.i - 1));
            const bool chordname = text.empty() || std::string_view("<>@^_").find(text[0]) == std::string_view::npos;
            if (st.annotation.empty() || chordname) st.annotation = text.substr(0, 10);
            st.i = end;
            break;
        }
        case '^': case '_':
            readmicrotone(st, c == '^' ? 1 : -1);
            break;
        case '=': case chdoublesharp: case chdoubleflat:
            break;
        case 'P': case 'V': case 'W':
            // A part, voice or words field written into the line ends its
            // music; the letter alone is a decoration like any other.
            if (st.at(st.i + 1) == ':') {
                st.i = t.size();
                break;
            }
            [[fallthrough]];
        default:
            if (c >= '!' && c <= '~' && rd.decorationletters[size_t(c - '!')] != abcnodecoration)
                st.decoration = rd.decorationletters[size_t(c - '!')];
            break;
        }
    }
    if (st.full) ++rd.eventsdropped;
    if (st.nestedtuplet) found.set('(');
    // Slurs left open run on into the next line, and no further.
    rd.slursopen.clear();
    for (const int e : st.slurs)
        if (e >= 1 && e <= rd.eventcount) rd.slursopen.push_back(e);
    rd.slurscarried = int(rd.slursopen.size());

    // The events of the chord (or the lone note) that holds event k.
    const auto chordof = [&rd](int k) {
        int from = k, to = k;
        while (from > 1 && rd.events[size_t(from)].chordstate == 2) --from;
        while (to < rd.eventcount && rd.events[size_t(to + 1)].chordstate == 2) ++to;
        return std::pair{from, to};
    };
    for (int k = 1; k < rd.eventcount; ++k) {
        const Tabcevent &a = rd.events[size_t(k)];
        if (!a.greater && !a.less) continue;
        // A broken rhythm pairs a note or chord with the next one that takes
        // time, past its graces.
        int next = k + 1;
        while (next < rd.eventcount && rd.events[size_t(next)].grace && !a.grace) ++next;
        const auto [afrom, ato] = chordof(k);
        const auto [bfrom, bto] = chordof(next);
        const int greater = a.greater, less = a.less;
        for (int i = afrom; i <= ato; ++i) {
            Tabcevent &e = rd.events[size_t(i)];
            e.lengthnum = times8(e.lengthnum, greater);
            e.lengthden = doubled8(doubled8(e.lengthden, greater), less);
        }
        for (int i = bfrom; i <= bto && i > ato; ++i) {
            Tabcevent &e = rd.events[size_t(i)];
            e.lengthnum = times8(e.lengthnum, less);
            e.lengthden = doubled8(doubled8(e.lengthden, greater), less);
        }
    }
    rd.eventswritten = rd.eventcount;
    return rd.eventcount;
}

int parseabc(Tabcreader &rd, const std::vector<std::string> &lines, int density, std::string &title,
             Tabccharset &unsupported, const Tabcsink &sink)
{
    resetunitsandaccidentals(rd);
    for (auto &f : rd.infofields) f.clear();
    rd.subtitles.clear();
    rd.composers.clear();
    title.clear();
    rd.decorationcopy = abcdecorations;
    rd.firstline = true;
    rd.eventsdropped = 0;
    rd.slursopen.clear();
    rd.slurscarried = 0;
    rd.voiceclefs.clear();
    rd.currentvoice.clear();
    rd.musictrace = {};
    rd.musictrace.lines = int(lines.size());
    int result = 0;
    bool bodystarted = false;
    bool musicmade = false;
    std::string blockend;  // "%%endtext", "%%endsvg" ... while inside such a block

    for (size_t n = 0; n < lines.size(); ++n) {
        const int linenumber = int(n) + 1;
        // Each written line holds at most 255 characters; a line continued
        // over several is read whole.
        const auto written = [&lines](size_t k) { return trimline(std::string_view(lines[k]).substr(0, 255)); };
        std::string line = written(n);
        // The lines of a text, PostScript or SVG block are no music.
        if (blockend.empty() && line.rfind("%%begin", 0) == 0 && line.size() > 7 && std::isalpha(uint8_t(line[7])))
            blockend = "%%end" + line.substr(7, line.find_first_of(" \t", 7) - 7);
        if (!blockend.empty()) {
            if (line.rfind(blockend, 0) == 0) blockend.clear();
            continue;
        }
        // A field is a letter and a colon: a line opening with "::" or ":|"
        // is music that begins with a repeat.
        const auto isfield = [](const std::string &l) {
            return l.size() >= 2 && l[1] == ':' && (std::isalpha(uint8_t(l[0])) || l[0] == '+');
        };
        // A backslash continues the line even with a comment after it.
        const auto continued = [](std::string &l) {
            // "\%" is a percent sign, no comment.
            size_t comment = l.find('%');
            while (comment != std::string::npos && comment > 0 && l[comment - 1] == '\\') comment = l.find('%', comment + 1);
            const std::string head = trimline(std::string_view(l).substr(0, comment));
            if (head.empty() || head.back() != '\\' || l[0] == '%') return false;
            l = head;
            l.pop_back();
            return true;
        };
        while (continued(line)) {
            // Comments between continued lines are passed over; a field line
            // is never music: a key, length or metre change goes on in the
            // line where it stands, other fields are taken as they are.
            size_t next = n + 1;
            while (next < lines.size()) {
                const std::string l = trimline(lines[next]);
                if (l.rfind('%', 0) == 0) {
                    ++next;
                } else if (isfield(l) && !isfield(line) && next + 1 < lines.size()) {
                    const char letter = char(std::toupper(uint8_t(l[0])));
                    if (std::string_view("KLM").find(letter) != std::string_view::npos)
                        line += "[" + std::string(1, letter) + ":" + trimline(l.substr(2, l.find('%') - 2)) + "]";
                    else if (std::string_view("PVW").find(letter) != std::string_view::npos)
                        unsupported.set(uint8_t(letter));
                    ++next;
                } else {
                    break;
                }
            }
            if (next >= lines.size() || isfield(trimline(lines[next]))) break;
            n = next;
            line += written(n);
        }
        line = decodeabctext(line);
        line.erase(std::remove(line.begin(), line.end(), '\\'), line.end());
        // A blank line ends the tune once its body has begun.
        if (line.empty() && bodystarted) {
            if (std::any_of(lines.begin() + ptrdiff_t(n) + 1, lines.end(),
                            [](const std::string &l) { return !trimline(l).empty(); }))
                rd.musictrace.blankend = linenumber;
            break;
        }
        if (line.empty() || line[0] == '%') continue;

        if (isfield(line)) {
            const char letter = char(std::toupper(uint8_t(line[0])));
            if (std::string_view("MLKQ").find(letter) != std::string_view::npos)
                line = trimline(line.substr(0, line.find('%')));
            if (letter == 'K') {
                bodystarted = true;
                rd.musictrace.keyline = linenumber;
            }
            const std::string value = line.substr(2);
            static constexpr std::string_view stored = "TCGZAORDBF";
            switch (letter) {
            case 'C':
                if (!trimline(value).empty()) rd.composers.push_back(trimline(value));
                if (!rd.infofields[abcC].empty()) break;
                [[fallthrough]];
            case 'A': case 'B': case 'D': case 'F': case 'G': case 'O': case 'R': case 'Z':
                rd.infofields[stored.find(letter)] = value;
                break;
            case 'T':
                if (!rd.infofields[abcT].empty()) {
                    rd.subtitles.push_back(trimline(value));
                    break;
                }
                rd.infofields[abcT] = value;
                title = value;
                break;
            case 'K': {
                std::array<uint8_t, 3> buffer{};
                rd.key = parseabckey(rd, line, result, buffer);
                parseabcclef(line, rd.clef);
                break;
            }
            case 'L': result = parseabclength(rd, line); break;
            case 'M': parseabcmeter(rd, line, rd.firstline, result); break;
            case 'Q': result = parseabctempo(rd, line); break;
            case 'U': result = parseabcuserdef(rd, line); break;
            case 'X': {
                long number = 0;
                if (readnumber(value, number) && number >= INT32_MIN && number <= INT32_MAX) {
                    rd.tunenumber = int(number);
                    result = 0;
                } else {
                    result = 1;
                }
                if (sink.discardstaves) sink.discardstaves();
                if (musicmade) rd.musictrace.newtune = linenumber;
                musicmade = false;
                rd.slurscarried = 0;
                resetunitsandaccidentals(rd);
                rd.voiceclefs.clear();
                rd.currentvoice.clear();
                break;
            }
            case 'V':
                switchvoice(rd, value);
                unsupported.set(uint8_t(letter));
                break;
            case 'P': case 'W':
                unsupported.set(uint8_t(letter));
                break;
            default:
                break;
            }
            continue;
        }

        bodystarted = true;
        rd.linestartmeter = rd.meter;
        rd.linestartnumerator = rd.meternumerator;
        rd.linestartkey = rd.key;
        rd.linestartclef = rd.clef;
        Tabccharset found;
        if (parseabcline(rd, line, density, found) > 0) {
            unsupported |= found;
            if (sink.musicline) sink.musicline(rd.firstline);
            rd.firstline = false;
            musicmade = true;
        } else if (rd.musictrace.emptycount++ == 0) {
            rd.musictrace.emptyline = linenumber;
            rd.musictrace.emptytext = line;
        }
    }
    return result;
}

} // namespace sv
