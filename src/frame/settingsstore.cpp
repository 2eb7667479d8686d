/*
 * Moves the program's settings between the settings store and the global variables the rest of the
 * program works with. Reading is split into separate calls for the main window, the general
 * settings, the fonts and the sound; reservetabfont searches the titles that readfontsettings
 * fills, so it comes after it. Saving goes through savesettings, which gathers the writes of all
 * sections into one batch. Section names, key names, scalings and digit widths are agreed between
 * the reading and writing halves by hand, so a change to one needs the same change in the other. A
 * few values live in the document instead of in globals, which is why some calls take it.
 */
#include "frame/settingsstore.h"

#include "documents/fonttable.h"
#include "documents/openscore.h"
#include "model/common.h"
#include "model/score.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "platform/inifile.h"
#include "playback/midiinput.h"
#include "print/bitmapoutput.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "services/files.h"
#include "services/hextext.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "services/rounding.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/ui/dialogkit.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sv {

namespace {

// Integers the store holds beyond 32 bits are cut as the classic store did.
int32_t readint(const char *section, const char *key, int32_t def)
{
    // The cast keeps the low 32 bits: a stored 4294967297, which is 2 to the power 32 plus 1,
    // reads as 1.
    return static_cast<int32_t>(readsettingint(section, key, def));
}

// One row ties a key to the global it fills, so that reading and saving can share the table. A row
// with written false is read at start and passed over when saving.
struct Tcolourkey {
    const char *key;
    uint32_t *value;
    uint32_t def;
    bool written;
};

// Reading order of the Colours section; lines not written keep only a
// default or a hand-entered value.
const std::array<Tcolourkey, 21> &colourkeys()
{
    // Built on the first call and kept. The array size must equal the number of rows: with fewer
    // rows the rest would hold null pointers, which the reading loop would follow.
    static const std::array<Tcolourkey, 21> keys{{
        {"Paper", &papercolour, 0xFFFFFF, true},
        {"Ink", &inkcolour, 0x000000, true},
        {"Modnote", &modnotecolour, 0xFF8080, true},
        {"Putative", &putativecolour, 0x808080, true},
        {"Selecting", &selectingcolour, 0xFF0000, true},
        {"Line", &linecolour, 0x008000, false},
        {"Erase", &erasecolour, 0xAAD7D3, false},
        {"Warning", &warningcolour, 0x0080FF, true},
        {"Anchor", &anchorcolour, 0x808080, false},
        {"Edit", &editcolour, 0x0000FF, true},
        {"Cursor", &cursorcolour, 0xFF0000, true},
        {"Block", &blockcolour, 0x80FF00, true},
        {"Marked", &markedcolour, 0xFF0000, true},
        {"Universal", &universalcolour, 0xC00000, true},
        {"Replicate", &replicatecolour, 0x368C1E, true},
        {"Invisible", &invisiblecolour, 0xFF00FF, true},
        {"Transpose", &transposecolour, 0x008000, true},
        {"Immobile", &immobilecolour, 0x1A16A0, true},
        {"Strings", &stringscolour, 0xFF00FF, false},
        {"Defaultform", &defaultformcolour, 0xC8FFFF, false},
        {"Grid", &gridcolour, 0x00FFFF, false},
    }};
    return keys;
}

// What a favourite font gets when the store has no entry for it; use is the default title shown
// for its purpose.
struct Tfavouritedefault {
    const char *name;
    int32_t size;
    uint8_t style;
    const char *use;
};

// Row i belongs to favouritefonts[i] and to the keys ending in i + 1. readfontsettings indexes
// this table by the size of favouritefonts, so it needs at least as many rows.
const std::array<Tfavouritedefault, 16> favouritedefaults{{
    {"Times New Roman", 30, 0, "Title"},
    {"Times New Roman", 14, 0, "Attributions"},
    {"Times New Roman", 12, fontbold, "Tempo instructions"},
    {"Arial", 16, 0, "Instrument name"},
    {"Times New Roman", 12, 0, "Font 5"},
    {"Times New Roman", 12, 0, "Font 6"},
    {"Times New Roman", 12, 0, "Font 7"},
    {"Times New Roman", 12, 0, "Lyrics"},
    {"Arial", 14, 0, "Chordal symbols"},
    {"Arial", 10, 0, "Fingerings"},
    {"Times New Roman", 12, fontbold | fontitalic, "Bold Italic"},
    {"Times New Roman", 12, 0, "Font 12"},
    {"Times New Roman", 12, 0, "Font 13"},
    {"Times New Roman", 12, 0, "Font 14"},
    {"Times New Roman", 12, 0, "Page number font"},
    {"Verdana", 13, 0, "TAB font"},
}};

// Compared with the titles without regard to case. It must match the last default title above, or
// reservetabfont would look for a font that the defaults never supply.
const char *const tabfontuse = "TAB font";

// Page measures are stored as whole thousandths of an inch, so 500 reads as 0.5. A minimum above
// the maximum means no limits; callers pass 1 and 0 for this.
double readpagemeasure(const char *key, int32_t def, int32_t minimum, int32_t maximum)
{
    if (minimum > maximum) return readint("Page", key, def) / 1000.0;
    return readclampedint("Page", key, def, minimum, maximum) / 1000.0;
}

// The reverse of readpagemeasure. Rounding matters because a product such as 8.27 * 1000 may land
// a hair below 8270, and plain truncation would then store 8269.
void writepagemeasure(const char *key, double inches)
{
    writesettingint("Page", key, roundeven32(inches * 1000));
}

// Hexadecimal pairs (or quadruples) into values; a missing group reads 0.
template <std::size_t N, class T>
void readhexgroups(const std::string &text, std::array<T, N> &values, std::size_t digits)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Groups are found by position alone, without separators: with two digits each, 0A1F gives
        // 10 and 31. A last group that is incomplete counts as missing, and text beyond N groups
        // is ignored.
        const std::size_t at = i * digits;
        values[i] = at + digits <= text.size()
                        ? static_cast<T>(hextoint(std::string_view(text).substr(at, digits)))
                        : T{};
    }
}

// The reverse of readhexgroups, which needs each group to have the same width. With two digits, 10
// becomes 0A.
template <std::size_t N, class T>
std::string hexgroups(const std::array<T, N> &values, int digits)
{
    std::string s;
    for (const T v : values) {
        const std::string h = hexdetail::digits(static_cast<uint64_t>(v), digits, hexdetail::upper);
        // Keeps the last characters, so a value too large for its group loses its high digits
        // instead of shifting the groups after it: 0x123 in two digits is written as 23.
        s += h.substr(h.size() - std::size_t(digits));
    }
    return s;
}

// The suffix is added to each key, so suffix 3 reads Size3, Name3, Style3 and Charset3, while an
// empty one reads the plain names. Each key has its own default, so a partly filled entry is
// completed from the arguments.
void readfont(const std::string &section, const std::string &suffix, Tscorefont &font, const std::string &name,
              int32_t size, uint8_t style)
{
    font.assigned = true;
    font.size = readint(section.c_str(), ("Size" + suffix).c_str(), size);
    font.name = readsettingstring(section, "Name" + suffix, name);
    // The default style is turned into letters first, so that a stored value and a default pass
    // through the same conversion.
    font.style = static_cast<uint8_t>(
        fontstylefromletters(readsettingstring(section, "Style" + suffix, fontstyleletters(style))));
    // The default of 1 is relied on by the writer, which leaves the charset of a favourite font
    // out when it is 1.
    font.charset = static_cast<uint8_t>(readint(section.c_str(), ("Charset" + suffix).c_str(), 1));
}

} // namespace

int midiinputdevicecount() { return midiinputinstance().count(); }

// Reads the main window's state, its colour and the version stored by the last save, apart from
// the larger readprogramsettings and without needing a document.
void readcreationsettings()
{
    formmaximised = readsettingbool("Form", "Maximised", true);
    formwidth = readint("Form", "Width", 640);
    formheight = readint("Form", "Height", 480);
    // The colour is stored as a signed integer. Casting it to int32_t when saving and back to
    // uint32_t here keeps the same 32 bits.
    formcolour = static_cast<uint32_t>(readint("Form", "Colour", 0xCB4E34));
    // Every dialog takes its colours from the main window's.
    mainformcolour = formcolour;
    // Read in 64 bits, as it is written: readint would cut off the upper half of the packed
    // version.
    storedversion = readsettingint64("User", "Version", 0);
}

namespace {

// The folders' and the small forms' places and choices.
void readwindowsettings()
{
    // Startup
    filedirectory = keptfolder(readsettingstring("Startup", "FileDirectory", ""));
    // With no stored folder, or one that keptfolder turned into an empty text, the documents
    // folder is used. If that cannot be found either, the exception is caught and the folder stays
    // empty, so starting up does not fail on it.
    if (filedirectory.empty()) {
        try {
            filedirectory = mydocumentsfolder();
        } catch (const Efolderlocation &) {
            filedirectory.clear();
        }
    }
    // Unset, the folder is chosen where it is used (the score's, the desktop's).
    std::string *folders[3] = {&picdirectory, &mididirectory, &scandirectory};
    // Matched by index with the folders array above, so both must keep the same order.
    const char *folderkeys[3] = {"PicDirectory", "MidiDirectory", "ScanDirectory"};
    for (int i = 0; i < 3; ++i) *folders[i] = keptfolder(readsettingstring("Startup", folderkeys[i], ""));
    // Slot order of fixeddirectories: files, MIDI, pictures, scans. writewindowsettings lists the
    // same keys in the same order, and changing one list alone would swap folders at the next
    // start.
    const char *fixedkeys[4] = {"FixedFileDirectory", "FixedMidiDirectory", "FixedPixDirectory",
                                "FixedScanDirectory"};
    for (int i = 0; i < 4; ++i)
        fixeddirectories[std::size_t(i)] = keptfolder(readsettingstring("Startup", fixedkeys[i], ""));
    // An offset from 100, not a size: the default 0 appears as 100 in the Options dialog.
    symbolsize = readint("Startup", "SymbolSize", 0);

    toolbarposition = readint("Musicform", "Toolbarposition", 0);
    invisibletools = readsettingstring("Musicform", "Invisible", "");
    symbolformwidth = readint("Symbolform", "Width", 600);
    symbolformheight = readint("Symbolform", "Height", 440);
    // The default place centres a form of the default 600 by 440: on a screen 1920 wide the left
    // edge is (1920 - 600) / 2 = 660.
    symbolformleft = readint("Symbolform", "Left", (screenwidth - 600) / 2);
    symbolformtop = readint("Symbolform", "Top", (screenheight - 440) / 2);
    symbolformhints = readsettingbool("Symbolform", "Hints", true);
    symbolsmany = readsettingbool("Symbolform", "Many", false);
    blockformleft = readint("BlockModeform", "Left", -1);
    blockformtop = readint("BlockModeform", "Top", -1);
    // The casts to eight bits keep the low byte and do not limit the value, so a hand-entered 300
    // becomes 44.
    transposeextent = static_cast<uint8_t>(readint("TransposeForm", "Extent", 1));
    // Signed, unlike the fields around it, so that a negative distance such as -5 survives the
    // cast.
    transposedistance = static_cast<int8_t>(readint("TransposeForm", "Distance", 0));
    transposeclef = static_cast<uint8_t>(readint("TransposeForm", "Clef", 0));
    notealignextent = readint("NoteAlignForm", "Extent", 1);
    playfull = readsettingbool("Playmenu", "Full", true);
    playarpeggio = static_cast<uint8_t>(readint("Playmenu", "Arpeggio", 8));
    chordinstrument = readint("Playmenu", "Chordinstrument", 1);
    mutechord = readsettingbool("Playmenu", "Mutechord", false);
}

// The Options section.
void readoptionsettings(Tdocument &doc)
{
    Tjournal &journal = doc.journal;
    // Unless a number is stored, the journal gets the largest 32-bit value, which is no limit in
    // practice. The capacity is set to match, so the two start equal.
    journal.levels = readint("Options", "Undo", INT32_MAX);
    journal.capacity = journal.levels;
    // Stored as a yes or no but held as a number: true gives 0, which is inches, and false gives
    // 1. writeoptionsettings turns it back by testing for 0.
    unitsoption = readsettingbool("Options", "Units", true) ? 0 : 1;
    soundon = readsettingbool("Options", "Sound", true);
    showscrollbars = readsettingbool("Options", "Scrollbars", false);
    showtips = readsettingbool("Options", "Tips", false);
    openfilterindex = readint("Options", "Infilter", 2);
    slowscroll = readsettingbool("Options", "Slowscroll", true);
    keepbackups = readsettingbool("Options", "Backups", true);
    autobackup = readsettingbool("Options", "Autobackup", true);
    allowhold = readsettingbool("Options", "AllowHold", true);
    hardspace = readsettingbool("Options", "Hardspace", true);
    usedib = readsettingbool("Options", "DIB", true);
    printalgo2 = readsettingbool("Options", "PrintAlgo2", true);
    printerresets = readsettingbool("Options", "PrinterResets", false);
    backupinterval = readint("Options", "Backupinterval", 10);
    lockoption = readsettingbool("Options", "Lock", true);
    feedbacklevel = static_cast<uint8_t>(readint("Options", "Feedback", 1));
    // Needs both the setting and a connected device. The setting is tested first, so the devices
    // are not counted when it is off.
    midikeyboard = readsettingbool("Options", "Keyboard", true) && midiinputdevicecount() > 0;
    keyboardfeedback = readsettingbool("Options", "KbdFB", true);
    keyboardspacing = readint("Options", "Kbdspacing", 40);
    keyboardoctave = readint("Options", "KbdOctave", 0);
    keyboardstem = static_cast<uint8_t>(readint("Options", "Kbdstem", 3));
    keyboardduration = static_cast<uint8_t>(readint("Options", "KbdDuration", 4));
    despeckle = readint("Options", "Despeckle", 5);
    // The key is read again below into screeninfobits, so both variables start from the same
    // stored byte, with all eight bits set by default.
    screeninfo = static_cast<uint8_t>(readint("Options", "Screeninfo", 255));
    scrollspeed = readint("Options", "Scrollspeed", 10);
    abcoption = readsettingbool("Options", "ABC", false);
    thinstavelines = readsettingbool("Options", "Thinstavelines", false);
    cursorthickness = static_cast<uint8_t>(readint("Options", "Cursorthickness", 2));
    cursortype = static_cast<uint8_t>(readint("Options", "Cursortype", 0));
    linewidth = static_cast<uint8_t>(readint("Options", "Linewidth", 1));
    curvedepth = static_cast<uint8_t>(readint("Options", "Curvedepth", 2));
    pedalwidth = static_cast<int16_t>(readint("Options", "Pedalwidth", 15));
    pedalheight = static_cast<int16_t>(readint("Options", "Pedalheight", 10));
    hintsoff = readsettingbool("Options", "HintsOff", false);
    cclefoption = readsettingbool("Options", "CClef", true);
    fivestyles = readsettingbool("Options", "5styles", true);
    threedot = readsettingbool("Options", "3-Dot", true);
    // The setting lives in the score; a fresh score inherits it.
    doc.score.naturalsinkeychange = readsettingbool("Options", "NaturalsInKeyChange", true);
    fastcpu = readsettingbool("Options", "FastCPU", false);
    usetemplates = readsettingbool("Options", "Templates", true);
    editcursor = readint("Options", "EditCursor", 6);
    showruler = readsettingbool("Options", "Ruler", false);
    toolbaroption = readint("Options", "Toolbar", 0x3FFFFF);
    soundoption = static_cast<uint8_t>(readint("Options", "Sound", 0));
    expandspeed = readint("Options", "Expandspeed", 4);
    // Stored in thousandths so that the store needs whole numbers only: 500 becomes 0.5.
    neatenfactor = readint("Options", "Neatenfactor", 500) / 1000.0;
    outlineblock = readsettingbool("Options", "Outlineblock", false);
    bouncing = readsettingbool("Options", "Bouncing", true);
    bouncestyle = readint("Options", "Bouncestyle", 1);
    bouncecolour = static_cast<uint32_t>(readint("Options", "Bouncecolour", 0x0000FF));
    gfxformat = static_cast<uint8_t>(readint("Options", "Gfxformat", 1));
    screeninfobits = static_cast<uint8_t>(readint("Options", "Screeninfo", 255));
    // The page marks the renderer draws on screen (stem stubs, hairpin
    // labels) follow the same bits as the stave information in the margin.
    screenmarks = screeninfobits;
    flatcurves = readsettingbool("Options", "Flatcurves", true);
    audiooption = readint("Options", "Audio", 1);
    tidyrange = static_cast<uint8_t>(readint("Options", "Tidyrange", 1));
    tidyactions = readint("Options", "Tidyactions", 0);
    tidyreport = readsettingbool("Options", "Tidyreport", true);
    styleadvisorrange = static_cast<uint8_t>(readint("Options", "StyleAdvisorRange", 1));
    styleadvisoractions = readint("Options", "StyleAdvisorActions", INT32_MAX);
    styleadvisoroptions = static_cast<uint8_t>(readint("Options", "StyleAdvisorOptions", 3));
    perclike = static_cast<uint8_t>(readint("Options", "Perclike", 0));
    // A stored 0 or 1 is taken as it is; the default 2, like other values, lets the system's
    // locale decide. Saving writes the resulting 0 or 1, so the locale is no longer consulted once
    // the settings have been saved.
    const int32_t lang = readint("Options", "Language", 2);
    language = lang == 0 ? 0 : lang == 1 ? 1 : (northamericanlocale() ? 1 : 0);
}

} // namespace

// Fills most of the globals, and through the document the journal's limits and the score's
// naturals setting. Missing keys fall back to the defaults given here, so an empty store yields a
// complete set.
void readprogramsettings(Tdocument &doc)
{
    readwindowsettings();

    // Goes through the whole table, including rows that are never saved, so a colour entered in
    // the store by hand takes effect.
    for (const Tcolourkey &c : colourkeys())
        *c.value = static_cast<uint32_t>(readint("Colours", c.key, static_cast<int32_t>(c.def)));
    invisiblecolour2 = 0xFF00FF;

    warningswitches[0] = readint("Warnings", "1", 0);
    warningswitches[1] = readint("Warnings", "2", 0);

    // Page: the default page set-up of new scores.
    defaultstavesize = readclampedint("Page", "Stave", 270, 100, 1000) / 1000.0;
    // A reference, so the lines below fill the global defaultpagesetup directly.
    Tpagesetup &p = defaultpagesetup;
    // Limits and default are in thousandths: the width is kept between 4 and 12 inches, the length
    // below between 3 and 24.
    p.width = readpagemeasure("Width", defaultpagewidth(), 4000, 12000);
    p.height = readpagemeasure("Length", defaultpagelength(), 3000, 24000);
    // The pair 1, 0 switches the limits off, so the margins are taken as stored.
    p.topm = readpagemeasure("Top", 500, 1, 0);
    p.leftm = readpagemeasure("Left", 500, 1, 0);
    p.rightm = readpagemeasure("Right", 500, 1, 0);
    p.botm = readpagemeasure("Bottom", 500, 1, 0);
    p.gutm = readpagemeasure("Gutter", 0, 1, 0);
    p.headm = readpagemeasure("Header", 0, 1, 0);
    p.footm = readpagemeasure("Footer", 0, 1, 0);
    p.facing = readsettingbool("Page", "Facing", false);
    // The store holds a yes or no, the set-up a number: 1 for true, 0 for false.
    p.orientation = readsettingbool("Page", "Orientation", false) ? 1 : 0;

    setdebugletters(readsettingstring("Debug", "Options", ""));

    readoptionsettings(doc);

    rtfformwidth = readint("RTFform", "Width", 350);
    rtfformheight = readint("RTFform", "Height", 450);
    previewdetails = readsettingbool("Preview", "Details", true);
    previewmargins = readsettingbool("Preview", "Margins", true);

    // The clamp comes before the narrowing: a stored 300 becomes 4, whereas narrowing first would
    // have made it 44.
    userlevel = static_cast<uint8_t>(std::clamp(readint("User", "Level", 1), 1, 4));
    runcount = readint("User", "Runs", 0);
    tutorial = readsettingbool("User", "Tutorial", false);
    tutorbookmark = readint("User", "Tutorbookmark", 0);
    readsuppressedmessages();

    // Values outside 1 to 5 are moved to the nearer end, so a stored 9 gives 5.
    defaultspacing = readclampedint("Defaults", "Spacing", 3, 1, 5);
    lcldefault = readint("Defaults", "LCL", 80);

    defaultfont.assigned = true;
    defaultfont.name = readsettingstring("Defaultfont", "Name", loadstr(msgdefaultfontname));
    // Keeps the size between 4 and 100, so that a damaged entry cannot make the default font
    // vanish or fill the page.
    defaultfont.size = readclampedint("Defaultfont", "Size", 12, 4, 100);
    defaultfont.style = static_cast<uint8_t>(fontstylefromletters(readsettingstring("Defaultfont", "Style", "")));
    defaultfont.charset = static_cast<uint8_t>(readint("Defaultfont", "Charset", 1));

    hairpinmouth = readint("Hairpinform", "Mouth", 16);
    hairpinvertical = readsettingbool("Hairpinform", "Vert", false);
    neatenjustify = readsettingbool("Neatenform", "Justify", false);
    neatenaligntime = readsettingbool("Neatenform", "AlignTime", true);
    neatenextent = readint("Neatenform", "Extent", 0);
    leglength = readint("Legform", "LegLength", 15);
    bar12leglength = readint("Legform", "12barLegLength", 16);
    tupletleglength = readint("Legform", "Tupletleglength", 16);
    doubleextent = readint("Requestform", "Doubleextent", 1);
    pianoextent = readint("Requestform", "Pianoextent", 1);
    reducetype = readint("Requestform", "Reducetype", 0);
}

// Reads the favourite fonts from keys numbered from 1 and then the bar number font, whose keys
// carry no number.
void readfontsettings()
{
    for (std::size_t i = 0; i < favouritefonts.size(); ++i) {
        const Tfavouritedefault &d = favouritedefaults[i];
        Tfavouritefont &f = favouritefonts[i];
        const std::string n = std::to_string(i + 1);
        readfont("FavouriteFonts", n, f.font, d.name, d.size, d.style);
        // Cut to 32 characters, the same limit as when saving, so a title does not change between
        // runs.
        f.title = readsettingstring("FavouriteFonts", "Usedfor" + n, d.use).substr(0, 32);
        // A missing key already gives the default title; this catches one that is stored but
        // empty.
        if (f.title.empty()) f.title = d.use;
    }
    readfont("Barfont", "", barnumberfont, "Times New Roman", 9, fontitalic);
    // Overrides whatever charset readfont found. The bar number font's charset is not saved
    // either.
    barnumberfont.charset = 1;
}

// Makes sure one favourite font serves as the TAB font. It does nothing if a title already says
// so; otherwise it takes over the highest-numbered font that still has its unnamed default title.
// If the user has renamed them all, none is taken.
void reservetabfont()
{
    for (const Tfavouritefont &f : favouritefonts)
        if (platform::sameidentnocase(f.title, tabfontuse)) return;
    for (int n = 16; n >= 1; --n) {
        Tfavouritefont &f = favouritefonts[std::size_t(n - 1)];
        // The title has to carry the slot's own number: slot 14 is free when it is called Font 14,
        // but not when it is called Font 12.
        if (!platform::sameidentnocase(f.title, "Font " + std::to_string(n))) continue;
        f.title = tabfontuse;
        // Replaces the whole font, not just its title, with the name, size and plain style of the
        // last row in favouritedefaults.
        f.font = Tscorefont{true, "Verdana", 13, 0, 0, 1};
        return;
    }
}

void readsoundsettings(Tscore &score)
{
    // Limits the stored device to those present now: with two devices a stored 5 becomes 1, and
    // with none the result is -1.
    midiinputdevice = std::min(readint("Sound", "MidiInputDev", 0), midiinputdevicecount() - 1);
    playvolume = static_cast<uint8_t>(readint("Sound", "Volume", 127));
    feedbackpatch = readint("Sound", "Feedback", 60);
    playbackdevice = readint("Sound", "Playback", 100);
    percfeedback = readint("Sound", "Percfeedback", 60);
    soundstave = readsettingbool("Sound", "Stave", false);
    // Kept in the score's options instead of a global, so it is set on the score passed in and
    // saved from the document's score.
    score.scoreoptions.playwhat = static_cast<uint8_t>(readint("Sound", "What", 0));
    // Two digits hold one instrument of up to 255. The arrays fix how many groups are read, so
    // extra text is ignored and a short text leaves zeros at the end.
    readhexgroups(readsettingstring("Sound", "Favourites", "014A4C3107196E48351413392F4642"), favouriteinstruments, 2);
    readhexgroups(readsettingstring("Sound", "Recentperc", std::string(24, '0')), recentpercussion, 2);
    // Four digits a value here, against two above. The widths must equal those given to hexgroups
    // when saving, or the groups would be cut in the wrong places.
    readhexgroups(readsettingstring("Sound", "Recentinstrum", std::string(48, '0')), recentinstruments, 4);
    lastpatch = readint("Sound", "Lastpatch", 1);
    usestaveinstrument = readsettingbool("Sound", "Usestave", false);
    continuingplay = readsettingbool("Sound", "Continuing", false);
    // Cut to 50 characters, as acOptionsExecute does with the name chosen in the dialog.
    defaultprinter = readsettingstring("Printer", "Default", "").substr(0, 50);
}

namespace {

// The main window's, the folders' and the small forms' places and choices.
void writewindowsettings()
{
    // The section is cleared first because a maximised window writes no place or size. Without
    // this, the numbers of an earlier run would stay; with it, the next start falls back to the
    // default 640 by 480.
    erasesettingsection("Form");
    writesettingbool("Form", "Maximised", formmaximised);
    if (!formmaximised) {
        writesettingint("Form", "Left", formleft);
        writesettingint("Form", "Top", formtop);
        writesettingint("Form", "Width", formwidth);
        writesettingint("Form", "Height", formheight);
    }
    writesettingint("Form", "Colour", static_cast<int32_t>(formcolour));
    writesettingbool("Form", "Randomcolour", randomcolour);

    const char *fixedkeys[4] = {"FixedFileDirectory", "FixedMidiDirectory", "FixedPixDirectory",
                                "FixedScanDirectory"};
    // The folders pass through keptfolder when written as well as when read, so one it rejects is
    // not carried over to the next run.
    for (int i = 0; i < 4; ++i)
        writesettingstring("Startup", fixedkeys[i], keptfolder(fixeddirectories[std::size_t(i)]));
    writesettingstring("Startup", "FileDirectory", keptfolder(filedirectory));
    writesettingstring("Startup", "PicDirectory", keptfolder(picdirectory));
    writesettingstring("Startup", "MidiDirectory", keptfolder(mididirectory));
    writesettingstring("Startup", "ScanDirectory", keptfolder(scandirectory));
    writesettingint("Startup", "Symbolsize", symbolsize);

    writesettingint("Musicform", "Toolbarposition", toolbarposition);
    writesettingstring("Musicform", "Invisible", invisibletools);
    writesettingint("Symbolform", "Width", symbolformwidth);
    writesettingint("Symbolform", "Height", symbolformheight);
    writesettingint("Symbolform", "Left", symbolformleft);
    writesettingint("Symbolform", "Top", symbolformtop);
    writesettingbool("Symbolform", "Hints", symbolformhints);
    writesettingbool("Symbolform", "Many", symbolsmany);
    writesettingint("BlockModeform", "Left", blockformleft);
    writesettingint("BlockModeform", "Top", blockformtop);
    writesettingint("TransposeForm", "Extent", transposeextent);
    writesettingint("TransposeForm", "Distance", transposedistance);
    writesettingint("TransposeForm", "Clef", transposeclef);
    writesettingint("NoteAlignForm", "Extent", notealignextent);
    writesettingbool("Playmenu", "Full", playfull);
    writesettingint("Playmenu", "Arpeggio", playarpeggio);
    writesettingint("Playmenu", "Chordinstrument", chordinstrument);
    writesettingbool("Playmenu", "Mutechord", mutechord);
}

// The default page, the fonts and the default spacing.
void writepageandfontsettings()
{
    const Tpagesetup &p = defaultpagesetup;
    // In thousandths like the page measures: 0.27 is stored as 270, which lies within the 100 to
    // 1000 accepted when it is read.
    writesettingint("Page", "Stave", roundeven32(defaultstavesize * 1000));
    writepagemeasure("Width", p.width);
    writepagemeasure("Length", p.height);
    writepagemeasure("Top", p.topm);
    writepagemeasure("Left", p.leftm);
    writepagemeasure("Right", p.rightm);
    writepagemeasure("Bottom", p.botm);
    writepagemeasure("Gutter", p.gutm);
    writepagemeasure("Header", p.headm);
    writepagemeasure("Footer", p.footm);
    writesettingbool("Page", "Facing", p.facing);
    writesettingbool("Page", "Orientation", p.orientation == 1);

    writesettingstring("Defaultfont", "Name", defaultfont.name);
    writesettingint("Defaultfont", "Size", defaultfont.size);
    writesettingstring("Defaultfont", "Style", fontstyleletters(defaultfont.style));
    writesettingint("Defaultfont", "Charset", defaultfont.charset);

    // Cleared because the loop below leaves out some lines. An old line for a skipped font or
    // charset would otherwise remain and be read at the next start.
    erasesettingsection("FavouriteFonts");
    for (std::size_t i = 0; i < favouritefonts.size(); ++i) {
        const Tfavouritefont &f = favouritefonts[i];
        // A font of size 0 is treated as unset. With no lines in the store, the next start gives
        // it its default again.
        if (f.font.size == 0) continue;
        const std::string n = std::to_string(i + 1);
        writesettingint("FavouriteFonts", "Size" + n, f.font.size);
        writesettingstring("FavouriteFonts", "Name" + n, f.font.name);
        writesettingstring("FavouriteFonts", "Style" + n, fontstyleletters(f.font.style));
        // 1 is what readfont assumes when the key is missing, so only other values need a line.
        if (f.font.charset != 1) writesettingint("FavouriteFonts", "Charset" + n, f.font.charset);
        writesettingstring("FavouriteFonts", "Usedfor" + n, f.title.substr(0, 32));
    }
    writesettingstring("Barfont", "Name", barnumberfont.name);
    writesettingint("Barfont", "Size", barnumberfont.size);
    writesettingstring("Barfont", "Style", fontstyleletters(barnumberfont.style));
    writesettingint("Defaults", "Spacing", defaultspacing);
}

// The Options section.
void writeoptionsettings(const Tdocument &doc)
{
    // The levels are saved, not the capacity, because reading derives the capacity from them.
    writesettingint("Options", "Undo", doc.journal.levels);
    // True stands for inches, matching the test in readoptionsettings, where true gives 0.
    writesettingbool("Options", "Units", unitsoption == 0);
    writesettingbool("Options", "Sound", soundon);
    writesettingbool("Options", "Scrollbars", showscrollbars);
    writesettingbool("Options", "Tips", showtips);
    writesettingint("Options", "Infilter", openfilterindex);
    writesettingbool("Options", "Slowscroll", slowscroll);
    writesettingbool("Options", "Backups", keepbackups);
    writesettingbool("Options", "Autobackup", autobackup);
    writesettingbool("Options", "AllowHold", allowhold);
    writesettingbool("Options", "Hardspace", hardspace);
    writesettingbool("Options", "DIB", usedib);
    writesettingbool("Options", "PrintAlgo2", printalgo2);
    writesettingbool("Options", "PrinterResets", printerresets);
    writesettingint("Options", "Backupinterval", backupinterval);
    writesettingbool("Options", "Lock", lockoption);
    writesettingint("Options", "Feedback", feedbacklevel);
    writesettingbool("Options", "Keyboard", midikeyboard);
    writesettingbool("Options", "KbdFB", keyboardfeedback);
    writesettingint("Options", "KbdSpacing", keyboardspacing);
    writesettingint("Options", "KbdOctave", keyboardoctave);
    writesettingint("Options", "Kbdstem", keyboardstem);
    writesettingint("Options", "KbdDuration", keyboardduration);
    writesettingint("Options", "Despeckle", despeckle);
    writesettingint("Options", "Screeninfo", screeninfo);
    writesettingint("Options", "ScreenInfo", screeninfo);
    writesettingint("Options", "Scrollspeed", scrollspeed);
    writesettingbool("Options", "ABC", abcoption);
    writesettingbool("Options", "Thinstavelines", thinstavelines);
    writesettingint("Options", "Cursorthickness", cursorthickness);
    writesettingint("Options", "Cursortype", cursortype);
    writesettingint("Options", "Linewidth", linewidth);
    writesettingint("Options", "Curvedepth", curvedepth);
    writesettingint("Options", "Pedalwidth", pedalwidth);
    writesettingint("Options", "Pedalheight", pedalheight);
    writesettingbool("Options", "CClef", cclefoption);
    writesettingbool("Options", "5styles", fivestyles);
    writesettingbool("Options", "3-Dot", threedot);
    // Taken from the score, so the choice made for the open score becomes the default for the next
    // run.
    writesettingbool("Options", "NaturalsInKeyChange", doc.score.naturalsinkeychange);
    writesettingbool("Options", "FastCPU", fastcpu);
    writesettingbool("Options", "Templates", usetemplates);
    writesettingint("Options", "EditCursor", editcursor);
    writesettingbool("Options", "Ruler", showruler);
    // One value under two readings: the integer written last is kept.
    writesettingint("Options", "Sound", soundoption);
    // Times 1000 and rounded, the reverse of the division when reading: 0.5 is stored as 500.
    writesettingint("Options", "Neatenfactor", roundeven32(neatenfactor * 1000));
    writesettingbool("Options", "Outlineblock", outlineblock);
    writesettingbool("Options", "Bouncing", bouncing);
    writesettingint("Options", "Bouncestyle", bouncestyle);
    writesettingint("Options", "Bouncecolour", static_cast<int32_t>(bouncecolour));
    writesettingint("Options", "Gfxformat", gfxformat);
    writesettingbool("Options", "Flatcurves", flatcurves);
    writesettingint("Options", "Audio", audiooption);
    writesettingint("Options", "Tidyrange", tidyrange);
    writesettingint("Options", "Tidyactions", tidyactions);
    writesettingbool("Options", "Tidyreport", tidyreport);
    writesettingint("Options", "StyleAdvisorRange", styleadvisorrange);
    writesettingint("Options", "StyleAdvisorActions", styleadvisoractions);
    writesettingint("Options", "StyleAdvisorOptions", styleadvisoroptions);
    writesettingint("Options", "Perclike", perclike);
    writesettingint("Options", "Language", language);
    writesettingint("Options", "Startpic", startpicture);
}

// Writes all sections in turn and changes one global on the way, the run counter. Sections whose
// keys can drop out from one save to the next are erased before being filled; the others are
// overwritten key by key.
void writeallsettings(const Tdocument &doc, const std::vector<std::string> &history)
{
    const Tscore &score = doc.score;
    writewindowsettings();

    writepageandfontsettings();

    writeoptionsettings(doc);

    writesettingint("RTFform", "Width", rtfformwidth);
    writesettingint("RTFform", "Height", rtfformheight);
    // Rows marked as not written are left untouched in the store, so a value entered there by hand
    // survives the save. The text written must be one that readint can take back.
    for (const Tcolourkey &c : colourkeys())
        if (c.written) writesettingstring("Colours", c.key, colourtext(*c.value));
    writesettingbool("Preview", "Details", previewdetails);
    writesettingbool("Preview", "Margins", previewmargins);
    writesettingint("Hairpinform", "Mouth", hairpinmouth);
    writesettingbool("Hairpinform", "Vert", hairpinvertical);
    writesettingbool("Neatenform", "Justify", neatenjustify);
    writesettingbool("Neatenform", "AlignTime", neatenaligntime);
    writesettingint("Neatenform", "Extent", neatenextent);
    writesettingint("Legform", "Leglength", leglength);
    writesettingint("Legform", "12barLegLength", bar12leglength);
    writesettingint("Legform", "Tupletleglength", tupletleglength);
    writesettingint("Requestform", "Doubleextent", doubleextent);
    writesettingint("Requestform", "Pianoextent", pianoextent);
    writesettingint("Requestform", "Reducetype", reducetype);
    writesettingint("Warnings", "1", warningswitches[0]);
    writesettingint("Warnings", "2", warningswitches[1]);

    const std::string debug = debuglettertext();
    // With no letters set the section is removed, because an old Options line would switch the
    // debug letters on again at the next start.
    if (debug.empty()) erasesettingsection("Debug");
    else writesettingstring("Debug", "Options", debug);

    writesettingint("User", "Level", userlevel);
    // The counter goes up with each save, in memory as well as in the store, so saving twice in
    // one run counts as two.
    ++runcount;
    writesettingint("User", "Runs", runcount);
    writesettingbool("User", "Tutorial", tutorial);
    writesettingint("User", "Tutorbookmark", tutorbookmark);
    writesuppressedmessages();
    // Records the running program's version; readcreationsettings reads it back as storedversion,
    // which therefore names the version that saved last.
    writesettingint64("User", "Version", packversion(programversion));

    writesettingint("Sound", "MidiInputDev", midiinputdevice);
    writesettingint("Sound", "Volume", playvolume);
    writesettingint("Sound", "Feedback", feedbackpatch);
    writesettingint("Sound", "Playback", playbackdevice);
    writesettingint("Sound", "Percfeedback", percfeedback);
    writesettingbool("Sound", "Stave", soundstave);
    writesettingint("Sound", "What", score.scoreoptions.playwhat);
    // The digit counts 2, 2 and 4 repeat those in readsoundsettings.
    writesettingstring("Sound", "Favourites", hexgroups(favouriteinstruments, 2));
    writesettingstring("Sound", "Recentperc", hexgroups(recentpercussion, 2));
    writesettingstring("Sound", "Recentinstrum", hexgroups(recentinstruments, 4));
    writesettingint("Sound", "Lastpatch", lastpatch);
    writesettingbool("Sound", "Usestave", usestaveinstrument);
    writesettingbool("Sound", "Continuing", continuingplay);
    writesettingint("Sound", "MidiOutputDev", 0);
    writesettingint("Sound", "Temperament", score.scoreoptions.temperament);

    // Erased first so that a history shorter than the last one leaves no old names behind. At most
    // nine are kept, under keys 1 to 9 in the order given.
    erasesettingsection("Files");
    for (std::size_t i = 0; i < history.size() && i < 9; ++i)
        writesettingstring("Files", std::to_string(i + 1), history[i]);
    writesettingstring("Printer", "Default", defaultprinter);
}

} // namespace

// The entry point for saving. The document supplies the settings that live in it, and history the
// list of files; neither is changed.
void savesettings(const Tdocument &doc, const std::vector<std::string> &history)
{
    // All in one write: a file that cannot be written is said by name and
    // keeps what it had.
    Tsettingsbatch batch;
    // The writes have to fall between the creation of the batch and finish, which closes it. A
    // setting written after finish would not be part of the single write.
    writeallsettings(doc, history);
    batch.finish();
}

} // namespace sv
