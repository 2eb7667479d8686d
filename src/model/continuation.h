// A part runs through the score as one stave per system; these links say
// which stave carries it on in the next system and where it came from.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace sv {

struct Tscore;
struct Tstaverecord;

// First stave from the start of s's system to its end (or, with toend, to
// the end of the score) named as r (blanks and case aside) with the given
// brace flag; 0 when there is none.
uint16_t findcontinuationstave(const Tscore &score, uint16_t s, const Tstaverecord &r, bool brace, bool toend);

// Recomputes continuationstave and predecessorstave of every stave: by name
// when the first system names any stave, else by position.
void linkstavesacrosssystems(Tscore &score);

// The stave each stave continues, found when first asked for and kept for
// as long as the table lives: the links of one build, or of one question,
// read from a score that is not changed meanwhile. They are the links
// linkstavesacrosssystems gives, without writing them into the records.
class Tstavelinks {
public:
    explicit Tstavelinks(const Tscore &score);
    // The stave s continues; 0 when it has no predecessor.
    uint16_t predecessor(uint16_t s) const;

private:
    const std::string &form(uint16_t s) const;
    uint16_t bynamepredecessor(uint16_t s) const;
    uint16_t bypositionpredecessor(uint16_t s) const;

    const Tscore &score_;
    bool byname_ = false;
    // Looked up once each: "not linked yet" is absence.
    mutable std::unordered_map<uint16_t, uint16_t> predecessors_;
    mutable std::unordered_map<uint16_t, std::string> forms_;
};

} // namespace sv
