// Read-only questions asked of one stave: rests, the clef, key and time
// signature in force at a place, key transposition and widths, notes at
// stave positions, the nearest object and stave; and the two writers that
// patch a stave's opening clef and key signature. Objects are read in index
// order, which after compaction is the order of x.
#pragma once

#include "model/common.h"

#include <cstdint>
#include <string>

namespace sv {

struct Tscore;
class Tstavelinks;

// ---- Rests

bool isfullbarrest(const Tscore &score, const Tnotedata &n);
bool objectisfullbarrest(const Tscore &score, const Tobjectrecord &o);
bool ismultirest(const Tobjectrecord &o);
bool isbarrest(const Tscore &score, const Tobjectrecord &o);
bool isrest(const Tobjectrecord &o);
bool isnotenotrest(const Tobjectrecord &o);
// How far before a note (or the next grace of a group) a grace is heard
// with it; whether it stands near enough.
int32_t gracereach(const Tobjectrecord &note);
bool gracereaches(const Tobjectrecord &grace, const Tobjectrecord &note);

// ---- Clefs: a clef code 4 record (other bytes 0) when none is found.

Tclefdata noclef();
Tclefdata firstclef(const Tscore &score, uint16_t s);
Tclefdata lastclefinrecord(const Tstaverecord &r);
Tclefdata lastclef(const Tscore &score, uint16_t s);
// The last clef whose x is below x.
Tclefdata clefat(const Tscore &score, uint16_t s, int32_t x);
// The first clef before the first note takes the record's clef and octave
// bytes; its size becomes normal.
void setfirstclef(Tscore &score, uint16_t s, const Tclefdata &clef);

// ---- Key signatures

// The three key bytes: key code (sharps positive), cancelling naturals and
// a third byte.
struct Tkeyrecord {
    int8_t ks = 0;
    uint8_t nat = 0;
    uint8_t third = 1;
};
Tkeyrecord keyrecordof(const Tobjectrecord &o);
// The key bytes as one value, the key code in the low byte.
uint32_t packkey(const Tkeyrecord &k);
Tkeyrecord unpackkey(uint32_t packed);

// The opening key signature (before any barline, note or accidental); 0
// and index 0 when there is none.
int8_t stavekeysig(const Tscore &score, uint16_t s);
int8_t findstavekeysig(const Tscore &score, uint16_t s, int32_t &index);
// The key the stave's music opens in: the last of the key signatures
// before its first barline, note or accidental (a system may restate the
// old key before the new one); 0 when none.
int8_t openingmusickey(const Tscore &score, uint16_t s);
// True when no key signature comes before the first note or accidental;
// otherwise false with that key signature's x.
bool noopeningkeysig(const Tscore &score, uint16_t s);
bool findopeningkeysig(const Tscore &score, uint16_t s, int32_t &x);
int8_t lastkeysig(const Tscore &score, uint16_t s);
void findlastkeysig(const Tscore &score, uint16_t s, int32_t &index, Tkeyrecord &key);
// The key of the last key signature whose x is below x.
Tkeyrecord keysigat(const Tscore &score, uint16_t s, int32_t x);
void setfirstkeysig(Tscore &score, uint16_t s, int8_t keycode);
// Accidental at position p in force at x, read backwards to the last
// barline: its code + 16, else 0.
uint8_t accidentalbefore(const Tscore &score, uint16_t s, int32_t x, int8_t p);
int8_t transposekeycode(int8_t keycode, int32_t semitones);
void transposekeysig(int32_t semitones, Tkeyrecord &out, const Tkeyrecord &in);
// Key code + step, wrapping past either end to the other.
int8_t stepkeycode(int8_t keycode, int32_t step);
uint8_t accidentalsymbol(const Taccidentaldata &a);
// Width of a key signature of the key code (keywidth of objectpoints.h).
int32_t signedkeywidth(int8_t keycode);
// Width key signature k of s needs when it becomes the packed key.
int32_t keysigwidth(const Tscore &score, uint16_t s, int32_t k, uint32_t newkey);

// ---- Time signatures: packed values, numerator in the low byte; 0 means
// there is no time signature at all.

uint32_t packtimesig(uint8_t top, uint8_t bot);
uint32_t stavetimesig(const Tscore &score, uint16_t s, uint8_t top, uint8_t bot);
uint32_t timesigbefore(const Tscore &score, uint16_t s, uint8_t top, uint8_t bot, int32_t x);
uint32_t timesigbeforeinrecord(const Tstaverecord &r, uint8_t top, uint8_t bot, int32_t x);
uint32_t timesigbystep(const Tscore &score, uint16_t s, int32_t n);
// The time in force at x on s, looked for on s, the staves it continues,
// the same part in earlier systems and any earlier stave.
uint32_t timesigat(const Tscore &score, const Tstavelinks &links, uint16_t s, int32_t x);
uint32_t timesigat(const Tscore &score, uint16_t s, int32_t x);
bool iscompoundtime(uint32_t packed);
double crotchetsperbar(uint32_t packed);
double tupletratio(uint16_t value);
std::string tupletname(uint16_t value);

// ---- Notes at positions, nearest objects

int lastnoteatpitch(const Tscore &score, uint16_t s, int8_t p);
int firstnoteatpitch(const Tscore &score, uint16_t s, int8_t p);
int lastnoteinvoice(const Tscore &score, uint16_t s, uint8_t stem);
// The stave carrying s's part in the previous / next system; 0 when none.
uint16_t prevsystemstave(const Tscore &score, uint16_t s);
uint16_t nextsystemstave(const Tscore &score, uint16_t s);
uint8_t prevsystemhaspitch(const Tscore &score, uint16_t s, int8_t p);
void setprevsystemtie(Tscore &score, uint16_t s, int8_t p, uint8_t value);
int nearestobjectx(const Tscore &score, int32_t x, uint16_t s);
// The stave of the shown page nearest to the point.
uint16_t nearestpagestave(Tscore &score, int32_t x, int32_t y);
uint16_t nearestpagestave(Tscore &score, int32_t page, int32_t x, int32_t y);
bool systemhasnotes(const Tscore &score, uint16_t s);
bool stavehaskind(const Tscore &score, uint16_t s, uint8_t kind);
int32_t uniformsystemsize(const Tscore &score);

} // namespace sv
