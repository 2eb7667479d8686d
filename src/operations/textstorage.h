// Storing texts into text objects and the small text helpers of the
// attribute dialogs. A simple, header or footer text holds 10 characters, a
// full text 80; a longer text goes on in continuation objects of the same
// kind chained through the text link, each with only the continuation flag.
#pragma once

#include "model/common.h"
#include "model/score.h"

#include <string>

namespace sv {

// Characters one object of the kind holds: 10, or 80 for a full text; 0 for
// kinds that hold no text.
int textpiecelength(uint8_t kind);

// The first empty (Nothing) slot 1..nobj, else nobj + 1, or 0 when the
// stave holds 250 objects.
int firstfreeslot(const Tscore &score, uint16_t s);

// Stores the text into text object k of stave s, spreading it over
// continuation objects and emptying those it no longer needs; a full text
// first takes its melisma from trailing underscores (setmelisma). When the
// stave has no room for the pieces the user is told and nothing changes:
// false. False also for other kinds.
bool setobjecttext(Tscore &score, uint16_t s, int k, const std::string &text);

// A full text's melisma line from the text it is given: trailing
// underscores come off the text, and when the text had none before they
// give the line its length (the text's width + 10 per underscore); a text
// without them loses the line.
void setmelisma(Tscore &score, uint16_t s, int k, std::string &text);

// "_" when object k is a full text with a melisma line, else empty: the
// text dialog shows it after the text.
std::string melismamarker(const Tscore &score, uint16_t s, int k);

// Every head text whose text, trimmed and upper-cased, is the placeholder
// (trimmed and upper-cased) gets the replacement: a simple text its first 12
// characters, a full text its first 80, stored as setobjecttext stores.
void replaceplaceholdertext(Tscore &score, uint16_t s, const std::string &placeholder, const std::string &replacement);

// "(none)" for 0, else the names of flag bits 0..5 joined by ", ".
std::string objectflagstext(uint8_t flags);
// The letters of the caption, lower-cased, read "nochange".
bool isnochangecaption(const std::string &caption);
// The caption without its "&" marks, upper-cased.
std::string stripampersands(const std::string &caption);
std::string spacestohardspaces(const std::string &text);
std::string hardspacestospaces(const std::string &text);

} // namespace sv
