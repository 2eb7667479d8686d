// Compaction restores a stave after an edit: broken links mended, dead
// objects dropped, the rest in drawing order and every link renumbered so
// that it still names the same object. Deleting one object unhooks it from
// its chains first.
#pragma once

#include <cstdint>

namespace sv {

struct Tobjectrecord;
struct Tstaverecord;
struct Tnotedata;
struct Tclefdata;
struct Tscore;
struct Tsession;

// With dropbarlines, a stave that does not begin its system loses its
// barlines (tools copy them there for a moment).
void compactstave(Tscore &score, const Tsession &session, uint16_t s, bool dropbarlines);

// For a stave compactstave has just left, nothing changed since: true when
// compacting it again is known to leave it as it is. Only plain staves are
// known so (notes with answered links on this stave, barlines, clefs,
// signatures, hairpins and full texts, in drawing order already).
bool compactedstaveisfixed(const Tscore &score, uint16_t s);
// What compactstave does to such a stave: it only refreshes the status line.
void compactfixedstave(const Tsession &session, uint16_t s);

void deleteobject(Tscore &score, uint16_t s, uint8_t k);

// True when a must be drawn before b. Not an ordering: for two accidentals
// it holds both ways, so it must never be given to std::sort or any other
// standard algorithm where accidentals may meet.
bool objectorder(const Tobjectrecord &a, const Tobjectrecord &b);

// The drawing order of objects 1..n that compaction gives: order[i] is the
// object that goes to slot i. It is what stable exchange passes by
// objectorder leave. False when every object is in its place already.
bool drawingorder(const Tstaverecord &st, int n, uint8_t *order);

// Hands the tie-into-the-next-system marker of note k on to the last later
// note at the same stave position.
void movetiemarkerforward(Tscore &score, uint16_t s, uint8_t k);

// Objects that repeat an earlier one of the same stave; with del they
// become Nothing, with report each is listed in the report window.
int findduplicateobjects(Tscore &score, uint16_t s, bool del, bool report);

// Clef records of the same clef kind and size.
bool sameclef(const Tclefdata &a, const Tclefdata &b);
// Packed time signatures (the four time-signature bytes, top in the low
// byte): equal special forms other than 0, or equal top and bottom.
bool sametimesignature(uint32_t a, uint32_t b);
uint32_t packedtimesignature(const Tobjectrecord &o);
// Two notes that stand for the same note when looking for duplicates.
bool samenotefordupes(const Tnotedata &a, const Tnotedata &b);

} // namespace sv
