// Text attributes: the pop-up menu's line of special attributes, the
// transposable and boxed toggles of a text, and a cache of ink measures of
// the score fonts for placing dots and extender lines.
#pragma once

#include "model/common.h"
#include "model/score.h"
#include "model/session.h"

#include <cstdint>
#include <string>

namespace sv {

// "No special attributes", or "Special attributes: " and their names.
std::string describespecialattributes(Tobjectrecord &o);
// Object i of stave s: a text's transposable flag toggled (and copied into
// `inserttemplate`); false when it is no text.
bool toggletexttransposable(Tscore &score, Tsession &session, uint16_t s, int i);
bool toggletextboxed(Tscore &score, uint16_t s, int i);

// Row of the centre of a full stop's ink, and height of an underscore's ink,
// in score font f at factor 1 (any other factor: 3).
int32_t fontmetric(const Tscore &score, uint8_t f, int factor);
int32_t underscoreheight(const Tscore &score, uint8_t f, int factor);
// Empties the cache (start-up, font compaction, the score information dialog).
void resetfontmetrics();

} // namespace sv
