// The recognition engine's result file: a text of nested blocks describing
// one scanned page (systems, staves, bars, chords, notes, words, dynamics,
// slurs), read into tables numbered from 1, each item knowing its parent.
// The file comes from outside: a truncated file or one holding more items
// than a table takes is refused with a message, never read on.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

inline constexpr int32_t omrnomissing = INT32_MAX;

// Capacities of the tables (items numbered 1..capacity).
inline constexpr int omrmaxpages = 1;
inline constexpr int omrmaxsystems = 50;
inline constexpr int omrmaxstaves = 50;
inline constexpr int omrmaxslurs = 500;
inline constexpr int omrmaxbars = 500;
inline constexpr int omrmaxlyriclines = 100;
inline constexpr int omrmaxlyricelements = 2500;
inline constexpr int omrmaxtexts = 500;
inline constexpr int omrmaxdynamics = 1250;
inline constexpr int omrmaxclefs = 100;
inline constexpr int omrmaxkeysigs = 100;
inline constexpr int omrmaxchords = 5000;
inline constexpr int omrmaxnotes = 12500;

// Code of a name the tables do not know.
inline constexpr uint8_t omrunknown = 255;

// Name-table codes.
enum : uint8_t { omrtreble = 0, omrbass = 1, omralto = 2, omrtrebleup8 = 3, omrtrebledown8 = 4 };
enum : uint8_t {
    omrbreve = 0, omrsbreve, omrminim, omrsolid, omrgrace, omrminimgrace, omrbreverest, omrsbreverest,
    omrminimrest, omrcrotchetrest, omrquaverrest, omrsquaverrest, omrdsquaverrest, omrhdsquaverrest,
    omrmultibarrest
};
enum : uint8_t {
    omrnoaccidental = 0, omrsharp, omrflat, omrnatural, omrdoublesharp, omrdoubleflat, omrnaturalsharp,
    omrnaturalflat
};
enum : uint8_t {
    omrhairpincresc = 0, omrhairpindim, omrpppp, omrppp, omrpp, omrp, omrmp, omrmf, omrf, omrff, omrfff,
    omrffff, omrfp, omrsf, omrfz, omrsfz, omrsffz, omrsfp, omrsfpp
};

struct Tomrlisthead {
    uint8_t count = 0;   // children read
    int32_t first = 0;   // number of the first child
};
struct Tomrpoint {
    int32_t x = 0, y = 0;
};
struct Tomrratio {
    int32_t a = 0, b = 0;
};

struct Tomrpage {
    int32_t width = 0, height = 0, origwidth = 0, origheight = 0, spacing = 0;
    std::string imagefpath;
    Tomrlisthead systems;
};
struct Tomrsystem {
    int32_t top = 0, left = 0, width = 0, height = 0;
    Tomrlisthead staves, slurs;
    int32_t page = 0;
};
struct Tomrstave {
    int32_t top = 0, left = 0, width = 0, size = 0;
    bool invented = false, joinedtobelow = false;
    Tomrlisthead bars, lyriclines, texts, dynamics;
    int32_t system = 0;
};
struct Tomrslur {
    Tomrpoint leftpt, rightpt;
    int32_t radius = 0;
    int32_t system = 0;
};
struct Tomrbar {
    Tomrratio bartime;
    Tomrlisthead clefs, keysigs, chords;
    bool hastimesig = false, showasalpha = false;
    int32_t top = 0, bottom = 0;
    Tomrpoint centre;
    Tomrratio timeslice;
    uint8_t barlinetype = 0;
    int32_t leftlinex = 0, rightlinex = 0;
    bool barlineinvented = false, trueend = false;
    int32_t stave = 0;
};
struct Tomrclef {
    uint8_t shape = 0;
    Tomrpoint centre;
    int32_t pitchposn = 0;
    int32_t bar = 0;
};
struct Tomrkeysig {
    int32_t key = 0;
    Tomrpoint centre;
    int32_t bar = 0;
};
struct Tomrchord {
    bool virtualstem = false, stemup = false, staccato = false, staccatissimo = false, tenuto = false,
         marcato = false, accent = false, pause = false, upbow = false, downbow = false, trill = false,
         mordent = false, invmordent = false, stemslash = false, hasbeam = false;
    int32_t nofmmrestbars = 0, naugdots = 0, nflags = 0;
    Tomrpoint flagposn;
    int32_t headend = 0;
    Tomrratio tuplettransform;
    int32_t beamid = 0, nofleft = 0, nofnodes = 0, nofright = 0;
    Tomrlisthead notes;
    int32_t bar = 0;
};
struct Tomrnote {
    uint8_t shape = 0;
    int32_t staveoffset = 0, p = 0;
    uint8_t accid = 0;
    int32_t accid_dc = 0;
    bool normalside = false;
    int32_t chord = 0;
};
struct Tomrtext {
    int32_t abot = 0, c0 = 0;
    uint8_t style = 0;
    int32_t height = 0, type = 0;
    std::string text;   // at most 50 characters
    int32_t stave = 0;
};
struct Tomrlyricline {
    int32_t abot = 0, height = 0;
    Tomrlisthead elements;
    int32_t stave = 0;
};
struct Tomrlyricelement {
    bool extender = false;
    int32_t c0 = 0, c1 = 0;
    std::string text;   // at most 20 characters
    int32_t midc = 0, bar = 0, symbol = 0;
    int32_t line = 0;
};
struct Tomrdynamic {
    uint8_t type = 0;
    int32_t c = 0, c0 = 0, c1 = 0, r = 0;
    int32_t stave = 0;
};

// The summary of a reading, as the scan window shows it.
struct Tomrcounts {
    int systems = 0, staves = 0, bars = 0, notes = 0, curves = 0, clefs = 0, keysigs = 0, words = 0,
        timesigs = 0;
};

// Element 0 of every table is unused.
struct Tomrtables {
    std::vector<Tomrpage> pages;
    std::vector<Tomrsystem> systems;
    std::vector<Tomrstave> staves;
    std::vector<Tomrslur> slurs;
    std::vector<Tomrbar> bars;
    std::vector<Tomrlyricline> lyriclines;
    std::vector<Tomrlyricelement> lyricelements;
    std::vector<Tomrtext> texts;
    std::vector<Tomrdynamic> dynamics;
    std::vector<Tomrclef> clefs;
    std::vector<Tomrkeysig> keysigs;
    std::vector<Tomrchord> chords;
    std::vector<Tomrnote> notes;
    int32_t version = 0;
    std::string title;
    int32_t unitsperstavespacing = 0;
    int32_t pagecount = 0;
    std::bitset<256> inventedstaves;
    Tomrcounts counts;

    int count(const auto &table) const { return int(table.size()) - 1; }
};

struct Tomrreadoptions {
    bool includewords = true;    // lyric elements and texts in the Words count
    bool includecurves = true;   // slurs in the Curves count
    bool reportpages = false;    // warn when the file holds more than one page
};

// Empties every table (element 0 only).
void clearomrtables(Tomrtables &t);

// Reads the text. False with the message to show when the text is cut short
// or holds more items than a table takes; the tables are then emptied.
bool parseomrtext(const std::string &text, const Tomrreadoptions &options, Tomrtables &t, std::string &error);
// As parseomrtext on a file; a file that cannot be read is refused too.
bool parseomrfile(const std::string &path, const Tomrreadoptions &options, Tomrtables &t, std::string &error);

// Name-table lookups on a lower-case token; omrunknown when not found.
uint8_t omrclefcode(const std::string &token);
uint8_t omrshapecode(const std::string &token);
uint8_t omraccidentalcode(const std::string &token);
uint8_t omrdynamiccode(const std::string &token);
uint8_t omrbarlinecode(const std::string &token);

} // namespace sv
