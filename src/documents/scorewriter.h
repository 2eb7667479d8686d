// The writers of a score document in the form that is handed the score it
// writes: the tagged text,
// the stored bytes of a save, the record file and the font and group
// tables they read.
#pragma once

#include "documents/recordformat.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

struct Tscore;

// Font and group tables (documents/fonttable.h, documents/readwrite.h).
void collectusedfonts(const Tscore &score);
void compactfonts(Tscore &score, uint8_t &n);
std::array<uint8_t, 256> compactfontnumbers(const Tscore &score, uint8_t &n);
std::bitset<256> usedgroupnumbers(const Tscore &score, int first, int last);

// What a save writes: staves first..last (0 takes in the score-wide
// stave), a template or a score, page numbers counted from the first
// page written or as stored, and the font count (-1: the fonts used,
// numbered anew).
struct Tsavescope {
    int first = 0;
    int last = 0;
    bool istemplate = false;
    bool numberpagesfromfirst = false;
    int fontcount = -1;
    static Tsavescope whole(const Tscore &score);
};

// What saving changes in the score before it is written: stale beam ends of
// the staves saved cleared, the score font made font 0.
void preparescoreforsaving(Tscore &score, int first, int last);
// The text and the file of a score as it stands, the score left alone (the
// file is the same as after preparescoreforsaving).
std::string writescoretext(const Tscore &score, const std::string &filename, const Tsavescope &scope);
void writescorefile(const Tscore &score, const std::string &filename, const Tsavescope &scope);
// The text as a save stores it, scrambled with the key letter as it is
// written; empty when a line would not come back whole.
std::string writescorebytes(const Tscore &score, const std::string &filename, const Tsavescope &scope, int32_t key);
// The same bytes handed to `put` as they are made, whole lines in pieces of
// about `block` bytes or more; false when a line would not come back whole
// or `put` refused a piece (nothing is handed on after that).
using Tbytesink = std::function<bool(std::string_view)>;
bool writescorebytes(const Tscore &score, const std::string &filename, const Tsavescope &scope, int32_t key,
                     const Tbytesink &put, size_t block);

// The record file (documents/recordformat.h).
bool fitsrecordformat(const Tscore &score, uint16_t first, uint16_t last, Trecordmisfit *misfit = nullptr);
bool hasmorethanclefsandkeys(const Tscore &score, uint16_t first, uint16_t last);
bool haslegacylosses(const Tscore &score, uint16_t first, uint16_t last);
std::vector<uint8_t> buildlegacyscore(const Tscore &score, const Tlegacywrite &what);

// A text scrambled as it is written, a piece of whole lines at a time: the
// first line keeps its text (cut to 255 characters) with the key letter as
// its fifth character, every further line is scrambled with the key
// (documents/scramble.h). The result is what the whole text scrambled at
// once gives, or empty when a line would not come back whole (or the first
// is too short for the key).
class Tlinescrambler {
public:
    // room: the bytes to reserve for the result.
    explicit Tlinescrambler(int32_t key, size_t room = 0);
    void add(std::string_view lines);
    std::string take();

private:
    int32_t key_;
    uint64_t mask_;
    bool first_ = true;
    bool whole_ = true;
    std::string out_;
    std::string back_;
};

} // namespace sv
