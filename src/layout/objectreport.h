// The object information report: one object of the score in words, line by
// line (where it is, its kind, its general attributes and every attribute
// of its kind), as the score window's hint shows it. It only reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sv {

struct Tscore;

// Names of the stored codes of each attribute, as the report and the
// attribute dialogs show them.
extern const std::array<const char *, 9> clefnames;
extern const std::array<const char *, 7> notesizenames;
extern const std::array<const char *, 10> barlinenames;
extern const std::array<const char *, 6> stemnames;
extern const std::array<const char *, 8> emphasisnames;
extern const std::array<const char *, 6> staccatonames;
extern const std::array<const char *, 16> noteheadnames;
extern const std::array<const char *, 4> voicepartnames;
extern const std::array<const char *, 7> linestylenames;
extern const std::array<const char *, 5> legdirectionnames;
extern const std::array<const char *, 17> texttypenames;
extern const std::array<const char *, 4> alignmentnames;
extern const std::array<const char *, 3> tempokindnames;
extern const std::array<const char *, 256> symboldescriptions;
// By duration code 0..8 and `language` (British, American).
const char *durationname(uint8_t d, uint8_t language);
// By `hvol` -4..3.
const char *dynamicmarkname(int32_t hvol);

// The report of object k of stave s, every line ended by CR LF.
std::string describeobject(const Tscore &score, uint16_t s, uint8_t k);
// "C major", else the count and "sharp(s)" or "flat(s)".
std::string keysignaturename(int32_t ks);
// The names of the set bits of a curve's attribute byte joined by ", ";
// "None" when no named bit is set.
std::string curveattributestext(uint8_t catt);

} // namespace sv
