#include "services/terminology.h"

#include "services/strings.h"

namespace sv {

namespace {

constexpr int stavewords = 12210;    // British, American
constexpr int stavecapwords = 12212;
constexpr int barwords = 12214;
constexpr int durationwords[2] = {12240, 12250};

int choice() { return language == 1 ? 1 : 0; }

} // namespace

uint8_t language = 0;

std::string termstave() { return loadstr(stavewords + choice()); }
std::string termstavecap() { return loadstr(stavecapwords + choice()); }

std::string termbar() { return loadstr(barwords + choice()); }

std::string termduration(uint8_t code)
{
    return code < 9 ? loadstr(durationwords[choice()] + code) : std::string("???");
}

void resetterminology() { language = 0; }

} // namespace sv
