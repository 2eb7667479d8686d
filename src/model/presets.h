// Constant tables filled once at start-up, before any window exists: the
// built-in instruments, the accent composition table of text entry, the
// dynamic-mark velocities and the glyph metrics of the music symbols, with
// the lookups over them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// ---- Instruments ----

// One built-in instrument. The name is Windows-1252, at most 20 characters.
struct Tinstrument {
    std::string name;
    uint8_t lowest = 0;        // lowest playable written note (MIDI number)
    uint8_t highest = 0;       // highest playable written note
    int16_t transposition = 0; // sounding less written, in semitones
    uint8_t program = 0;       // General MIDI program, counted from 1
    uint8_t flags = 0;         // the flags value mod 8: the clef code, 7 for two staves
    bool flagbit3 = false;     // bit 3 of the flags value
};

inline constexpr int instrumentcount = 171;
// Instrument i comes from string-table entry instrumentstringbase + i; that
// number is also the instrument's identifier in the instrument dialogs.
inline constexpr int instrumentstringbase = 9000;

extern std::array<Tinstrument, instrumentcount> instruments;

// Reads one instrument entry "name|transposition|program|flags|lowest|highest"
// (fields may carry blanks and a plus sign). False, with out untouched, when
// the text is not six fields or a number is not a whole decimal number in
// the range of its field.
bool parseinstrument(std::string_view text, Tinstrument &out);

// Zeroes `instruments` and fills them from the given table (numbers 9000 up).
// A missing or empty entry leaves its instrument all zeros; so does an entry
// that cannot be read, whose number is returned so that a check can report
// it. Never throws.
std::vector<int> loadinstruments(const std::map<int, std::string> &table);
std::vector<int> loadinstruments(); // from the compiled-in string table

// ---- Text entry ----

// The character an accent key c1 followed by c2 composes, both printable
// ASCII (32..126): composetable[c1 - 32][c2 - 32], 0 when the pair composes
// nothing.
extern std::array<std::array<uint8_t, 95>, 95> composetable;
// composetable by characters; 0 for characters outside 32..126.
uint8_t composedcharacter(int c1, int c2);

// ---- Dynamics ----

// MIDI velocity of each dynamic-mark symbol, -1 for every other symbol.
extern std::array<int16_t, 256> dynamicvelocity;

// The velocity levels ppp .. fff for steps -4..3 (index step + 4).
inline constexpr std::array<uint8_t, 8> velocitylevels = {40, 50, 60, 75, 90, 105, 120, 127};
inline constexpr int lowestvelocitystep = -4;
inline constexpr int highestvelocitystep = 3;

// For a step in -4..3 its level; otherwise the first level above v, or 127.
int louderlevel(int v, int8_t step);
// For a step in -4..3 its level; otherwise the last level below v, or 40.
int softerlevel(int v, int8_t step);

// ---- Glyphs ----

struct Tglyphbox {
    int32_t left, right, top, bottom;
};
struct Tglyphpoint {
    int32_t x, y;
};

// Box of each glyph inside its 64-pixel cell, the object's position being the
// cell point (20, 32), y downwards.
extern std::array<Tglyphbox, 256> glyphboxes;
// Offset from an object's position to its glyph's cell: the cell's top-left
// is at (x + offset.x - 20, y + offset.y - 32).
extern std::array<Tglyphpoint, 256> glyphoffsets;
// Extra offset in print-image pixels, added only while drawing to the print
// image.
extern std::array<Tglyphpoint, 256> symbolrenderoffsets;

// The drawing and operations code name the same two tables so.
inline std::array<Tglyphbox, 256> &symbolboxes = glyphboxes;
inline std::array<Tglyphpoint, 256> &symboloffsets = glyphoffsets;

// Symbol number of a note's glyph by duration code (0..8), stem setting
// (0..5) and note size (0..6); 254 (nothing) where a size has no glyph.
extern std::array<std::array<std::array<uint8_t, 7>, 6>, 9> noteglyphs;

// right - left of the glyph's box, clamped to 0..41; the multi-bar rest
// (137) is always 41.
int symbolwidth(int glyph);

// Name of the bitmap resource of symbol n; with printimage set (pass
// `rendertobitmap` while drawing goes to the print image) the name of its
// three-times bitmap, prefixed "h".
std::string symbolbitmapname(uint8_t n, bool printimage = false);

// Bitmap resource name of a clef code (0..3, 5, 6), the variant flag picking
// the second shape. False, with name unchanged, for any other code.
bool clefbitmapname(int clefcode, bool variant, std::string &name);

// ---- Start-up ----

// Fills every table in start-up order: glyph tables, dynamic velocities,
// composition table, semitone ratios, instrument list. Also the unit's reset
// routine. Returns the instrument entries that could not be read.
std::vector<int> initpresets();

} // namespace sv
