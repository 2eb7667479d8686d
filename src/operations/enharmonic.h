// Other spellings of the same sounding pitch: listing and applying them to
// a note, respelling a note to a chosen letter, and the pitches of a stave
// recomputed after such changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;
struct Tstaverecord;

// The text contains "b" or "#".
bool hasaccidentalsigns(const std::string &text);

// Short text of an accidental kind 12..20 (code + 16), empty for the rest.
std::string accidentaltext(uint8_t kind);

// What enharmonicchange did.
enum : int {
    enharmonicnotnote = -1, // the working copy of the focus object is not note-like
    enharmonicnone = 0,     // nothing changed (percussion, special head, no spelling, listing)
    enharmonicapplied = 1,
};

// Listing (apply false): the other spellings of note k of stave s, comma
// separated ("Gb,Ex"); nothing unless the session's insertion template is
// note-like. Applying: the note takes the first other spelling, with an
// undo step of the stave first; "Unable to change this note" when there is
// none. The stave is compacted after a change and the session's focus
// follows the note when s is the focus stave.
int enharmonicchange(Tdocument &doc, Tsession &session, uint16_t s, int k, bool apply, std::string &alternatives);

// Moves note k to the nearest position named by the letter and gives it the
// accidental named by the text ("#", "b", "x", "bb", "½#" ... as
// accidentaltext writes them; anything else a natural). False, after the
// "Stave full" box, when a sign it needs finds no room: the caller's edit
// then takes the stave back.
bool respellnote(Tscore &score, uint16_t s, int k, char letter, const std::string &accidental);

// Appends an accidental object for note k; false (nothing added) on a full
// stave.
bool addnoteaccidental(Tscore &score, uint16_t s, int k, int8_t atyp);

// Calls note (object, clef, key, accidental kind in force or 0) for every
// note of the stave, not rests, in stave order.
void walkstavepitches(const Tstaverecord &r, const std::function<void(int, uint8_t, int8_t, uint8_t)> &note);
// The MIDI pitch of every note of stave s from its position, clef, key and
// the accidentals in force, with the stave's transposition.
void setstavenotepitches(Tscore &score, uint16_t s);

// The first code (-4..4) whose pitch at p, p+1 or p-1 equals the target;
// p moves to that position. 127 and p unchanged when none does.
int8_t findaccidentalforpitch(uint8_t clef, int8_t key, int8_t &p, float target);

} // namespace sv
