#include "../support/scoretest.h"
#include "model/common.h"
#include "model/continuation.h"
#include "model/score.h"
#include "model/stavewalk.h"
#include "services/library1.h"
#include "scorebuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Stavenames = svtest::Scoretest;
} // namespace

using namespace sv;

namespace {

class Continuation : public svtest::ScoreTest {
protected:
    // One system per entry, each a list of stave names.
    void build(const std::vector<std::vector<std::string>> &systems)
    {
        for (const auto &system : systems)
            for (size_t i = 0; i < system.size(); ++i) addstave(i + 1 < system.size()).sname = system[i];
    }
    std::vector<int> continuations()
    {
        std::vector<int> v;
        for (int s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->continuationstave);
        return v;
    }
    std::vector<int> predecessors()
    {
        std::vector<int> v;
        for (int s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->predecessorstave);
        return v;
    }
};

TEST_F(Continuation, OneSystemGetsNoLinks)
{
    build({{"Violin", "Cello"}});
    score.staves[1]->continuationstave = 7;   // stale values are cleared
    score.staves[2]->predecessorstave = 3;
    linkstavesacrosssystems(score);
    EXPECT_EQ(continuations(), (std::vector<int>{0, 0}));
    EXPECT_EQ(predecessors(), (std::vector<int>{0, 0}));
}

TEST_F(Continuation, UnnamedStavesLinkByPosition)
{
    build({{"", " ", ""}, {"", "", ""}});
    linkstavesacrosssystems(score);
    EXPECT_EQ(continuations(), (std::vector<int>{4, 5, 6, 0, 0, 0}));
    EXPECT_EQ(predecessors(), (std::vector<int>{0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(score.staves[1]->stavesystemno, 1);
    EXPECT_EQ(score.staves[3]->stavesystemno, 1);
    EXPECT_EQ(score.staves[4]->stavesystemno, 0);   // the last system is left alone
}

TEST_F(Continuation, NamedStavesFollowTheirNameInAnyOrder)
{
    build({{"Violin", "Cello"}, {"cello ", "VIOLIN"}});
    linkstavesacrosssystems(score);
    EXPECT_EQ(continuations(), (std::vector<int>{4, 3, 0, 0}));
    EXPECT_EQ(predecessors(), (std::vector<int>{0, 0, 2, 1}));
}

TEST_F(Continuation, ANameMissingFromTheNextSystemIsFoundLater)
{
    build({{"Flute", "Oboe"}, {"Oboe"}, {"Flute", "Oboe"}});
    linkstavesacrosssystems(score);
    EXPECT_EQ(continuations(), (std::vector<int>{4, 3, 5, 0, 0}));
    // Oboe of system 2 goes on in system 3; Flute skips system 2.
    EXPECT_EQ(predecessors(), (std::vector<int>{0, 0, 2, 1, 3}));
    EXPECT_EQ(score.staves[3]->stavesystemno, 2);
}

TEST_F(Continuation, BraceMustMatchAndTheSearchStopsWithTheSystem)
{
    build({{"Piano", "Piano"}, {"Piano", "Piano"}});
    score.staves[1]->brace = true;
    score.staves[3]->brace = true;
    linkstavesacrosssystems(score);
    EXPECT_EQ(continuations(), (std::vector<int>{3, 4, 0, 0}));
    EXPECT_EQ(findcontinuationstave(score, 3, *score.staves[2], false, false), 4);
    EXPECT_EQ(findcontinuationstave(score, 1, *score.staves[2], false, false), 2);
    Tstaverecord other = *score.staves[1];
    other.sname = "Harp";
    EXPECT_EQ(findcontinuationstave(score, 1, other, true, true), 0);
}

// A system that holds a name more than once (the two staves of a piano, both
// "Piano") hands each stave on to its own stave of that name: the n-th to
// the n-th. Where the next system holds the name fewer times, the rest go
// on to its first one, the later stave being its predecessor.
TEST_F(Continuation, StavesNamedAlikeEachKeepTheirOwnPart)
{
    struct Case {
        const char *what;
        std::vector<std::vector<std::string>> systems;
        std::vector<int> continuations, predecessors;
    };
    const Case cases[] = {
        {"two pianos in two systems", {{"Piano", "Piano"}, {"piano", " PIANO"}}, {3, 4, 0, 0}, {0, 0, 1, 2}},
        {"three systems", {{"Piano", "Piano"}, {"Piano", "Piano"}, {"Piano", "Piano"}},
         {3, 4, 5, 6, 0, 0}, {0, 0, 1, 2, 3, 4}},
        {"another part between", {{"A", "B", "A"}, {"A", "A", "B"}}, {4, 6, 5, 0, 0, 0}, {0, 0, 0, 1, 3, 2}},
        {"skipping a system", {{"A", "A"}, {"B"}, {"A", "A"}}, {4, 5, 0, 0, 0}, {0, 0, 0, 1, 2}},
        {"fewer in the next system", {{"Piano", "Piano"}, {"Piano"}}, {3, 3, 0}, {0, 0, 2}},
        {"unnamed among named", {{"Flute", "", ""}, {"Flute", "", ""}}, {4, 5, 6, 0, 0, 0}, {0, 0, 0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetscore(doc, session);
        createstavezero(score);
        build(c.systems);
        linkstavesacrosssystems(score);
        EXPECT_EQ(continuations(), c.continuations);
        EXPECT_EQ(predecessors(), c.predecessors);
    }
}

// Links found one stave at a time are those of the whole score, and the
// records are left as they were.
TEST_F(Continuation, LinksFoundOnDemandAreThoseOfTheWholeScore)
{
    const std::vector<std::vector<std::vector<std::string>>> scores = {
        {{"Violin", "Cello"}, {"cello ", "VIOLIN"}},
        {{"Flute", "Oboe"}, {"Oboe"}, {"Flute", "Oboe"}},
        {{"Piano", "Piano"}, {"Piano", "Piano"}, {"Piano", "Piano"}},
        {{"A", "B", "A"}, {"A", "A", "B"}, {"B"}, {"A", "A", "A"}},
        {{"Piano", "Piano"}, {"Piano"}, {"Piano", "Piano", "Piano"}},
        {{"Flute", "", ""}, {"", "Flute"}, {"", "", ""}},
        {{"", " ", ""}, {"", "", ""}},
        {{"", "", ""}, {""}, {"", "", "", ""}, {"", ""}},  // by position, systems of every size
        {{""}, {"", "", ""}, {""}},
        {{"Solo"}},
    };
    for (const auto &systems : scores) {
        resetscore(doc, session);
        createstavezero(score);
        build(systems);
        for (int s = 1; s <= score.stavecount; ++s) score.staves[s]->predecessorstave = 99;
        const Tstavelinks links(score);
        std::vector<int> found;
        // Asked from the end, so that no answer comes from an earlier one.
        for (int s = score.stavecount; s >= 1; --s) found.insert(found.begin(), links.predecessor(uint16_t(s)));
        EXPECT_EQ(predecessors(), std::vector<int>(size_t(score.stavecount), 99));
        EXPECT_EQ(links.predecessor(0), 0);
        EXPECT_EQ(links.predecessor(uint16_t(score.stavecount + 1)), 0);
        linkstavesacrosssystems(score);
        EXPECT_EQ(found, predecessors()) << systems.size() << " systems from " << systems[0][0];
    }
}

TEST_F(Stavenames, TrimmedAndWithoutCase)
{
    EXPECT_TRUE(samenamenocase("  Violin ", "violin"));
    EXPECT_TRUE(samenamenocase("\xC9tude", "\xE9TUDE"));   // Windows-1252 accented letters
    EXPECT_FALSE(samenamenocase("Violin", "Viola"));
    EXPECT_TRUE(samenamenocase("", "   "));
}

} // namespace
