// The command words an import queues for its score (run by play1macro), a
// handler each, and the two stave-deletion routines one of them and the
// system wizard use.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// Upper-cases the line, splits off the first word and runs its handler
// with the rest; false for an unknown word. The one place the words are read.
bool runcleanupline(Tdocument &doc, Tsession &session, const std::string &line);

void tupletcommand(Tscore &score, const std::string &arguments);
void neatencommand(Tdocument &doc, Tsession &session, const std::string &arguments);
void ghbcommand(Tdocument &doc, const std::string &arguments);
void delstavecommand(Tscore &score, const std::string &arguments);
void huntthepianocommand(Tscore &score, const std::string &arguments);
void fixupnotealignmentcommand(Tscore &score, const Tsession &session, const std::string &arguments);
void delduplicfermatacommand(Tscore &score, const std::string &arguments);
void tidyemphasescommand(Tscore &score, const std::string &arguments);

// Removes stave s; the stave before it takes its grouping flags so that the
// system stays connected. False when s is not a stave or is the only one.
bool deletestaveat(Tscore &score, uint16_t s);
// The same, moving the rest of s's page up to close the gap.
bool deletestaveclosegap(Tscore &score, uint16_t s);

} // namespace sv
