// Questions asked about notes and chords (a chord is the notes of one stave
// at one x with one stem value), the chord edits that keep a chord
// consistent, note lengths in ticks and the pipe-music formatting command.
#pragma once

#include "model/common.h"

#include <array>
#include <cstdint>
#include <memory>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// The chord member that carries the beam: the highest note for stem up
// (0), the lowest otherwise; the first wins a tie; 0 when none.
int chordmainnote(const Tscore &score, uint16_t s, int32_t x, uint8_t stem);
// Beam links held by other members move to the main note; true when one
// moved.
bool gatherchordbeamlinks(Tscore &score, uint16_t s, int32_t x, uint8_t stem);
// Before the pending note (held in the last slot of s of a copy the pending
// insertion was placed in, placepending) is drawn with the chord at x it
// joins: a beam link the chord gathers onto it stays on it, with `show` it
// takes over the chord's beam, and the chord is marked for a fresh layout.
void placependingnote(Tscore &score, const Tsession &session, uint16_t s, int32_t x, bool show);

// Puts the pending insertion where completing it stores it: the slot after
// the cursor stave's last object. The links a pending note holds (its
// backward beam, its tie or slur) are answered by their partners, the
// chord's own backward beam is undone when the pending note unbeams it, and
// a pending accidental is linked to its notes. Returns the slot; 0 when
// nothing is pending or the stave has no slot free.
int placepending(Tscore &score, const Tsession &session);

// A copy of the score around a stave, for drawing or asking from without
// writing it: only stave 0 and the systems before, of and after that stave
// are there, every other stave is absent (its slot empty). The copies come
// from a few kept for reuse and go back to them when dropped: making one
// afresh costs more than a key.
struct Tscratchreturn {
    void operator()(Tscore *score) const;
};
using Tscratchscore = std::unique_ptr<Tscore, Tscratchreturn>;
Tscratchscore scratchscore(const Tscore &score, uint16_t around);
// The same around the staves from..to.
Tscratchscore scratchscore(const Tscore &score, uint16_t from, uint16_t to);

// The pending insertion placed where completing it stores it, in a copy
// around the cursor stave (its system and one either side, which hold every
// stave its beams and ties reach), to be drawn, asked about or edited by a
// dialog: the score's own records never hold it.
struct Tplacedpending {
    Tscratchscore score;
    // The pending object's slot on the cursor stave; 0 when none.
    int slot = 0;
};
Tplacedpending placedpending(const Tscore &score, const Tsession &session);
// Every note of the chord takes the chord's largest duration code.
void unifychordduration(Tscore &score, uint16_t s, int32_t x, uint8_t stem);
// Automatic stem of a beamed note from the notes of its beam on s.
uint8_t beamgroupstemdirection(const Tscore &score, uint16_t s, const Tnotedata &note);

int nearestbeamablenote(const Tstaverecord &r, const Tnotedata &newnote, int32_t x);
// The note a tie from note k reaches back to: the nearest earlier note (a
// rest has no pitch to hold) at k's position; where the other voice of the
// stave sounds k's pitch with it, the earlier note of k's own stem.
int previoustiepartner(const Tstaverecord &r, int k);
int previousnotewithstem(const Tstaverecord &r, uint8_t stem, int32_t x);

bool samenotebody(const Tnotedata &a, const Tnotedata &b);
bool selectionhasduplicatenotes(const Tscore &score, const Tsession &session);

// `sizes`: bit n stands for `nsize` n (0..7).
int32_t countnotesinsizeset(const Tscore &score, uint16_t first, uint16_t last, uint8_t sizes);
int32_t countnotesinsizesetafter(const Tscore &score, uint16_t first, uint16_t last, uint8_t sizes, int32_t x);
// 1 when no stave of first..last holds a note (with restsalso a note, rest
// or multi-bar rest) from xfrom to xto inclusive; else 0.
int nonotesbetween(const Tscore &score, uint16_t first, uint16_t last, int32_t xfrom, bool restsalso, int32_t xto);
// x of the nearest following note (of the sizes) or barline (10 before
// it) on the system of s; INT32_MAX when nothing follows.
int32_t nextnoteorbarline(const Tscore &score, int32_t x, uint16_t s, uint8_t sizes);
int notewithinreach(const Tscore &score, uint16_t s, int k, int32_t distance);

int chordcount(const Tobjectset &set);
// which 0: first member with `b_rt`, 1: with `b_lf`.
int firstlinkedinset(const Tscore &score, uint16_t s, int which, const Tobjectset &set);
uint32_t timesigatstavestart(const Tscore &score, uint16_t s);

int32_t dottedlength(uint8_t code, uint8_t dots);
// The duration code one longer than the ticks and the ratio (num, den)
// that fits them; false (code 8, ratio 1:1) for a count below 1.
bool tickstoduration(int32_t ticks, uint8_t &code, int32_t &num, int32_t &den);

struct Tghboptions {
    bool gracestemup = false;
    bool gracethreebeams = false;
    bool largestemdown = false;
    bool remove = false;
    bool temperament = false;
    bool sound = false;
    bool transpose = false;
    bool impliedkey = false;
};
// Pipe-music formatting of the whole score as one undo step; true when the
// score holds notes.
bool formatforghb(Tdocument &doc, const Tghboptions &options);

} // namespace sv
