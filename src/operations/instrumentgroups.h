// Instrument groups (several General MIDI sounds played together for one
// voice, numbered 130..255): their one-line text, the signature by which a
// score's group is recognised among the defined ones, the number for a new
// group, and the clef record the sound-overlay dialog reads. (The text of a
// group is `groupdatatext` and the groups a score uses `usedgroupnumbers`,
// both in documents/readwrite.h, where the score file uses them.)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

// The group text without its first two fields (name and first member).
std::string groupsignature(std::string_view grouptext);
// The first group from 130 up whose signature equals the text's; 0 when none.
int findgroupbydata(std::string_view grouptext);
// The lowest number from 130 up without a name; 0 when every number is in
// use.
int firstfreegroup();
// Clef code, size, octave-up, octave-down and the byte after them of the
// first clef on stave s; zeros when it has none.
std::array<uint8_t, 5> firstclefrecord(uint16_t s);

} // namespace sv
