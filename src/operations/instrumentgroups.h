// Instrument groups (several General MIDI sounds played together for one
// voice, numbered 130..255): their one-line text, the signature by which a
// score's group is recognised among the defined ones, the number for a new
// group, and the clef record the sound-overlay dialog reads. (The text of a
// group is `groupdatatext` and the groups a score uses `usedgroupnumbers`,
// both in documents/readwrite.h, where the score file uses them.)
#pragma once

#include "model/common.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

// The group text without its first two fields (name and first member).
std::string groupsignature(std::string_view grouptext);
// The first group from 130 up whose signature equals the text's; 0 when none.
int findgroupbydata(const Tscore &score, std::string_view grouptext);
// The lowest number from 130 up without a name; 0 when every number is in
// use.
int firstfreegroup(const Tscore &score);
// Clef code, size, octave-up, octave-down and the byte after them of the
// first clef on stave s; zeros when it has none.
std::array<uint8_t, 5> firstclefrecord(const Tscore &score, uint16_t s);

// The instrument's name without its number for 1..129, "(Not allocated)"
// for 0, the group's name and " group" for 130..255; empty otherwise.
std::string instrumentcaption(const Tscore &score, int instrument);
// The instrument 1..129 or group 130..255 whose name equals the text,
// ignoring case; 0 when none.
int instrumentbyname(const std::string &name);
int groupbyname(const Tscore &score, const std::string &name);
void getoverlaygroup(const Tscore &score, int group, Tstavegroup &out);
// Used members first, then by rising offset, falling volume, rising
// instrument.
void sortgroupmembers(Tstavegroup &group);
// "at pitch", "an octave higher", "3 semitones lower" ...
std::string transpositionwording(int semitones);

} // namespace sv
