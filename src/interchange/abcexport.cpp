#include "interchange/abcexport.h"

#include "interchange/abcreader.h"
#include "model/chordsets.h"
#include "model/compact.h"
#include "model/objectpoints.h"
#include "model/pitch.h"
#include "model/stavelookups.h"
#include "print/pdflib.h"
#include "services/library1.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>

namespace sv {

namespace {

bool startswithx(const std::string &line)
{
    return line.size() >= 2 && std::toupper(uint8_t(line[0])) == 'X' && line[1] == ':';
}

std::string stripblanks(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

bool readint(const std::string &text, int &value)
{
    std::string t = stripblanks(text);
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
        if (!std::isdigit(uint8_t(c))) return false;
    value = std::stoi(t);
    return true;
}

int roundeven(double v) { return int(std::nearbyint(v)); }

uint8_t meternumerator(uint32_t meter) { return uint8_t(meter & 0xFF); }
uint8_t meterdenominator(uint32_t meter) { return uint8_t((meter >> 8) & 0xFF); }
uint8_t meterfig1(uint32_t meter) { return uint8_t((meter >> 16) & 0xFF); }
uint8_t meterspecial(uint32_t meter) { return uint8_t(meter >> 24); }

bool isnote(const Tobjectrecord &o) { return o.typ == oknote && !o.note.rest; }

// One stave line's working state.
struct Tlinewriter {
    const Tstaverecord &r;
    int unit;
    std::string line;
    std::bitset<256> chord;      // stave positions + 128
    int lastnote = 0;
    int32_t lastx = -2147483647;
    bool joined = false;
    bool previousgrace = false;
    std::set<int> secondofbroken;
    std::vector<int> broken;     // per object: the broken-rhythm value
    std::vector<int> chordtext;  // per object: the chord-name text attached, 0 none
    int countdown = 0;
    uint32_t tupletmeter = packtimesig(4, 4);

    Tlinewriter(const Tstaverecord &rec, int u) : r(rec), unit(u)
    {
        broken.assign(size_t(objectslots), 0);
        chordtext.assign(size_t(objectslots), 0);
    }

    bool grace(int k) const { return r.objects[k].note.nsize == 1; }

    int tupletrun(int n) const
    {
        const uint16_t ratio = reduceratio(r.objects[n].note.dm);
        int count = 0;
        int32_t prevx = -2147483647;
        for (int k = n; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ == oknote) {
                if (reduceratio(o.note.dm) != ratio) break;
                if (o.x > prevx) ++count;
            }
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

    void flush()
    {
        if (chord.none() || lastnote == 0) {
            chord.reset();
            return;
        }
        const int n = lastnote;
        const Tnotedata &note = r.objects[n].note;
        const bool tuplet = countdown == 0 && note.dm != 0 && reduceratio(note.dm) != reduceratio(257);
        if (!joined && !line.empty()) line += ' ';
        if (chordtext[size_t(n)]) line += "\"" + chordnametext(chordtext[size_t(n)]) + "\"";
        if (tuplet) line += tupletprefix(n);
        if (previousgrace && !grace(n)) line += '}';
        if (grace(n) && !previousgrace) line += '{';
        const bool many = chord.count() > 1;
        if (many) line += '[';
        if (!many) {
            for (size_t p = 0; p < chord.size(); ++p)
                if (chord.test(p)) line += abcpitchtext(int(p) - 128);
            if (!secondofbroken.count(n)) {
                line += abclengthtext(note, broken[size_t(n)] != 0, unit);
                line += brokenmarks(broken[size_t(n)]);
            }
        } else {
            for (size_t p = 0; p < chord.size(); ++p) {
                if (!chord.test(p)) continue;
                line += abcpitchtext(int(p) - 128);
                const int at = noteatposition(r.objects[n].x, int(p) - 128);
                if (!secondofbroken.count(at ? at : n)) line += abclengthtext(note, false, unit);
            }
            line += ']';
            line += brokenmarks(broken[size_t(n)]);
        }
        chord.reset();
        joined = false;
        previousgrace = grace(n);
        if (countdown > 0) --countdown;
    }

    int noteatposition(int32_t x, int p) const
    {
        for (int k = 1; k <= lastobject(r); ++k)
            if (isnote(r.objects[k]) && r.objects[k].x == x && r.objects[k].note.p == p) return k;
        return 0;
    }

    std::string chordnametext(int k) const
    {
        std::string t;
        for (uint16_t s = 1; s <= stavecount; ++s)
            if (staves[s].get() == &r) t = rawobjecttext(s, k);
        for (char &c : t)
            if (c == char(30) || c == '"') c = ' ';
        return t;
    }

    void findbrokenrhythm()
    {
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (!isnote(o) || !o.note.b_rt) continue;
            Tobjectset atx;
            notesatxrecord(r, o.x, atx);
            if (atx.count() != 1) continue;
            const int b = o.note.b_rt;
            if (b < 1 || b > lastobject(r) || !isnote(r.objects[b])) continue;
            const Tnotedata &a = o.note, &bn = r.objects[b].note;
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

    void attachchordnames()
    {
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (o.typ != oktext || !(o.text.tatt & 4) || (o.text.tatt & 0x80)) continue;
            int best = 0;
            int32_t bestdistance = 0;
            for (int j = 1; j <= lastobject(r); ++j) {
                if (!isnote(r.objects[j])) continue;
                const int32_t d = std::abs(r.objects[j].x - o.x);
                if (!best || d < bestdistance) best = j, bestdistance = d;
            }
            if (best) chordtext[size_t(best)] = k;
        }
    }
};

const char *const clefnames[8] = {"treble", "bass", "alto", "tenor", "none", "percussion", "percussion", "grand"};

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

std::string abcpitchtext(int position)
{
    const char letter = noteletter(0, position);
    const int pitch = int(std::lround(pitchtomidinote(int8_t(position), 0, 0, 0, 0, 0)));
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

std::string abcstaveline(const Tstaverecord &r, int8_t &key, uint32_t &meter, int unit)
{
    Tlinewriter w(r, unit);
    w.findbrokenrhythm();
    w.attachchordnames();
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        switch (o.typ) {
        case okclef:
            w.flush();
            if (o.clef.clef != 0) w.line += " [K:" + std::string(clefnames[std::min<int>(o.clef.clef, 7)]) + "]";
            break;
        case okkeysig:
            w.flush();
            if (o.keysig.ks != key) w.line += " [K:" + abckeyname(o.keysig.ks) + "]";
            key = o.keysig.ks;
            break;
        case oktimesig: {
            w.flush();
            const uint32_t m = packedtimesignature(o);
            if (!sametimesignature(m, meter)) w.line += " [M:" + abcmetertext(m) + "]";
            meter = m;
            w.tupletmeter = m;
            break;
        }
        case okbarline:
            w.flush();
            switch (o.barline.btyp) {
            case 1: case 7: w.line += " ||"; break;
            case 2: w.line += " |:"; break;
            case 3: w.line += " :|"; break;
            case 4: w.line += " ::"; break;
            case 5: w.line += " |]"; break;
            default: w.line += " |"; break;
            }
            break;
        case oknote:
            if (o.note.rest) {
                w.flush();
                // "Z" is a whole-bar rest to ABC readers; "z" is a rest of the length given.
                w.line += " z" + abclengthtext(o.note, false, unit);
                break;
            }
            if (o.x > w.lastx) w.flush();
            if (w.chord.none()) w.joined = o.note.b_lf != 0;
            w.chord.set(size_t(std::clamp(int(o.note.p) + 128, 0, 255)));
            w.lastnote = k;
            w.lastx = o.x;
            break;
        case okaccidental: {
            w.flush();
            static const char *const signs[5] = {"__", "_", "=", "^", "^^"};
            if (o.acc.atyp >= -2 && o.acc.atyp <= 2) w.line += std::string(" ") + signs[o.acc.atyp + 2];
            break;
        }
        default: break;
        }
    }
    w.flush();
    for (const char *sign : {"^^", "__", "^", "_", "="}) {
        const std::string from = std::string(sign) + " ";
        for (size_t at = w.line.find(from); at != std::string::npos; at = w.line.find(from, at))
            w.line.erase(at + from.size() - 1, 1);
    }
    return w.line;
}

void abcexporttitles(std::string &title, std::string &composer)
{
    title.clear();
    composer.clear();
    if (stavecount < 1 || !staves[1]) return;
    const Tstaverecord &r = *staves[1];
    int titleobject = 0, biggest = -1;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (o.typ != oktext || (o.text.tatt & 0x80)) continue;
        const int size = scorefonts[o.text.font].size;
        if (size > biggest) biggest = size, titleobject = k;
    }
    int composerobject = 0;
    int32_t rightmost = 0;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (k == titleobject || o.typ != oktext || (o.text.tatt & 0x80)) continue;
        const int32_t right = o.x + textwidth(1, k);
        if (!composerobject || right > rightmost) composerobject = k, rightmost = right;
    }
    auto text = [](int k) {
        std::string t = rawobjecttext(1, k);
        std::replace(t.begin(), t.end(), char(30), ' ');
        return t;
    };
    if (titleobject) title = text(titleobject);
    if (composerobject) composer = text(composerobject);
}

std::vector<std::string> buildabctext(const Tabcexportfields &f)
{
    std::vector<std::string> out;
    out.push_back("X:" + std::to_string(f.tunenumber));
    if (!f.title.empty()) out.push_back("T:" + f.title);
    if (!f.composer.empty()) out.push_back("C:" + f.composer);
    static const std::pair<int, const char *> fields[] = {{abcA, "A:"}, {abcZ, "Z:"}, {abcG, "G:"}, {abcO, "O:"},
                                                          {abcR, "R:"}, {abcD, "D:"}, {abcB, "B:"}, {abcF, "F:"}};
    for (const auto &[index, name] : fields) {
        const std::string v = scoreoptions.abcfields[index].str();
        if (!v.empty()) out.push_back(name + v);
    }
    const uint32_t meter = stavetimesig(1, 4, 4);
    out.push_back("M:" + abcmetertext(meter));
    const int unit = abcunitindex(f.unittext);
    if (unit != defaultabcunit(meter)) out.push_back("L:" + f.unittext);
    if (f.withtempo) {
        long long q = scoreoptions.tempo;
        for (int u = 3; u < unit; ++u) q *= 2;
        for (int u = unit; u < 3; ++u) q /= 2;
        out.push_back("Q:" + std::to_string(q));
    }
    out.push_back("K:" + f.key);
    int8_t key = stavekeysig(1);
    uint32_t inforce = meter;
    for (uint16_t s = 1; s <= stavecount; ++s)
        if (staves[s]) out.push_back(abcstaveline(*staves[s], key, inforce, unit));
    out.push_back(" ");
    out.push_back(("%%abc-creator Scorevane " + internalversion).substr(0, 69));
    return out;
}

std::vector<std::string> indexabctunebook(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    int number = 0;
    for (std::string line : lines) {
        if (line.size() > 255) line.resize(255);
        if (!line.empty()) line[0] = char(std::toupper(uint8_t(line[0])));
        if (line.rfind("X:", 0) == 0) {
            int n = 0;
            if (readint(line.substr(2), n)) number = n;
        } else if (line.rfind("T:", 0) == 0) {
            out.push_back(std::to_string(number) + ": " + decodeabctext(line.substr(2)));
            number = 0;
        }
    }
    return out;
}

int lastabctunenumber(const std::vector<std::string> &lines)
{
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (startswithx(*it)) {
            int n = 0;
            return readint(it->substr(2), n) ? n : 0;
        }
    return 0;
}

std::vector<std::string> abctunelines(const std::vector<std::string> &lines, const std::string &number)
{
    std::vector<std::string> out;
    const std::string wanted = "X:" + stripblanks(number);
    bool in = false;
    for (const std::string &line : lines) {
        if (in) {
            if (startswithx(line)) break;
            out.push_back(line);
        } else if (stripblanks(number) == "0" || stripblanks(line) == wanted) {
            in = true;
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> insertabctunelines(const std::vector<std::string> &lines, int number,
                                            const std::vector<std::string> &text)
{
    const std::string wanted = "X:" + std::to_string(number);
    size_t from = lines.size(), to = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (startswithx(lines[i]) && stripblanks(lines[i]).substr(0) == wanted) {
            from = i;
            to = i + 1;
            while (to < lines.size() && !startswithx(lines[to])) ++to;
            break;
        }
    std::vector<std::string> block = text;
    block.push_back("");
    block.push_back("");
    std::vector<std::string> out;
    if (from == lines.size()) {
        out = block;
        out.insert(out.end(), lines.begin(), lines.end());
        return out;
    }
    out.assign(lines.begin(), lines.begin() + std::ptrdiff_t(from));
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), lines.begin() + std::ptrdiff_t(to), lines.end());
    return out;
}

bool readabclines(const std::string &path, std::vector<std::string> &lines)
{
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    std::string line;
    for (size_t i = 0; i < all.size(); ++i) {
        const char c = all[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return true;
}

namespace {

bool writelines(const std::string &path, const std::vector<std::string> &lines, std::ios::openmode mode)
{
    std::ofstream out(path, std::ios::binary | mode);
    if (!out) return false;
    for (const std::string &l : lines) out << l << "\r\n";
    out.flush();
    return bool(out);
}

} // namespace

bool writeabclines(const std::string &path, const std::vector<std::string> &lines)
{
    return writelines(path, lines, std::ios::trunc);
}

bool appendabclines(const std::string &path, const std::vector<std::string> &lines)
{
    return writelines(path, lines, std::ios::app);
}

// ---- Stave size estimate and reflow

namespace {

int notespacing(int density) { return density == 1 ? 15 : 22; }

double usablewidth()
{
    const Tpagesetup &p = defaultpagesetup;
    return p.width - p.leftm - p.gutm - p.rightm;
}

bool isfieldline(const std::string &line)
{
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || !std::isalpha(uint8_t(line[i]))) return false;
    ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    return i < line.size() && line[i] == ':';
}

bool iscommentline(const std::string &line) { return !line.empty() && line[0] == '%'; }

std::string trimright(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// Lines ending in a backslash joined with the line after them.
std::vector<std::string> joincontinuations(const std::vector<std::string> &text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string line = trimright(text[i]);
        if (!line.empty() && line.back() == '\\' && i + 1 < text.size() && !isfieldline(text[i + 1])) {
            line.pop_back();
            line += trimright(text[++i]);
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

int abclinewidth(const std::vector<std::string> &text, int density)
{
    int widest = 0;
    Tabccharset found;
    for (const std::string &line : joincontinuations(text)) {
        const int events = parseabcline(line, density, found);
        // The conversion gives an accidental and a dot room of their own.
        int extra = 0;
        for (int i = 1; i <= events; ++i) {
            const Tabcevent &e = abcevents[size_t(i)];
            if (!e.letter) continue;
            if (e.accidental != abcnoaccidental) extra += 12;
            // A chord name wider than a note's room, about 9 units a letter.
            const std::string_view name(e.annotation);
            if (!name.empty() && name[0] != '_' && e.chordstate != 2)
                extra += std::max(0, 9 * int(name.size()) + 6 - notespacing(density));
            if (e.chordstate == 2) continue;
            if (e.lengthnum == 3 || e.lengthnum == 7 || e.lengthnum == 15) extra += 10;
        }
        widest = std::max(widest, roundeven((double(events) * notespacing(density) + extra + 50) * 5.0 / 3.0));
    }
    return widest;
}

double abcstavesizeestimate(const std::vector<std::string> &text, int density)
{
    return usablewidth() * 4 * 8 / (abclinewidth(text, density) + 5);
}

namespace {

// Music lines from the first one on: continuations joined, backslashes
// gone, the forced-end character made '*'.
std::vector<std::string> prepareabcreflow(const std::vector<std::string> &text, char forcedend)
{
    std::vector<std::string> out;
    size_t first = 0;
    while (first < text.size() && (isfieldline(text[first]) || iscommentline(text[first]))) ++first;
    out.assign(text.begin(), text.begin() + std::ptrdiff_t(first));
    for (size_t i = first; i < text.size(); ++i) {
        std::string line = trimright(text[i]);
        if (!line.empty() && line.back() == '\\' && i + 1 < text.size() && !isfieldline(text[i + 1])) {
            line.pop_back();
            line += trimright(text[++i]);
        }
        line.erase(std::remove(line.begin(), line.end(), '\\'), line.end());
        if (!isfieldline(line) && !iscommentline(line)) {
            if (forcedend == '!') {
                // A '!' ends the line only when no other follows it and it
                // does not close a decoration name (which holds a letter h..z).
                const size_t last = line.rfind('!');
                if (last != std::string::npos) {
                    const size_t before = last == 0 ? std::string::npos : line.rfind('!', last - 1);
                    bool decoration = false;
                    if (before != std::string::npos)
                        for (size_t c = before + 1; c < last; ++c)
                            if (std::tolower(uint8_t(line[c])) >= 'h' && std::tolower(uint8_t(line[c])) <= 'z')
                                decoration = true;
                    if (!decoration) line[last] = '*';
                }
            } else if (forcedend != '*') {
                std::replace(line.begin(), line.end(), forcedend, '*');
            }
        }
        out.push_back(line);
    }
    return out;
}

struct Tbar {
    std::string text;
    int notes = 0;
    bool forcedend = false;
};

int countnotes(const std::string &bar, char chordchar)
{
    int count = 0;
    bool quoted = false, inchord = false;
    for (size_t i = 0; i < bar.size(); ++i) {
        const char c = bar[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == '[' && i + 2 < bar.size() && std::isalpha(uint8_t(bar[i + 1])) && bar[i + 2] == ':') {
            const size_t close = bar.find(']', i);
            if (close == std::string::npos) break;
            i = close;
            continue;
        }
        if (chordchar == '[' ? c == '[' : (c == '+' && !inchord)) {
            inchord = true;
            ++count;
            continue;
        }
        if (chordchar == '[' ? c == ']' : (c == '+' && inchord)) {
            inchord = false;
            continue;
        }
        if (inchord) continue;
        const char u = char(std::toupper(uint8_t(c)));
        if ((u >= 'A' && u <= 'G') || u == 'Z' || c == '^' || c == '_' || c == '=') ++count;
    }
    return count;
}

// The length of the bar form starting at i (0 when none).
size_t barformat(const std::string &t, size_t i)
{
    auto at = [&](size_t k) { return k < t.size() ? t[k] : '\0'; };
    auto digit = [&](size_t k) { return at(k) >= '1' && at(k) <= '9'; };
    if (at(i) == ':' && at(i + 1) == ':') return 2;
    if (at(i) == ':' && at(i + 1) == '|') return digit(i + 2) ? 3 : 2;
    if (at(i) != '|') return 0;
    if (at(i + 1) == ':' || at(i + 1) == ']') return 2;
    if (at(i + 1) == '|') return digit(i + 2) ? 3 : 2;
    return digit(i + 1) ? 2 : 1;
}

std::string normalisebars(std::string t)
{
    auto replaceall = [&](const std::string &from, const std::string &to) {
        for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
            t.replace(at, from.size(), to);
    };
    replaceall(":||:", "::");
    replaceall(":|]", ":|");
    replaceall("[|:", "|:");
    replaceall("[|", "||");
    for (char d = '1'; d <= '9'; ++d) replaceall(std::string("| [") + d, std::string("|[") + d);
    for (char d = '1'; d <= '9'; ++d) replaceall(std::string("|[") + d, std::string("|") + d);
    return t;
}

void splitabcbars(const std::vector<std::string> &lines, char chordchar, std::vector<std::string> &header,
                  std::vector<Tbar> &bars)
{
    bool music = false;
    std::string inlinefields;
    for (const std::string &line : lines) {
        const bool field = isfieldline(line), comment = iscommentline(line);
        if (!music && (field || comment)) {
            header.push_back(line);
            continue;
        }
        if (comment) continue;
        if (field) {
            size_t colon = line.find(':');
            std::string name = stripblanks(line.substr(0, colon));
            inlinefields += "[" + name + ":" + line.substr(colon + 1) + "]";
            continue;
        }
        music = true;
        std::string t = inlinefields + normalisebars(line) + " ";
        inlinefields.clear();
        std::string current;
        bool quoted = false;
        for (size_t i = 0; i < t.size();) {
            const char c = t[i];
            if (c == '"') quoted = !quoted;
            const size_t form = quoted ? 0 : barformat(t, i);
            if (!quoted && c == '*') {
                if (!stripblanks(current).empty()) bars.push_back({current, countnotes(current, chordchar), false});
                current.clear();
                if (!bars.empty()) bars.back().text += '*';
                bars.push_back({"", 0, true});
                ++i;
            } else if (form) {
                current += t.substr(i, form);
                bars.push_back({current, countnotes(current, chordchar), false});
                current.clear();
                i += form;
            } else {
                current += c;
                ++i;
            }
        }
        if (!stripblanks(current).empty()) bars.push_back({current, countnotes(current, chordchar), false});
    }
    if (!inlinefields.empty()) bars.push_back({inlinefields, 0, false});
}

void fixabcrepeatends(std::vector<std::string> &lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string trimmed = trimright(lines[i]);
        if (trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "::") == 0) {
            lines[i] = trimmed.substr(0, trimmed.size() - 2) + ":|";
            if (i + 1 < lines.size()) lines[i + 1] = "|:" + lines[i + 1];
        }
    }
}

} // namespace

std::vector<std::string> reflowabclines(const std::vector<std::string> &text, int density, char forcedend,
                                        double stavesize, char chordchar)
{
    if (stavesize <= 0) return text;
    std::vector<std::string> header;
    std::vector<Tbar> bars;
    splitabcbars(prepareabcreflow(text, forcedend), chordchar, header, bars);
    const int linewidth = roundeven(usablewidth() * 4 * 8 / stavesize) - 5;
    std::vector<std::string> packed;
    std::string current;
    int width = 0;
    for (const Tbar &bar : bars) {
        const int barwidth = roundeven((bar.notes + 1) * notespacing(density) * 5.0 / 3.0);
        if (!bar.forcedend && (current.empty() || width + barwidth < linewidth)) {
            current += bar.text;
            width += barwidth;
            continue;
        }
        if (!current.empty() || bar.forcedend) packed.push_back(trimright(current));
        current = bar.text;
        width = barwidth;
    }
    if (!stripblanks(current).empty()) packed.push_back(trimright(current));
    // Lines start without the blank the bar before them left.
    for (std::string &l : packed)
        while (!l.empty() && l[0] == ' ') l.erase(0, 1);
    packed.erase(std::remove_if(packed.begin(), packed.end(), [](const std::string &l) { return l.empty(); }),
                 packed.end());
    fixabcrepeatends(packed);
    header.insert(header.end(), packed.begin(), packed.end());
    return header;
}

} // namespace sv
