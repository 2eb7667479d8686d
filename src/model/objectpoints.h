// Where single objects stand and how far they reach: reference points,
// the page area to repaint while an object is inserted, x-range tests that
// take a whole curve, volta brackets, multi-bar rest counts, time-signature
// widths, and the text measures these need. Page units, y downwards; every
// halving truncates toward zero.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string>

namespace sv {

struct Tscore;

struct Tpagepoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct Tpagerect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// ---- Text measures of text objects (kinds 16, 20, 21, 22)

// The whole text of a text object, its continuation pieces included, with
// the accidental glyph codes left as they are; empty for other kinds.
std::string rawobjecttext(const Tscore &score, uint16_t s, int k);
// Glyph codes 27, 28, 29 measure as "d", the hard space 30 as "i".
std::string measuretext(const std::string &text);
// Width and height in page pixels in the object's score font.
int32_t textwidth(const Tscore &score, uint16_t s, int k);
int32_t textheight(const Tscore &score, uint16_t s, int k);
// The note or rest a chord name names: the first under or after the middle
// of the name, as names stand centred over their notes or just before them;
// past the last note, the last. Grace notes name no chord. 0 when the stave
// has none.
int chordnamenote(const Tscore &score, uint16_t s, int k);
// After a chord name (a transposable text) was renamed: moves it so that its
// middle stays where it was at its old width.
void keepchordnamemiddle(Tscore &score, uint16_t s, int k, int32_t oldwidth);

// ---- Signatures

// Width of a key signature of the packed key (sharps in the low byte,
// negative for flats; 0 measures as one sharp).
int32_t keywidth(uint32_t packedkey);
// The packed key of a key signature object.
uint32_t packedkeysignature(const Tobjectrecord &o);
// Width of a time signature by its special form: digits of the larger
// figure times a digit's width, or the common-time glyph's; 0 for forms
// above 2, which have no glyph.
int32_t timesigwidth(uint32_t packedtime);

// ---- Reference points and redraw areas

// The point at which object k of stave s stands, by kind. A draw object
// of an unknown shape leaves p as it was.
void objectreferencepoint(const Tscore &score, uint16_t s, int k, Tpagepoint &p);
// The page-image area to repaint while object k is inserted at the pointer.
void objectredrawrect(Tscore &score, uint16_t s, int k, Tpagepoint pointer, Tpagerect &r);
void noteredrawrect(const Tscore &score, uint16_t s, int k, Tpagepoint pointer, Tpagerect &r);

// ---- Ranges, curves, brackets

// a <= x <= b for the object; for a curve anchor for every anchor of its curve.
bool objectwithinx(const Tscore &score, uint16_t s, int k, int32_t a, int32_t b);
// The first anchor of the curve through anchor k; 0 when k is not an anchor.
int firstcurveanchor(const Tscore &score, uint16_t s, int k);
// Left end of a line shaped as a volta bracket; -1 for anything else.
int32_t voltabracketstart(const Tscore &score, uint16_t s, int k);

// ---- Multi-bar rests

// Symbol numbers that spell a figure, and the figure each stands for.
bool isdigitsymbol(uint8_t sy);
int digitsymbolvalue(uint8_t sy);
// Bar count of the multi-bar rest k (symbol 137), cached in its `spare`.
// The first time it reads the figures standing just above the rest: digit
// symbols, and simple texts holding a number, which are then cleared to
// Nothing as used up. A simple text that is not a number stays.
uint16_t multirestbars(Tscore &score, uint16_t s, int k);
// The same count, read without caching it or clearing the figures.
uint16_t multirestcount(const Tscore &score, uint16_t s, int k);

} // namespace sv
