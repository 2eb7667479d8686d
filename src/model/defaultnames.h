// Default stave names from a stave's place in its system, and objects that
// lie outside the page image (off the plate).
#pragma once

#include <cstdint>

namespace sv {

struct Tscore;
struct Tsession;

// A nameless stave gets "STAVE n" ("STAFF n"), n its place in its system.
void defaultstavename(Tscore &score, uint16_t s);
// The page image's size in page units: the plate when the window set it,
// else the usable page area.
int32_t platewidth(const Tscore &score);
int32_t plateheight(const Tscore &score);
bool isoffplate(const Tscore &score, uint16_t s, int k);
// Counts the off-plate objects of first..last; with `remove` deletes them
// and tidies each stave from the first that lost one.
int deleteoffplateobjects(Tscore &score, const Tsession &session, uint16_t first, uint16_t last, bool remove);

} // namespace sv
