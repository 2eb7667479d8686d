// The shared score unit: the records of the score in memory (stave table,
// stave and object records, score-wide records), the exceptions of the
// readers and playback, the shared dynamic arrays and the editing state.
// The score that holds the records is model/score.h.
//
// Representation notes for every user of these records:
// - Object and page records and a stave's fields (`Tstavefields`) are
//   trivially copyable: they are cleared with memset, copied with memcpy or
//   plain assignment. A stave's objects hold only the slots it uses; copy a
//   stave by assignment, and write it as bytes through its image
//   (`Tstaveimage`), as the undo journal does.
// - A short text string[n] is an `sstring<n>`: a length byte and n
//   Windows-1252 bytes, cut at n on assignment, all zero when empty. It
//   converts to std::string / std::string_view and takes them on assignment.
// - Arrays whose first index is not 0 are `Tranged<T, low, high>`, indexed
//   with the model's own numbers (`tabspacing[-2]`, `ptrack[4]`,
//   `score.stavegroups[130]`).
// - `score.staves[s]` owns the record of stave s (0..10000); use
//   `score.staves[s]->field`.
//   Entry 0 is the header/footer stave. Allocate and free records only
//   through the table routines below.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "services/scorefont.h"

namespace sv {

// ---------------------------------------------------------------------------
// Small value types

// Length-prefixed short text of at most N single-byte characters.
template <std::size_t N>
struct sstring {
    static_assert(N >= 1 && N <= 255);
    uint8_t len;
    char chars[N];

    sstring() = default;
    sstring(std::string_view v) { assign(v); }
    sstring &operator=(std::string_view v) { assign(v); return *this; }
    sstring &operator=(const std::string &v) { assign(v); return *this; }
    sstring &operator=(const char *v) { assign(v); return *this; }
    template <std::size_t M>
        requires(M != N)
    sstring &operator=(const sstring<M> &v) { assign(v.view()); return *this; }

    void assign(std::string_view v)
    {
        len = static_cast<uint8_t>(v.size() < N ? v.size() : N);
        // An empty view may carry no pointer at all, which memcpy must not get.
        if (len) std::memcpy(chars, v.data(), len);
        std::memset(chars + len, 0, N - len);
    }
    void clear() { assign({}); }
    static constexpr std::size_t capacity() { return N; }
    std::size_t size() const { return len <= N ? len : N; }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return std::string_view(chars, size()); }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }

    friend bool operator==(const sstring &a, std::string_view b) { return a.view() == b; }
    template <std::size_t M>
    friend bool operator==(const sstring &a, const sstring<M> &b) { return a.view() == b.view(); }
};

// Fixed array indexed low..high.
template <typename T, int Lo, int Hi>
struct Tranged {
    static_assert(Hi >= Lo);
    static constexpr int low = Lo;
    static constexpr int high = Hi;
    T items[Hi - Lo + 1];

    constexpr T &operator[](int i) { return items[i - Lo]; }
    constexpr const T &operator[](int i) const { return items[i - Lo]; }
    static constexpr bool inrange(int i) { return i >= Lo && i <= Hi; }
    static constexpr std::size_t size() { return Hi - Lo + 1; }
    constexpr T *begin() { return items; }
    constexpr T *end() { return items + size(); }
    constexpr const T *begin() const { return items; }
    constexpr const T *end() const { return items + size(); }
};

// 256-bit set of object indexes of one stave (bit i = object i).
using Tobjectset = std::bitset<256>;

// ---------------------------------------------------------------------------
// Limits and constants

inline constexpr int maxstaves = 10000;      // highest stave number of the table
inline constexpr int maxobjects = 250;       // objects per stave for every insertion
inline constexpr int objectslots = 252;      // elements 0..251 of a stave record
inline constexpr uint8_t nosymbol = 254;     // `sy` of an object without a glyph

// Distance between stave lines by stave size, and between TAB lines by TAB size.
inline constexpr uint8_t linespacing[3] = {8, 5, 5};
inline constexpr Tranged<uint8_t, -2, 4> tabspacing = {{8, 10, 12, 14, 6, 4, 4}};

// Object kinds (`typ`). A switch over every kind has no default, so that a
// new kind is a compile error wherever it lacks a case.
enum Tobjectkind : uint8_t {
    okclef = 0,
    okkeysig = 1,
    oktimesig = 2,
    okcommontime = 3,
    okbarline = 4,
    oknote = 5,
    okother = 6,
    okaccidental = 7,
    oknothing = 8,
    okoldtext = 9,
    oktie = 10,
    okline = 11,
    okcurve = 12,
    oksymbol = 13,
    okarpeggiando = 14,
    okdynamic = 15,
    oktext = 16,
    okhairpin = 17,
    okdrawobject = 18,
    okslur = 19,
    okheadertext = 20,
    okfootertext = 21,
    okfulltext = 22,
    okstavename = 23,
    okarc = 24,
    oktempo = 25,
    okhairpinend = 26,
    okpatch = 27,
    okothersym = 28,
};
inline constexpr int objectkindcount = 29;
static_assert(sizeof(Tobjectkind) == 1 && okothersym + 1 == objectkindcount);

// What a kind is, wherever it is asked; a new kind is one more row.
struct Tkindfacts {
    Tobjectkind kind;
    const char *keyword;    // in score files
    const char *shortname;  // in dumps and reflow reports
    const char *longname;   // in the information report
    bool spansstaves;       // may stand for every stave of its system (the global mark)
    bool pulledwithbar;     // moves with the music when a pull brings it into the first bar
    bool placedbypoint;     // its y is a point of its own, not a step of its stave
    bool drawnalone;        // pending, it is drawn as one object of its stave
};

inline constexpr Tkindfacts kindfacts[] = {
    // kind          keyword     short         long                spans  pulled point  alone
    {okclef,         "clef",     "Clef",       "Clef",             false, false, false, true},
    {okkeysig,       "ks",       "Keysig",     "Key signature",    false, false, false, true},
    {oktimesig,      "ts",       "Timesig",    "Time signature",   false, false, false, true},
    {okcommontime,   "ctime",    "CommonTime", "Common Time",      false, false, false, true},
    {okbarline,      "barl",     "Barline",    "Barline",          false, false, false, false},
    {oknote,         "note",     "Note",       "Note",             false, false, false, true},
    {okother,        "other",    "Symbol",     "oooooo",           false, false, false, false},
    {okaccidental,   "acc",      "Accidental", "Accidental",       false, false, false, true},
    {oknothing,      "null",     "Nothing",    "Nothing",          false, false, false, false},
    {okoldtext,      "texto",    "Text",       "Old text",         false, false, true,  false},
    {oktie,          "tie",      "Tie",        "Tie",              false, false, false, false},
    {okline,         "line",     "Line",       "Line",             true,  true,  true,  false},
    {okcurve,        "curv",     "Curve",      "Curve anchor",     true,  true,  true,  false},
    {oksymbol,       "symb",     "~~~",        "Symbol",           true,  true,  true,  true},
    {okarpeggiando,  "twid",     "Other",      "Arpeggiando mark", false, false, true,  true},
    {okdynamic,      "dyn",      "Dynamic",    "Dynamic mark",     false, false, false, false},
    {oktext,         "text",     "Text",       "Simple text",      true,  false, true,  false},
    {okhairpin,      "hair",     "Hairpin",    "Hairpin",          true,  true,  true,  false},
    {okdrawobject,   "draw",     "Drawobject", "Drawobject",       true,  true,  true,  false},
    {okslur,         "slur",     "Slur",       "Slur",             false, false, false, false},
    {okheadertext,   "htext",    "Headertext", "Header text",      false, false, true,  false},
    {okfootertext,   "ftext",    "Footertext", "Footer text",      false, false, true,  false},
    {okfulltext,     "ltext",    "Fulltext",   "Full text",        true,  true,  true,  false},
    {okstavename,    "sname",    "Stavename",  "Stave name",       false, false, false, false},
    {okarc,          "arc",      "Arc",        "Arc",              false, false, false, false},
    {oktempo,        "tempo",    "Tempo",      "Tempo",            true,  true,  true,  true},
    {okhairpinend,   "hairend",  "Hairpinend", "Hairpin end",      false, false, false, false},
    {okpatch,        "newpatch", "Patch",      "Patch change",     false, false, false, true},
    {okothersym,     "newsym",   "OtherSym",   "Other Symbol",     false, false, false, false},
};
static_assert(std::size(kindfacts) == objectkindcount && [] {
    for (int k = 0; k < objectkindcount; ++k)
        if (kindfacts[k].kind != k) return false;
    return true;
}(), "one row a kind, in the kinds' order");

constexpr bool validkind(uint8_t kind) { return kind < objectkindcount; }
constexpr bool mayspanstaves(uint8_t kind) { return validkind(kind) && kindfacts[kind].spansstaves; }
constexpr bool pulledwithbar(uint8_t kind) { return validkind(kind) && kindfacts[kind].pulledwithbar; }
constexpr bool placedbypoint(uint8_t kind) { return validkind(kind) && kindfacts[kind].placedbypoint; }
constexpr bool drawnalone(uint8_t kind) { return validkind(kind) && kindfacts[kind].drawnalone; }

// A set of kinds, a bit a kind.
using Tkindset = std::bitset<objectkindcount>;
inline Tkindset kindset(std::initializer_list<Tobjectkind> list)
{
    Tkindset set;
    for (Tobjectkind k : list) set.set(k);
    return set;
}
inline Tkindset kindbit(Tobjectkind kind) { return kindset({kind}); }
inline const Tkindset allkinds = Tkindset().set();
inline bool inkinds(const Tkindset &kinds, uint8_t kind) { return validkind(kind) && kinds[kind]; }

// `gaset` bits.
enum : uint8_t {
    gaglobal = 0x01,
    gainvisible = 0x02,
    galinestart = 0x04,     // also the stave-start mark
    gareplicatable = 0x08,
    gaimmobile = 0x10,
    gatransposable = 0x20,
    gatemporary = 0x40,
    gaindelible = 0x80,
};

// Text attribute bits (`tatt`, `fatt`).
enum : uint8_t {
    taglobal = 0x01,
    taimmobile = 0x02,
    tatransposable = 0x04,
    taboxed = 0x08,
    tacontinuation = 0x80,
};

// Tie attribute bits (`Tnotedata::tieatt`).
enum : uint8_t {
    tiedotted = 0x01,
    tieeditorial = 0x02,
    tieflat = 0x04,
    tieinvisible = 0x80,
};

// Line styles (`ltyp` of a line object).
enum Tlinestyle : int {
    linesolid = 0,
    linedashed = 1,
    linewavy = 2,
    linegapped = 3,   // a gap in the middle
    linenochange = 4, // the line dialog's "no change": draws nothing
    lineblunt = 5,    // a thick line built from one-pixel strokes
    linepedal = 6,    // a pedal line with its sorted point list
};

// Flag bytes of lines (`lflags`), curve anchors (`cflags`) and draw objects.
enum : uint8_t {
    lineglobal = 0x01,  // `lglobal`
    curveglobal = 0x01, // `cglobal`
    drawglobal = 0x01,  // `dglobal` of draw objects (`dflags`)
};

// Curve anchor attribute bits (`catt`).
enum : uint8_t {
    cadotted = 0x01,
};

// Clef codes.
enum : uint8_t {
    cleftreble = 0,
    clefbass = 1,
    clefalto = 2,
    cleftenor = 3,
    clefnone = 4,
    clefperc1 = 5,
    clefperc2 = 6,
    clefgrand = 7,
};

// Note payload values.
inline constexpr uint8_t naccidnone = 127;   // `naccid`: no accidental shown
inline constexpr uint8_t tieacrosssystem = 255;  // `t_lf` / `t_rt` across a system break

// ---------------------------------------------------------------------------
// Object record

// Note or rest (kind 5).
struct Tnotedata {
    uint8_t d;          // duration code 0 breve .. 7 hemidemisemiquaver, 8 none
    int8_t p;           // stave position, 0 = middle line, up positive
    float m;            // MIDI pitch, 0 = not yet computed
    int8_t naccid;      // accidental shown -4..4, 127 none
    uint8_t nalink;     // accidental object that applies, 0 none
    uint8_t nwork;      // left alone by the score model
    uint8_t dots;
    uint8_t s;          // stem: 0 up, 1 down, 2 none, 3 automatic, 5 twin
    uint8_t b_lf;
    uint8_t b_rt;
    bool rest;
    bool cue;
    uint8_t emp;
    uint8_t stac;
    uint8_t t_lf;
    uint8_t t_rt;
    bool t_ov;
    uint8_t nsize;
    int8_t linc;
    bool b_bup;
    bool b_bdn;
    bool boup;
    bool bodn;
    bool singleb;
    uint8_t head;
    bool legato;
    bool white;
    uint8_t tbars;
    bool btrem;
    bool strem;
    bool flatb;
    uint8_t tieatt;     // tie attribute bits (dottie, flatt, invtie)
    uint16_t dm;        // duration modifier (tuplet ratio)
    uint16_t bar;
    bool xautosh;
    int16_t leftlimit;  // layout work fields
    int16_t rightlimit;
    int16_t headx;      // chord layout: x of the head
    uint8_t partno;
    uint8_t voicetag;   // timing pass: 3 only part, 1 upper, 2 lower
    int32_t stemstartx; // chord layout: stem base
    int32_t stemstarty;
    int32_t stemendx;   // chord layout: stem end
    int32_t stemendy;
    int32_t fbx;        // beam layout: where the stem meets the beam
    int32_t fby;
    bool showtail;
    bool wrongside;     // chord layout: head moved to the other side of the stem ("headshifted")
    bool validated;     // chord layout computed; cleared by invalidatechordstems
    bool velocityinvalid;
    uint8_t velocity;
    uint8_t splitmark;  // part extraction: part number given by chord splitting
    uint8_t tiedpitch;  // pitch pass: 1 when the pitch came from the left tie partner
    uint8_t spare;
    // Chord and beam layout work fields, never saved.
    bool stemstub;      // a stemless duration on screen: a 16-unit stub shows the stem side
    bool stemendnote;   // outermost note of its stem group
    bool stemstartnote; // innermost note of its stem group
    int32_t dotx;       // dots of this note; x common to the chord
    int32_t doty;
    int32_t beamlinex;  // the beam line at this note's stem
    int32_t beamliney;
};

struct Tclefdata {      // kind 0: together the clef record
    uint8_t clef;       // clef code
    uint8_t csize;
    bool up8;           // "8up"
    bool dn8;           // "8dn"
    uint8_t cspare;
};

struct Tkeysigdata {    // kind 1
    int8_t ks;          // sharps, negative for flats
    bool nat;
};

struct Ttimesigdata {   // kind 2: together the packed time signature
    uint8_t top;
    uint8_t bot;
    bool fig1;          // "1fig"
    uint8_t spec;
};

struct Tbarlinedata {   // kind 4
    uint8_t btyp;
    bool bind;
    uint16_t fbn;
    uint16_t bn;
    bool show;
};

struct Taccidentaldata { // kind 7
    int8_t ap;          // stave position
    int8_t atyp;        // accidental code -4..4
    uint8_t asz;
    bool abrk;          // "a()": bracketed
    int32_t datx;
    bool auser;
    float accpitch;     // playback work field
};

struct Ttiedata {       // kind 10, older form
    uint8_t tleft;
    uint8_t tright;
};

struct Tlinedata {      // kind 11
    int16_t relx;
    int16_t rely;
    uint8_t ldep;
    uint8_t ltyp;       // 6: point list kept sorted
    uint8_t seg;
    uint8_t gap;
    uint8_t leg;
    uint8_t legdir;
    uint8_t wend;
    uint8_t lflags;     // bit 0 `lglobal`
    uint8_t arrowtype;
    uint16_t lid;       // work number of the line ("lid")
    uint8_t count;      // pedal points in use
    Tranged<uint16_t, 1, 30> pedpts;
};

struct Tcurvedata {     // kind 12
    uint8_t cdep;
    uint8_t c_rt;
    uint8_t c_lf;
    int16_t cminy;
    int16_t cmaxy;
    uint8_t catt;
    uint8_t cflags;     // bit 0 `cglobal`
    int8_t cgrad;
    uint16_t cid;       // work number of the curve ("cid")
    uint8_t cfirst;     // work: first anchor of the chain
    uint8_t cmark;      // work: anchor added while cutting
};

struct Tsymboldata {    // kind 13
    uint8_t rot;
    uint8_t rep;
    int16_t repx;
    int16_t repy;
};

struct Tarpeggiodata {  // kind 14
    int8_t ntw;
    bool aup;
    bool adn;
};

struct Ttextdata {      // kinds 16, 20, 21
    uint8_t font;
    uint8_t link;
    uint8_t tatt;
    sstring<10> text;
    int16_t emel;
};

struct Tfulltextdata {  // kind 22
    uint8_t ffnt;
    uint8_t flink;
    int16_t fangle;
    uint8_t fatt;
    sstring<80> fstr;
    int16_t fmel;
    uint8_t fmidi;
    int8_t fwire;
};

struct Thairpindata {   // kind 17; kind 26 uses `hwid` only
    int16_t hwid;
    int16_t high;
    uint8_t deep;
    uint16_t hid;       // work number of the hairpin ("hid")
    int16_t hvol;
};

struct Tdrawdata {      // kind 18
    bool solid;
    bool dwhite;
    uint8_t dflags;     // bit 0 `dglobal`
    uint8_t dtyp;
    int16_t p1x;
    int16_t p1y;
};

struct Ttempodata {     // kind 25
    uint8_t tdur;
    uint8_t tdots;
    int16_t textent;    // work: extent written by the tempo drawer
    int32_t tbpm;
    int32_t tpercent;   // "t%"
    uint8_t tetyp;      // 0 absolute, 1 note = note, 2 percentage
    uint8_t tdur2;
    uint8_t tdots2;
};

struct Tpatchdata {     // kind 27
    int32_t cpatch1;
    int32_t cpatch2;
};

// Every kind shares one payload area as large as the largest payload.
inline constexpr std::size_t objectpayloadsize = std::max({
    sizeof(Tnotedata), sizeof(Tclefdata), sizeof(Tkeysigdata), sizeof(Ttimesigdata),
    sizeof(Tbarlinedata), sizeof(Taccidentaldata), sizeof(Ttiedata), sizeof(Tlinedata),
    sizeof(Tcurvedata), sizeof(Tsymboldata), sizeof(Tarpeggiodata), sizeof(Ttextdata),
    sizeof(Tfulltextdata), sizeof(Thairpindata), sizeof(Tdrawdata), sizeof(Ttempodata),
    sizeof(Tpatchdata)});

struct Tobjectrecord {
    union {
        struct {
            int8_t sypar1, sypar2, sypar3, sypar4, sypar5, sypar6, sypar7, sypar8;
        };
        int8_t sypar[8];
    };
    // Grouped by width to leave no padding between fields: a large score
    // holds hundreds of thousands of these records.
    uint16_t spare;
    uint8_t gaset;
    uint8_t sy;         // symbol number or sub-kind; 254 none
    float timepos;      // timing pass: time position in crotchets
    int16_t x;
    int16_t omag;
    int32_t y;
    int8_t slots;       // work: slot count or attached-text index
    uint8_t ttyp;       // text type ("ttyp" / "ftyp")
    uint8_t tal;        // text alignment 0 L, 1 C, 2 R, 3 X ("tal" / "fal")
    uint8_t weight;     // layout work byte
    int16_t extleft;    // work: cached extents
    int16_t extright;
    int32_t work32;     // work field of the stave operations
    Tobjectkind typ;
    union {
        uint8_t payload[objectpayloadsize];
        Tclefdata clef;
        Tkeysigdata keysig;
        Ttimesigdata timesig;
        Tbarlinedata barline;
        Tnotedata note;
        Taccidentaldata acc;
        Ttiedata tie;
        Tlinedata line;
        Tcurvedata curve;
        Tsymboldata symbol;
        Tarpeggiodata arpeggio;
        Ttextdata text;
        Tfulltextdata ftext;
        Thairpindata hairpin;
        Tdrawdata draw;
        Ttempodata tempo;
        Tpatchdata patch;
    };
};

static_assert(std::is_trivially_copyable_v<Tobjectrecord>);
static_assert(sizeof(Tobjectrecord) == 40 + objectpayloadsize, "padding crept into the object header");

// Asks for the cache line holding p ahead of its reading. Written as asm
// because nothing a walk computes depends on it, and the compiler drops a
// builtin prefetch whose result it can prove unused.
inline void prefetchline(const void *p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(p)));
#else
    __builtin_prefetch(p);
    asm volatile("" : : "r"(p));
#endif
}

// ---------------------------------------------------------------------------
// Stave record

// The object slots 0..objectslots-1 of a stave. Storage comes in blocks of
// eight slots as slots are written, so a stave holds what it uses; a slot
// never written reads as a cleared object (initobjectrecord), slots 0 and
// objectslots-1 as zeros. Blocks never move: a reference to an object lasts
// as long as its stave. Reading through a non-const stave claims the slot,
// so loops that only read stop at `used()`. Storage past used() holds
// whatever it held: it is cleared as it is claimed, not as it is allocated.
class Tobjectslots {
public:
    static constexpr int blockbits = 3;
    static constexpr int blockslots = 1 << blockbits;
    static constexpr int blockcount = (objectslots + blockslots - 1) / blockslots;

    Tobjectslots() = default;
    Tobjectslots(const Tobjectslots &other) { assign(other); }
    Tobjectslots(Tobjectslots &&other) noexcept { take(other); }
    Tobjectslots &operator=(const Tobjectslots &other)
    {
        if (this != &other) assign(other);
        return *this;
    }
    Tobjectslots &operator=(Tobjectslots &&other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~Tobjectslots() { release(); }

    const Tobjectrecord &operator[](int k) const
    {
        return k < used_ ? blocks_[k >> blockbits][k & (blockslots - 1)] : cleared(k);
    }
    Tobjectrecord &operator[](int k)
    {
        if (k >= used_) [[unlikely]] claim(k);
        return blocks_[k >> blockbits][k & (blockslots - 1)];
    }
    // Slots 0..used()-1 may hold anything; every later slot reads cleared.
    int used() const { return used_; }
    // The same bytes in the same used slots (false may also mean the same
    // values with different padding).
    bool sameas(const Tobjectslots &other) const;
    // Storage for slots 0..n-1 in one allocation, ahead of their writing.
    void reserve(int n)
    {
        if (n > 0) allocate((std::min(n, objectslots) - 1) >> blockbits);
    }
    // Asks memory for slots 0..n-1, for a walk about to read them.
    void prefetch(int n) const
    {
        n = std::min<int>(n, used_);
        for (int b = 0; b * blockslots < n; ++b) {
            const char *p = reinterpret_cast<const char *>(blocks_[b]);
            const size_t bytes = size_t(std::min(blockslots, n - b * blockslots)) * sizeof(Tobjectrecord);
            for (size_t o = 0; o < bytes; o += 64) prefetchline(p + o);
        }
    }
    // Every slot cleared and the storage given back.
    void clear() { release(); }
    // Slots from k on cleared (their storage kept).
    void clearfrom(int k) { used_ = int16_t(std::clamp<int>(k, 0, used_)); }
    // The used slots in one allocation, for walks that read them in order.
    // Blocks move: only where no reference to an object is held.
    void pack();
    // Ends a rewrite that left the old slots in place: the slots below
    // used() not in `written` read cleared, and used() ends past the last
    // one written.
    void settle(const Tobjectset &written);

    // What an unwritten slot k reads as.
    static const Tobjectrecord &cleared(int k);

private:
    void claim(int k);
    // Blocks 0..last, those still missing in one allocation.
    void allocate(int last);
    void assign(const Tobjectslots &other);
    void take(Tobjectslots &other) noexcept
    {
        std::copy(std::begin(other.blocks_), std::end(other.blocks_), blocks_);
        used_ = other.used_;
        held_ = other.held_;
        runs_ = other.runs_;
        std::fill(std::begin(other.blocks_), std::end(other.blocks_), nullptr);
        other.used_ = other.held_ = 0;
        other.runs_ = 0;
    }
    void release() noexcept;

    Tobjectrecord *blocks_[blockcount] = {};
    int16_t used_ = 0;
    int16_t held_ = 0;      // blocks 0..held_-1 are there
    uint32_t runs_ = 0;     // bit b: block b begins an allocation
    static_assert(blockcount <= 32);
};

// Every field of a stave but its objects: trivially copyable, cleared with
// memset, copied as bytes.
struct Tstavefields {
    sstring<255> sname;
    uint8_t midiU;
    uint8_t midiD;
    bool uvol;
    int32_t quiet;
    int32_t sy;
    int32_t maxy;
    int32_t miny;
    int16_t maxx;
    int16_t minx;
    bool brackdown;
    bool bracket;
    bool bthru;
    bool brace;
    bool sqbrace;
    bool join;
    bool pagebreak;
    bool endsec;
    bool invisible;
    uint16_t pagen;
    uint16_t sbarn;
    bool showbn;
    uint8_t lines;
    uint8_t size;
    bool ossia;
    uint8_t stype;      // 0 normal, 1 drum kit, 2..4 TAB kinds
    uint8_t tabp[12];
    int8_t tabsize;
    int8_t capo;
    uint8_t percmap[16][13];  // [row][line + 5], lines -5..7
    int8_t xpose;
    uint8_t nobj;
    int16_t linetop;
    int16_t linebottom;
    bool xt2;
    int8_t xtnl;
    Tranged<uint8_t, -4, 4> ptrack;
    uint16_t stavesystemno;
    uint16_t stavesystemsize;
    int16_t continuationstave;
    int16_t predecessorstave;
    uint8_t impliedkeysig;
    int8_t initialkey;  // the first key signature's code, as the transposition check last found it
    Tobjectset chordobjectset;
    // Run-time work fields of other subsystems; zero after initstaverecord.
    bool inrange;       // playback
    bool twoparts;      // playback
    double playvalue;   // playback
    uint8_t workinginstrument; // playback
    int8_t laststep;    // note entry: step of the last note entered
    uint8_t drawbyte;   // rendering
    bool startnumbershown; // bar numbering: the previous system's last number shows here
    uint8_t legacymark; // older-format reader
    bool addedstave;    // stave tools
    uint8_t curveoption; // stave tools
    uint8_t staveeditmode; // stave tools: whole-stave edit mode
    int16_t staveno;    // stave tools
    uint8_t toolbytes[8];
    bool hadseparator;  // tidy tools: a system separator was removed below
};

static_assert(std::is_trivially_copyable_v<Tstavefields>);

// Copies take the fields as bytes, padding too, so that images of equal
// staves are equal.
struct Tstaverecord : Tstavefields {
    Tobjectslots objects;

    Tstaverecord() = default;
    Tstaverecord(const Tstaverecord &other) : objects(other.objects) { copyfields(other); }
    Tstaverecord(Tstaverecord &&other) noexcept : objects(std::move(other.objects)) { copyfields(other); }
    Tstaverecord &operator=(const Tstaverecord &other)
    {
        if (this != &other) {
            copyfields(other);
            objects = other.objects;
        }
        return *this;
    }
    Tstaverecord &operator=(Tstaverecord &&other) noexcept
    {
        if (this != &other) {
            copyfields(other);
            objects = std::move(other.objects);
        }
        return *this;
    }

private:
    void copyfields(const Tstaverecord &other)
    {
        std::memcpy(static_cast<void *>(static_cast<Tstavefields *>(this)), static_cast<const Tstavefields *>(&other),
                    sizeof(Tstavefields));
    }
};

// A stave as one block of bytes: its fields, then every object slot.
struct Tstaveimage {
    Tstavefields fields;
    Tobjectrecord objects[objectslots];
};
static_assert(std::is_trivially_copyable_v<Tstaveimage>);

// Writes the image of r: its fields, its used slots, the rest cleared.
void staveimage(const Tstaverecord &r, Tstaveimage &image);
// Puts an image back into r; slots from `used` on (all that read cleared,
// when not given) are left cleared.
void stavefromimage(const Tstaveimage &image, Tstaverecord &r, int used = -1);

// The last object slot in use: `nobj`, never past the record's last slot.
inline int lastobject(const Tstaverecord &r)
{
    return std::min<int>(r.nobj, objectslots - 1);
}

// ---------------------------------------------------------------------------
// Score-wide records

struct Tscoreoptions {
    sstring<255> description;
    sstring<255> title;        // second description line
    sstring<20> maker;
    uint8_t fileformat;        // 1 for the current document format
    sstring<20> progver;
    sstring<30> datestamp;
    int16_t fileversion;
    Tscorefont scorefont;
    uint8_t barnumtype;
    bool quartertones;
    uint8_t pulse;
    uint8_t spacing;
    bool boxedbarnums;
    uint8_t barnumfreq;
    int16_t tempo;
    uint16_t startpage;
    uint8_t fullbarrest;
    uint8_t temperament;
    float tempofactor;         // run time
    int32_t lsg;
    int32_t platewidth;        // run time
    int32_t plateheight;       // run time
    uint8_t pnpos;
    bool pnpg1;
    uint8_t pnstyle;
    bool pnalt;
    bool withpn;
    uint8_t pnfstyle;          // font style bits
    uint8_t pnwork;            // run time
    uint8_t proximity;
    bool playgracenotes;
    uint8_t playwork;          // run time
    uint8_t playwhat;
    uint8_t patch;
    bool taggedformat;
    int32_t defss;
    double secspercrotchet;    // run time
    sstring<255> abcfields[10]; // T C G Z A O R D B F
    bool notspin;              // kept equal to (spin != 1)
    uint8_t spin;
    uint8_t neaten1;
    uint8_t xtst;
};

// Order of `Tscoreoptions::abcfields`.
enum : int { abcT, abcC, abcG, abcZ, abcA, abcO, abcR, abcD, abcB, abcF };

struct Tpagesetup {
    double width;
    double height;
    double topm;
    double botm;
    double rightm;
    double leftm;
    double gutm;
    double headm;
    double footm;
    bool facing;
    uint8_t orientation;       // 1 landscape, 0 portrait
};
static_assert(std::is_trivially_copyable_v<Tpagesetup>);
static_assert(sizeof(Tpagesetup) == 80, "the undo record keeps an 80-byte page set-up");

struct Tgroupmember {
    uint8_t instrument;        // coding of `midiU`; 0 = empty member
    int8_t shift;              // semitones
    uint8_t volume;            // percent
};

struct Tstavegroup {
    sstring<30> name;          // no name = not in use
    Tranged<Tgroupmember, 1, 5> members;
};
static_assert(std::is_trivially_copyable_v<Tstavegroup>);

// One selected object.
struct Tselectionentry {
    uint16_t stave;
    uint8_t object;
    uint8_t spare;
};
static_assert(sizeof(Tselectionentry) == 4);

// ---------------------------------------------------------------------------
// Exceptions of the score readers, merging and playback

class Ebadfile : public std::runtime_error { using std::runtime_error::runtime_error; };
class Ewrongfiletype : public std::runtime_error { using std::runtime_error::runtime_error; };
class Emusicoverflow : public std::runtime_error { using std::runtime_error::runtime_error; };
class Ebadrepeats : public std::runtime_error { using std::runtime_error::runtime_error; };

// ---------------------------------------------------------------------------
// Shared dynamic arrays. The element records of reflow and playback are
// defined by their owners.

struct Tbarinfo;
struct Tgracenote;
struct Tmidievent;

using Tdynamicintegerarray = std::vector<int32_t>;
using Tdynamicdoublearray = std::vector<double>;
using Tbarinfoarray = std::vector<Tbarinfo>;
using Tclefarray = std::vector<Tclefdata>;
using Tgracenotearray = std::vector<Tgracenote>;
using Ttimesigarray = std::vector<uint32_t>;   // packed time signatures
using Tmidieventarray = std::vector<Tmidievent>;

// ---------------------------------------------------------------------------
// Editing state (the score's parts: model/score.h)

// The cursor, the selection and the focus are the editing session's
// (model/session.h).
// The note attributes note entry uses (duration, stem, head); the frame's
// tool status shows them.
extern Tnotedata defaultnote;

// The page set-up new scores take (a program setting).
extern Tpagesetup defaultpagesetup;

// ---------------------------------------------------------------------------
// Record initialisation

// Zero and kind Nothing with symbol 254.
void initobjectrecord(Tobjectrecord &o);
// initobjectrecord, then kind k with that kind's defaults (a note a
// crotchet, a hairpin depth 1 and volume 127, a curve anchor gradient 90,
// a patch change patches -1).
void initobjectkind(Tobjectrecord &o, uint8_t kind);
// Every field zero and every object slot cleared (see Tobjectslots).
void initstaverecord(Tstaverecord &r);
// Every field but the objects zero; the object slots as they were.
void initstavefields(Tstaverecord &r);
struct Tscore;

// First stave of a score in a cleared record.
void initnewstave(const Tscore &score, Tstaverecord &r, int32_t y, int16_t left, int16_t right, uint16_t page);
void initscoreoptions(Tscoreoptions &o);
// Sets the score's stave scale and recomputes its pixels per inch.
void setstavescale(Tscore &score, double scale);

// ---------------------------------------------------------------------------
// The stave table

// A freshly initialised record, owned by the caller until stored.
std::unique_ptr<Tstaverecord> newstaverecord();
// Stave 0: a fresh record, invisible, sy 0.
Tstaverecord *createstavezero(Tscore &score);
// A fresh stave after the last; nullptr when the table is full.
Tstaverecord *appendstave(Tscore &score);
// A fresh stave at k (1..score.stavecount+1); staves k.. move down one.
// nullptr when the table is full or k is out of range.
Tstaverecord *insertstaverecord(Tscore &score, uint16_t k);
// Removes stave k (1..score.stavecount): staves k+1.. move up one, the
// record is freed, the last entry cleared. False when k is not a stave.
bool removestaverecord(Tscore &score, uint16_t k);
// Frees every entry including stave 0; no staves left.
void freestaves(Tscore &score);

} // namespace sv

// The score, and the names that stand for its parts.
#include "model/score.h"
