/*
 * Parses a brace-delimited text describing a scanned page of music into flat tables of pages,
 * systems, staves, bars, chords, notes and their like. A file is loaded, its text goes to a
 * recursive reader, and each reading method adds one row, fills it from keyed values and calls the
 * methods for its children. Parents keep the first index and the count of their children, and
 * children keep the index of their parent. Row 0 of every table is a blank placeholder, so index 0
 * means none. An error anywhere unwinds to parseomrtext, which empties the tables and returns the
 * message.
 */
#include "interchange/omrresult.h"

#include "platform/files.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace sv {

namespace {

// Longer lines are cut to this many characters, and what lies beyond is not read.
constexpr size_t linebuffer = 255;
// 64 << 20 is 67108864 bytes, or 64 MiB.
constexpr int64_t largestfile = 64 << 20;
// token returns this word at the end of the text, so the same word written in the text is taken
// for the end as well.
const std::string endoffile = "###";

// A table overflowing or the text ending inside a block ends the reading.
struct Estop {
    std::string message;
};

std::string lowered(std::string s)
{
    // The cast is needed because std::tolower is undefined for negative values, which a plain char
    // above 127 can have.
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Holds references to the text, the options and the tables, so all three must outlive it. Reading
// goes forward only, one token at a time, with no way to put a token back.
class Treader {
public:
    Treader(const std::string &text, const Tomrreadoptions &options, Tomrtables &t)
        : text_(text), options_(options), t_(t)
    {
        blanks_ = makecharset(" \t");
    }

    void run();

private:
    const std::string &text_;
    // Where the next unread line starts.
    size_t at_ = 0;
    // What is left of the current line after the tokens already taken; empty at first, which makes
    // the first request fetch a line.
    std::string buffer_;
    Tcharset blanks_;
    const Tomrreadoptions &options_;
    Tomrtables &t_;

    bool nextline(std::string &line)
    {
        if (at_ >= text_.size()) return false;
        size_t end = text_.find('\n', at_);
        if (end == std::string::npos) end = text_.size();
        line = text_.substr(at_, end - at_);
        // May land one past the end of the text when the last line has no line feed; the test at
        // the top allows for that.
        at_ = end + 1;
        // The CR goes before the length is cut, so it does not use up a place in the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > linebuffer) line.resize(linebuffer);
        return true;
    }

    static bool blank(const std::string &s)
    {
        return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
    }

    // Blank lines are passed over, and a token never runs on from one line to the next. Lower case
    // is the default since keywords are matched that way; texts and paths ask for their own case.
    std::string token(bool lower = true)
    {
        while (blank(buffer_)) {
            if (!nextline(buffer_)) {
                // Left empty so that each further call finds the end again.
                buffer_.clear();
                return endoffile;
            }
        }
        std::string tok, rest;
        splitquotedtoken(buffer_, blanks_, tok, rest);
        buffer_ = rest;
        return lower ? lowered(tok) : tok;
    }

    // A token inside a block: the end of the text there is a cut-short file.
    std::string inner(bool lower = true)
    {
        std::string tok = token(lower);
        // With the case kept, the end mark is handed back, and string makes the same test itself.
        if (tok == endoffile && lower) throw Estop{loadstr(msgtruncated)};
        return tok;
    }

    // The whole token must be a decimal number that fits 32 bits: "12" and "+12" give 12, while
    // "12x", an empty token and an overflow all give omrnomissing.
    static int32_t number(const std::string &s)
    {
        int32_t v = 0;
        const char *b = s.data(), *e = s.data() + s.size();
        // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over.
        if (b != e && *b == '+') ++b;
        const auto r = std::from_chars(b, e, v);
        return r.ec == std::errc() && r.ptr == e && b != e ? v : omrnomissing;
    }
    int32_t integer() { return number(inner()); }
    // Only the first letter is looked at, after lowering: "true" and "T" are true, and any other
    // word is false.
    bool flag()
    {
        const std::string s = inner();
        return !s.empty() && s[0] == 't';
    }
    // The text gives the row first: "120,45" becomes x 45 and y 120. If either half is unreadable
    // both are marked missing, so a point is never half valid.
    Tomrpoint point()
    {
        std::string row, column;
        splittoken(inner(), makecharset(","), row, column);
        Tomrpoint p{number(column), number(row)};
        if (p.x == omrnomissing || p.y == omrnomissing) p = {omrnomissing, omrnomissing};
        return p;
    }
    // "3/4" becomes a 3 and b 4; as with a point, one unreadable half makes the whole missing.
    Tomrratio ratio()
    {
        std::string a, b;
        splittoken(inner(), makecharset("/"), a, b);
        Tomrratio r{number(a), number(b)};
        if (r.a == omrnomissing || r.b == omrnomissing) r = {omrnomissing, omrnomissing};
        return r;
    }
    // Keeps at most keep bytes, and std::string::npos sets no limit.
    std::string string(size_t keep)
    {
        std::string s = inner(false);
        if (s == endoffile) throw Estop{loadstr(msgtruncated)};
        if (s.size() > keep) s.resize(keep);
        return s;
    }

    // "{" expected; anything else is passed over as the format's readers do.
    void open() { inner(); }

    // Pairs until "}"; each key goes to the handler, which reads its value
    // or answers false to have it passed over.
    template <class F> void block(F &&key)
    {
        open();
        for (;;) {
            const std::string k = inner();
            if (k == "}") return;
            key(k);
        }
    }

    // Adds a blank row and returns its index. Growing a vector can move its rows, so a reference
    // into a table must not be kept across a call that adds to that same table.
    template <class T> int additem(std::vector<T> &table, int capacity, const char *what)
    {
        // The placeholder row is not counted: with a capacity of 2, rows 1 and 2 are accepted and
        // the third request throws.
        if (int(table.size()) - 1 >= capacity) {
            char text[400];
            std::snprintf(text, sizeof text, loadstr(msgtoomany).c_str(), what, capacity);
            throw Estop{text};
        }
        table.emplace_back();
        return int(table.size()) - 1;
    }

    // "{", "nof", the count, the items, "}". The children are numbered on
    // from the table's last item.
    template <class F> Tomrlisthead list(const std::string &name, F &&item)
    {
        Tomrlisthead head;
        open();
        inner();  // "nof"
        int32_t n = integer();
        // An unreadable or negative count is taken as an empty list.
        if (n == omrnomissing || n < 0) n = 0;
        int read = 0;
        for (int i = 0; i < n; ++i) {
            const std::string k = inner();
            // The brace just read was the list's own, so the closing read below must be skipped.
            if (k == "}") return head;  // fewer items than announced
            // A word that is not the item's name is dropped, but it uses up one of the announced
            // turns.
            if (k != name) continue;
            const int number = item();
            // Real rows start at 1, so 0 can stand for "not set yet".
            if (!head.first) head.first = number;
            // The count is stored in a byte and stops at 255; rows beyond that are still added to
            // the table.
            if (read < 255) ++read;
            head.count = uint8_t(read);
        }
        if (inner() != "}") { /* further items fall to the enclosing block */ }
        return head;
    }

    void readpages(int32_t n);
    int system(int page);
    int stave(int system);
    int slur(int system);
    int bar(int stave);
    int clef(int bar);
    int keysig(int bar);
    int chord(int bar);
    int note(int chord);
    int text(int stave);
    int lyricline(int stave);
    int lyricelement(int line);
    int dynamic(int stave);
};

// Whatever stands before the header word is skipped, and so is the rest of the header after the
// version, as the search for the score runs straight over it.
void Treader::run()
{
    std::string tok;
    do tok = token();
    while (tok != "fileheader" && tok != endoffile);
    if (tok == endoffile) throw Estop{loadstr(msgtruncated)};
    open();
    tok = inner();
    // Looked for only as the first word of the header; without it the version keeps its cleared
    // value, and an unreadable one becomes 0.
    if (tok == "version") {
        t_.version = integer();
        if (t_.version == omrnomissing) t_.version = 0;
    }
    do tok = token();
    while (tok != "score" && tok != endoffile);
    if (tok == endoffile) throw Estop{loadstr(msgtruncated)};
    block([&](const std::string &k) {
        if (k == "title$") t_.title = k;
        else if (k == "unitsperstavespacing") t_.unitsperstavespacing = integer();
        else if (k == "pages") {
            // The brace and the "nof" word are taken here, because pages do not go through list:
            // readpages has to limit their number first.
            open();
            inner();  // "nof"
            readpages(integer());
        }
    });
}

void Treader::readpages(int32_t n)
{
    if (n == omrnomissing || n < 0) n = 0;
    if (n > 1) {
        // The warning is optional, but the limit is not: with or without it only the first page is
        // read.
        if (options_.reportpages)
            showmessagebox(loadstr(msgscanheading), loadstr(msgmorepages), mtwarning, mbok);
        n = 1;
    }
    // Set after the limit, so it gives the pages to be read and not the number announced.
    t_.pagecount = n;
    for (int i = 0; i < n; ++i) {
        const std::string k = inner();
        // The list closed early, so its brace must not be read again at the end.
        if (k == "}") return;
        if (k != "page") continue;
        const int p = additem(t_.pages, omrmaxpages, "pages");
        block([&](const std::string &key) {
            Tomrpage &page = t_.pages[size_t(p)];
            if (key == "width") page.width = integer();
            else if (key == "height") page.height = integer();
            else if (key == "origwidth") page.origwidth = integer();
            else if (key == "origheight") page.origheight = integer();
            else if (key == "spacing") page.spacing = integer();
            else if (key == "imagefpath$") page.imagefpath = string(std::string::npos);
            else if (key == "systems") {
                const Tomrlisthead h = list("system", [&] { return system(p); });
                t_.pages[size_t(p)].systems = h;
            }
        });
    }
    inner();  // "}" of a one-page list; the next page's name otherwise
}

// Adds the row first, so that its index can be passed to the staves and slurs as their parent
// while they are read. The methods below follow the same pattern: add the row, set the parent's
// index, read the block, return the index.
int Treader::system(int page)
{
    const int n = additem(t_.systems, omrmaxsystems, "systems");
    t_.systems[size_t(n)].page = page;
    ++t_.counts.systems;
    block([&](const std::string &k) {
        if (k == "top") t_.systems[size_t(n)].top = integer();
        else if (k == "left") t_.systems[size_t(n)].left = integer();
        else if (k == "width") t_.systems[size_t(n)].width = integer();
        else if (k == "height") t_.systems[size_t(n)].height = integer();
        else if (k == "staves") {
            const Tomrlisthead h = list("stave", [&] { return stave(n); });
            t_.systems[size_t(n)].staves = h;
        } else if (k == "slurs") {
            const Tomrlisthead h = list("slurs", [&] { return slur(n); });
            t_.systems[size_t(n)].slurs = h;
        }
    });
    return n;
}

// Staves are not counted here, because those marked as invented are left out of the total;
// parseomrtext counts them once all flags are known.
int Treader::stave(int system)
{
    const int n = additem(t_.staves, omrmaxstaves, "staves");
    t_.staves[size_t(n)].system = system;
    block([&](const std::string &k) {
        // Looks the row up by index at each use, so no reference is held while the lists below add
        // rows to other tables.
        auto s = [&]() -> Tomrstave & { return t_.staves[size_t(n)]; };
        if (k == "top") s().top = integer();
        else if (k == "left") s().left = integer();
        else if (k == "width") s().width = integer();
        else if (k == "size") s().size = integer();
        else if (k == "invented") s().invented = flag();
        else if (k == "joinedtobelow") s().joinedtobelow = flag();
        else if (k == "bars") {
            const Tomrlisthead h = list("bar", [&] { return bar(n); });
            s().bars = h;
        } else if (k == "lyriclines") {
            const Tomrlisthead h = list("lyricline", [&] { return lyricline(n); });
            s().lyriclines = h;
        } else if (k == "texts") {
            const Tomrlisthead h = list("text", [&] { return text(n); });
            s().texts = h;
        } else if (k == "dynamics") {
            const Tomrlisthead h = list("dynamic", [&] { return dynamic(n); });
            s().dynamics = h;
        }
    });
    return n;
}

int Treader::slur(int system)
{
    const int n = additem(t_.slurs, omrmaxslurs, "slurs");
    t_.slurs[size_t(n)].system = system;
    // The option affects the count alone; the slur's row is stored in either case.
    if (options_.includecurves) ++t_.counts.curves;
    block([&](const std::string &k) {
        Tomrslur &s = t_.slurs[size_t(n)];
        if (k == "leftpt") s.leftpt = point();
        else if (k == "rightpt") s.rightpt = point();
        else if (k == "radius") s.radius = integer();
    });
    return n;
}

int Treader::bar(int stave)
{
    const int n = additem(t_.bars, omrmaxbars, "bars");
    t_.bars[size_t(n)].stave = stave;
    ++t_.counts.bars;
    block([&](const std::string &k) {
        auto b = [&]() -> Tomrbar & { return t_.bars[size_t(n)]; };
        if (k == "bartime") b().bartime = ratio();
        else if (k == "clefs") {
            const Tomrlisthead h = list("clef", [&] { return clef(n); });
            b().clefs = h;
        } else if (k == "keysigs") {
            const Tomrlisthead h = list("keysig", [&] { return keysig(n); });
            b().keysigs = h;
        } else if (k == "chords") {
            const Tomrlisthead h = list("chord", [&] { return chord(n); });
            b().chords = h;
        } else if (k == "timesig") {
            // The block's presence is what counts: a time signature with no readable part still
            // sets the flag and is counted.
            b().hastimesig = true;
            ++t_.counts.timesigs;
            block([&](const std::string &key) {
                if (key == "showasalpha") b().showasalpha = flag();
                else if (key == "top") b().top = integer();
                else if (key == "bottom") b().bottom = integer();
                else if (key == "centre") b().centre = point();
                else if (key == "timeslice") b().timeslice = ratio();
            });
        } else if (k == "barline") {
            block([&](const std::string &key) {
                if (key == "type") b().barlinetype = omrbarlinecode(inner());
                else if (key == "leftlinex") b().leftlinex = integer();
                else if (key == "rightlinex") b().rightlinex = integer();
                else if (key == "invented") b().barlineinvented = flag();
                else if (key == "trueend") b().trueend = flag();
            });
            // An unknown type falls back to 0, the code omrbarlinecode gives for 's'. This comes
            // after the block because the type may stand anywhere in it.
            if (b().barlinetype == omrunknown) b().barlinetype = 0;
        }
    });
    return n;
}

int Treader::clef(int bar)
{
    const int n = additem(t_.clefs, omrmaxclefs, "clefs");
    t_.clefs[size_t(n)].bar = bar;
    ++t_.counts.clefs;
    block([&](const std::string &k) {
        Tomrclef &c = t_.clefs[size_t(n)];
        // An unknown shape is kept as omrunknown, so users of the table must be ready for that
        // value.
        if (k == "shape") c.shape = omrclefcode(inner());
        else if (k == "centre") c.centre = point();
        else if (k == "pitchposn") c.pitchposn = integer();
    });
    return n;
}

int Treader::keysig(int bar)
{
    const int n = additem(t_.keysigs, omrmaxkeysigs, "key signatures");
    t_.keysigs[size_t(n)].bar = bar;
    ++t_.counts.keysigs;
    block([&](const std::string &k) {
        Tomrkeysig &s = t_.keysigs[size_t(n)];
        // An unreadable key is stored as omrnomissing and not as 0, so the two can be told apart.
        if (k == "key") s.key = integer();
        else if (k == "centre") s.centre = point();
    });
    return n;
}

// Chords have no total of their own; the notes inside them are counted instead.
int Treader::chord(int bar)
{
    const int n = additem(t_.chords, omrmaxchords, "chords");
    t_.chords[size_t(n)].bar = bar;
    block([&](const std::string &k) {
        auto c = [&]() -> Tomrchord & { return t_.chords[size_t(n)]; };
        if (k == "virtualstem") c().virtualstem = flag();
        else if (k == "stemup") c().stemup = flag();
        else if (k == "staccato") c().staccato = flag();
        else if (k == "staccatissimo") c().staccatissimo = flag();
        else if (k == "tenuto") c().tenuto = flag();
        else if (k == "marcato") c().marcato = flag();
        else if (k == "nofmmrestbars") c().nofmmrestbars = integer();
        else if (k == "upbow") c().upbow = flag();
        else if (k == "downbow") c().downbow = flag();
        else if (k == "trill") c().trill = flag();
        else if (k == "mordent") c().mordent = flag();
        else if (k == "invmordent") c().invmordent = flag();
        else if (k == "pause") c().pause = flag();
        else if (k == "accent") c().accent = flag();
        else if (k == "naugdots") c().naugdots = integer();
        else if (k == "nflags") c().nflags = integer();
        else if (k == "flagposn") c().flagposn = point();
        else if (k == "headend") c().headend = integer();
        else if (k == "stemslash") c().stemslash = flag();
        else if (k == "tuplettransform") c().tuplettransform = ratio();
        else if (k == "beam") {
            // Set by the block itself, so a beam without any readable value is still recorded as a
            // beam.
            c().hasbeam = true;
            block([&](const std::string &key) {
                if (key == "id") c().beamid = integer();
                else if (key == "nofleft") c().nofleft = integer();
                else if (key == "nofnodes") c().nofnodes = integer();
                else if (key == "nofright") c().nofright = integer();
            });
        } else if (k == "notes") {
            const Tomrlisthead h = list("note", [&] { return note(n); });
            c().notes = h;
        }
    });
    return n;
}

int Treader::note(int chord)
{
    const int n = additem(t_.notes, omrmaxnotes, "notes");
    t_.notes[size_t(n)].chord = chord;
    ++t_.counts.notes;
    block([&](const std::string &k) {
        // The reference may be kept for this key because nothing read inside a note adds another
        // note.
        Tomrnote &e = t_.notes[size_t(n)];
        if (k == "shape") e.shape = omrshapecode(inner());
        else if (k == "staveoffset") e.staveoffset = integer();
        else if (k == "accid") {
            e.accid = omraccidentalcode(inner());
            // An unknown accidental is treated as none, whereas an unknown shape stays marked as
            // unknown.
            if (e.accid == omrunknown) e.accid = omrnoaccidental;
        } else if (k == "accid_dc") e.accid_dc = integer();
        else if (k == "p") e.p = integer();
        else if (k == "normalside") e.normalside = flag();
    });
    return n;
}

int Treader::text(int stave)
{
    const int n = additem(t_.texts, omrmaxtexts, "texts");
    t_.texts[size_t(n)].stave = stave;
    // Each text adds one to the words however many it holds, and only when words are asked for;
    // the row is stored regardless.
    if (options_.includewords) ++t_.counts.words;
    block([&](const std::string &k) {
        Tomrtext &e = t_.texts[size_t(n)];
        if (k == "abot") e.abot = integer();
        else if (k == "c0") e.c0 = integer();
        else if (k == "style") e.style = uint8_t(integer());
        else if (k == "height") e.height = integer();
        else if (k == "type") e.type = integer();
        else if (k == "text$") e.text = string(50);
    });
    return n;
}

// The line itself adds nothing to the word count; each of its elements does.
int Treader::lyricline(int stave)
{
    const int n = additem(t_.lyriclines, omrmaxlyriclines, "lyric lines");
    t_.lyriclines[size_t(n)].stave = stave;
    block([&](const std::string &k) {
        auto l = [&]() -> Tomrlyricline & { return t_.lyriclines[size_t(n)]; };
        if (k == "abot") l().abot = integer();
        else if (k == "height") l().height = integer();
        else if (k == "elements") {
            const Tomrlisthead h = list("lyricelement", [&] { return lyricelement(n); });
            l().elements = h;
        }
    });
    return n;
}

// One piece of a lyric line, with its text cut to 20 bytes where a free text may have 50.
int Treader::lyricelement(int line)
{
    const int n = additem(t_.lyricelements, omrmaxlyricelements, "lyric elements");
    t_.lyricelements[size_t(n)].line = line;
    if (options_.includewords) ++t_.counts.words;
    block([&](const std::string &k) {
        Tomrlyricelement &e = t_.lyricelements[size_t(n)];
        if (k == "extender") e.extender = flag();
        else if (k == "c0") e.c0 = integer();
        else if (k == "c1") e.c1 = integer();
        else if (k == "text$") e.text = string(20);
        else if (k == "midc") e.midc = integer();
        else if (k == "bar") e.bar = integer();
        else if (k == "symbol") e.symbol = integer();
    });
    return n;
}

// Hairpins and dynamic marks share this table and are told apart by type; an unknown word leaves
// omrunknown there. No total is kept for them.
int Treader::dynamic(int stave)
{
    const int n = additem(t_.dynamics, omrmaxdynamics, "dynamics");
    t_.dynamics[size_t(n)].stave = stave;
    block([&](const std::string &k) {
        Tomrdynamic &d = t_.dynamics[size_t(n)];
        if (k == "type") d.type = omrdynamiccode(inner());
        else if (k == "c") d.c = integer();
        else if (k == "c0") d.c0 = integer();
        else if (k == "c1") d.c1 = integer();
        else if (k == "r") d.r = integer();
    });
    return n;
}

// The code is the name's place in the list, counted from 0, so the order of the lists below is
// fixed: a name put in the middle would shift every code after it. The comparison is exact, so
// tokens must already be in lower case.
uint8_t lookup(const std::string &token, std::initializer_list<const char *> names)
{
    uint8_t code = 0;
    for (const char *n : names) {
        if (token == n) return code;
        ++code;
    }
    return omrunknown;
}

} // namespace

// For instance "bass" gives 1 and "alto" 2.
uint8_t omrclefcode(const std::string &token)
{
    return lookup(token, {"treble", "bass", "alto", "trebleup8", "trebledown8"});
}

// Notes come first and rests after them: "solid" is 3, and the rests run from "breverest" at 6 to
// "multibarrest" at 14.
uint8_t omrshapecode(const std::string &token)
{
    return lookup(token, {"breve", "sbreve", "minim", "solid", "grace", "minimgrace", "breverest", "sbreverest",
                          "minimrest", "crotchetrest", "quaverrest", "squaverrest", "dsquaverrest", "hdsquaverrest",
                          "multibarrest"});
}

// "none" is a known word with code 0; only a word missing from the list gives omrunknown.
uint8_t omraccidentalcode(const std::string &token)
{
    return lookup(token, {"none", "sharp", "flat", "natural", "doublesharp", "doubleflat", "naturalsharp",
                          "naturalflat"});
}

// The two hairpins have codes 0 and 1, and the dynamic marks follow from "dyn_pppp" at 2 to
// "dyn_sfpp" at 18.
uint8_t omrdynamiccode(const std::string &token)
{
    return lookup(token, {"hairpincresc", "hairpindim", "dyn_pppp", "dyn_ppp", "dyn_pp", "dyn_p", "dyn_mp", "dyn_mf",
                          "dyn_f", "dyn_ff", "dyn_fff", "dyn_ffff", "dyn_fp", "dyn_sf", "dyn_fz", "dyn_sfz",
                          "dyn_sffz", "dyn_sfp", "dyn_sfpp"});
}

// Only the first letter decides, by its place in the string: "double" gives 1, and any word
// starting with 'r' gives 3. An empty token is unknown.
uint8_t omrbarlinecode(const std::string &token)
{
    static const std::string letters = "sdlrbt";
    const size_t at = token.empty() ? std::string::npos : letters.find(token[0]);
    return at == std::string::npos ? omrunknown : uint8_t(at);
}

// Empties everything and gives each table its placeholder row. The limit in additem and the zero
// test in list both rely on that row, so a new table needs its line here too.
void clearomrtables(Tomrtables &t)
{
    t = Tomrtables{};
    t.pages.resize(1);
    t.systems.resize(1);
    t.staves.resize(1);
    t.slurs.resize(1);
    t.bars.resize(1);
    t.lyriclines.resize(1);
    t.lyricelements.resize(1);
    t.texts.resize(1);
    t.dynamics.resize(1);
    t.clefs.resize(1);
    t.keysigs.resize(1);
    t.chords.resize(1);
    t.notes.resize(1);
}

bool parseomrtext(const std::string &text, const Tomrreadoptions &options, Tomrtables &t, std::string &error)
{
    clearomrtables(t);
    try {
        // A fresh reader for each text, so no position or leftover line carries over from an
        // earlier one.
        Treader(text, options, t).run();
    } catch (const Estop &stop) {
        // Rows read before the failure are thrown away, so the caller never sees a half-filled
        // set.
        clearomrtables(t);
        error = stop.message;
        return false;
    }
    int real = 0;
    // Starts at 1 to leave out the placeholder row.
    for (int s = 1; s <= t.count(t.staves); ++s) {
        // The set is given stave numbers up to 255 only, hence the test before setting.
        if (t.staves[size_t(s)].invented && s <= 255) t.inventedstaves.set(size_t(s));
        else ++real;
    }
    t.counts.staves = real;
    return true;
}

bool parseomrfile(const std::string &path, const Tomrreadoptions &options, Tomrtables &t, std::string &error)
{
    // Done before the file is touched, so that a failed read also leaves the tables empty.
    clearomrtables(t);
    // A pipe or a device named here is refused, never waited on.
    std::string text, problem;
    // An empty text without a reported problem may come from a missing file as well as an empty
    // one; a negative size marks the missing one and supplies the system's own message. A file
    // that is there but empty goes on to the parser, which reports it as cut short.
    if (platform::readsmallfile(path, largestfile, text, problem) && text.empty() && platform::filesizeof(path) < 0)
        problem = std::strerror(ENOENT);
    if (!problem.empty()) {
        // Size has a message of its own; any other problem is shown with the path and the system's
        // text.
        error = platform::filesizeof(path) > largestfile ? loadstr(msgscanresulttoolarge)
                                                         : loadstr(msgunreadable) + path + ": " + problem;
        return false;
    }
    return parseomrtext(text, options, t, error);
}

} // namespace sv
