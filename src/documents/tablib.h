// The library of named TAB tunings ("Tablib.xml"): open-string pitches and
// a clef under a name, for the stave attributes dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

using Ttabpitches = std::array<uint8_t, 12>;

// The values up to the terminator (at most 12) joined by ",".
std::string bytelisttotext(const Ttabpitches &bytes, uint8_t terminator);
// Comma-separated values 0..255 in order, the rest 0; stops at the first
// value out of range or not a number, with ok false. Empty items are
// skipped; an empty text leaves ok as it was.
void texttobytelist(const std::string &text, bool &ok, Ttabpitches &bytes);

// Replaces any file of that name by one holding this tuning alone.
void newtuningfile(const std::string &path, const std::string &name, const Ttabpitches &pitches, uint8_t clef);
// Appends the tuning, creating the file when missing.
void addtuning(const std::string &path, const std::string &name, const Ttabpitches &pitches, uint8_t clef);
// 1 when the file does not exist (names left as they were), else 0.
int listtunings(const std::string &path, std::vector<std::string> &names);
// The first tuning of that name (case and surrounding blanks ignored); 1
// when the file does not exist. Nothing changes when no tuning matches.
// readok, when given, tells whether its pitch text read.
int findtuning(const std::string &path, const std::string &name, Ttabpitches &pitches, uint8_t &clef,
               bool *readok = nullptr);

// Removes the first tuning whose name is exactly that; false when none.
bool deletetuning(const std::string &path, const std::string &name);
// Gives the first tuning of that name (case and surrounding blanks ignored)
// the new name, pitches and clef; false when none.
bool replacetuning(const std::string &path, const std::string &oldname, const std::string &name,
                   const Ttabpitches &pitches, uint8_t clef);

} // namespace sv
