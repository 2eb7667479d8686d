// Small per-object helpers: stem direction, clef and barline glyphs, text
// chains.
#pragma once

#include "model/common.h"

namespace sv {

struct Tscore;

// The stem value, automatic (3) resolved by position: down at or above the
// middle line, up below it.
uint8_t stemdirection(const Tnotedata &n);
// stemdirection stored back into `s`.
uint8_t fixstemdirection(Tnotedata &n);

// Glyph of a clef (small glyphs when `csize` is set); 254 for no glyph.
uint8_t clefsymbolnumber(const Tclefdata &c);
// Glyph of a barline; on a one-line stave 225 with the flag set, else 254.
uint8_t barlinesymbol(const Tbarlinedata &b, int stavelines, bool flag);

// Simple, header, footer and full texts, and their flag byte, font number
// and text link (`fatt`, `ffnt`, `flink` for a full text; `tatt`, `font`,
// `link` for the others).
bool istextobject(const Tobjectrecord &o);
uint8_t textflagsof(const Tobjectrecord &o);
uint8_t &textflagsof(Tobjectrecord &o);
uint8_t textfontof(const Tobjectrecord &o);
uint8_t textlinkof(const Tobjectrecord &o);
uint8_t &textlinkof(Tobjectrecord &o);
// A text object with the continuation flag.
bool istextcontinuation(const Tobjectrecord &o);
// A continuation piece, which is moved, changed and found only through its
// head text: the top bit of payload byte 2 of a simple, header or footer
// text, of payload byte 4 of a full text.
bool isimmobiletext(const Tobjectrecord &o);
// An object the nearest-object search may find: a slot in use that is not
// a continuation piece.
bool isprintableobject(const Tobjectrecord &o);

// Object k of stave s is a continuation piece of a simple or full text.
bool isunmeasuredtext(const Tscore &score, uint16_t s, int k);
bool isunmeasuredtext(const Tobjectrecord &o);

// Cuts looping text chains and clears continuation pieces that no head
// reaches; returns the number of pieces cleared.
int removeorphantextpieces(Tstaverecord &r);
int removeorphantextpieces(Tscore &score, uint16_t s);

} // namespace sv
