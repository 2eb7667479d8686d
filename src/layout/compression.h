// Horizontal edits that keep the order of the music and move only x:
// squeezing or stretching a system towards one of its ends so that the
// free columns between objects change and occupied ones keep their width,
// and width changes of the whole score after the paper width changed.
#pragma once

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// 0 none chosen yet, 1 towards the left end, 2 towards the right end.
extern uint8_t compressdirection;
// The column found by the last compressstep.
extern int32_t compressiontarget;

// Maps the system's ink into the shared map; restem false when its stems
// were laid out since its notes last moved.
void compressstep(Tdocument &doc, const Tsession &session, uint16_t s, uint8_t direction, int32_t startx, bool &done, bool interactive,
                  bool withmessage, bool restem = true);
bool compresssystem(Tscore &score, uint16_t first, uint16_t last, int32_t target, int32_t newx, uint8_t direction);
bool columnroom(Tscore &score, uint16_t s, int32_t x, uint8_t direction);
bool compresssystemto(Tdocument &doc, const Tsession &session, uint16_t s, int32_t x, uint8_t direction);
// Red thickness-2 line; the window draws it with a not-xor pen so a second
// call removes it.
void drawcompressionlimit(int32_t x, int32_t y1, int32_t y2);

// The score window's mouse in the compression mode: press, drag with the
// left button held, release. The press moves the cursor to x; the release
// leaves it at the column the music was compressed from.
void compresspress(Tsession &session, int32_t x);
void compressdrag(Tdocument &doc, const Tsession &session, int32_t x);
void compressatx(Tdocument &doc, Tsession &session, int32_t x);

void widthchange(Tscore &score, int32_t dx);
void changestavewidths(Tscore &score, int32_t dx, bool spread);
int32_t maxobjectrightx(Tscore &score);
void reducewidth(Tscore &score, int32_t newwidth, int32_t oldwidth, bool &ok);

void resetcompression();

} // namespace sv
