/*
 * Chooses the British or American word by adding 0 or 1 to an entry number, or between two
 * literals. The choice is made afresh at each call, so a changed language shows the next time a
 * term is asked for.
 */
#include "services/terminology.h"

#include "services/strings.h"

namespace sv {

namespace {

constexpr int stavewords = 12210;    // British, American
constexpr int stavecapwords = 12212;
constexpr int barwords = 12214;
constexpr int durationwords[2] = {12240, 12250};
constexpr int centrewords = 31000;

// Values other than 1 count as British, which keeps the index within durationwords.
int choice() { return language == 1 ? 1 : 0; }

} // namespace

uint8_t language = 0;

std::string termstave() { return loadstr(stavewords + choice()); }
std::string termstavecap() { return loadstr(stavecapwords + choice()); }

std::string termbar() { return loadstr(barwords + choice()); }

std::string termduration(uint8_t code)
{
    // American code 3 reads entry 12250 + 3 = 12253.
    return code < 9 ? loadstr(durationwords[choice()] + code) : std::string("???");
}

std::string termbarcap()
{
    std::string word = termbar();
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = char(word[0] - 'a' + 'A');
    return word;
}

std::string termcentre() { return loadstr(centrewords + choice()); }

std::string termcolour() { return choice() ? "color" : "colour"; }

std::string termsemitones() { return choice() ? "half steps" : "semitones"; }

void resetterminology() { language = 0; }

} // namespace sv
