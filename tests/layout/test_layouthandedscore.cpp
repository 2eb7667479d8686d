// The stave layout tools work on the score they are handed: a second score
// in memory is read and changed as asked while the open one, built
// differently, stays as it was.
#include "layout/emptystaves.h"
#include "layout/missingstaves.h"
#include "layout/partstaves.h"
#include "layout/pianoreduction.h"
#include "layout/stavecontents.h"
#include "layout/stavehelpers.h"
#include "layout/staveops.h"
#include "layout/transposition.h"
#include "model/score.h"

#include "../model/scorebuilder.h"
#include "../support/stavebytes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sv;

namespace {

// Each check gets a fresh score from otherscore, so a change made by one can't reach the next.
// That score differs from the open one in stave count, names and objects, so a tool that looked at
// the open score would tend to give a different answer.
class Layouthandedscore : public svtest::ScoreTest {
protected:
    // Two systems of two staves on page 1, named Oboe, Horn | Oboe, Oboe;
    // the second system braced. Stave 1 holds a crotchet at x 100, stave 3
    // a barline at x 300 and a crotchet at x 350.
    static std::unique_ptr<Tscore> otherscore()
    {
        auto score = svtest::heldscore(4);
        // Staves count from 1, so the blank name at index 0 only keeps the indexes in step and is
        // never read.
        const char *names[] = {"", "Oboe", "Horn", "Oboe", "Oboe"};
        for (uint16_t s = 1; s <= 4; ++s) {
            Tstaverecord &r = *score->staves[s];
            // The extents are set by hand, 20 on either side of sy, so the gap between systems
            // checked below doesn't depend on the objects.
            r.miny = r.sy - 20;
            r.maxy = r.sy + 20;
            r.maxx = 900;
            // join ties a stave to the one below it. Setting it on 1 and 3 but not on 2 splits the
            // four staves into systems 1-2 and 3-4.
            r.join = s == 1 || s == 3;
            r.sname = names[s];
        }
        score->staves[3]->brace = true;
        addnote(*score->staves[1], 100, 0);
        add(*score->staves[3], okbarline, 300, 300);
        addnote(*score->staves[3], 350, 0);
        return score;
    }
};

TEST_F(Layouthandedscore, StaveToolsReadAndChangeOnlyTheScoreTheyAreGiven)
{
    // The open score: one stave named Flute holding a quaver.
    Tstaverecord &open = addstave();
    open.sname = "Flute";
    open.pagen = 1;
    addnote(open, 100, 0, 4);
    const std::vector<uint8_t> before = svtest::stavebytes(open);

    struct Case {
        const char *what;
        std::function<void(Tscore &)> check;
    };
    const std::vector<Case> cases = {
        {"emptiness and brace groups are the given staves'",
         [](Tscore &o) {
             EXPECT_TRUE(staveisempty(o, 2));
             EXPECT_FALSE(staveisempty(o, 1));
             EXPECT_TRUE(allstavesempty(o, 2, 2));
             EXPECT_TRUE(bracegroupstart(o, 3));
             EXPECT_TRUE(isinbracepair(o, 4));
             EXPECT_FALSE(isinbracepair(o, 2));
         }},
        {"the gap between systems is measured in the given score",
         [](Tscore &o) { EXPECT_EQ(systemgap(o, 1, 4), 60); }},
        {"staves are found by name in the given score",
         [](Tscore &o) {
             // The search from 2 passes Horn and stops at 3. The before and after searches leave
             // out stave 3 itself, though it is an Oboe too, and give 1 and 4.
             EXPECT_EQ(findstavefrom(o, 2, "Oboe"), 3);
             EXPECT_EQ(findstavebefore(o, 3, "Oboe"), 1);
             EXPECT_EQ(findstaveafter(o, 3, "Oboe"), 4);
             EXPECT_EQ(findstavebyname(o, " oboe ", 3, 4), 3);
         }},
        {"a name repeated within a system of the given score is made unique",
         [](Tscore &o) {
             // Only staves 3 and 4 share both a system and a name, so one rename is counted and
             // the lower stave takes the suffix. Stave 1 is also an Oboe but stands in another
             // system.
             EXPECT_EQ(uniquestavenames(o, 1, 4), 1);
             EXPECT_EQ(o.staves[4]->sname.str(), "Oboe (2)");
             EXPECT_EQ(o.staves[3]->sname.str(), "Oboe");
         }},
        {"names a system lacks come from the given score",
         [](Tscore &o) {
             std::vector<std::string> names;
             // The system at stave 1 has both names in use, Oboe and Horn, so it lacks nothing;
             // the one at stave 3 has no Horn.
             EXPECT_FALSE(namesmissingfromsystem(o, 1, 4, 1, names));
             EXPECT_TRUE(namesmissingfromsystem(o, 1, 4, 3, names));
             EXPECT_EQ(names, std::vector<std::string>{"Horn"});
         }},
        {"grouping flags move between the given score's systems",
         [](Tscore &o) {
             copysystemgrouping(o, 3, 1);
             EXPECT_TRUE(o.staves[1]->brace);
             EXPECT_TRUE(o.staves[1]->join);
             o.staves[2]->bracket = true;
             copygroupingflags(o, 2, 4);
             EXPECT_TRUE(o.staves[4]->bracket);
         }},
        {"staves of the given score shift and are clamped sideways",
         [](Tscore &o) {
             shiftstavex(o, 1, 15);
             EXPECT_EQ(o.staves[1]->minx, 25);
             EXPECT_EQ(o.staves[1]->objects[1].x, 115);
             // The shift left the edge at 25, so setting it to 10 moves the objects by -15, from
             // 115 back to 100.
             setstaveleft(o, 1, 10);
             EXPECT_EQ(o.staves[1]->objects[1].x, 100);
             int32_t widest = 0;
             clampstaveright(o, 1, 4, 800, widest);
             EXPECT_EQ(widest, 800);
             EXPECT_EQ(o.staves[4]->maxx, 800);
         }},
        {"objects and notes are looked for on the given staves",
         [](Tscore &o) {
             EXPECT_TRUE(hasobjectnear(o, 1, oknote, 105, 10));
             EXPECT_FALSE(hasobjectnear(o, 2, oknote, 105, 10));
             EXPECT_TRUE(hasrealnotebetween(o, 3, 340, 360));
             // This answer is an x position, 350, while findnoteat gives an object number: 2,
             // because the barline is object 1.
             EXPECT_EQ(firstnoteinbar(o, 320, 3, 4), 350);
             EXPECT_EQ(findnoteat(o, 3, 0, 352, false, 4, 8, 5), 2);
         }},
        {"attributes, names and sounds are the given score's",
         [](Tscore &o) {
             Tstaveattributes a;
             loadstaveattributes(o, 4, a);
             EXPECT_EQ(a.name, "Oboe");
             EXPECT_FALSE(a.joinenabled) << "the given score's last stave";
             o.staves[1]->midiU = 70;
             // The sound of stave 1 goes to the staves named Oboe; Horn keeps its 0.
             replicatesound(o, "Oboe", 1);
             EXPECT_EQ(o.staves[4]->midiU, 70);
             EXPECT_EQ(o.staves[2]->midiU, 0);
             EXPECT_EQ(renamestaves(o, "Oboe", "Clarinet", 1), 3);
             EXPECT_EQ(o.staves[3]->sname.str(), "Clarinet");
         }},
        {"a whole-score transposition covers the given score's staves",
         [](Tscore &o) {
             const Ttransposition t = wholescoretransposition(o, 2);
             EXPECT_EQ(t.last, 4);
             // The list has one entry more than the score has staves.
             EXPECT_EQ(t.selected.size(), 5u);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto other = otherscore();
        c.check(*other);
    }

    // The count is asserted first because the next line indexes stave 1.
    ASSERT_EQ(score.stavecount, 1);
    EXPECT_EQ(svtest::stavebytes(*score.staves[1]), before);
}

} // namespace
