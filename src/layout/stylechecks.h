// The style advisor's checks: staves a music engraver would query, each
// check counting them and describing them in a detail text.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

struct Tscore;
struct Tsession;

// What checksignaturechanges compares.
enum : uint8_t { stylechangeclef = 0, stylechangekey = 1, stylechangetime = 2 };

bool barlineatstart(const Tscore &score, uint16_t s);
bool hasthinthickbeforeend(const Tscore &score, uint16_t s);
bool hasemptybar(const Tscore &score, uint16_t s);
// Stave s continues the bracket of the stave above it.
bool continuesbracket(const Tscore &score, uint16_t s);
void copysystembarlines(Tscore &score, uint16_t first, uint16_t last);

int checksinglebrackets(Tscore &score, uint16_t first, uint16_t last, std::string &detail);
int checkbarlinesatstart(Tscore &score, uint16_t first, uint16_t last, std::string &detail);
int checkprematureendbarlines(Tscore &score, uint16_t first, uint16_t last, std::string &detail);
// Changes the staves for a moment (copied barlines) and compacts them.
int checkemptybars(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, std::string &detail);
// Gives every stave of the range a key signature at its start first: the
// caller keeps a copy of the score when it must stay as it was.
int checksignaturechanges(Tscore &score, const Tsession &session, uint8_t what, uint16_t first, uint16_t last, std::string &detail);
// The report makes no bar-length check of its own.
int checkbarlengthsforstyle(uint16_t first, uint16_t last, std::string &detail);

} // namespace sv
