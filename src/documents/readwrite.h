// The score document in tagged text form: the writer and the reader with
// its section readers, the token layer they share and the value tables.
//
// A file is a tag line, a FILEHEADER section, a SCORE section with the
// score-wide options, an optional GROUP block, a FONT block, one STAVE
// section per stave with one object entry per object, and a total line.
// Every field is a small key statement, left out when at its default.
#pragma once

#include "documents/fonttable.h"
#include "model/common.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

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
std::bitset<256> usedgroupnumbers(int first, int last);
std::string groupdatatext(const Tstavegroup &group);
int findsamegroup(std::string_view text);

// The screen's pixels per inch; 96 without a display.
int currentscreenppi();

// Whether a note's cached beam end is worth saving.
bool keepfbpoint(int32_t stavey, int32_t notey, int32_t fby);

// ---------------------------------------------------------------------------
// Writer

// Facts the file header records about the writing program; the frame keeps
// them current from its settings.
struct Tfileheaderinfo {
    std::string maker;      // empty: the login name
};
extern Tfileheaderinfo fileheaderinfo;
// The text the file header records under "maker".
std::string makername();

// Writes staves first..last (first 0 and last stavecount: the whole score)
// as a plain tagged text. fontcount -1 compacts the fonts first. Changes the
// score as saving does: stale beam ends are cleared and the score font
// becomes font 0. Throws std::system_error when the file cannot be written.
void writescorefile(const std::string &filename, int first, int last, bool showprogress, bool istemplate,
                    bool numberpagesfromfirst, int fontcount);
// The same text into a buffer.
std::string writescoretext(const std::string &filename, int first, int last, bool istemplate,
                           bool numberpagesfromfirst, int fontcount);

// ---------------------------------------------------------------------------
// Token layer

// Header lines (5 to 14) of the last file read, unscrambled.
extern std::vector<std::string> fileheaderlines;
// Font numbers of the file to numbers of the score, set by the FONT block.
extern std::array<uint8_t, 256> fontremap;

void openscoretext(const std::string &filename);   // throws Ebadfile when unreadable
void openscoretextbuffer(std::string text);
// The next line through the line unscrambler; throws Ebadfile at the end.
std::string nextscoreline();
// The next token (lower-cased when asked); throws Ebadfile at the end.
void readscorekey(bool lowercase, std::string &token);
void skiptokey(std::string_view word);
bool scoretextended();
void closescoretext();
int scoretextlinenumber();
// Header lines joined for the information box.
std::string fileheadertext();
void showfileheader();

// ---------------------------------------------------------------------------
// Reader

// 0 read, 1 read error (the staves read so far are discarded by the caller;
// scorereaderror says why), 2 newer file declined or no staves found. Every
// failure inside the reader throws Ebadfile with its message also in
// scorereaderror; these entry points and the section readers turn it into 1.
int readtaggedscorefile(const std::string &filename, bool &partial, bool &istemplate, int &version,
                        double &screenratio, bool &ghbmusic, uint8_t &nfonts);
// The same over a text in memory, parsed where it lies.
int readtaggedscoretext(std::string_view text, bool &partial, bool &istemplate, int &version, double &screenratio,
                        bool &ghbmusic, uint8_t &nfonts);

// Why the last read failed: the reader's message, empty after a success.
extern std::string scorereaderror;

// A whole document read, as one record: the values the reader gives and
// how it went (status as above, error its message).
struct Ttaggedread {
    int status = 0;
    bool partial = false;
    bool istemplate = false;
    int version = 0;
    double screenratio = 1.0; // stays 1 when the file names no screen resolution
    bool ghbmusic = false;
    uint8_t nfonts = 0;
    std::string error;
};
Ttaggedread readtaggedscoretext(std::string_view text);
Ttaggedread readtaggedscorefile(const std::string &filename);

// Section readers over the open score text.
int readfileheader(double &screenratio, int &version);
int readscoresection(int staveoffset, bool readrest, bool skipstave0, uint8_t &nfonts, uint16_t &stavecount,
                     double &stavescale, Tpagesetup &pagesetup, Tscoreoptions &options, bool &ghbmusic,
                     bool &istemplate, bool &partial, int fontbase);
void readgroupblock();
void readfontblock(uint8_t &nfonts, int base);
void readstavesection(uint16_t &stavecount, int staveoffset, int fontbase, bool skipstave0, bool partial);
void readobjectline(Tstaverecord &stave, bool skipobject0);

void resetreadwrite();

} // namespace sv
