/*
 * Builds the lookup tables for glyph boxes, offsets, note shapes, dynamics and accent composition,
 * and reads the instrument list from the string table. The tables are writable globals, filled
 * first by their initialisers and again by initpresets, which also loads the instruments and the
 * semitone ratios. The functions after them look up single entries and answer input outside their
 * tables with a fixed fallback value or false.
 */
#include "model/presets.h"

#include "model/pitch.h"
#include "services/library1.h"
#include "services/strings.h"
#include "services/textcodec.h"

#include <climits>

namespace sv {

namespace {

// ---- Glyph tables

std::array<Tglyphpoint, 256> buildglyphoffsets();

// The offsets come from their builder and not from glyphoffsets, because that global is defined
// after glyphboxes and would still be all zero while this one is being initialised.
std::array<Tglyphbox, 256> buildglyphboxes()
{
    std::array<Tglyphbox, 256> boxes = {{
#include "model/glyphmetrics.inc"
    }};
    // The flagged stem-up notes measure from the plain head's left edge, taken
    // where the head lands (its picture is drawn against its offset).
    const int headleft = boxes[25].left + buildglyphoffsets()[25].x;
    // These are the normal stem-up glyphs of durations 4 to 7 in buildnoteglyphs. Only the left
    // edge moves, so symbolwidth measures them from the new edge to the right edge given in the
    // table.
    for (int n : {28, 30, 32, 34}) boxes[n].left = headleft + 17;
    return boxes;
}

std::array<Tglyphpoint, 256> buildglyphoffsets()
{
    struct Row {
        int n, dx, dy;
    };
    static const Row rows[] = {
#include "glyphoffsets.inc"
    };
    // Glyphs without a row keep a zero offset, and of two rows for the same glyph the later one
    // wins.
    std::array<Tglyphpoint, 256> offsets{};
    for (const Row &r : rows) offsets[r.n] = {r.dx, r.dy};
    return offsets;
}

// The print-image glyphs are the screen glyphs drawn at three times the
// size from the same cell, so they need no correction of their own.
std::array<Tglyphpoint, 256> buildrenderoffsets()
{
    return {};
}

// Stem settings: 0 up, 1 down, 2 none, 3 automatic (shown up until it is
// resolved), 4 unused, 5 twin stems (the head alone). Sizes: 0 normal,
// 1 small, 2 and 3 the two further styles (shown as normal), 4 x-headed,
// 5 acciaccatura, 6 no glyph.
std::array<std::array<std::array<uint8_t, 7>, 6>, 9> buildnoteglyphs()
{
    // The index order is duration, stem setting, size: table[3][1][0] is 27, the normal stem-down
    // glyph of duration 3.
    std::array<std::array<std::array<uint8_t, 7>, 6>, 9> table{};
    struct Shapes {
        uint8_t up, down, head;
    };
    // Per duration code 0..8: normal, small and acciaccatura glyphs.
    const Shapes normal[9] = {{21, 21, 21},  {156, 156, 156}, {23, 24, 22}, {26, 27, 25}, {28, 29, 25},
                              {30, 31, 25},  {32, 33, 25},    {34, 35, 25}, {25, 25, 25}};
    const Shapes small[9] = {{21, 21, 21}, {89, 89, 89}, {79, 80, 89}, {57, 58, 90}, {59, 60, 90},
                             {61, 62, 90}, {63, 64, 90}, {95, 96, 90}, {90, 90, 90}};
    const Shapes grace[9] = {{97, 97, 97},   {89, 89, 89},   {79, 80, 89},   {57, 58, 90}, {91, 92, 90},
                             {150, 151, 90}, {152, 153, 90}, {154, 155, 90}, {90, 90, 90}};
    for (int d = 0; d < 9; ++d) {
        for (int s = 0; s < 6; ++s) {
            // Settings 2, 4 and 5 all fall through to the bare head.
            auto pick = [s](const Shapes &g) {
                if (s == 0 || s == 3) return g.up;
                if (s == 1) return g.down;
                return g.head;
            };
            auto &row = table[d][s];
            row[0] = row[2] = row[3] = pick(normal[d]);
            row[1] = pick(small[d]);
            // The test is for setting 0 alone, so an automatic stem (3) at duration 5 takes 103
            // here, unlike in pick, which treats 3 as up.
            row[4] = (d == 5 && s == 0) ? 109 : 103;
            row[5] = pick(grace[d]);
            row[6] = 254;
        }
    }
    return table;
}

// ---- Dynamics

std::array<int16_t, 256> builddynamicvelocity()
{
    std::array<int16_t, 256> v;
    // -1 marks a glyph that has no velocity of its own, which is why the elements are signed.
    v.fill(-1);
    // The levels rise from 40 for ppp (159) to 127 for fff (160). Glyph numbers do not follow
    // loudness throughout, since 159 and 160 lie apart from the run 138 to 143.
    v[159] = 40;
    v[138] = 50;
    v[139] = 60;
    v[140] = 75;
    v[141] = 90;
    v[142] = 105;
    v[143] = 120;
    v[160] = 127;
    return v;
}

// ---- Accent composition

// Each row: the accent key, then pairs of a second character and the
// character composed (written here in UTF-8).
struct Composerow {
    const char *keys;
    // Each second character must be a single byte in 32..126 with its composed character right
    // after it, since buildcomposetable reads the string and indexes the table without checking.
    const char *pairs;
};

const Composerow composerows[] = {
    {"!", "!¡"},
    {"\"", "aäeëiïoöuüyÿAÄEËIÏOÖUÜYŸ"},
    {"+", "+†"},
    {"-", "dðDÐoøOØ-–=—"},
    {".", ".·"},
    {"/", "aáeéiíoóuúyýAÁEÉIÍOÓUÚYÝ2½3¾4¼c¢"},
    {"<", "<«"},
    {"=", "L£Y¥E€"},
    {">", ">»"},
    {"?", "cçCÇ?¿"},
    {"A", "eÆEÆ"},
    {"O", "eœEŒ"},
    {"\\`", "aàeèiìoòuùAÀEÈIÌOÒUÙ"},
    {"^", "aâeêiîoôuûAÂEÊIÎOÔUÛ"},
    {"a", "eæEæ"},
    {"b", "bß"},
    {"f", "fƒ"},
    {"o", "aåAÅeœEŒo°R®"},
    {"p", "p§"},
    {"~", "aãnñoõsšzžAÃNÑOÕSŠZŽ"},
};

// For the key '/' and the pair "aá", the second character is 'a' and á becomes the single code
// page 1252 byte 0xE1, stored at [15][65]. Combinations not listed stay 0. The order of the two
// characters matters, as the key always picks the row.
std::array<std::array<uint8_t, 95>, 95> buildcomposetable()
{
    std::array<std::array<uint8_t, 95>, 95> table{};
    for (const Composerow &row : composerows) {
        const std::string_view pairs(row.pairs);
        size_t i = 0;
        while (i < pairs.size()) {
            const unsigned char second = static_cast<unsigned char>(pairs[i++]);
            size_t len = 1;
            // The lead byte tells how many bytes the composed character takes: á starts with 0xC3
            // and takes 2, € starts with 0xE2 and takes 3.
            const unsigned char lead = static_cast<unsigned char>(pairs[i]);
            if (lead >= 0xF0) len = 4;
            else if (lead >= 0xE0) len = 3;
            else if (lead >= 0xC0) len = 2;
            const std::string composed = utf8tocp1252(pairs.substr(i, len));
            i += len;
            // Every character of keys gets the same pairs, so backslash and backtick both compose
            // grave accents.
            for (const char *k = row.keys; *k; ++k)
                table[static_cast<unsigned char>(*k) - 32][second - 32] = static_cast<uint8_t>(composed[0]);
        }
    }
    return table;
}

// The position in this array is the glyph number, and the figure after each row is the number of
// its first name. Names may be replaced but not inserted or removed, or all later glyphs would
// take the wrong bitmap.
const char *const symbolnames[256] = {
    "bmACLEF", "bmTCLEF", "bmFCLEF", "bmGCLEF", // 0
    "bmACLEF2", "bmTCLEF2", "bmFCLEF2", "bmGCLEF2", // 4
    "bm0", "bm1", "bm2", "bm3", // 8
    "bm4", "bm5", "bm6", "bm7", // 12
    "bm8", "bm9", "bm16", "bmCOMMON", // 16
    "bmCOMMON2", "bmBREVE", "bm1_", "bm2U", // 20
    "bm2D", "bm4_", "bm4U", "bm4D", // 24
    "bm8U", "bm8D", "bm16U", "bm16D", // 28
    "bm32U", "bm32D", "bm64U", "bm64D", // 32
    "bmDIAGLINE", "bmDOT", "bmDOT2", "bmBARLINE", // 36
    "bm2BARLINE", "bm3BARLINE", "bmSTAVE1", "bmSTAVE2", // 40
    "bmFLAT", "bm2FLAT", "bmSHARP", "bm2SHARP", // 44
    "bmNATURAL", "bm0Z", "bm1Z", "bm2Z", // 48
    "bm4Z", "bm8Z", "bm16Z", "bm32Z", // 52
    "bm64Z", "bm4U2", "bm4D2", "bm8U2", // 56
    "bm8D2", "bm16U2", "bm16D2", "bm32U2", // 60
    "bm32D2", "bmHOLDUP", "bmHOLDDN", "bmREPBAR1", // 64
    "bmREPBAR2", "bmREPBAR3", "bmREPEAT", "bmSTACCUP", // 68
    "bmFLATREV", "bmSTACCCUP", "bmSTACCCDN", "bmHATUP", // 72
    "bmGREATER", "bmLINEUP", "bmLINEDN", "bm2U2", // 76
    "bm2D2", "bmhornpipe", "bmswung", "bmevenquaver", // 80
    "bm2D4", "bm4U3", "bm4D3", "bm4U4", // 84
    "bm4D4", "bm1_2", "bm4_2", "bm8U3", // 88
    "bm8D3", "bmRHdivider", "bmLHdivider", "bm64U2", // 92
    "bm64D2", "bmtinybreve", "bmi", "bmfp", // 96
    "bmsfp", "bm64U0", "bm64D0", "bm0X", // 100
    "bmwhitediam", "bmTURNROT", "bmTURNINV", "bmUPHOOK", // 104
    "bmLOWHOOK", "bm16UX", "bmSPIKE", "bmMUFFLE1", // 108
    "bmMUFFLE2", "bmMUFFLE3", "bmMUFFLE4", "bmSEGNO1", // 112
    "bmSEGNO2", "bmqtrflat", "bm3qtrflat", "bmperc2", // 116
    "bmturnrot2", "bmTINYFLAT", "bmTINYSHAR", "bmTINYNATU", // 120
    "bmUSER1", "bmUSER2", "bmUSER3", "bmUSER4", // 124
    "bmUSER5", "bmUSER6", "bmUSER7", "bmUSER8", // 128
    "bmUSER9", "bmUSER0", "bmPED", "bmSTAR", // 132
    "bmTURN", "bmBARSREST", "bmPP", "bmP", // 136
    "bmMP", "bmMF", "bmF", "bmFF", // 140
    "bmSF", "bmFZ", "bm8VA", "bmDIVISI", // 144
    "bm8us", "bm8ds", "bm16us", "bm16ds", // 148
    "bm32us", "bm32ds", "bm64us", "bm64ds", // 152
    "bmSEMIBREV", "bmTWIDDLE", "bmSEGNO3", "bmPPP", // 156
    "bmFFF", "bmMM", "bmSLUR", "bmCROTEQAL", // 160
    "bmSLIDE", "bm8VB", "bmTR", "bmSFZ", // 164
    "bmTURNLINE", "bmI0", "bmI1", "bmI2", // 168
    "bmI3", "bmI4", "bmI5", "bmI6", // 172
    "bmI7", "bmI8", "bmI9", "bmDOT3", // 176
    "bmhoritwid", "bmcircle1", "bmcircle2", "bmcircle3", // 180
    "bmcircle4", "bmcircle5", "bmcircle6", "bmcircle7", // 184
    "bmcircle8", "bmcircle9", "bmfb0", "bmfb1", // 188
    "bmfb2", "bmfb3", "bmfb4", "bmfb5", // 192
    "bmfb6", "bmfb7", "bmfb8", "bmfb9", // 196
    "bmfb2x", "bmfb4x", "bmfb5x", "bmfb6x", // 200
    "bmfb7x", "bmfb42", "bmfb53", "bmfb64", // 204
    "bmfb63", "bmfb73", "bmfb4x2", "bmfb42x", // 208
    "bmfb4x2x", "bmdc", "bmds", "bmU", // 212
    "bmblackdiam", "bmdownarrow", "bmuparrow", "bmcombiup", // 216
    "bmcombidn", "bmV", "bmVdot", "bminvertvdot", // 220
    "bmdottedbarline", "bmhalfbarline", "bmperc1", "bmslash2", // 224
    "bmqtrsharp", "bm3qtrsharp", "bm0Z2", "bm1Z2", // 228
    "bm2Z2", "bm4Z2", "bm8Z2", "bm16Z2", // 232
    "bm32Z2", "bm64Z2", "bmCOMMONS", "bmCOMMON2S", // 236
    "bmtwidup", "bmtwiddn", "bm15MA", "bmsyssep", // 240
    "bmfinger0", "bmfinger1", "bmfinger2", "bmfinger3", // 244
    "bmfinger4", "bmfinger5", "bmfinger6", "bmfinger7", // 248
    "bmfinger8", "bmfinger9", "bmNOTHING", "bmtinyblack", // 252
};

// A field of an instrument entry as a whole number within lo..hi.
bool instrumentnumber(const std::string &field, int lo, int hi, int &value)
{
    // Every field's range lies well inside 32 bits, so the lowest value can
    // stand for "not a number".
    const int32_t v = strtointdef(field, INT32_MIN);
    // The caller's value is written only after this test, so a refused field leaves it as it was.
    if (v == INT32_MIN || v < lo || v > hi) return false;
    value = v;
    return true;
}

} // namespace

// Holds default entries until loadinstruments runs. The tables below are filled during static
// initialisation, so their builders must not depend on anything set up later at run time.
std::array<Tinstrument, instrumentcount> instruments;
std::array<std::array<uint8_t, 95>, 95> composetable = buildcomposetable();
std::array<int16_t, 256> dynamicvelocity = builddynamicvelocity();
std::array<Tglyphbox, 256> glyphboxes = buildglyphboxes();
std::array<Tglyphpoint, 256> glyphoffsets = buildglyphoffsets();
std::array<Tglyphpoint, 256> symbolrenderoffsets = buildrenderoffsets();
std::array<std::array<std::array<uint8_t, 7>, 6>, 9> noteglyphs = buildnoteglyphs();

// Expects name, transposition, program, flags, lowest and highest note, separated by bars. The
// entry is collected in a local result and moved to out only when every field has passed, so a
// refused text leaves out unchanged.
bool parseinstrument(std::string_view text, Tinstrument &out)
{
    const Tcharset bar = makecharset("|");
    std::string fields[6];
    std::string rest(text);
    for (std::string &field : fields) {
        std::string remaining;
        splittoken(rest, bar, field, remaining);
        rest = std::move(remaining);
    }
    // Text left over after six fields refuses the whole entry.
    if (!rest.empty()) return false;

    Tinstrument result;
    // The cut to 20 bytes comes after the trim, so spaces taken off do not count towards the
    // limit.
    result.name = trimspaces(fields[0], true, true).substr(0, 20);
    int transposition = 0, program = 0, flags = 0, lowest = 0, highest = 0;
    // The order of these tests matters: || works from left to right, so lowest is already read
    // when it becomes the lower bound of highest. A range of 60 to 48 is therefore refused.
    if (result.name.empty() || !instrumentnumber(fields[1], -127, 127, transposition)
        || !instrumentnumber(fields[2], 1, 128, program) || !instrumentnumber(fields[3], 0, 255, flags)
        || !instrumentnumber(fields[4], 0, 127, lowest) || !instrumentnumber(fields[5], lowest, 127, highest))
        return false;
    result.transposition = static_cast<int16_t>(transposition);
    result.program = static_cast<uint8_t>(program);
    // The low three bits stay in flags and bit 3 goes to flagbit3; higher bits are dropped. For
    // example, 13 gives flags 5 with flagbit3 set.
    result.flags = static_cast<uint8_t>(flags % 8);
    result.flagbit3 = (flags & 8) != 0;
    result.lowest = static_cast<uint8_t>(lowest);
    result.highest = static_cast<uint8_t>(highest);
    out = std::move(result);
    return true;
}

// Returns the string numbers of entries that could not be parsed, not their slots. A missing or
// empty string is no error and leaves a default instrument.
std::vector<int> loadinstruments(const std::map<int, std::string> &table)
{
    std::vector<int> bad;
    for (int i = 0; i < instrumentcount; ++i) {
        // Clearing the slot first keeps a reload from leaving the previous instrument behind when
        // its string is now missing, empty or refused.
        instruments[i] = Tinstrument();
        const auto it = table.find(instrumentstringbase + i);
        if (it == table.end() || it->second.empty()) continue;
        if (!parseinstrument(it->second, instruments[i])) bad.push_back(it->first);
    }
    return bad;
}

std::vector<int> loadinstruments()
{
    return loadinstruments(stringtable());
}

uint8_t composedcharacter(int c1, int c2)
{
    // The table covers only 32..126 in both directions, so this test keeps the indices within
    // 0..94. A result of 0 means that the two characters do not compose.
    if (c1 < 32 || c1 > 126 || c2 < 32 || c2 > 126) return 0;
    return composetable[c1 - 32][c2 - 32];
}

int louderlevel(int v, int8_t step)
{
    // A step within the range names a level directly and v is ignored; other steps mean one level
    // up from v.
    if (step >= lowestvelocitystep && step <= highestvelocitystep) return velocitylevels[step - lowestvelocitystep];
    // The first level above v is the nearest one only while velocitylevels is in ascending order.
    for (uint8_t level : velocitylevels)
        if (level > v) return level;
    return 127;
}

int softerlevel(int v, int8_t step)
{
    if (step >= lowestvelocitystep && step <= highestvelocitystep) return velocitylevels[step - lowestvelocitystep];
    // Walking backwards over the ascending levels finds the nearest one below v; at or below the
    // lowest level the result is 40.
    for (auto it = velocitylevels.rbegin(); it != velocitylevels.rend(); ++it)
        if (*it < v) return *it;
    return 40;
}

int symbolwidth(int glyph)
{
    // Glyph 137 has a fixed width, whatever its box says.
    if (glyph == 137) return 41;
    if (glyph < 0 || glyph > 255) return 0;
    const int w = glyphboxes[glyph].right - glyphboxes[glyph].left;
    // The width is held to 0..41: a box from 5 to 60 measures 41 and not 55, and one whose right
    // edge lies left of its left edge measures 0.
    return w < 0 ? 0 : (w > 41 ? 41 : w);
}

std::string symbolbitmapname(uint8_t n, bool printimage)
{
    // The print image has the same name with an "h" in front: glyph 21 gives "bmBREVE" or
    // "hbmBREVE". A uint8_t cannot index past the 256 names.
    return printimage ? std::string("h") + symbolnames[n] : std::string(symbolnames[n]);
}

// Codes 5 and 6 have one bitmap each, so variant makes no difference to them. For code 4 and codes
// outside 0..6 the result is false and name keeps its old value.
bool clefbitmapname(int clefcode, bool variant, std::string &name)
{
    static const char *const plain[4] = {"bmGclef", "bmFclef", "bmAclef", "bmCclef"};
    static const char *const second[4] = {"bmGclef2", "bmFclef2", "bmAclef2", "bmCClef2"};
    if (clefcode >= 0 && clefcode <= 3) name = variant ? second[clefcode] : plain[clefcode];
    else if (clefcode == 5) name = "bmperc1";
    else if (clefcode == 6) name = "bmperc2";
    else return false;
    return true;
}

// Rebuilding the tables discards changes made to them since start-up. The result is the list of
// refused instrument strings from loadinstruments, empty when none was refused.
std::vector<int> initpresets()
{
    glyphboxes = buildglyphboxes();
    glyphoffsets = buildglyphoffsets();
    symbolrenderoffsets = buildrenderoffsets();
    noteglyphs = buildnoteglyphs();
    dynamicvelocity = builddynamicvelocity();
    composetable = buildcomposetable();
    initsemitoneratios();
    return loadinstruments();
}

} // namespace sv
