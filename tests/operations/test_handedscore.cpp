// The note, stave and instrument operations work on the score they are
// handed: a second score in memory changes as asked while the open one,
// built differently, stays as it was.
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/instrumentchains.h"
#include "operations/instrumentgroups.h"
#include "operations/notevaluechange.h"
#include "operations/queries.h"
#include "operations/scoreservices.h"
#include "operations/staveservices.h"

#include "../model/scorebuilder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sv;

namespace {

// Builds the second score so that its answers differ from those of the open one: other joins,
// pages, clef, note value and groups. An operation that read the wrong score would then give a
// visibly different result.
class Handedscore : public svtest::ScoreTest {
protected:
    // Two unnamed staves joined in one system on page 1, a third alone on
    // page 2; stave 1 holds a bass clef at x 20 and a crotchet at x 100.
    static std::unique_ptr<Tscore> otherscore()
    {
        auto score = svtest::heldscore(3);
        for (uint16_t s = 1; s <= 3; ++s) {
            Tstaverecord &r = *score->staves[s];
            // Gives 901, 902 and 903, so the largest value shows that the query reached stave 3.
            r.maxx = int16_t(900 + s);
            r.join = s == 1;
            r.pagen = s == 3 ? 2 : 1;
        }
        Tstaverecord &first = *score->staves[1];
        add(first, okclef, 20).clef.clef = clefbass;
        addnote(first, 100, 0, 3);
        score->staves[1]->midiU = 41;
        score->stavegroups[130].name = "Strings";
        return score;
    }
};

TEST_F(Handedscore, OperationsChangeAndReadOnlyTheScoreTheyAreGiven)
{
    // The open score: one named stave, a treble clef and a quaver, no groups.
    Tstaverecord &open = addstave();
    open.sname = "Flute";
    add(open, okclef, 20).clef.clef = cleftreble;
    addnote(open, 100, 0, 4);
    // A full copy of the record, taken before the cases run, for the comparison at the end.
    const Tstaverecord before = open;

    const auto other = otherscore();
    Tscore &o = *other;
    const std::vector<svtest::Scorecase> cases = {
        {"the system extent walks the given score's join flags",
         [&] {
             uint16_t first = 0, last = 0;
             EXPECT_EQ(systemextent(o, 1, first, last), 2);
             EXPECT_EQ(last, 2);
             EXPECT_EQ(laststaveofsystem(o, 3), 3);
         }},
        {"page ends and starts come from the given score's page numbers",
         [&] {
             // Staves 1 and 2 form a system on page 1 and stave 3 begins page 2, so the first
             // system ends its page and the second starts one. Stave 2 is not first because stave
             // 1 shares its page.
             EXPECT_TRUE(systemendspage(o, 1));
             EXPECT_TRUE(systemstartspage(o, 3));
             EXPECT_FALSE(isfirstonpage(o, 2));
         }},
        {"the clef in force is the given stave's",
         [&] { EXPECT_EQ(clefat(o, 1, 50).clef, clefbass); }},
        {"halving changes the given score's notes",
         [&] {
             // Halving raises d by one: the crotchet's 3 becomes the quaver's 4. The note is the
             // last object, after the clef.
             changenotevalues(o, 1, 3, true);
             EXPECT_EQ(o.staves[1]->objects[o.staves[1]->nobj].note.d, 4);
         }},
        {"unnamed staves of the given score are named by their place in the system",
         [&] {
             // Three staves are named but only two names differ, because staves 1 and 3 each stand
             // first in their own system and get the same one.
             EXPECT_EQ(nameunnamedstaves(o, 1, 3), 3);
             std::vector<std::string> names;
             EXPECT_EQ(liststavenames(o, 1, 3, names), 2);
             EXPECT_EQ(o.staves[3]->sname.str(), o.staves[1]->sname.str()) << "first of its own system";
             EXPECT_NE(o.staves[2]->sname.str(), o.staves[1]->sname.str());
         }},
        {"the patch is carried along the given score's chain",
         [&] {
             // Sharing stave 1's name is what puts stave 3 in its chain, so the 41 set on stave 1
             // reaches it although it lies in another system.
             o.staves[3]->sname = o.staves[1]->sname.str();
             propagatepatchchanges(o, 1);
             EXPECT_EQ(o.staves[3]->midiU, 41);
         }},
        {"groups are the given score's",
         [&] {
             EXPECT_EQ(instrumentcaption(o, 130), "Strings group");
             // The group was stored as "Strings", so the lookup ignores case. With 130 taken, the
             // next free number is 131.
             EXPECT_EQ(groupbyname(o, "strings"), 130);
             EXPECT_EQ(firstfreegroup(o), 131);
         }},
        {"range queries read the given score",
         [&] {
             EXPECT_EQ(largestmaxx(o, 1, 3), 903);
             EXPECT_TRUE(anystavehasobjects(o, 1, 1));
             EXPECT_FALSE(anystavehasobjects(o, 2, 3));
         }},
    };
    svtest::runcases(cases);

    // Must hold before stave 1 is read. The open note began as a quaver, so a halving that went
    // astray would leave its d at 5 rather than 4.
    ASSERT_EQ(score.stavecount, 1);
    const Tstaverecord &after = *score.staves[1];
    EXPECT_EQ(after.sname.str(), "Flute");
    EXPECT_EQ(after.nobj, before.nobj);
    EXPECT_EQ(after.objects[2].note.d, 4);
    EXPECT_EQ(after.midiU, before.midiU);
    EXPECT_TRUE(score.stavegroups[130].name.empty());
    // Still 130 here and 131 in the other score, so the groups were not shared between the two.
    EXPECT_EQ(firstfreegroup(score), 130);
}

} // namespace
