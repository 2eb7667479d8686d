// Small services several commands lean on: comparing another score's page
// layout before a merge, enharmonic chord names, the picture-file filter,
// stave name lists, tremolo stroke stepping, and a few stave and duration
// queries.
#pragma once

#include "model/common.h"
#include "platform/canvas.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// The picture formats, numbered from 1: BMP, PCX, GIF, TIFF, PNG, EPS.
inline constexpr int pictureformatcount = 6;
// Those offered for export, bit n for format n.
extern uint8_t pictureformats;

double usablewidth(const Tpagesetup &p);
int32_t layoutratio(const Tpagesetup &p, double scale);
// The findings of a layout comparison, one line each; empty when they match.
std::vector<std::string> pagelayoutdifferences(const Tpagesetup &cur, const Tpagesetup &next, double nextscale,
                                               double curscale);
// True when the layouts match or the user agrees to merge all the same.
bool comparepagelayout(const Tpagesetup &cur, const Tpagesetup &next, double nextscale, double curscale);

bool chordhasaccidental(const std::string &text);
char nextnoteletter(char c);
char prevnoteletter(char c);
std::string enharmonictext(const std::string &text, bool translate);

// The save dialog's filter of the formats offered ("text|*.ext|text|*.ext").
std::string picturefilefilter();
// The file extension of picture format 1..6 in upper case, empty for other
// codes: the pattern of the format's filter entry names it.
std::string pictureextension(int format);
// What a list of stave names shows for a stave without a name.
inline constexpr const char *unnamedstave = "(Unnamed)";
// Distinct stave names of the range (unnamedstave for none); the count.
int liststavenames(const Tscore &score, uint16_t first, uint16_t last, std::vector<std::string> &list);
int nameunnamedstaves(Tscore &score, uint16_t first, uint16_t last);
uint8_t nextnotevariant(const Tnotedata &n);

bool ismultistavesystem(const Tscore &score, uint16_t s);
uint16_t bracegroupfirst(const Tscore &score, uint16_t s);
int32_t trebleclefoffset(const Tscore &score, uint16_t s, int32_t range);
bool hastextobjects(const Tscore &score, uint16_t first, uint16_t last);
// Written length in crotchets, dots applied, tuplet ratio not.
float notelength(const Tnotedata &n);
// Crotchets of music on stave s between two xs, from the time positions.
float musicduration(const Tscore &score, uint16_t s, int32_t from, int32_t to);
// Symbols of the palette set that can be resized.
int32_t countpalettesymbols(const Tscore &score, uint16_t first, uint16_t last,
                            const std::bitset<256> &palette);
int32_t rescalepalettesymbols(Tscore &score, uint16_t first, uint16_t last, const std::bitset<256> &palette,
                              int16_t oldmag, int16_t newmag);
bool fontinstalled(const std::string &name);

// Page set-up, stave size, font count and stave count of another score
// file: 0 for the record format, 1 for the tagged text, else the file
// check's positive code (the set-up and count then stay cleared). The
// other file's options are read over a copy of the score's; the score
// itself is left alone.
int readscoreheader(const Tscore &score, const std::string &name, Tpagesetup &page, double &scale, uint8_t &fonts,
                    uint16_t &count);
// Readies a bitmap for two-colour output (only with device-independent printing).
void preparemonobitmap(Bitmap &bitmap);
// The sounds carried by the program: "$hex" names a numbered one.
std::string soundresource(const std::string &name);
// Plays the sound without waiting; the system beep when it cannot.
void playsoundresource(const std::string &name);
void playclick(int ignored = 0);
// Copies the previous generation's settings to the current key when only
// the old one exists; true when it copied.
bool migratesettingskey();

} // namespace sv
