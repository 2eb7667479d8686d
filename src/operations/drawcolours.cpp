/*
 * Holds the drawing colours as globals and fills them through one table that ties each settings
 * key to its variable and default. The defaults are set during static initialisation, and
 * readdrawcolours later replaces them with what the settings hold.
 */
#include "operations/drawcolours.h"

#include "services/myini.h"

#include <string>

namespace sv {

uint32_t inkcolour, papercolour, selectingcolour, editcolour, putativecolour, modnotecolour,
    invisiblecolour, erasecolour, anchorcolour, markedcolour, universalcolour, replicatecolour,
    transposecolour, immobilecolour, warningcolour, cursorcolour, stringscolour, blockcolour,
    linecolour;

namespace {

struct Tcolourkey {
    const char *key;
    uint32_t *colour;
    uint32_t fallback;
};

// Resetting and reading both run over this table, so a new colour needs a variable, its extern
// declaration and a row here.
const Tcolourkey colourkeys[] = {
    {"Ink", &inkcolour, 0x000000},
    {"Paper", &papercolour, 0xFFFFFF},
    {"Selecting", &selectingcolour, 0xFF0000},
    {"Edit", &editcolour, 0x0000FF},
    {"Putative", &putativecolour, 0x808080},
    {"Modnote", &modnotecolour, 0xFF8080},
    {"Invisible", &invisiblecolour, 0xFF00FF},
    {"Erase", &erasecolour, 0xAAD7D3},
    {"Anchor", &anchorcolour, 0x808080},
    {"Marked", &markedcolour, 0xFF0000},
    {"Universal", &universalcolour, 0xC00000},
    {"Replicate", &replicatecolour, 0x368C1E},
    {"Transpose", &transposecolour, 0x008000},
    {"Immobile", &immobilecolour, 0x1A16A0},
    {"Warning", &warningcolour, 0x0080FF},
    {"Cursor", &cursorcolour, 0xFF0000},
    {"Strings", &stringscolour, 0xFF00FF},
    {"Block", &blockcolour, 0x80FF00},
    {"Line", &linecolour, 0x008000},
};

// Runs before any test or window reads a colour.
[[maybe_unused]] const bool defaultsset = (resetdrawcolours(), true);

} // namespace

void resetdrawcolours()
{
    for (const Tcolourkey &c : colourkeys) *c.colour = c.fallback;
}

void readdrawcolours()
{
    for (const Tcolourkey &c : colourkeys) {
        // The mask clears the top byte to keep the 0x00BBGGRR form: a value of 0x01FF0000 gives
        // 0x00FF0000, and -1 gives 0x00FFFFFF.
        const int64_t v = readsettingint("Colours", c.key, int32_t(c.fallback));
        *c.colour = uint32_t(v) & 0x00FFFFFF;
    }
}

} // namespace sv
