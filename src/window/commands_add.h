// The Add menu's clef, key signature and time signature: each makes the
// pending insertion an object of its kind at the insertion point and leaves
// it pending, for Space to complete or Esc to drop, as the keys do.
#pragma once

namespace sv {

class TMDIChild;
struct Tobjectrecord;

// A treble clef, or the next clef when one is pending.
void placeclef(TMDIChild &w);
// One sharp, or one sharp more on a pending key signature.
void placekeysignature(TMDIChild &w);
// A 4/4 time signature in place of whatever is pending.
void placetimesignature(TMDIChild &w);

// The time signature dialog's Type: numbered, common time, alla breve,
// single number; none chosen (-1) keeps the object as it is.
void settimesigchoice(Tobjectrecord &o, int style, int upper, int lower);

} // namespace sv
