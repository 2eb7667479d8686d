// Swing and curve inversion: pairs of equal beamed notes made long-short
// through a tuplet ratio in each note, and a curve mirrored across the line
// between its end anchors.
#pragma once

#include "model/common.h"
#include "model/session.h"

#include <cstdint>
#include <string>

namespace sv {

// The `dm` ratio (low byte over high byte) that makes a note of a pair last
// p percent of the pair; 0 for 50.
uint16_t swingratio(int p);

void swingbyname(Tscore &score, const std::string &name, uint8_t duration, int percentage);
// With wholesystem, every stave of s's system.
void swingstave(Tscore &score, uint16_t s, uint8_t duration, int percentage, bool wholesystem);
bool startsbeamedpair(const Tscore &score, uint16_t s, int k, uint8_t duration);
void setswingpair(Tscore &score, uint16_t s, int k, int percentage);
bool isswingablenote(const Tscore &score, uint16_t s, int k);

void invertcurve(Tscore &score, Tsession &session, uint16_t s, int k);

} // namespace sv
