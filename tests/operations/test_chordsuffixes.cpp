/*
 * Checks how chordsuffixtable turns a chord name into a root, a bass and up to eight intervals
 * above the root, and whether it accepts the name. One test compares these outputs directly; the
 * other adds the intervals to the root to compare sounding notes, then tries refused names and
 * names without a suffix. A bass of 0 means none was given, and unused interval slots hold 0.
 */
#include "operations/chordsuffixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sv;

TEST(Chordsuffixes, RootsSuffixesAndBasses)
{
    // The root's octave depends on the chord: B alone gives 47 but B7 gives 59, and C5 gives 36,
    // twelve below plain C. A refused name can still report a root, as Cmaj does with 48, while
    // cm, H and the empty text give 0.
    struct Case {
        std::string text;
        bool known;
        int root, bass;
        std::array<int8_t, 8> intervals;
    } cases[] = {
        {"C", true, 48, 0, {4, 7, 12}},
        {"Cm7", true, 48, 0, {3, 7, 10}},
        {"B", true, 47, 0, {4, 7, 12}},
        {"B7", true, 59, 0, {4, 7, 10}},
        {"Bbmaj7", true, 46, 0, {4, 7, 11}},
        {"F#m", true, 54, 0, {3, 7, 12}},
        {"C5", true, 36, 0, {7}},
        {"C/E", true, 48, 40, {4, 7, 12}},
        {"C/Eb", true, 48, 39, {4, 7, 12}},
        {"cm", false, 0, 0, {}},
        {"H", false, 0, 0, {}},
        {"Cmaj", false, 48, 0, {}},
        {"", false, 0, 0, {}},
    };
    for (const Case &c : cases) {
        // Both start at 1, a value no case expects, so an expected 0 passes only if the call wrote
        // it.
        uint8_t root = 1, bass = 1;
        std::array<int8_t, 8> intervals{};
        EXPECT_EQ(chordsuffixtable(c.text, root, bass, intervals), c.known) << c.text;
        EXPECT_EQ(root, c.root) << c.text;
        EXPECT_EQ(bass, c.bass) << c.text;
        // All eight slots are compared, so {7} also requires the seven slots after it to be 0.
        EXPECT_EQ(intervals, c.intervals) << c.text;
    }
}

// Every suffix of the table on the root C (48): the MIDI notes it sounds,
// the root first.
TEST(Chordsuffixes, EverySuffixGivesItsNotes)
{
    // One-character strings built from codes, as std::string so that + can join them to the
    // literals below.
    const std::string sharp(1, char(27)), flat(1, char(29)), degree(1, char(176)), slashedo(1, char(248));
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"", {48, 52, 55, 60}},
        {"m", {48, 51, 55, 60}},
        {"7", {48, 52, 55, 58}},
        {"m7", {48, 51, 55, 58}},
        {"6", {48, 52, 55, 57}},
        {"add13", {48, 52, 55, 57}},
        {"m6", {48, 51, 55, 57}},
        {"9", {48, 52, 55, 58, 62}},
        {"m9", {48, 51, 55, 58, 62}},
        {"11", {48, 52, 55, 58, 62, 65}},
        {"m11", {48, 51, 55, 58, 62, 65}},
        {"13", {48, 52, 55, 58, 62, 65, 69}},
        {"m13", {48, 51, 55, 58, 62, 65, 69}},
        {"maj7", {48, 52, 55, 59}},
        {"^", {48, 52, 55, 59}},
        {"^7", {48, 52, 55, 59}},
        {"^9", {48, 52, 55, 59, 62}},
        {"mmaj7", {48, 51, 55, 59}},
        {"m^7", {48, 51, 55, 59}},
        {"+", {48, 52, 56, 60}},
        {"aug", {48, 52, 56, 60}},
        {"7aug", {48, 52, 56, 58}},
        {"7+5", {48, 52, 56, 58}},
        {"7" + sharp + "5", {48, 52, 56, 58}},
        {"+7", {48, 52, 56, 58}},
        {"aug7", {48, 52, 56, 58}},
        {"9+5", {48, 52, 56, 58, 62}},
        {"9" + sharp + "5", {48, 52, 56, 58, 62}},
        {"9-5", {48, 52, 54, 58, 62}},
        {"9" + flat + "5", {48, 52, 54, 58, 62}},
        {degree, {48, 51, 54}},
        {"dim", {48, 51, 54}},
        {degree + "7", {48, 51, 54, 57}},
        {"dim7", {48, 51, 54, 57}},
        {slashedo, {48, 51, 54, 58}},
        {slashedo + "7", {48, 51, 54, 58}},
        {"m7-5", {48, 51, 54, 58}},
        {"m7" + flat + "5", {48, 51, 54, 58}},
        {"-9", {48, 52, 55, 58, 61}},
        {"7" + flat + "9", {48, 52, 55, 58, 61}},
        {"(" + flat + "9)", {48, 52, 55, 58, 61}},
        {"2", {48, 52, 55, 62}},
        {"add9", {48, 52, 55, 62}},
        {"add11", {48, 52, 55, 65}},
        {"sus4", {48, 53, 55}},
        {"sus", {48, 53, 55}},
        {"7sus4", {48, 53, 55, 58}},
        {"7sus", {48, 53, 55, 58}},
        {"5", {36, 43}},
    };
    for (const auto &[suffix, notes] : cases) {
        uint8_t root = 0, bass = 0;
        std::array<int8_t, 8> intervals{};
        // An unknown suffix ends the test here, since the notes worked out below would mean
        // nothing.
        ASSERT_TRUE(chordsuffixtable("C" + suffix, root, bass, intervals)) << suffix;
        std::vector<int> sounded{root};
        // Zero slots are skipped, or each would add the root again: C5 has root 36 and the single
        // interval 7, which must give just 36 and 43.
        for (int8_t i : intervals)
            if (i > 0) sounded.push_back(root + i);
        EXPECT_EQ(sounded, notes) << suffix;
        EXPECT_EQ(bass, 0) << suffix;
    }
    // Unknown suffixes, with or without a bass, are refused with no
    // intervals; a bare root with an empty bass or a spelt accidental is known.
    const std::vector<std::pair<std::string, bool>> others = {
        {"Cmaj", false}, {"Cmaj/E", false}, {"CM7", false}, {"Csus2", false}, {"C7b9", false},
        {"C/", true},    {"G#", true},      {"Ab", true},   {"E" + flat, true}};
    for (const auto &[text, known] : others) {
        uint8_t root = 0, bass = 0;
        std::array<int8_t, 8> intervals{};
        EXPECT_EQ(chordsuffixtable(text, root, bass, intervals), known) << text;
        // The parentheses keep the comma inside the template arguments from splitting the macro's
        // own arguments.
        if (!known) EXPECT_EQ(intervals, (std::array<int8_t, 8>{})) << text;
        EXPECT_EQ(bass, 0) << text;
    }
}
