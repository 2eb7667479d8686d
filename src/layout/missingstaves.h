// Filling every later system with the staves of the first system: its
// staves, in order, name every part of the score, and a system lacking a
// part gets an empty stave for it with the part's instrument, clef, key and
// full-bar rests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// Inserts the missing staves of the systems in first..last, as one undo
// step, and reports how many; false (nothing changed) when the score has a
// single stave name or names that the first system lacks.
bool createmissingstaves(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last);
// Adds to s's system, in master order, a stave for every master name it
// lacks and gives the system the first system's grouping; the number added.
int32_t addmissingstaves(Tdocument &doc, const Tsession &session, uint16_t s, const std::vector<std::string> &master);
// Inserts the stave of master position m (from 0) into the system first..
// last (last grows by one); false when no stave could be added.
bool addmissingstave(Tdocument &doc, const Tsession &session, const std::vector<std::string> &master, int32_t m, uint16_t first, uint16_t &last);
// Copies the grouping flags (bracket, brackdown, brace, bthru, sqbrace and,
// between systems of one size, join) of a's system onto b's, position by
// position.
void copysystemgrouping(Tscore &score, uint16_t a, uint16_t b);
// The distinct names of staves first..last that s's system lacks, in
// order; true when there is one.
bool namesmissingfromsystem(const Tscore &score, uint16_t first, uint16_t last, uint16_t s,
                            std::vector<std::string> &names);
// Makes stave names unique within each system and, when any changed,
// tells the user under the heading; returns how many changed.
int32_t reportduplicatenames(Tscore &score, const std::string &heading);
// Braced, or joined below a braced stave, and neither bracketed nor
// square-braced.
bool isinbracepair(const Tscore &score, uint16_t s);

} // namespace sv
