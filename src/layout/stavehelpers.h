// Small operations on the objects of a stave or a system that the bar
// tools, the bar checks and loading share: notes and objects in an x range,
// movable objects gathered into the selection, note head extents, full-bar
// rest repair, the piano brace hunt, chord dots, fonts named by favourite
// titles, and the removal of objects that lie off every page.
#pragma once

#include "model/common.h"
#include "operations/staveservices.h"

#include <cstdint>
#include <string>

namespace sv {

struct Tscore;
struct Tsession;

bool hasobjectnear(const Tscore &score, uint16_t s, uint8_t kind, int32_t x, int32_t d);
// A note or rest with x in a..b that is not a full-bar rest.
bool hasrealnotebetween(const Tscore &score, uint16_t s, int32_t a, int32_t b);
// Empties the selection and fills it with the objects of first..last in
// a..b that may move with a bar; returns the selection count.
int32_t gathermovableobjects(const Tscore &score, Tsession &session, uint16_t first, uint16_t last, int32_t a, int32_t b);
bool isflaggednoteup(const Tnotedata &n);
// Leaves left and right unset for sizes and rests outside the tables.
void noteheadextent(const Tnotedata &n, int32_t &left, int32_t &right);
std::string plaintitletext(const std::string &text);
uint8_t fontindexfromtext(Tscore &score, const std::string &description);
int setchorddots(Tscore &score, uint16_t s, int k, uint8_t dots);
// Sets each lone full-bar rest to last its bar and deletes full-bar rests
// that share their bar; returns how many were set.
int fixfullbarrests(Tscore &score, uint16_t s, uint32_t timesig, bool group, bool fixedratio);
int32_t firstnoteinbar(const Tscore &score, int32_t x, uint16_t first, uint16_t last);
// "Hunt the piano": 0 done, 1 no brace, 2 one system, 3 a one-stave system.
int alignbraces(Tscore &score, uint16_t first, uint16_t last, bool unused = false);
// Asks, then deletes the objects that lie off every page.
void deleteoffplate(Tscore &score, const Tsession &session);

} // namespace sv
