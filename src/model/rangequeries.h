// Questions the dialogs ask of the score by stave: multi-bar rests in a
// play range, going to an object, the names of instrument numbers.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

struct Tscore;
struct Tsession;

// Range kinds of the play dialog's Range box.
enum : int { rangestave = 0, rangebraced = 1, rangesystem = 2, rangepage = 3, rangewhole = 4 };

// Whether a stave of the range around the cursor stave holds a multi-bar
// rest; false when s is not a stave.
bool rangehasmultirest(Tscore &score, const Tsession &session, uint16_t s, int kind);
// Shows stave s as the cursor stave and focuses object k when it exists;
// true when an object was focused.
bool gotostaveobject(const Tscore &score, Tsession &session, uint16_t s, int k);

// Empty for 0; "n name" for 1..129 (the General MIDI name, or silence)
// and for a stave group 130..255.
std::string instrumentnametext(const Tscore &score, int n);
// "(Not allocated)" for 0; the first word of the name for 1..129; the
// group name followed by " group", at most 36 characters.
std::string instrumentshortnametext(const Tscore &score, int n);
std::string instrumentname(const Tscore &score, int n);
std::string instrumentshortname(const Tscore &score, int n);

} // namespace sv
