/*
 * Checks the tables the program loads at start-up: composed characters, dynamics, instruments,
 * symbol names and glyph measurements. initpresets fills them all, and the instruments are parsed
 * from text entries whose string number fixes their place in the array. The lookup functions read
 * these global tables directly, so a changed entry shows at once in their results. Many tests
 * compare a whole table and not just samples, so an entry added by mistake fails as well as a
 * missing one.
 */
#include "model/presets.h"
#include "services/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// The tables are globals and some tests overwrite them, so they are reloaded before and after each
// test.
class Presets : public ::testing::Test {
protected:
    void SetUp() override { sv::initpresets(); }
    void TearDown() override { sv::initpresets(); }
};

TEST_F(Presets, ComposeTableHoldsExactlyTheListedPairs)
{
    // The order of the two keys counts: '/' then 'e' composes, 'e' then '/' gives 0. The results
    // are bytes of the Windows character set, which explains the values between 128 and 159.
    struct { char first, second; int composed; } cases[] = {
        {'/', 'e', 0xE9}, {'=', 'E', 128}, {'x', 'y', 0},  {'!', '!', 0xA1}, {'"', 'Y', 0x9F},
        {'"', 'a', 0xE4}, {'+', '+', 0x86}, {'-', '-', 150}, {'-', '=', 151}, {'-', 'O', 0xD8},
        {'.', '.', 0xB7}, {'/', '4', 0xBC}, {'/', 'c', 0xA2}, {'<', '<', 0xAB}, {'=', 'Y', 0xA5},
        {'?', '?', 0xBF}, {'A', 'e', 0xC6}, {'A', 'E', 0xC6}, {'O', 'e', 156}, {'O', 'E', 140},
        {'\\', 'a', 0xE0}, {'`', 'U', 0xD9}, {'^', 'I', 0xCE}, {'a', 'E', 0xE6}, {'b', 'b', 0xDF},
        {'f', 'f', 131}, {'o', 'A', 0xC5}, {'o', 'o', 0xB0}, {'o', 'R', 0xAE}, {'o', 'e', 0x9C},
        {'p', 'p', 0xA7}, {'~', 's', 154}, {'~', 'z', 158}, {'~', 'S', 138}, {'~', 'Z', 142},
        {'~', 'N', 0xD1}, {'e', '/', 0}, {'/', 'z', 0}};
    for (const auto &c : cases)
        EXPECT_EQ(sv::composedcharacter(c.first, c.second), c.composed) << c.first << c.second;

    // Outside printable ASCII nothing composes.
    EXPECT_EQ(sv::composedcharacter(31, 'a'), 0);
    EXPECT_EQ(sv::composedcharacter('/', 127), 0);

    // The table lists 100 pairs (the grave accent has two keys); nothing else composes.
    int nonzero = 0;
    // Counts the entries of the whole table, since the cases above could not reveal an extra pair.
    for (const auto &row : sv::composetable)
        nonzero += static_cast<int>(std::count_if(row.begin(), row.end(), [](uint8_t c) { return c != 0; }));
    EXPECT_EQ(nonzero, 100);
    // Rows are indexed by the first key and columns by the second, both less 32.
    EXPECT_EQ(sv::composetable['/' - 32]['e' - 32], 0xE9);
}

TEST_F(Presets, DynamicVelocitiesAndLevels)
{
    // Symbol number and velocity. The softest and loudest marks, 159 and 160, stand apart from the
    // run 138 to 143, so velocity does not follow symbol order.
    const std::pair<int, int> marks[] = {{159, 40}, {138, 50}, {139, 60}, {140, 75},
                                         {141, 90}, {142, 105}, {143, 120}, {160, 127}};
    for (int n = 0; n < 256; ++n) {
        // A symbol that is no dynamic must hold -1, because 0 could be taken for a velocity.
        int expected = -1;
        for (const auto &m : marks)
            if (m.first == n) expected = m.second;
        EXPECT_EQ(sv::dynamicvelocity[n], expected) << "symbol " << n;
    }

    // Steps from -4 to 3 pick one of the eight levels directly, whatever the velocity: -4 is 40, 0
    // is 90 and 3 is 127. Any other step moves to the next level up or down, so 75 gives 90 and
    // 60, while 76, lying between two levels, gives 90 and 75. At the ends the result stays at 127
    // or 40.
    struct { int v, step, louder, softer; } cases[] = {
        {75, 10, 90, 60},  {127, 10, 127, 120}, {40, 10, 50, 40},  {0, 10, 40, 40},   {200, 10, 127, 127},
        {90, 10, 105, 75}, {76, 10, 90, 75},    {33, -4, 40, 40},  {120, -4, 40, 40}, {20, 3, 127, 127},
        {75, -1, 75, 75},  {75, -5, 90, 60},    {75, 4, 90, 60},   {64, 0, 90, 90}};
    for (const auto &c : cases) {
        EXPECT_EQ(sv::louderlevel(c.v, static_cast<int8_t>(c.step)), c.louder) << c.v << " step " << c.step;
        EXPECT_EQ(sv::softerlevel(c.v, static_cast<int8_t>(c.step)), c.softer) << c.v << " step " << c.step;
    }
}

TEST_F(Presets, InstrumentEntriesParseLikeTheStoredOnes)
{
    sv::Tinstrument i;
    // The fields are name, transposition, program, flags, lowest and highest note. Padding blanks
    // and a plus sign are accepted, as the stored entries are aligned in columns.
    ASSERT_TRUE(sv::parseinstrument("Piccolo    |+12| 73|0|62|96", i));
    EXPECT_EQ(i.name, "Piccolo");
    EXPECT_EQ(i.transposition, 12);
    EXPECT_EQ(i.program, 73);
    EXPECT_EQ(i.flags, 0);
    EXPECT_FALSE(i.flagbit3);
    EXPECT_EQ(i.lowest, 62);
    EXPECT_EQ(i.highest, 96);

    ASSERT_TRUE(sv::parseinstrument("Alto Flute | -5| 74|0|60|89", i));
    EXPECT_EQ(i.name, "Alto Flute");
    EXPECT_EQ(i.transposition, -5);

    ASSERT_TRUE(sv::parseinstrument("Organ|0|20|15|36|96", i));
    // The bit worth 8 is split off into flagbit3 and the lower three stay in flags: 15 becomes 7
    // and true, 9 becomes 1 and true.
    EXPECT_EQ(i.flags, 7);
    EXPECT_TRUE(i.flagbit3);
    ASSERT_TRUE(sv::parseinstrument("Organ|0|20|9|36|96", i));
    EXPECT_EQ(i.flags, 1);
    EXPECT_TRUE(i.flagbit3);

    ASSERT_TRUE(sv::parseinstrument("  Contrabass Clarinet in Bb  |-26|72|0|51|81", i));
    // Blanks are trimmed before the name is cut to 20 characters, not after. The cut falls behind
    // "Clarinet ", so a trailing blank remains.
    EXPECT_EQ(i.name, "Contrabass Clarinet ");
    EXPECT_EQ(i.name.size(), 20u);
}

TEST_F(Presets, MalformedInstrumentEntriesAreRefused)
{
    // Each entry breaks one rule and is otherwise valid, so a refusal can be traced to that rule.
    const char *bad[] = {
        "",                          // nothing
        "Flute|0|74|0|60",           // five fields
        "Flute|0|74|0|60|96|2",      // seven fields
        "Flute||74|0|60|96",         // an empty field shifts the rest
        "Flute|x|74|0|60|96",        // not a number
        "Flute|1.5|74|0|60|96",      // not a whole number
        "Flute|0|0|0|60|96",         // no program
        "Flute|0|129|0|60|96",       // beyond General MIDI
        "Flute|0|74|256|60|96",      // flags beyond a byte
        "Flute|0|74|0|96|60",        // range upside down
        "Flute|0|74|0|60|128",       // not a MIDI note
        "Flute|200|74|0|60|96",      // transposition beyond a byte
        "   |0|74|0|60|96",          // no name
    };
    const sv::Tinstrument before{"Kept", 1, 2, 3, 4, 5, false};
    for (const char *text : bad) {
        // A fresh copy for each entry. A refused one must leave the target as it was, even when
        // only its last field is bad and the earlier ones had been read.
        sv::Tinstrument i = before;
        EXPECT_FALSE(sv::parseinstrument(text, i)) << text;
        EXPECT_EQ(i.name, "Kept") << text;
        EXPECT_EQ(i.program, 4) << text;
    }
}

TEST_F(Presets, InstrumentListFromATableLeavesGapsAndBadEntriesZero)
{
    // String 9000 belongs to instrument 0 and 9170 to instrument 170. The entries just outside,
    // 8999 and 9171, are well formed, so they would show up if the range were too wide.
    const std::map<int, std::string> table = {
        {8999, "Before|0|1|0|0|127"},
        {9000, "First|0|1|0|21|108"},
        {9002, ""},
        {9003, "Broken|0|1"},
        {9004, "Piccolo    |+12| 73|0|62|96"},
        {9170, "Last|-2|57|8|54|84"},
        {9171, "After|0|1|0|0|127"},
    };
    // Only an entry that is present but unreadable is reported. The absent 9001 and the empty 9002
    // are ordinary gaps.
    EXPECT_EQ(sv::loadinstruments(table), std::vector<int>{9003});

    EXPECT_EQ(sv::instruments[0].name, "First");
    EXPECT_EQ(sv::instruments[0].highest, 108);
    // Absent, empty and broken entries look the same afterwards: every field zero.
    for (int i : {1, 2, 3}) {
        const sv::Tinstrument &z = sv::instruments[i];
        EXPECT_TRUE(z.name.empty() && z.lowest == 0 && z.highest == 0 && z.transposition == 0 && z.program == 0
                    && z.flags == 0 && !z.flagbit3)
            << "instrument " << i;
    }
    EXPECT_EQ(sv::instruments[4].name, "Piccolo");
    EXPECT_EQ(sv::instruments[170].name, "Last");
    EXPECT_EQ(sv::instruments[170].transposition, -2);
    // Flags 8 consist of the split-off bit alone, so flags itself ends at 0.
    EXPECT_TRUE(sv::instruments[170].flagbit3);
    EXPECT_EQ(sv::instruments[170].flags, 0);

    // A second load starts from zeros.
    EXPECT_TRUE(sv::loadinstruments(std::map<int, std::string>{{9001, "Only|0|1|0|0|1"}}).empty());
    // The first load had filled 0 and 170. Their being empty now shows that nothing is carried
    // over from one load to the next.
    EXPECT_TRUE(sv::instruments[0].name.empty());
    EXPECT_EQ(sv::instruments[0].highest, 0);
    EXPECT_TRUE(sv::instruments[170].name.empty());
    EXPECT_EQ(sv::instruments[1].name, "Only");
}

TEST_F(Presets, CompiledInInstrumentListIsComplete)
{
    // Every entry of the compiled-in table must be readable.
    EXPECT_EQ(sv::loadinstruments(), std::vector<int>{});

    EXPECT_EQ(sv::loadstr(9001), "Alto Flute | -5| 74|0|60|89");
    EXPECT_EQ(sv::loadstr(9004), "Piccolo    |+12| 73|0|62|96");
    EXPECT_EQ(sv::loadstr(9166), "BassTromb  |  0| 58|1|36|72");

    // The instruments offered for choosing, and those written on two staves.
    const std::set<int> offered = {
        9001, 9002, 9003, 9004, 9005, 9010, 9011, 9012, 9013, 9014, 9015, 9016, 9020, 9021, 9022, 9023,
        9024, 9030, 9031, 9040, 9041, 9042, 9043, 9044, 9045, 9046, 9047, 9048, 9049, 9060, 9061, 9062,
        9063, 9064, 9065, 9066, 9067, 9068, 9069, 9070, 9080, 9081, 9082, 9083, 9085, 9090, 9091, 9092,
        9095, 9100, 9101, 9102, 9103, 9104, 9105, 9106, 9120, 9121, 9122, 9123, 9124, 9125, 9126, 9127,
        9128, 9129, 9130, 9131, 9132, 9140, 9141, 9142, 9143, 9144, 9145, 9150, 9151, 9152, 9153, 9154,
        9160, 9161, 9162, 9163, 9164, 9165, 9166, 9167, 9168, 9169};
    // These must carry flags 7, and the comparison below also fails if any other instrument does.
    const std::set<int> twostaves = {9120, 9121, 9129, 9130, 9132, 9144, 9154};
    for (int i = 0; i < sv::instrumentcount; ++i) {
        const int id = sv::instrumentstringbase + i;
        const sv::Tinstrument &in = sv::instruments[i];
        // A gap in the numbering must stay without a name, so adding an instrument to the table
        // requires adding its number to the set above.
        if (!offered.count(id)) {
            EXPECT_TRUE(in.name.empty()) << id;
            continue;
        }
        EXPECT_FALSE(in.name.empty()) << id;
        EXPECT_EQ(in.flags == 7, twostaves.count(id) == 1) << id;
        EXPECT_TRUE(in.flags <= 3 || in.flags == 7) << id;
        EXPECT_LE(in.lowest, in.highest) << id;
        // Sounding range within the MIDI notes.
        EXPECT_GE(in.lowest + in.transposition, 0) << id;
        EXPECT_LE(in.highest + in.transposition, 127) << id;
    }
    EXPECT_EQ(sv::instruments[166].name, "BassTromb");
    EXPECT_EQ(sv::instruments[166].flags, 1);
    // Names as the instrument dialog's tree words them.
    const std::pair<int, const char *> names[] = {
        {9040, "B flat Clarinet"}, {9044, "E flat Clarinet"}, {9049, "Contra Alto in Eb"},
        {9069, "Wagner Tuba (Bb)"}, {9070, "Wagner Tuba (F)"}, {9163, "Eb Horn"},
        {9164, "Baritone Bb"},     {9060, "Piccolo Trumpet in A"}, {9144, "Harp"}};
    for (const auto &[id, name] : names)
        EXPECT_EQ(sv::instruments[id - sv::instrumentstringbase].name, name) << id;
    EXPECT_EQ(sv::instruments[120].name, "Piano");
    EXPECT_EQ(sv::instruments[120].program, 1);
}

TEST_F(Presets, SymbolBitmapNames)
{
    // Windows compares resource names without regard to case, so the names are collected in
    // capitals. Two names that differ only in case would load the same bitmap.
    std::set<std::string> seen;
    for (int n = 0; n < 256; ++n) {
        const std::string name = sv::symbolbitmapname(static_cast<uint8_t>(n));
        EXPECT_EQ(name.rfind("bm", 0), 0u) << n;
        EXPECT_GT(name.size(), 2u) << n;
        // The variant name is the plain one with an "h" in front, for every symbol.
        EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(n), true), "h" + name) << n;
        std::string upper = name;
        for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(upper).second) << "resource name of " << n << " repeated: " << name;
    }

    // Compares names for consecutive symbol numbers, so a name missing from a list shifts all
    // those after it and they fail too.
    auto run = [](int first, const std::vector<std::string> &names) {
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(first + i)), names[i]) << first + i;
    };
    for (int d = 0; d <= 9; ++d) {
        EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(8 + d)), "bm" + std::to_string(d));
        EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(169 + d)), "bmI" + std::to_string(d));
        EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(190 + d)), "bmfb" + std::to_string(d));
        EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(244 + d)), "bmfinger" + std::to_string(d));
        // The user symbols start with 1 at number 124 and end with 0 at 133, hence the wrap: d = 9
        // gives (9 + 1) % 10 = 0.
        EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(124 + d)), "bmUSER" + std::to_string((d + 1) % 10));
    }
    // Circled figures have no 0, so this run starts at 181 and number 180 is not one of them.
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(180 + d)), "bmcircle" + std::to_string(d));
    for (int d = 1; d <= 4; ++d) EXPECT_EQ(sv::symbolbitmapname(static_cast<uint8_t>(110 + d)), "bmMUFFLE" + std::to_string(d));
    run(0, {"bmACLEF", "bmTCLEF", "bmFCLEF", "bmGCLEF", "bmACLEF2", "bmTCLEF2", "bmFCLEF2", "bmGCLEF2"});
    run(18, {"bm16", "bmCOMMON", "bmCOMMON2", "bmBREVE", "bm1_", "bm2U", "bm2D", "bm4_", "bm4U", "bm4D", "bm8U",
             "bm8D", "bm16U", "bm16D", "bm32U", "bm32D", "bm64U", "bm64D", "bmDIAGLINE", "bmDOT", "bmDOT2",
             "bmBARLINE", "bm2BARLINE", "bm3BARLINE", "bmSTAVE1", "bmSTAVE2", "bmFLAT", "bm2FLAT", "bmSHARP",
             "bm2SHARP", "bmNATURAL", "bm0Z", "bm1Z", "bm2Z", "bm4Z", "bm8Z", "bm16Z", "bm32Z", "bm64Z"});
    run(81, {"bmhornpipe", "bmswung", "bmevenquaver", "bm2D4", "bm4U3", "bm4D3", "bm4U4", "bm4D4", "bm1_2",
             "bm4_2", "bm8U3", "bm8D3", "bmRHdivider", "bmLHdivider", "bm64U2", "bm64D2", "bmtinybreve", "bmi",
             "bmfp", "bmsfp", "bm64U0", "bm64D0", "bm0X", "bmwhitediam"});
    run(133, {"bmUSER0", "bmPED", "bmSTAR", "bmTURN", "bmBARSREST", "bmPP", "bmP", "bmMP", "bmMF", "bmF", "bmFF",
              "bmSF", "bmFZ", "bm8VA", "bmDIVISI", "bm8us", "bm8ds", "bm16us", "bm16ds", "bm32us", "bm32ds",
              "bm64us", "bm64ds", "bmSEMIBREV", "bmTWIDDLE", "bmSEGNO3", "bmPPP", "bmFFF", "bmMM", "bmSLUR",
              "bmCROTEQAL", "bmSLIDE", "bm8VB", "bmTR", "bmSFZ", "bmTURNLINE"});
    run(200, {"bmfb2x", "bmfb4x", "bmfb5x", "bmfb6x", "bmfb7x", "bmfb42", "bmfb53", "bmfb64", "bmfb63", "bmfb73",
              "bmfb4x2", "bmfb42x", "bmfb4x2x", "bmdc", "bmds", "bmU", "bmblackdiam", "bmdownarrow", "bmuparrow",
              "bmcombiup", "bmcombidn", "bmV", "bmVdot", "bminvertvdot", "bmdottedbarline", "bmhalfbarline",
              "bmperc1", "bmslash2", "bmqtrsharp", "bm3qtrsharp", "bm0Z2", "bm1Z2", "bm2Z2", "bm4Z2", "bm8Z2",
              "bm16Z2", "bm32Z2", "bm64Z2", "bmCOMMONS", "bmCOMMON2S", "bmtwidup", "bmtwiddn", "bm15MA",
              "bmsyssep"});
    // 254 is the symbol for drawing nothing. Its width is 0, and lookups elsewhere return it where
    // no glyph applies.
    run(254, {"bmNOTHING", "bmtinyblack"});
    EXPECT_EQ(sv::symbolbitmapname(137, true), "hbmBARSREST");
}

TEST_F(Presets, ClefBitmapNames)
{
    struct { int code; bool variant; const char *name; } cases[] = {
        {0, false, "bmGclef"},  {1, false, "bmFclef"},  {2, false, "bmAclef"},  {3, false, "bmCclef"},
        {0, true, "bmGclef2"},  {1, true, "bmFclef2"},  {2, true, "bmAclef2"},  {3, true, "bmCClef2"},
        {5, false, "bmperc1"},  {6, true, "bmperc2"}};
    for (const auto &c : cases) {
        // A known text goes in, so the refused codes below can show that the name is left alone
        // when the result is false.
        std::string name = "old";
        EXPECT_TRUE(sv::clefbitmapname(c.code, c.variant, name));
        EXPECT_EQ(name, c.name) << c.code;
    }
    // 4 is a gap between valid codes, while 7, 8 and -1 lie outside them. A negative code must not
    // be used as an index.
    for (int code : {4, 7, -1, 8}) {
        std::string name = "old";
        EXPECT_FALSE(sv::clefbitmapname(code, false, name));
        EXPECT_EQ(name, "old") << code;
    }
}

TEST_F(Presets, GlyphMetrics)
{
    // Exact samples in the order left, right, top, bottom. The loop after them checks only the
    // limits of the 64 by 64 cell, for all 256 glyphs.
    struct { int n, left, right, top, bottom; } fixedrows[] = {
        {0, 7, 28, 14, 47},  {3, 7, 27, 1, 61},   {12, 10, 20, 17, 29}, {19, 11, 24, 24, 39}, {42, 14, 26, 6, 38},
        {43, 14, 26, 24, 55}, {44, 9, 14, 15, 37}, {46, 8, 16, 19, 44}, {137, 4, 34, 26, 37}};
    for (const auto &r : fixedrows) {
        const sv::Tglyphbox &b = sv::glyphboxes[r.n];
        EXPECT_TRUE(b.left == r.left && b.right == r.right && b.top == r.top && b.bottom == r.bottom) << "glyph " << r.n;
    }
    for (int n = 0; n < 256; ++n) {
        const sv::Tglyphbox &b = sv::glyphboxes[n];
        EXPECT_TRUE(b.top >= 0 && b.top <= b.bottom && b.bottom <= 64) << "glyph " << n;
        // The head's picture is drawn against its offset: the flagged notes
        // measure from where its left edge lands.
        if (n == 28 || n == 30 || n == 32 || n == 34)
            EXPECT_EQ(b.left, sv::glyphboxes[25].left + sv::glyphoffsets[25].x + 17) << n;
        else EXPECT_TRUE(b.left >= 0 && b.left <= b.right && b.right <= 64) << "glyph " << n;
    }
    // Both names must refer to the same storage. With a copy, a change made through one would not
    // be seen through the other.
    EXPECT_EQ(&sv::symbolboxes[0], &sv::glyphboxes[0]);
    EXPECT_EQ(&sv::symboloffsets[0], &sv::glyphoffsets[0]);

    // Lists the glyphs that are drawn shifted. Every number not in this map must have a zero
    // offset, which the loop checks.
    std::map<int, std::pair<int, int>> offsets = {{156, {-2, 0}}, {21, {-2, 0}}, {25, {-9, 3}}, {22, {-3, 0}},
                                                  {89, {0, -2}},  {104, {-3, 0}}, {216, {-3, 0}}, {103, {-3, 2}},
                                                  {23, {-1, 0}},  {26, {-1, 0}},  {49, {0, 3}}};
    for (int n = 190; n <= 199; ++n) offsets[n] = {0, 2};
    for (int n = 0; n < 256; ++n) {
        const auto it = offsets.find(n);
        const std::pair<int, int> want = it == offsets.end() ? std::pair<int, int>{0, 0} : it->second;
        EXPECT_EQ(sv::glyphoffsets[n].x, want.first) << n;
        EXPECT_EQ(sv::glyphoffsets[n].y, want.second) << n;
    }
}

TEST_F(Presets, SymbolWidthClampsAndStartUpRestoresTheTables)
{
    // Usually the right edge less the left, here 28 - 7 = 21. Symbol 137 is an exception: its box
    // is 30 wide but the answer is 41.
    EXPECT_EQ(sv::symbolwidth(0), 21);
    EXPECT_EQ(sv::symbolwidth(44), 5);
    EXPECT_EQ(sv::symbolwidth(137), 41);
    EXPECT_EQ(sv::symbolwidth(254), 0);

    // Three altered boxes: 137 keeps its 41 even with a box 10 wide, 200 is capped from 60 to 41,
    // and 201, with its edges swapped, gives 0 instead of -20.
    sv::glyphboxes[137] = {0, 10, 0, 10};
    sv::glyphboxes[200] = {0, 60, 0, 10};
    sv::glyphboxes[201] = {30, 10, 0, 10};
    EXPECT_EQ(sv::symbolwidth(137), 41);
    EXPECT_EQ(sv::symbolwidth(200), 41);
    EXPECT_EQ(sv::symbolwidth(201), 0);
    sv::dynamicvelocity[141] = 1;
    sv::composetable[0][0] = 1;

    // The same call that runs at start-up must overwrite every damaged table. Its empty result
    // says that all instrument entries were readable again.
    EXPECT_TRUE(sv::initpresets().empty());
    EXPECT_EQ(sv::glyphboxes[137].right, 34);
    EXPECT_EQ(sv::symbolwidth(201), sv::glyphboxes[201].right - sv::glyphboxes[201].left);
    EXPECT_EQ(sv::dynamicvelocity[141], 90);
    EXPECT_EQ(sv::composetable[0][0], 0);
    EXPECT_EQ(sv::instruments[4].name, "Piccolo");
}

TEST_F(Presets, NoteGlyphs)
{
    // The indexes are duration, stem direction and size. The longest note has no stem, so its
    // glyph is the same for every direction, and only size 4 uses another one.
    for (int s = 0; s < 4; ++s) {
        for (int size = 0; size < 4; ++size) EXPECT_EQ(sv::noteglyphs[0][s][size], 21) << s << " " << size;
        EXPECT_EQ(sv::noteglyphs[0][s][4], 103) << s;
    }
    // Stemmed normal and small notes: the up glyph for stem up, the down glyph for stem down.
    for (int d = 2; d <= 7; ++d) {
        // Tested through the bitmap names, whose capital U or D tells the stem direction, so the
        // check does not repeat the glyph numbers.
        for (int size : {0, 1}) {
            const std::string up = sv::symbolbitmapname(sv::noteglyphs[d][0][size]);
            const std::string down = sv::symbolbitmapname(sv::noteglyphs[d][1][size]);
            EXPECT_NE(up.find('U'), std::string::npos) << d << " " << size << " " << up;
            EXPECT_NE(down.find('D'), std::string::npos) << d << " " << size << " " << down;
            // Direction 3, the automatic one, draws like stem up if it has not been resolved
            // before the lookup.
            EXPECT_EQ(sv::noteglyphs[d][3][size], sv::noteglyphs[d][0][size]);
        }
    }
    EXPECT_EQ(sv::noteglyphs[1][1][0], 156);
    // Direction 2 gives the head alone, without a stem. The last line shows a size with no glyph,
    // which holds 254 so that nothing is drawn.
    EXPECT_EQ(sv::noteglyphs[3][2][0], 25);
    EXPECT_EQ(sv::noteglyphs[4][0][5], 91);
    EXPECT_EQ(sv::noteglyphs[4][1][5], 92);
    EXPECT_EQ(sv::noteglyphs[3][0][6], 254);
}

} // namespace
