// Small conversions of the score model: note lengths in ticks, short texts
// and sets of characters, the bytes a new stave takes from the spin
// option, inches to millimetres and the size measure of the page bitmap.
#pragma once

#include "model/common.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

using Tcharbits = std::bitset<256>;

// 2048 for a breve down to 16 for a hemidemisemiquaver; 1 for code 8 (none)
// and for codes outside 0..8.
int32_t durationticks(uint8_t code);

void stringtoset(std::string_view text, Tcharbits &out);
// The member characters in ascending code order, at most 255 of them.
std::string settostring(const Tcharbits &set);

bool isone(uint8_t b);
uint8_t onetotwo(uint8_t b);

double inchestomm(double inches);

// sqrt(colour bits x usable width x usable height / 131072), in inches.
double pagebitmapscale(const Tpagesetup &p, int colourbits);
double pagebitmapscale(const Tpagesetup &p);

} // namespace sv
