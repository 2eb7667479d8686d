#include "interchange/abcexport.h"

#include "interchange/abclinetext.h"
#include "interchange/abcreader.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/notecolumns.h"
#include "model/objectpoints.h"
#include "model/objects.h"
#include "model/systems.h"
#include "model/pitch.h"
#include "model/stavelookups.h"
#include "model/tempo.h"
#include "operations/curves.h"
#include "operations/performancetiming.h"
#include "operations/playbackprep.h"
#include "operations/texttypes.h"
#include "print/pdflib.h"
#include "services/library1.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>

namespace sv {

namespace {

uint8_t meternumerator(uint32_t meter) { return uint8_t(meter & 0xFF); }
uint8_t meterdenominator(uint32_t meter) { return uint8_t((meter >> 8) & 0xFF); }
uint8_t meterfig1(uint32_t meter) { return uint8_t((meter >> 16) & 0xFF); }
uint8_t meterspecial(uint32_t meter) { return uint8_t(meter >> 24); }

bool isnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

bool istext(const Tobjectrecord &o) { return o.typ == oktext || o.typ == okfulltext; }

// Chord names are transposable texts.
bool ischordname(const Tobjectrecord &o) { return istext(o) && (textflagsof(o) & tatransposable); }

// Lyrics and the numbers of first- and second-time bars name no tune.
bool istitletext(const Tobjectrecord &o)
{
    return istext(o) && !ischordname(o) && !(textflagsof(o) & tacontinuation) && o.ttyp != ttlyrics
           && o.ttyp != ttrepeatnum;
}

// Internal codes for sharp, natural and flat, and the hard blank.
std::string abctextof(std::string t)
{
    std::string out;
    for (char c : t) {
        if (c == char(27)) out += '#';
        else if (c == char(28)) out += '=';
        else if (c == char(29)) out += 'b';
        else if (c == char(30) || c == '\r' || c == '\n') out += ' ';
        else out += c;
    }
    return out;
}

constexpr uint8_t multibarrest = 137;  // the symbol of a rest of several bars

// Divisible by every tuplet and dot used.
constexpr long long abcwhole = 1920LL * 9 * 7 * 11 * 13;

long long barlength(uint32_t meter)
{
    const int num = meternumerator(meter), den = meterfig1(meter) ? 1 : meterdenominator(meter);
    return den ? abcwhole * num / den : abcwhole;
}

// A root, its sharp or flat, a quality of letters, digits and signs, and a
// bass note after '/': what ABC players read as a chord.
bool isabcchordname(const std::string &t)
{
    auto root = [&](size_t &i) {
        if (i >= t.size() || t[i] < 'A' || t[i] > 'G') return false;
        ++i;
        if (i < t.size() && (t[i] == '#' || t[i] == 'b')) ++i;
        return true;
    };
    size_t i = 0;
    if (!root(i)) return false;
    while (i < t.size() && t[i] != '/') {
        const char c = t[i++];
        if (!std::isalnum(uint8_t(c)) && c != '+' && c != '-' && c != '(' && c != ')') return false;
    }
    if (i < t.size()) {
        ++i;
        if (!root(i)) return false;
    }
    return i == t.size();
}

// A length as a multiple of the unit, as ABC writes it.
std::string abcunitstext(long long length, int unit)
{
    const long long unitlength = (2 * abcwhole) >> unit;
    const long long g = std::gcd(length, unitlength);
    const long long num = g ? length / g : 0, den = g ? unitlength / g : 1;
    if (den == 1) return num == 1 ? std::string() : std::to_string(num);
    return (num == 1 ? std::string() : std::to_string(num)) + "/" + std::to_string(den);
}

// Invisible rests filling a length, each of a length a note can have.
std::string abcrests(long long length, int unit)
{
    const long long unitlength = (2 * abcwhole) >> unit;
    long long den = unitlength / std::gcd(length, unitlength);
    std::string out;
    if (den & (den - 1)) return " x" + abcunitstext(length, unit);
    // The pieces are powers of two of the smallest one; a piece is taken
    // only when it fits, tested by division so that nothing overflows.
    const long long smallest = unitlength / den;
    for (long long piece = 1LL << 62; piece && length > 0; piece >>= 1) {
        if (piece > length / smallest) continue;
        out += " x" + abcunitstext(piece * smallest, unit);
        length -= piece * smallest;
    }
    return out;
}

struct Tborrowedbar {
    int32_t x;
    uint8_t btyp;
    int ending;
};

// The ending number that starts at each bar line of a stave (by object).
std::vector<int> endingsatbars(const Tscore &score, uint16_t s)
{
    const Tstaverecord &r = *score.staves[s];
    std::vector<int> out(size_t(objectslots), 0);
    for (int k = 1; k <= lastobject(r); ++k) {
        const int32_t x0 = voltabracketstart(score, s, k);
        if (x0 < 0) continue;
        // The bracket's number: a digit symbol or a text ("2", "2.") at its start.
        int number = 0;
        for (int j = 1; j <= lastobject(r) && !number; ++j) {
            const Tobjectrecord &o = r.objects[j];
            if (o.x < x0 - 4 || o.x > x0 + 30) continue;
            if (o.typ == oksymbol && isdigitsymbol(o.sy)) number = std::max(1, digitsymbolvalue(o.sy));
            else if (istext(o)) {
                const std::string t = rawobjecttext(score, s, j);
                size_t digits = 0;
                while (digits < t.size() && digits < 4 && std::isdigit(uint8_t(t[digits]))) ++digits;
                if (digits) number = std::max(1, std::stoi(t.substr(0, digits)));
            }
        }
        if (!number) number = 1;
        int bar = 0;
        for (int j = 1; j <= lastobject(r); ++j)
            if (r.objects[j].typ == okbarline && r.objects[j].x <= x0 && (!bar || r.objects[j].x >= r.objects[bar].x))
                bar = j;
        out[size_t(bar)] = number;
    }
    return out;
}

const char *bartext(uint8_t btyp)
{
    switch (btyp) {
    case 1: case 7: return " ||";
    case 2: return " |:";
    case 3: return " :|";
    case 4: return " ::";
    case 5: return " |]";
    default: return " |";
    }
}

const char *const clefnames[8] = {"treble", "bass", "alto", "tenor", "clef=none", "clef=perc", "clef=perc", "grand"};

// A MIDI key as an ABC note, its accidental written out.
std::string midikeytext(int key)
{
    static const char *const names[12] = {"=C", "^C", "=D", "^D", "=E", "=F", "^F", "=G", "^G", "=A", "^A", "=B"};
    std::string out = names[key % 12];
    const int octave = key / 12 - 5;
    if (octave >= 1) out.back() = char(std::tolower(uint8_t(out.back())));
    for (int o = octave; o > 1; --o) out += '\'';
    for (int o = octave; o < 0; ++o) out += ',';
    return out;
}

// A place where a stave's line may break.
struct Tbarcut {
    size_t at;   // just after a bar line
    int notes;   // notes and rests before it
};

// The x of the notes a fermata holds: on every stave of the system, where
// a fermata of one of its staves stands within 15 units of that stave's
// nearest note, as the performance holds them twice as long.
std::set<int32_t> fermatanotes(const Tscore &score, uint16_t s)
{
    std::set<int32_t> out;
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    for (uint16_t t = first; t <= last && t <= score.stavecount; ++t) {
        if (!score.staves[t]) continue;
        const Tstaverecord &r = *score.staves[t];
        for (int i = 1; i <= lastobject(r); ++i) {
            const Tobjectrecord &f = r.objects[i];
            if (f.typ != oksymbol || (f.sy != 65 && f.sy != 66)) continue;
            int nearest = 0;
            for (int j = 1; j <= lastobject(r); ++j)
                if (isnote(r.objects[j]) && (!nearest || std::abs(r.objects[j].x - f.x) < std::abs(r.objects[nearest].x - f.x)))
                    nearest = j;
            if (nearest && std::abs(r.objects[nearest].x - f.x) < 15) out.insert(r.objects[nearest].x);
        }
    }
    return out;
}

// A stave whose two parts sound apart somewhere (a long note under
// shorter ones): which part each object belongs to and when each note
// starts, in 1/abcwhole from the system's start, as the performance times
// them. Where the parts move together the performance hears one part, the
// upper, and so are they written.
struct Tstaveparts {
    bool two = false;
    std::vector<int8_t> part;                        // by object: 0 upper, 1 lower
    std::vector<long long> start;                    // by object; -1 not timed
    std::vector<std::pair<int32_t, long long>> ends;  // x and end of each note or rest timed
};

// The parts of staves first..last, one system, by stave.
std::map<uint16_t, Tstaveparts> systemparts(const Tscore &score, uint16_t first, uint16_t last)
{
    std::map<uint16_t, Tstaveparts> out;
    Ttimingoptions options;
    options.proximity = score.scoreoptions.proximity;
    std::vector<Ttimedevent> events;
    const Tplaystaves w(score, first, last);
    walkperformanceevents(w, first, last, options, events);
    Tperformancecolumns grid;
    timeperformanceevents(events, options.proximity, grid);
    // A rest beside a note of its part rests in the other part.
    const auto isrest = [&score](const Ttimedevent &e) {
        const Tobjectrecord &o = score.staves[e.stave]->objects[e.object];
        return e.object && o.typ == oknote && o.note.rest;
    };
    std::set<std::pair<int32_t, int32_t>> sounding;  // key, voice of each note
    for (const Ttimedevent &e : events)
        if (e.object && !isrest(e)) sounding.insert({e.key, e.voice});
    for (Ttimedevent &e : events)
        if (isrest(e) && sounding.count({e.key, e.voice})) e.voice = e.voice == 2 * e.stave ? 2 * e.stave - 1 : 2 * e.stave;
    const auto units = [](double crotchets) { return std::llround(crotchets * double(abcwhole) / 4); };
    // The lengths starting at each x of a stave, and whether the lower part has one.
    std::map<std::pair<uint16_t, int32_t>, std::pair<double, double>> lengths;
    std::set<std::pair<uint16_t, int32_t>> lower;
    for (const Ttimedevent &e : events) {
        Tstaveparts &p = out[e.stave];
        if (p.part.empty()) {
            p.part.assign(size_t(objectslots), -1);
            p.start.assign(size_t(objectslots), -1);
        }
        p.ends.push_back({e.key % 10000, units(e.start + e.length)});
        if (!e.object) continue;
        p.part[e.object] = e.voice == 2 * e.stave ? 1 : 0;
        p.start[e.object] = units(e.start);
        const auto at = std::pair{e.stave, e.key};
        const auto [range, fresh] = lengths.try_emplace(at, e.length, e.length);
        range->second = {std::min(range->second.first, e.length), std::max(range->second.second, e.length)};
        if (e.voice == 2 * e.stave) lower.insert(at);
    }
    // Parts that start every note together with one length are one chord
    // after another, as ABC writes them ("[cc]"): only parts that part
    // somewhere are written apart.
    for (const auto &at : lower)
        if (lengths[at].second - lengths[at].first > 1e-6) out[at.first].two = true;
    // A lower note while the upper part is silent is the upper part's.
    for (uint16_t s = first; s <= last; ++s) {
        const auto p = out.find(s);
        if (p == out.end() || !p->second.two) continue;
        std::vector<const Ttimedevent *> upper;
        for (const Ttimedevent &e : events)
            if (e.stave == s && e.object && e.voice != 2 * s) upper.push_back(&e);
        for (const Ttimedevent &e : events) {
            if (e.stave != s || !e.object || e.voice != 2 * s) continue;
            const bool alone = std::none_of(upper.begin(), upper.end(), [&e](const Ttimedevent *u) {
                return u->start < e.start + e.length - 1e-6 && e.start < u->start + u->length - 1e-6;
            });
            if (alone) p->second.part[e.object] = 0;
        }
    }
    // Graces and the notes the walk passes over go with the next part note.
    for (auto &[s, p] : out) {
        int8_t next = 0;
        for (int k = lastobject(*score.staves[s]); k >= 1; --k) {
            if (p.part[size_t(k)] >= 0) next = p.part[size_t(k)];
            else p.part[size_t(k)] = next;
        }
    }
    return out;
}

// One stave line's working state.
struct Tlinewriter {
    const Tscore &score;
    uint16_t s;
    const Tstaverecord &r;
    int unit;
    std::string line;
    std::bitset<256> chord;      // stave positions + 128
    std::bitset<256> unison;     // positions of the chord that hold two notes
    int lastnote = 0;
    bool rest = false;
    int32_t lastx = -INT32_MAX;
    bool joined = false;
    bool previousgrace = false;
    std::set<int> secondofbroken;
    std::vector<int> broken;     // per object: the broken-rhythm value
    std::vector<int> chordtext;  // per object: the chord-name text attached, 0 none
    std::map<int, int> accidentals;  // stave position -> accidental code, until its note is written
    std::set<int32_t> held;          // x of the notes a fermata holds
    std::set<int32_t> slurstarts, slurends;  // x of the notes a slur begins or ends on
    int countdown = 0;
    uint32_t tupletmeter = packtimesig(4, 4);
    uint32_t meter = packtimesig(4, 4);
    uint8_t clef = cleftreble;
    long long time = 0;          // in 1/abcwhole of a whole note
    bool barused = false;        // a note or rest since the last bar line
    bool anybar = false;
    int ending = 0;              // the ending begun since the last repeat sign
    int events = 0;              // notes and rests written
    std::vector<Tbarcut> cuts;   // bar lines with no tuplet or ending across them
    // One part of a stave of two (0 upper, 1 lower), or -1 the whole stave.
    int part = -1;
    const Tstaveparts *parts = nullptr;
    long long barend = 0;        // where the music before the last bar line ends

    Tlinewriter(const Tscore &owner, uint16_t stave, int u) : score(owner), s(stave), r(*owner.staves[stave]), unit(u)
    {
        broken.assign(size_t(objectslots), 0);
        chordtext.assign(size_t(objectslots), 0);
        held = fermatanotes(score, stave);
    }

    bool grace(int k) const { return r.objects[k].note.nsize == 1; }
    bool mine(int k) const { return part < 0 || parts->part[size_t(k)] == part; }

    // A part waits, unseen, until its note starts.
    void waituntil(long long when)
    {
        // Less than a 2048th is the timing's rounding.
        if (part < 0 || when - time <= abcwhole / 2048) return;
        line += abcrests(when - time, unit);
        time = when;
    }
    // When the part's next note (past graces) starts; -1 not known.
    long long startat(int k) const
    {
        for (int j = k; j <= lastobject(r); ++j)
            if (r.objects[j].typ == oknote && mine(j) && !grace(j)) return parts->start[size_t(j)];
        return -1;
    }
    // Where the stave's music before x ends.
    long long endbefore(int32_t x) const
    {
        long long end = 0;
        for (const auto &[at, e] : parts->ends)
            if (at < x) end = std::max(end, e);
        return end;
    }

    int tupletrun(int n) const
    {
        const uint16_t ratio = reduceratio(r.objects[n].note.dm);
        int count = 0;
        int32_t prevx = -INT32_MAX;
        // Only this line's notes count: an accidental or a mark at a chord's
        // x, or the other part's notes, neither count nor end the run.
        for (int k = n; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != oknote || !mine(k)) continue;
            if (reduceratio(o.note.dm) != ratio) break;
            if (o.x > prevx) ++count;
            prevx = o.x;
        }
        return count;
    }

    std::string tupletprefix(int n)
    {
        const uint16_t ratio = reduceratio(r.objects[n].note.dm);
        const int p = ratio & 0xFF, q = ratio >> 8;
        const int run = tupletrun(n);
        std::string out = "(" + std::to_string(p);
        int defaultq = 2;
        if (p == 2 || p == 4 || p == 8) defaultq = 3;
        else if (p == 3 || p == 6) defaultq = 2;
        else if (p == 5 || p == 7 || p == 9) defaultq = meternumerator(tupletmeter) % 3 == 0 ? 3 : 2;
        if (run != p) out += ":" + std::to_string(q) + ":" + std::to_string(run);
        else if (q != defaultq) out += ":" + std::to_string(q);
        countdown = run;
        return out;
    }

    static std::string brokenmarks(int v)
    {
        if (v > 0) return std::string(size_t(std::min(v, 3)), '>');
        if (v < 0) return std::string(size_t(std::min(-v, 3)), '<');
        return {};
    }

    // A tie is written only to a note of the same pitch, as it is played.
    bool tied(int k) const
    {
        const Tnotedata &n = r.objects[k].note;
        if (n.t_rt >= 1 && n.t_rt <= 250) {
            if (n.t_rt > lastobject(r) || !isnote(r.objects[n.t_rt])) return false;
            const Tnotedata &to = r.objects[n.t_rt].note;
            // ABC ties a note to the next one only.
            int32_t nextx = INT32_MAX;
            for (int j = 1; j <= lastobject(r); ++j)
                if (r.objects[j].typ == oknote && mine(j) && r.objects[j].x > r.objects[k].x)
                    nextx = std::min<int32_t>(nextx, r.objects[j].x);
            return r.objects[n.t_rt].x == nextx && to.p == n.p && (to.m == 0 || n.m == 0 || to.m == n.m);
        }
        if (n.t_rt == 255) {
            const uint16_t t = nextsystemstave(score, s);
            if (!t) return false;
            // The first note of the next line, as ABC reads it.
            int32_t firstx = INT32_MAX;
            for (int j = 1; j <= lastobject(*score.staves[t]); ++j)
                if (score.staves[t]->objects[j].typ == oknote)
                    firstx = std::min<int32_t>(firstx, score.staves[t]->objects[j].x);
            for (int j = 1; j <= lastobject(*score.staves[t]); ++j) {
                const Tobjectrecord &o = score.staves[t]->objects[j];
                if (isnote(o) && o.x == firstx && o.note.p == n.p && o.note.t_lf == 255) return true;
            }
        }
        return false;
    }

    std::string lengthof(int k, bool asbroken) const
    {
        Tnotedata note = r.objects[k].note;
        if (!tied(k)) note.t_rt = 0;
        return abclengthtext(note, asbroken, unit);
    }

    // The drum a kit's map gives the note's head and line, as its key.
    int drumkey(int p) const
    {
        if (r.stype != 1 || !lastnote) return 0;
        const int at = noteatposition(r.objects[lastnote].x, p);
        const int head = at ? r.objects[at].note.head : r.objects[lastnote].note.head;
        const int line = p + 5;
        return head >= 0 && head < 16 && line >= 0 && line < 13 ? r.percmap[head][line] : 0;
    }

    std::string pitchof(int p)
    {
        if (const int key = drumkey(p)) {
            accidentals.erase(p);
            return midikeytext(key);
        }
        std::string out;
        const auto a = accidentals.find(p);
        if (a != accidentals.end()) {
            // -4 and 4 are three quarter tones, -3 and 3 a quarter tone.
            static const char *const signs[9] = {"_3/2", "_/", "__", "_", "=", "^", "^^", "^/", "^3/2"};
            out = signs[a->second + 4];
            accidentals.erase(a);
        }
        return out + abcpitchtext(p, clef);
    }

    void flush()
    {
        if ((chord.none() && !rest) || lastnote == 0) {
            chord.reset();
            unison.reset();
            rest = false;
            return;
        }
        const int n = lastnote;
        int lasting = n;
        const Tnotedata &note = r.objects[n].note;
        if (part >= 0 && !previousgrace) {
            const long long at = startat(n);
            if (at >= 0) waituntil(at);
        }
        const bool tuplet = countdown == 0 && note.dm != 0 && reduceratio(note.dm) != reduceratio(257);
        // A note stands against its graces: the blank, if any, went before them.
        const bool aftergraces = previousgrace && !grace(n);
        if (aftergraces) line += '}';
        else if (!joined && !line.empty()) line += ' ';
        const int32_t x = r.objects[n].x;
        const bool slurred = !rest && !grace(n);
        if (slurred && slurstarts.count(x)) line += '(';
        const std::string slurend = slurred && slurends.count(x) ? ")" : "";
        if (tuplet) line += tupletprefix(n);
        if (grace(n) && !previousgrace) line += '{';
        if (const int named = chordnameat(x); named && !grace(n)) {
            // A text that is no chord name is an annotation above the note.
            const std::string t = chordnametext(named);
            const bool chordname = isabcchordname(t);
            line += "\"" + std::string(chordname ? "" : "^") + t + "\"";
        }
        if (!rest && !grace(n) && held.count(r.objects[n].x)) line += 'H';
        if (rest) {
            // "Z" is a whole-bar rest to ABC readers; "z" is a rest of the length given.
            line += isfullbarrest(score, note) ? std::string("Z") : "z" + abclengthtext(note, false, unit);
        } else if (chord.count() == 1 && unison.none()) {
            for (size_t p = 0; p < chord.size(); ++p)
                if (chord.test(p)) line += pitchof(int(p) - 128);
            if (!secondofbroken.count(n)) line += lengthof(n, broken[size_t(n)] != 0);
            line += slurend;
            if (!secondofbroken.count(n)) line += brokenmarks(broken[size_t(n)]);
        } else {
            // Two parts of the stave meeting here with notes of unequal
            // lengths: ABC gives a chord one length, so the chord lasts until
            // the next column starts, as the performance times it: the
            // length of its shortest note.
            for (size_t p = 0; p < chord.size(); ++p) {
                const int at = chord.test(p) ? noteatposition(x, int(p) - 128) : 0;
                if (at && !grace(at) && duration(at) < duration(lasting)) lasting = at;
            }
            line += '[';
            for (size_t p = 0; p < chord.size(); ++p) {
                if (!chord.test(p)) continue;
                for (int twice = unison.test(p) ? 2 : 1; twice > 0; --twice) {
                    line += pitchof(int(p) - 128);
                    const int at = noteatposition(x, int(p) - 128);
                    if (secondofbroken.count(at ? at : n)) continue;
                    Tnotedata length = r.objects[lasting].note;
                    length.t_rt = tied(at ? at : n) ? 1 : 0;
                    line += abclengthtext(length, false, unit);
                }
            }
            line += ']';
            line += slurend;
            line += brokenmarks(broken[size_t(n)]);
        }
        time += duration(lasting);
        barused = true;
        ++events;
        chord.reset();
        unison.reset();
        rest = false;
        joined = false;
        previousgrace = grace(n);
        if (countdown > 0) --countdown;
    }

    long long duration(int n) const
    {
        const Tnotedata &note = r.objects[n].note;
        if (grace(n)) return 0;
        if (note.rest && isfullbarrest(score, note)) return barlength(meter);
        long long t = note.d <= 7 ? (2 * abcwhole) >> note.d : 0;
        long long add = t;
        for (int d = 0; d < std::min<int>(note.dots, 3); ++d) t += (add /= 2);
        const uint16_t ratio = note.dm ? reduceratio(note.dm) : 0;
        if ((ratio & 0xFF) && (ratio >> 8)) t = t * (ratio >> 8) / (ratio & 0xFF);
        return t;
    }

    int noteatposition(int32_t x, int p) const
    {
        for (int k = 1; k <= lastobject(r); ++k)
            if (isnote(r.objects[k]) && r.objects[k].x == x && r.objects[k].note.p == p) return k;
        return 0;
    }

    // The chord-name text of the part's notes at x, 0 none: the name may
    // hang on any note of a chord.
    int chordnameat(int32_t x) const
    {
        for (int k = 1; k <= lastobject(r); ++k)
            if (chordtext[size_t(k)] && r.objects[k].x == x && mine(k)) return chordtext[size_t(k)];
        return 0;
    }

    std::string chordnametext(int k) const
    {
        std::string t = abctextof(rawobjecttext(score, s, k));
        for (char &c : t)
            if (c == '"') c = ' ';
        return t;
    }

    void findbrokenrhythm()
    {
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            // The second note of a pair starts none.
            if (!isnote(o) || !o.note.b_rt || secondofbroken.count(k)) continue;
            Tobjectset atx;
            notesatxrecord(r, o.x, atx);
            if (atx.count() != 1) continue;
            const int b = o.note.b_rt;
            if (b < 1 || b > lastobject(r) || !isnote(r.objects[b])) continue;
            const Tnotedata &a = o.note, &bn = r.objects[b].note;
            if (a.dm != bn.dm) continue;
            // ABC pairs a note with the very next note or rest.
            bool between = false;
            for (int j = 1; j <= lastobject(r); ++j)
                if (r.objects[j].typ == oknote && r.objects[j].x > o.x && r.objects[j].x < r.objects[b].x) between = true;
            if (between) continue;
            for (int kk = 1; kk <= 3; ++kk) {
                int value = 0;
                if (a.d == unit && a.dots == kk && bn.d == unit + kk && bn.dots == 0) value = kk;
                else if (bn.d == unit && bn.dots == kk && a.d == unit + kk && a.dots == 0) value = -kk;
                if (value) {
                    broken[size_t(k)] = value;
                    broken[size_t(b)] = -value;
                    secondofbroken.insert(b);
                    break;
                }
            }
        }
    }

    // The x of the note nearest to x, as a slur's end is drawn at it; none
    // further than a note's room away.
    std::optional<int32_t> nearestnotex(int32_t x) const
    {
        std::optional<int32_t> best;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (!isnote(o) || grace(k) || !mine(k) || std::abs(o.x - x) > 25) continue;
            if (!best || std::abs(o.x - x) < std::abs(*best - x)) best = o.x;
        }
        return best;
    }

    // Curves from note to note and the slur links that are no ties.
    void findslurs()
    {
        int32_t firstnotex = INT32_MAX, lastnotex = INT32_MIN;
        for (int k = 1; k <= lastobject(r); ++k)
            if (isnote(r.objects[k]) && mine(k)) {
                firstnotex = std::min<int32_t>(firstnotex, r.objects[k].x);
                lastnotex = std::max<int32_t>(lastnotex, r.objects[k].x);
            }
        std::set<std::pair<int32_t, int32_t>> slurs;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == okcurve && o.curve.c_lf == 0) {
                const int32_t endx = r.objects[curvelastanchor(score, s, k)].x;
                const auto a = nearestnotex(o.x), b = nearestnotex(endx);
                if (a && b && *a < *b) slurs.insert({*a, *b});
                // The halves of a slur across the system's end run off the line.
                else if (a && !b && endx > lastnotex) slurs.insert({*a, INT32_MAX});
                else if (!a && b && o.x < firstnotex) slurs.insert({INT32_MIN, *b});
            } else if (isnote(o) && mine(k) && o.note.t_rt >= 1 && o.note.t_rt <= lastobject(r) && isnote(r.objects[o.note.t_rt])
                       && !tied(k) && r.objects[o.note.t_rt].x > o.x) {
                slurs.insert({o.x, r.objects[o.note.t_rt].x});
            }
        }
        // ABC readers take a slur begun inside another for a fault: the first holds.
        int64_t open = INT64_MIN;
        for (const auto &[a, b] : slurs)
            if (a > open) {
                if (a != INT32_MIN) slurstarts.insert(a);
                if (b != INT32_MAX) slurends.insert(b);
                open = b;
            }
    }

    void attachchordnames()
    {
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (!ischordname(o) || (textflagsof(o) & tacontinuation)) continue;
            // The note the performance plays the name with.
            if (const int n = chordnamenote(score, s, k)) chordtext[size_t(n)] = k;
        }
    }

    // Flushes the pending chord and ends a grace group before anything that
    // is not a note.
    void endnotes()
    {
        flush();
        if (previousgrace) line += '}';
        previousgrace = false;
    }

    void bar(uint8_t btyp, int ending, int32_t x)
    {
        endnotes();
        const long long end = part >= 0 ? endbefore(x) : 0;
        if (part >= 0 && end > barend) {
            // The part waits out the bar the other part plays on.
            waituntil(end);
            barend = end;
        } else if (anybar && !barused) {
            // An empty bar lasts a whole bar when played.
            line += abcrests(barlength(meter), unit);
            time += barlength(meter);
        }
        anybar = true;
        barused = false;
        // A repeat end closing a second ending ends the section, as the
        // performance plays it, and a later repeat end goes back to it:
        // written so, no player goes round once more.
        if (this->ending >= 2 && (btyp == 3 || btyp == 4)) btyp = 2;
        if (btyp >= 2 && btyp <= 4) this->ending = 0;
        if (ending) this->ending = ending;
        line += bartext(btyp);
        if (ending) line += "[" + std::to_string(ending);
        else if (countdown == 0) cuts.push_back({line.size(), events});
    }
};

// Bar lines of the system's first stave for a lower stave that has none:
// opening keeps them on the first stave only.
std::vector<Tborrowedbar> borrowedbars(const Tscore &score, uint16_t s)
{
    const uint16_t first = firststaveofsystem(score, s);
    std::vector<Tborrowedbar> out;
    if (first == s) return out;
    const Tstaverecord &r = *score.staves[s];
    for (int k = 1; k <= lastobject(r); ++k)
        if (r.objects[k].typ == okbarline) return out;
    const Tstaverecord &top = *score.staves[first];
    const std::vector<int> endings = endingsatbars(score, first);
    for (int k = 1; k <= lastobject(top); ++k)
        if (top.objects[k].typ == okbarline) out.push_back({top.objects[k].x, top.objects[k].barline.btyp, endings[size_t(k)]});
    return out;
}

std::string staveline(const Tscore &score, uint16_t s, int8_t &key, uint32_t &meter, uint8_t &clef, int unit,
                      long long *time = nullptr, int *events = nullptr, std::vector<Tbarcut> *cuts = nullptr,
                      const Tstaveparts *parts = nullptr, int part = -1)
{
    const Tstaverecord &r = *score.staves[s];
    Tlinewriter w(score, s, unit);
    if (parts && parts->two) {
        w.parts = parts;
        w.part = part;
    }
    // The reader keeps the clef and key of the line before, but a stave plays
    // its notes under its own signs only: as treble before its first clef,
    // in C before its first key signature.
    w.clef = clefnone;
    bool clefseen = false, keyseen = false;
    for (int k = 1; k <= lastobject(r) && !(clefseen && keyseen); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == okclef && o.clef.clef != clefnone) clefseen = true;
        if (o.typ == okkeysig) keyseen = true;
        if (o.typ != oknote) continue;
        if (!clefseen && clef != cleftreble && clef != clefnone) {
            w.line += " [K:" + std::string(clefnames[clefnone]) + "]";
            clef = clefnone;
        }
        if (!keyseen && key != 0) {
            w.line += " [K:" + abckeyname(0) + "]";
            key = 0;
        }
        break;
    }
    // Readers take a tuplet's missing figure from the meter in force.
    w.meter = w.tupletmeter = meter;
    w.findbrokenrhythm();
    w.attachchordnames();
    w.findslurs();
    const std::vector<int> endings = endingsatbars(score, s);
    const std::vector<Tborrowedbar> bars = borrowedbars(score, s);
    size_t nextbar = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ == okclef || o.typ == okkeysig || o.typ == oktimesig || o.typ == oknote || o.typ == okaccidental)
            for (; nextbar < bars.size() && bars[nextbar].x < o.x; ++nextbar)
                w.bar(bars[nextbar].btyp, bars[nextbar].ending, bars[nextbar].x);
        switch (o.typ) {
        case okclef:
            w.endnotes();
            if (o.clef.clef == clefnone) break;
            if (o.clef.clef != clef) w.line += " [K:" + std::string(clefnames[std::min<int>(o.clef.clef, 7)]) + "]";
            clef = w.clef = o.clef.clef;
            break;
        case okkeysig:
            w.endnotes();
            if (o.keysig.ks != key) w.line += " [K:" + abckeyname(o.keysig.ks) + "]";
            key = o.keysig.ks;
            break;
        case oktimesig: {
            w.endnotes();
            const uint32_t m = packedtimesignature(o);
            if (!sametimesignature(m, meter)) w.line += " [M:" + abcmetertext(m) + "]";
            meter = m;
            w.meter = m;
            w.tupletmeter = m;
            break;
        }
        case okbarline:
            w.bar(o.barline.btyp, endings[size_t(k)], o.x);
            break;
        case oknote:
            if (!w.mine(k)) break;
            if (o.note.rest) {
                w.flush();
                w.rest = true;
                w.lastnote = k;
                w.flush();
                break;
            }
            if (o.x > w.lastx) w.flush();
            if (w.chord.none()) w.joined = o.note.b_lf != 0;
            // Graces written between two beamed notes keep them joined.
            if (w.chord.none() && o.note.nsize == 1 && !w.previousgrace)
                for (int j = k + 1; j <= lastobject(r); ++j)
                    if (isnote(r.objects[j]) && r.objects[j].note.nsize != 1) {
                        w.joined = r.objects[j].note.b_lf != 0 && r.objects[j].note.b_lf < k;
                        break;
                    }
            if (w.chord.test(size_t(std::clamp(int(o.note.p) + 128, 0, 255))))
                w.unison.set(size_t(std::clamp(int(o.note.p) + 128, 0, 255)));
            w.chord.set(size_t(std::clamp(int(o.note.p) + 128, 0, 255)));
            w.lastnote = k;
            w.lastx = o.x;
            break;
        case okaccidental: {
            // The accidental of a further note of the chord being gathered keeps the chord open.
            int owner = 0;
            for (int j = k + 1; j <= lastobject(r) && !owner; ++j)
                if (isnote(r.objects[j]) && r.objects[j].note.p == o.acc.ap) owner = j;
            if (owner && !w.mine(owner)) break;
            if (!owner || r.objects[owner].x != w.lastx || w.chord.test(size_t(std::clamp(o.acc.ap + 128, 0, 255))))
                w.flush();
            if (o.acc.atyp >= -4 && o.acc.atyp <= 4) w.accidentals[o.acc.ap] = o.acc.atyp;
            break;
        }
        case oksymbol:
            // A rest of several bars, "Z" and its count; the lower part waits it out.
            if (o.sy == multibarrest && w.part < 1) {
                w.endnotes();
                const int bars = std::max<int>(1, multirestcount(score, s, k));
                w.line += " Z" + (bars > 1 ? std::to_string(bars) : std::string());
                w.time += barlength(w.meter) * bars;
                w.barused = true;
                ++w.events;
            }
            break;
        case okcommontime: case okother: case oknothing: case okoldtext: case oktie: case okline: case okcurve:
        case okarpeggiando: case okdynamic: case oktext: case okhairpin: case okdrawobject:
        case okslur: case okheadertext: case okfootertext: case okfulltext: case okstavename: case okarc:
        case oktempo: case okhairpinend: case okpatch: case okothersym: break;
        }
    }
    for (; nextbar < bars.size(); ++nextbar) w.bar(bars[nextbar].btyp, bars[nextbar].ending, bars[nextbar].x);
    w.endnotes();
    // Both parts run to the stave's end: the next system starts them together.
    if (w.part >= 0) w.waituntil(w.endbefore(INT32_MAX));
    if (time) *time = w.time;
    if (events) *events = w.events;
    if (cuts) *cuts = w.cuts;
    return w.line;
}

} // namespace

std::string abckeyname(int key)
{
    static const char *const sharps[8] = {"C", "G", "D", "A", "E", "B", "F#", "C#"};
    static const char *const flats[8] = {"C", "F", "Bb", "Eb", "Ab", "Db", "Gb", "Cb"};
    if (key >= 0 && key <= 7) return sharps[key];
    if (key < 0 && key >= -7) return flats[-key];
    return {};
}

std::string abcmodekeyname(int key, int mode)
{
    static const char *const circle[21] = {"Fb", "Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F",  "C",  "G", "D",
                                           "A",  "E",  "B",  "F#", "C#", "G#", "D#", "A#", "E#", "B#"};
    static const int offsets[7] = {1, 4, 2, 3, 5, 0, 6};
    static const char *const suffix[7] = {"", "m", "Mix", "Dor", "Phr", "Lyd", "Loc"};
    if (key < -7 || key > 7 || mode < 0 || mode > 6) return {};
    return std::string(circle[key + 7 + offsets[mode]]) + suffix[mode];
}

std::string abcmetertext(uint32_t meter)
{
    if (meterspecial(meter) == 1) return "C";
    if (meterspecial(meter) == 2) return "C|";
    const int den = meterfig1(meter) ? 1 : meterdenominator(meter);
    return std::to_string(meternumerator(meter)) + "/" + std::to_string(den);
}

int abcunitindex(const std::string &unittext)
{
    if (unittext.empty()) return 4;
    if (unittext == "1/2") return 2;
    switch (unittext.back()) {
    case '2': return 6;
    case '4': return 3;
    case '6': return 5;
    default: return 4;
    }
}

int defaultabcunit(uint32_t meter)
{
    const int num = meternumerator(meter), den = meterdenominator(meter);
    if (meterspecial(meter) || num == 0 || den == 0 || double(num) / den >= 0.75) return 4;
    return 5;
}

std::string abcpitchtext(int position, uint8_t clef)
{
    if (clef >= clefnone) clef = cleftreble;
    const char letter = noteletter(clef, position);
    const int pitch = int(std::lround(pitchtomidinote(int8_t(position), clef, 0, 0, 0, 0)));
    std::string out(1, char(pitch > 71 ? std::tolower(uint8_t(letter)) : std::toupper(uint8_t(letter))));
    if (pitch > 83) out += '\'';
    if (pitch >= 96) out += '\'';
    if (pitch > 107) out += '\'';
    if (pitch < 60) out += ',';
    if (pitch < 48) out += ',';
    if (pitch < 36) out += ',';
    if (pitch < 24) out += ',';
    return out;
}

std::string abclengthtext(const Tnotedata &note, bool broken, int unit)
{
    std::string out;
    if (!broken) {
        // v = 2^(unit - d) times the dot factor, as a fraction n/d.
        long long num = 1, den = 1;
        const int shift = unit - int(note.d);
        if (shift >= 0) num <<= std::min(shift, 20);
        else den <<= std::min(-shift, 20);
        static const int dotnum[4] = {1, 3, 7, 15}, dotden[4] = {1, 2, 4, 8};
        const int dots = std::min<int>(note.dots, 3);
        num *= dotnum[dots];
        den *= dotden[dots];
        const long long g = std::gcd(num, den);
        num /= g;
        den /= g;
        if (num == 1) {
            if (den == 2) out = "/";
            else if (den > 2) out = "/" + std::to_string(den);
        } else {
            out = std::to_string(num);
            if (den >= 2) out += "/" + std::to_string(den);
        }
    }
    if (note.t_rt) out += '-';
    return out;
}

std::string abcstaveline(const Tscore &score, const Tstaverecord &r, int8_t &key, uint32_t &meter, int unit)
{
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (score.staves[s].get() == &r) {
            uint8_t clef = cleftreble;
            return staveline(score, s, key, meter, clef, unit);
        }
    return {};
}

void abcexporttitles(const Tscore &score, std::string &title, std::string &composer)
{
    title.clear();
    composer.clear();
    if (score.stavecount < 1 || !score.staves[1]) return;
    const Tstaverecord &r = *score.staves[1];
    int titleobject = 0, biggest = -1;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (!istitletext(o)) continue;
        const int size = score.scorefonts[textfontof(o)].size;
        if (size > biggest) biggest = size, titleobject = k;
    }
    int composerobject = 0;
    int32_t rightmost = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (k == titleobject || !istitletext(o)) continue;
        const int32_t right = o.x + textwidth(score, 1, k);
        if (!composerobject || right > rightmost) composerobject = k, rightmost = right;
    }
    auto text = [&score](int k) { return abctextof(rawobjecttext(score, 1, k)); };
    if (titleobject) title = text(titleobject);
    if (composerobject) composer = text(composerobject);
}

Tabcexportfields abcexportdefaults(const Tscore &score)
{
    Tabcexportfields f;
    abcexporttitles(score, f.title, f.composer);
    f.key = abckeyname(stavekeysig(score, 1));
    static const char *const units[7] = {"", "", "1/2", "1/4", "1/8", "1/16", "1/32"};
    f.unittext = units[defaultabcunit(stavetimesig(score, 1, 4, 4))];
    return f;
}

namespace {

// Notes and rests abcm2ps sets on one staff before it must squeeze them past
// reading: a longer line is broken at a bar line.
constexpr int abcnotesperline = 32;

// The lines of a system's voices (one each; empty for a voice left out),
// with their notes and places to break, broken at one bar for all of them
// until each piece fits a staff. A voice without such places stays whole in
// the first piece: its time still runs on to the next system.
std::vector<std::vector<std::string>> splitsystemlines(const std::vector<std::string> &lines,
                                                       const std::vector<int> &notes,
                                                       const std::vector<std::vector<Tbarcut>> &cuts)
{
    int most = 0;
    size_t common = SIZE_MAX;
    for (size_t v = 0; v < lines.size(); ++v) {
        most = std::max(most, notes[v]);
        // A last bar line with nothing after it is no place to break.
        size_t usable = cuts[v].size();
        while (usable && stripblanks(lines[v].substr(cuts[v][usable - 1].at)).empty()) --usable;
        if (usable) common = std::min(common, usable);
    }
    if (most <= abcnotesperline || common == SIZE_MAX) return {lines};
    // The bar that parts the longest voice most evenly.
    size_t best = 0;
    int bestlonger = INT32_MAX;
    for (size_t k = 0; k < common; ++k) {
        int longer = 0;
        for (size_t v = 0; v < lines.size(); ++v)
            if (!cuts[v].empty()) longer = std::max({longer, cuts[v][k].notes, notes[v] - cuts[v][k].notes});
        if (longer < bestlonger) bestlonger = longer, best = k;
    }
    std::vector<std::string> first(lines.size()), second(lines.size());
    std::vector<int> firstnotes(lines.size()), secondnotes(lines.size());
    std::vector<std::vector<Tbarcut>> firstcuts(lines.size()), secondcuts(lines.size());
    for (size_t v = 0; v < lines.size(); ++v) {
        if (cuts[v].empty()) {
            first[v] = lines[v];
            firstnotes[v] = notes[v];
            continue;
        }
        const Tbarcut at = cuts[v][best];
        first[v] = lines[v].substr(0, at.at);
        second[v] = lines[v].substr(at.at);
        firstnotes[v] = at.notes;
        secondnotes[v] = notes[v] - at.notes;
        firstcuts[v].assign(cuts[v].begin(), cuts[v].begin() + std::ptrdiff_t(best));
        for (size_t k = best + 1; k < cuts[v].size(); ++k)
            secondcuts[v].push_back({cuts[v][k].at - at.at, cuts[v][k].notes - at.notes});
    }
    std::vector<std::vector<std::string>> out = splitsystemlines(first, firstnotes, firstcuts);
    for (auto &piece : splitsystemlines(second, secondnotes, secondcuts)) out.push_back(std::move(piece));
    return out;
}

} // namespace

namespace {

// The score with the two parts of each stave, written a little apart
// within the score's proximity, in one column as the performance hears
// them, so that they are written as one chord; null when nothing moves.
std::unique_ptr<Tscore> columnalignedcopy(const Tscore &score)
{
    const int32_t proximity = score.scoreoptions.proximity;
    if (proximity <= 0) return nullptr;
    auto copy = std::make_unique<Tscore>();
    copy->stavecount = score.stavecount;
    copy->scorepagecount = score.scorepagecount;
    copy->scoreoptions = score.scoreoptions;
    copy->pagesetup = score.pagesetup;
    copy->stavescale = score.stavescale;
    copy->pixelsperinch = score.pixelsperinch;
    copy->stavegroups = score.stavegroups;
    copy->scorefonts = score.scorefonts;
    copy->naturalsinkeychange = score.naturalsinkeychange;
    copy->systemlist = score.systemlist;
    copy->systemlistcount = score.systemlistcount;
    for (uint32_t s = 0; s <= score.stavecount; ++s)
        if (score.staves[s]) copy->staves[s] = std::make_unique<Tstaverecord>(*score.staves[s]);
    int moved = 0;
    for (uint16_t s = 1; s <= copy->stavecount; ++s)
        if (isstave(*copy, s)) moved += joinpartcolumns(*copy->staves[s], proximity);
    return moved ? std::move(copy) : nullptr;
}

} // namespace

std::vector<std::string> buildabctext(const Tscore &given, const Tabcexportfields &f)
{
    const std::unique_ptr<Tscore> aligned = columnalignedcopy(given);
    const Tscore &score = aligned ? *aligned : given;
    std::vector<std::string> out;
    out.push_back("X:" + std::to_string(f.tunenumber));
    const size_t charsetline = out.size();
    if (!f.title.empty()) out.push_back("T:" + f.title);
    if (!f.composer.empty()) out.push_back("C:" + f.composer);
    static const std::pair<int, const char *> fields[] = {{abcA, "A:"}, {abcZ, "Z:"}, {abcG, "G:"}, {abcO, "O:"},
                                                          {abcR, "R:"}, {abcD, "D:"}, {abcB, "B:"}, {abcF, "F:"}};
    for (const auto &[index, name] : fields) {
        const std::string v = score.scoreoptions.abcfields[index].str();
        if (!v.empty()) out.push_back(name + v);
    }
    const uint32_t meter = stavetimesig(score, 1, 4, 4);
    out.push_back("M:" + abcmetertext(meter));
    const int unit = abcunitindex(f.unittext);
    if (unit != defaultabcunit(meter)) out.push_back("L:" + f.unittext);
    if (f.withtempo) {
        // A tempo below 0 follows the score's marks at a speed (-120 as written).
        long long q = score.scoreoptions.tempo;
        if (q <= 0) {
            const int32_t mark = firsttempoonstave(score, 1);
            q = std::max(1, int(std::nearbyint((mark > 0 ? mark : 120) * (q ? -q : 120) / 120.0)));
        }
        for (int u = 3; u < unit; ++u) q *= 2;
        for (int u = unit; u < 3; ++u) q /= 2;
        out.push_back("Q:" + std::to_string(q));
    }
    const size_t keyline = out.size();
    out.push_back("K:" + f.key);
    // Staves of one system sound together: each part is a voice of its own.
    std::vector<int> voiceof(size_t(score.stavecount) + 1, 0);
    int voices = 0;
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        const uint16_t first = firststaveofsystem(score, s);
        auto taken = [&](int v) {
            for (uint16_t t = first; t < s; ++t)
                if (voiceof[t] == v) return true;
            return false;
        };
        const uint16_t before = prevsystemstave(score, s);
        int v = before ? voiceof[before] : 0;
        if (!v || taken(v)) v = s - first + 1 <= voices && !taken(s - first + 1) ? s - first + 1 : ++voices;
        voices = std::max(voices, v);
        voiceof[s] = v;
    }
    // The lower part of a stave of two is a voice of its own, the same from
    // system to system.
    std::map<uint16_t, Tstaveparts> parts;
    std::vector<int> lowerof(size_t(score.stavecount) + 1, 0);
    for (uint16_t s = 1; s <= score.stavecount;) {
        uint16_t first, last;
        systemextent(score, s, first, last);
        last = std::min(last, score.stavecount);
        for (auto &[t, p] : systemparts(score, first, last)) parts[t] = std::move(p);
        for (uint16_t t = std::max(first, s); t <= last; ++t) {
            const uint16_t before = prevsystemstave(score, t);
            int v = before ? lowerof[before] : 0;
            for (uint16_t u = first; u < t && v; ++u)
                if (lowerof[u] == v) v = 0;
            const auto p = parts.find(t);
            if (!v && p != parts.end() && p->second.two) v = ++voices;
            lowerof[t] = v;
        }
        s = uint16_t(std::max(last, s) + 1);
    }
    // The two parts of a stave share a staff.
    std::vector<int> partner(size_t(voices) + 1, 0);
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        if (lowerof[s] && voiceof[s] && !partner[size_t(voiceof[s])] && !partner[size_t(lowerof[s])]) {
            partner[size_t(voiceof[s])] = lowerof[s];
            partner[size_t(lowerof[s])] = -1;
        }
    if (std::any_of(partner.begin(), partner.end(), [](int p) { return p > 0; })) {
        std::string staffs = "%%score";
        for (int v = 1; v <= voices; ++v) {
            if (partner[size_t(v)] > 0) staffs += " (" + std::to_string(v) + " " + std::to_string(partner[size_t(v)]) + ")";
            else if (partner[size_t(v)] == 0) staffs += " " + std::to_string(v);
        }
        out.insert(out.begin() + std::ptrdiff_t(keyline), staffs);
    }
    std::vector<int8_t> key(size_t(voices) + 1, stavekeysig(score, 1));
    std::vector<uint32_t> inforce(size_t(voices) + 1, meter);
    std::vector<uint8_t> clef(size_t(voices) + 1, cleftreble);
    std::vector<int> transposition(size_t(voices) + 1, 0);
    std::vector<bool> drums(size_t(voices) + 1, false);
    for (uint16_t s = 1; s <= score.stavecount;) {
        uint16_t first, last;
        systemextent(score, s, first, last);
        std::vector<std::string> lines(size_t(voices) + 1);
        std::vector<int> xpose(size_t(voices) + 1, 0);
        std::vector<bool> drumkit(size_t(voices) + 1, false);
        std::vector<long long> timeof(size_t(voices) + 1, 0);
        std::vector<int> notesof(size_t(voices) + 1, 0);
        std::vector<std::vector<Tbarcut>> cutsof(size_t(voices) + 1);
        long long longest = 0;
        const auto write = [&](uint16_t t, size_t v, int part) {
            long long time = 0;
            int events = 0;
            const auto p = parts.find(t);
            lines[v] = staveline(score, t, key[v], inforce[v], clef[v], unit, &time, &events, &cutsof[v],
                                 p == parts.end() ? nullptr : &p->second, part);
            notesof[v] = events;
            if (!events) {
                time = 0;
                // Without notes only the inline fields matter: the system's rest follows.
                std::string fields;
                for (size_t at = lines[v].find(" ["); at != std::string::npos; at = lines[v].find(" [", at + 1))
                    fields += lines[v].substr(at, lines[v].find(']', at) + 1 - at);
                lines[v] = fields;
                cutsof[v].clear();
            }
            xpose[v] = score.staves[t]->xpose;
            drumkit[v] = score.staves[t]->stype == 1;
            timeof[v] = time;
            longest = std::max(longest, time);
        };
        for (uint16_t t = first; t <= last && t <= score.stavecount; ++t) {
            write(t, size_t(voiceof[t]), 0);
            const auto p = parts.find(t);
            if (lowerof[t] && p != parts.end() && p->second.two) write(t, size_t(lowerof[t]), 1);
        }
        // A part the system leaves out rests for the system's length.
        for (size_t v = 1; v <= size_t(voices); ++v)
            if (!timeof[v] && voices > 1 && longest) lines[v] += abcrests(longest, unit) + " |";
        for (const std::vector<std::string> &piece : splitsystemlines(lines, notesof, cutsof))
            for (size_t v = 1; v <= size_t(voices); ++v) {
                const std::string &l = piece[v];
                if (l.empty() && voices > 1) continue;
                if (voices > 1) out.push_back("V:" + std::to_string(v));
                // A transposing instrument's stave sounds away from where it is written.
                if (!l.empty() && xpose[v] != transposition[v]) {
                    out.push_back("%%MIDI transpose " + std::to_string(xpose[v]));
                    transposition[v] = xpose[v];
                }
                // A drum kit's stave sounds on the drum channel, as the performance plays it.
                if (!l.empty() && drumkit[v] && !drums[v]) {
                    out.push_back("%%MIDI channel 10");
                    drums[v] = true;
                }
                // A line opening with a blank and a colon reads as a field to abcm2ps.
                out.push_back(l.substr(std::min(l.find_first_not_of(' '), l.size())));
            }
        s = uint16_t(std::max(last, s) + 1);
    }
    // A start of repeat that no end of repeat follows is a plain bar line to
    // ABC players, as it is to the performance; "::" is then an end alone.
    for (int v = 1; v <= voices; ++v) {
        const std::string mark = voices > 1 ? "V:" + std::to_string(v) : std::string();
        bool invoice = voices == 1;
        for (auto it = out.rbegin(); it != out.rend(); ++it) {
            std::string &l = *it;
            if (l.rfind("V:", 0) == 0) {
                invoice = l == mark;
                continue;
            }
            if (!invoice || l.empty() || l[0] == '%' || (l.size() > 1 && l[1] == ':' && std::isalpha(uint8_t(l[0]))))
                continue;
            const size_t close = l.rfind(":|"), both = l.rfind("::"), start = l.rfind("|:");
            const bool closed = close != std::string::npos || both != std::string::npos;
            const size_t end = close == std::string::npos ? both : both == std::string::npos ? close : std::max(close, both);
            // "::" with no end after it ends a repeat and starts none.
            if (both != std::string::npos && end == both && (start == std::string::npos || both > start)) {
                l[both + 1] = '|';
                break;
            }
            if (closed && (start == std::string::npos || end > start)) break;
            if (start != std::string::npos) {
                // An ending must be closed by more than a plain bar line.
                const size_t ending = l.rfind("|[", start);
                if (ending != std::string::npos && l.find_first_of(':', ending) == start + 1) l.replace(start, 2, "||");
                else l.erase(start + 1, 1);
                break;
            }
        }
    }
    // Written as UTF-8, which the tune declares when it needs it.
    if (hasnonascii(out)) out.insert(out.begin() + std::ptrdiff_t(charsetline), abcutf8declaration);
    out.push_back(" ");
    out.push_back(("%%abc-creator Scorevane " + internalversion).substr(0, 69));
    return out;
}


} // namespace sv
