// The score document in tagged text form: the writer and the reader with
// its section readers, the token layer they share and the value tables.
//
// A file is a tag line, a FILEHEADER section, a SCORE section with the
// score-wide options, an optional GROUP block, a FONT block, one STAVE
// section per stave with one object entry per object, and a total line.
// Every field is a small key statement, left out when at its default.
#pragma once

#include "documents/fonttable.h"
#include "documents/scorewriter.h"
#include "model/common.h"

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

class Tdocumenttext;

// ---------------------------------------------------------------------------
// Value tables

inline constexpr int scorefileversion = 801;
inline constexpr const char *scorefiletagline = "SV#6C0400 data file";

extern const char *const durationkeywords[9];   // "2", "1", "1/2" .. "1/64", "0"
extern const char *const clefkeywords[8];       // "G", "F", "C0", "C2", "NONE", "PERC1", "PERC2", "GRAND"

// "S", "V", "#" and a generation digit "5".."8".
bool isscorefiletag(char b1, char b2, char b3, char b4);

// Backquote escapes of quoted texts: `` `Q `b `n `# backquote-blank, and
// `r `l for a carriage return and a line feed.
std::string escapescoretext(std::string_view text);
std::string unescapescoretext(std::string_view text);

// Percussion map as "row*100000 + (line+20)*1000 + key" numbers, row by row;
// cut at limit characters.
std::string percmaptext(const uint8_t (&map)[16][13], size_t limit = 255);
void parsepercmaptext(std::string_view text, uint8_t (&map)[16][13]);
// TAB pitches "a,b,c": at most 12 taken, lines = how many; a 0 or a
// non-number clears them all and sets lines 5.
void parsetabpitches(std::string_view text, Tstaverecord &stave);

// Instrument groups in use as midiU, midiD or a patch of a patch change.
std::string groupdatatext(const Tstavegroup &group);
// The defined group of score with the same members as a group text; 0 for none.
int findsamegroup(const Tscore &score, std::string_view text);

// The screen's pixels per inch; 96 without a display.
int currentscreenppi();

// Whether a note's cached beam end is worth saving.
bool keepfbpoint(int32_t stavey, int32_t notey, int32_t fby);

// ---------------------------------------------------------------------------
// Writer

// The text the file header records under "maker": the login name.
std::string makername();

// The memory line a save writes ("53% used of 15,934Mb, page file ...").
// The figures are a sample of a moving load: saves less than a second apart
// write the line read for the first of them, so that a run of saves does not
// ask the system for them once a file.
class Tmemoryline {
public:
    using Tclock = std::chrono::steady_clock;
    std::string at(Tclock::time_point now, const std::function<std::string()> &read);

private:
    std::string text_;
    Tclock::time_point readat_{};
    bool known_ = false;
};
std::string memoryline();

// Writes what the scope takes as a plain tagged text. Changes the score as
// saving does: stale beam ends are cleared and the score font becomes font 0.
// Throws std::system_error when the file cannot be written.
void writepreparedscorefile(Tscore &score, const std::string &filename, const Tsavescope &scope);
// The same text into a buffer.
std::string writepreparedscoretext(Tscore &score, const std::string &filename, const Tsavescope &scope);

// ---------------------------------------------------------------------------
// Token layer

namespace tagged {
struct Reader;
}

// One reading of a score text: the text in memory, where the reading is and
// what the sections read so far tell the later ones, read into the score
// given. Every read makes its own; nothing of it outlives the reading.
class Tscoretext {
public:
    explicit Tscoretext(Tscore &score);
    ~Tscoretext();
    Tscoretext(const Tscoretext &) = delete;
    Tscoretext &operator=(const Tscoretext &) = delete;

    tagged::Reader &reader() { return *reader_; }
    const tagged::Reader &reader() const { return *reader_; }
    // Why the reading failed; empty while it has not.
    const std::string &error() const;
    // Header lines (5 to 14) of the text, unscrambled.
    const std::vector<std::string> &headerlines() const;

private:
    std::unique_ptr<tagged::Reader> reader_;
};

// Opens the text with the line scrambler's key as scramblekey has it now.
void openscoretext(Tscoretext &text, const std::string &filename);   // throws Ebadfile when unreadable
void openscoretextbuffer(Tscoretext &text, std::string content);
// The next line through the line unscrambler; throws Ebadfile at the end.
std::string nextscoreline(Tscoretext &text);
// The next token (lower-cased when asked); throws Ebadfile at the end.
void readscorekey(Tscoretext &text, bool lowercase, std::string &token);
void skiptokey(Tscoretext &text, std::string_view word);
bool scoretextended(const Tscoretext &text);
void closescoretext(Tscoretext &text);
int scoretextlinenumber(const Tscoretext &text);

// A read's header lines (Ttaggedread::headerlines) joined for the
// information box.
std::string fileheadertext(const std::vector<std::string> &headerlines);
void showfileheader(const std::vector<std::string> &headerlines);

// ---------------------------------------------------------------------------
// Reader

// A whole document read, as one record: the values the reader gives and
// how it went. Status 0 read, 1 read error (error says why), 2 newer file
// declined or no staves found. The score is read into a fresh one, handed
// over to the open score whole when it was read (0, or 2 with one empty
// stave); a read that fails or is declined leaves the open score as it
// was. Every failure inside the reader throws Ebadfile with its message
// kept by the reading; these entry points and the section readers turn it
// into 1. The text in memory is parsed where it lies.
struct Ttaggedread {
    int status = 0;
    bool partial = false;
    bool istemplate = false;
    int version = 0;
    double screenratio = 1.0; // stays 1 when the file names no screen resolution
    bool ghbmusic = false;
    uint8_t nfonts = 0;
    std::string error;
    std::vector<std::string> headerlines;
    bool read = false; // a score was read (status 0, or 2 for a file without staves)
};
Ttaggedread replacewithtaggedscoretext(Tscore &open, std::string_view text);
Ttaggedread replacewithtaggedscorefile(Tscore &open, const std::string &filename);
// Read into score, which should hold no staves: on entry its score-wide
// records stand for what a file leaves unsaid. The open score is not
// touched.
Ttaggedread readtaggedscoretext(std::string_view text, Tscore &score);
// The same from a document's own pages, each given back once read past.
Ttaggedread readtaggedscoretext(Tdocumenttext &text, Tscore &score);
Ttaggedread readtaggedscorefile(const std::string &filename, Tscore &score);
// The same touching nothing but score.
Ttaggedread readtaggedscore(std::string_view text, Tscore &score, Tdocumenttext *pages = nullptr);

// A score to read a document into: the open score's score-wide records
// (options, page set-up, scale, groups, fonts, page count), which a file
// leaves as they are where it gives no value, and no staves.
std::unique_ptr<Tscore> freshscore(const Tscore &open);

// Section readers over an open score text, reading into its score.
int readfileheader(Tscoretext &text, double &screenratio, int &version);
int readscoresection(Tscoretext &text, int staveoffset, bool readrest, bool skipstave0, uint8_t &nfonts,
                     uint16_t &count, double &scale, Tpagesetup &setup, Tscoreoptions &options,
                     bool &ghbmusic, bool &istemplate, bool &partial, int fontbase);
void readgroupblock(Tscoretext &text);
void readfontblock(Tscoretext &text, uint8_t &nfonts, int base);
void readstavesection(Tscoretext &text, uint16_t &count, int staveoffset, int fontbase, bool skipstave0,
                      bool partial);
void readobjectline(Tscoretext &text, Tstaverecord &stave, bool skipobject0);

} // namespace sv
