/*
 * Defines the shared settings variables and gives them their start-up values in one place,
 * resetprogramdefaults. A static object runs that function while the program's statics start, and
 * resetprogramstate runs it again on request, so both paths set the same values. For the variables
 * it assigns, the function's values replace the initialisers at the definitions, so a default
 * changed only at its definition has no lasting effect. The debug switches are read and set
 * through two functions that turn a character into an index.
 */
#include "services/programstate.h"

namespace sv {

bool rendertobitmap = false;
bool thinstavelines = false;
bool usedib = false;
bool optionsredraw = false;
uint8_t hideinvisible = 0;
std::bitset<95> debugoptions;

// Without initialisers these are 0 until the startup object below runs, so a static of another
// unit that starts earlier would read black.
uint32_t inkcolour, papercolour, selectingcolour, editcolour, putativecolour, modnotecolour, invisiblecolour,
    erasecolour, anchorcolour, markedcolour, universalcolour, replicatecolour, transposecolour, immobilecolour,
    warningcolour, cursorcolour, stringscolour, blockcolour, linecolour;
uint8_t cursortype = 0;
int32_t cursorthickness = 1;

Tscorefont defaultfont;
std::string openeddocumentpath;
std::string filedirectory;
std::array<std::string, 4> fixeddirectories;
std::string mididirectory, picdirectory, scandirectory;
bool keepbackups = false;
bool usetemplates = true;
std::array<Tfavouritefont, 16> favouritefonts;
int32_t leglength = 15;
uint8_t soundoption = 1;
bool mutechord = false;
int32_t chordinstrument = 1;
uint8_t playarpeggio = 8;
int32_t feedbackpatch = 60;
uint8_t feedbacklevel = 1;
int32_t percfeedback = 60;
bool keyboardfeedback = true;
int32_t keyboardspacing = 40;
int32_t keyboardoctave = 0;
std::array<uint8_t, 12> recentpercussion{};
uint8_t perclike = 0;
bool threedot = false;
bool cclefoption = true;
double neatenfactor = 0.5;
int32_t neatenextent = 0;
bool neatenjustify = false;
bool neatenaligntime = true;
uint32_t defaulttimesig = 0;

bool debugoption(char letter)
{
    // "A" has code 65 and gives element 33; "~" has code 126 and gives 94, the last one. The range
    // check comes before test, which throws on an index beyond the set.
    const int n = static_cast<unsigned char>(letter) - 32;
    return n >= 0 && n < 95 && debugoptions.test(static_cast<size_t>(n));
}

void setdebugoption(char letter, bool on)
{
    const int n = static_cast<unsigned char>(letter) - 32;
    // Element 0, the space, is refused here although debugoption accepts its index, so that switch
    // stays off.
    if (n > 0 && n < 95) debugoptions.set(static_cast<size_t>(n), on);
}

std::vector<std::string> macrolist;

namespace {

// Run while the program's statics start, as well as by the reset.
void resetprogramdefaults()
{
    macrolist.clear();
    optionsredraw = false;
    hideinvisible = 0;
    rendertobitmap = false;
    thinstavelines = false;
    debugoptions.reset();
    inkcolour = 0x000000;
    papercolour = 0xFFFFFF;
    // Blue is the high byte: 0xFF0000 is pure blue and 0x0000FF on the next line pure red.
    selectingcolour = 0xFF0000;
    editcolour = 0x0000FF;
    putativecolour = 0x808080;
    modnotecolour = 0xFF8080;
    invisiblecolour = 0xFF00FF;
    erasecolour = 0xAAD7D3;
    anchorcolour = 0x808080;
    markedcolour = 0xFF0000;
    universalcolour = 0xC00000;
    replicatecolour = 0x368C1E;
    transposecolour = 0x008000;
    immobilecolour = 0x1A16A0;
    warningcolour = 0x0080FF;
    cursorcolour = 0xFF0000;
    cursortype = 0;
    cursorthickness = 1;
    stringscolour = 0xFF00FF;
    blockcolour = 0x80FF00;
    linecolour = 0x008000;
    defaultfont = Tscorefont{true, "Arial", 12, 0, 0, 0};
    openeddocumentpath.clear();
    filedirectory.clear();
    for (std::string &folder : fixeddirectories) folder.clear();
    mididirectory.clear();
    picdirectory.clear();
    scandirectory.clear();
    keepbackups = false;
    usetemplates = true;
    // Copies defaultfont, so this must come after its assignment above. Titles count from 1: index
    // 0 is "FONT 1", index 15 "FONT 16".
    for (std::size_t i = 0; i < favouritefonts.size(); ++i)
        favouritefonts[i] = {"FONT " + std::to_string(i + 1), defaultfont};
    leglength = 15;
    soundoption = 1;
    mutechord = false;
    chordinstrument = 1;
    playarpeggio = 8;
    feedbackpatch = 60;
    feedbacklevel = 1;
    percfeedback = 60;
    keyboardfeedback = true;
    keyboardspacing = 40;
    keyboardoctave = 0;
    recentpercussion = {};
    perclike = 0;
    threedot = false;
    cclefoption = true;
    neatenfactor = 0.5;
    neatenextent = 0;
    neatenjustify = false;
    neatenaligntime = true;
    defaulttimesig = 0;
}

// Must stay below the variables: statics of one unit are constructed in order of definition, and
// the constructor assigns to strings and arrays that have to exist by then.
struct Startup {
    Startup() { resetprogramdefaults(); }
} startup;

} // namespace

void resetprogramstate()
{
    resetprogramdefaults();
}

} // namespace sv
