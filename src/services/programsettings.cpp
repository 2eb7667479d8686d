/*
 * Holds the program's settings as global variables, gives them their starting values and turns
 * colours, version numbers and debug letters into text. resetprogramsettings supplies the
 * defaults, and most variables are merely zero or empty until it runs, so it has to run before
 * they are relied on. It also splits the build's version text into the four numbers of
 * programversion, the form packversion and versionlabel take.
 */
#include "services/programsettings.h"

#include "services/hextext.h"
#include "services/programstate.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#ifndef SV_VERSION_TEXT
// Used when the build does not define the text itself. A replacement should keep the form of
// numbers separated by dots, because resetprogramsettings parses it.
#define SV_VERSION_TEXT "8.0.0.0"
#endif

namespace sv {

// Without initialisers these are zero, false or empty at program start, which often differs from
// the default: this one becomes true in resetprogramsettings.
bool formmaximised;
int32_t formleft, formtop, formwidth, formheight;
uint32_t formcolour;
bool randomcolour;
int32_t symbolsize;
// Given their values here and left alone by resetprogramsettings, so sizes stored in them survive
// a reset.
int32_t screenwidth = 1024, screenheight = 768;
int32_t toolbarposition;
std::string invisibletools;
int32_t symbolformwidth, symbolformheight, symbolformleft, symbolformtop;
bool symbolformhints, symbolsmany;
int32_t blockformleft, blockformtop;
uint8_t transposeextent, transposeclef;
int8_t transposedistance;
int32_t notealignextent;
bool playfull;
uint32_t defaultformcolour, gridcolour, invisiblecolour2;
std::array<int32_t, 2> warningswitches;
bool soundon, showscrollbars, showtips, slowscroll, autobackup, allowhold, hardspace, lockoption;
int32_t openfilterindex;
int32_t backupinterval;
bool midikeyboard;
uint8_t keyboardstem, keyboardduration;
int32_t despeckle;
uint8_t screeninfo, screeninfobits;
int32_t scrollspeed;
bool abcoption;
int16_t pedalwidth, pedalheight;
bool hintsoff, fivestyles, showruler, outlineblock, bouncing, flatcurves;
int32_t editcursor, toolbaroption, expandspeed, bouncestyle, audiooption, tidyactions, styleadvisoractions,
    startpicture;
uint32_t bouncecolour;
uint8_t gfxformat, tidyrange, styleadvisorrange, styleadvisoroptions;
bool tidyreport;
int32_t rtfformwidth, rtfformheight;
bool previewdetails, previewmargins;
int32_t runcount;
bool tutorial;
int32_t tutorbookmark;
int32_t defaultspacing, lcldefault;
int32_t hairpinmouth;
bool hairpinvertical;
int32_t bar12leglength, tupletleglength;
int32_t doubleextent, pianoextent, reducetype;
int32_t midiinputdevice;
uint8_t playvolume;
int32_t playbackdevice;
bool soundstave;
std::array<uint32_t, 20> favouriteinstruments;
std::array<uint16_t, 12> recentinstruments;
int32_t lastpatch;
bool usestaveinstrument, continuingplay;
std::string defaultprinter;
std::array<uint16_t, 4> programversion;
int64_t storedversion;

// The mask drops the top byte so that six digits are enough: 0xFF123456 is written with the digits
// 123456.
std::string colourtext(uint32_t colour) { return dollarhex(colour & 0xFFFFFF, 6); }

int64_t packversion(const std::array<uint16_t, 4> &v)
{
    return (int64_t(v[0]) << 48) | (int64_t(v[1]) << 32) | (int64_t(v[2]) << 16) | int64_t(v[3]);
}

std::string buildversiontext() { return SV_VERSION_TEXT; }

// Major, two-digit minor and release letter: {8, 5, 2, 0} gives 8 + 0.05 = "8.05" and then 96 + 2
// = "b". The fourth number is not shown.
std::string versionlabel(const std::array<uint16_t, 4> &v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%4.2f", v[0] + v[1] / 100.0);
    // Release 0 has no letter: 96 itself is a backquote.
    const int release = v[2] & 0x1F;
    return release > 0 ? std::string(text) + char(96 + release) : std::string(text);
}


// Replaces the whole set instead of adding to it. The old options are cleared before the length
// check, so a text of more than 18 characters switches them all off.
void setdebugletters(const std::string &text)
{
    debugoptions.reset();
    if (text.size() > 18) return;
    for (char c : text) {
        // toupper is undefined for negative values, so the character goes through unsigned char
        // first. Lower-case letters set the same option as capitals.
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Blanks, control characters and bytes above 126 are skipped; debuglettertext scans this
        // same range.
        if (u >= 33 && u <= 126) setdebugoption(u, true);
    }
}

// Lists the options in character-code order, whatever order they were set in, and each one once:
// "bab" given to setdebugletters comes back as "AB".
std::string debuglettertext()
{
    std::string s;
    for (int c = 33; c <= 126; ++c)
        if (debugoption(static_cast<char>(c))) s += static_cast<char>(c);
    return s;
}

// Can be called again to return to the defaults. The debug letters are not among them;
// setdebugletters alone clears those here.
void resetprogramsettings()
{
    formmaximised = true;
    formleft = formtop = 0;
    formwidth = 640;
    formheight = 480;
    formcolour = 0xCB4E34;
    randomcolour = false;
    picdirectory.clear();
    mididirectory.clear();
    scandirectory.clear();
    fixeddirectories = {};
    symbolsize = 0;
    toolbarposition = 0;
    invisibletools.clear();
    symbolformwidth = 600;
    symbolformheight = 440;
    symbolformleft = symbolformtop = 0;
    symbolformhints = true;
    symbolsmany = false;
    blockformleft = blockformtop = -1;
    transposeextent = 1;
    transposedistance = 0;
    transposeclef = 0;
    notealignextent = 1;
    playfull = true;
    defaultformcolour = 0xC8FFFF;
    gridcolour = 0x00FFFF;
    invisiblecolour2 = 0xFF00FF;
    warningswitches = {0, 0};
    soundon = true;
    showscrollbars = showtips = false;
    slowscroll = autobackup = allowhold = hardspace = lockoption = true;
    openfilterindex = 2;
    backupinterval = 10;
    feedbacklevel = 1;
    midikeyboard = false;
    keyboardfeedback = true;
    keyboardspacing = 40;
    keyboardoctave = 0;
    keyboardstem = 3;
    keyboardduration = 4;
    despeckle = 5;
    screeninfo = screeninfobits = 255;
    scrollspeed = 10;
    abcoption = false;
    pedalwidth = 15;
    pedalheight = 10;
    hintsoff = false;
    cclefoption = fivestyles = threedot = true;
    showruler = outlineblock = false;
    bouncing = flatcurves = true;
    editcursor = 6;
    toolbaroption = 0x3FFFFF;
    expandspeed = 4;
    bouncestyle = 1;
    audiooption = 1;
    tidyactions = 0;
    styleadvisoractions = INT32_MAX;
    startpicture = 0;
    bouncecolour = 0x0000FF;
    neatenfactor = 0.5;
    gfxformat = 1;
    tidyrange = 1;
    styleadvisorrange = 1;
    styleadvisoroptions = 3;
    perclike = 0;
    tidyreport = true;
    rtfformwidth = 350;
    rtfformheight = 450;
    previewdetails = previewmargins = true;
    runcount = 0;
    tutorial = false;
    tutorbookmark = 0;
    defaultspacing = 3;
    lcldefault = 80;
    hairpinmouth = 16;
    hairpinvertical = neatenjustify = false;
    neatenaligntime = true;
    neatenextent = 0;
    bar12leglength = tupletleglength = 16;
    doubleextent = pianoextent = 1;
    reducetype = 0;
    midiinputdevice = 0;
    playvolume = 127;
    playbackdevice = 100;
    percfeedback = 60;
    soundstave = false;
    favouriteinstruments = {};
    recentpercussion = {};
    recentinstruments = {};
    lastpatch = 1;
    usestaveinstrument = continuingplay = false;
    defaultprinter.clear();
    // Zeroed first, so a version text with fewer than four numbers leaves the remaining places at
    // 0.
    programversion = {0, 0, 0, 0};
    {
        // "a.b.c.d" of the build.
        const std::string v = buildversiontext();
        std::size_t at = 0;
        // at may equal the length when the text ends in a dot; atoi then meets the terminator and
        // gives 0.
        for (int i = 0; i < 4 && at <= v.size(); ++i) {
            programversion[std::size_t(i)] = static_cast<uint16_t>(std::atoi(v.c_str() + at));
            const std::size_t dot = v.find('.', at);
            if (dot == std::string::npos) break;
            at = dot + 1;
        }
    }
    storedversion = 0;
}

} // namespace sv
