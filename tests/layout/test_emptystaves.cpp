/*
 * Tests the stave operations that work across whole systems: finding and deleting empty staves,
 * numbering repeated names, searching by name, measuring and copying distances, and inserting
 * missing staves. The tests lay out their scores with build, whose join flags decide where a
 * system ends, and set names, braces, pages or positions by hand where a case needs them. Results
 * are read back from the score, and what the user would be told is read from the Progresslinks
 * that SetUp installs.
 */
#include "layout/emptystaves.h"

#include "model/extents.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "services/terminology.h"
#include "../model/scorebuilder.h"

#include <string>
#include <vector>

using namespace sv;

namespace {

// Keeps the progress calls in call order instead of showing a window; message boxes land in the
// inherited messages list.
struct Progresslinks : svtest::Recordinglinks {
    std::vector<std::string> captions, texts;
    std::vector<int> positions;
    int hidden = 0;
    void showprogresswindow(const std::string &caption, bool) override { captions.push_back(caption); }
    void setprogressposition(int p) override { positions.push_back(p); }
    void setprogresstext(const std::string &t) override { texts.push_back(t); }
    void hideprogresswindow() override { ++hidden; }
};

class Emptystaves : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetterminology();
        installuihooks(&progress);
    }
    // Staves joined as the flags say (true: joined to the next), each
    // named, extents computed, all on page 1.
    void build(const std::vector<bool> &join)
    {
        // Staves are appended, never cleared first: a second build in a test continues after the
        // staves already there, while the names start again at S1.
        for (size_t i = 0; i < join.size(); ++i) {
            Tstaverecord &st = addstave(join[i]);
            st.sname = "S" + std::to_string(i + 1);
            st.pagen = 1;
            computestaveextents(score, st);
        }
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        // Staves are numbered from 1, so index 0 is left out.
        for (uint32_t s = 1; s <= score.stavecount; ++s) v.push_back(score.staves[s]->sname.str());
        return v;
    }
    Progresslinks progress;
};

TEST_F(Emptystaves, FullBarRestsDoNotCountAMultiBarRestDoes)
{
    build({false});
    EXPECT_TRUE(staveisempty(score, 1));
    Tobjectrecord &rest = addnote(*score.staves[1], 200, 0, 1);
    rest.note.rest = true;
    rest.note.d = 1;
    ASSERT_TRUE(objectisfullbarrest(score, rest)) << "a semibreve rest alone in the bar is a full-bar rest";
    // Text does not count as content either, so the stave is still empty.
    add(*score.staves[1], oktext, 100);
    EXPECT_TRUE(staveisempty(score, 1));
    // This symbol does count, and alone turns the answer to false.
    add(*score.staves[1], oksymbol, 300).sy = 137;
    EXPECT_FALSE(staveisempty(score, 1));
    // The range runs from 2 to 1 and so holds no stave: the answer is true although stave 1 is not
    // empty.
    EXPECT_TRUE(allstavesempty(score, 2, 1));
}

TEST_F(Emptystaves, DeletionKeepsLoneStavesAndHalfEmptyBraceGroups)
{
    // System 1: S1, piano S2+S3 (braced), S4.  System 2: S5 alone.
    build({true, true, true, false, false});
    // The brace flag sits on the upper stave of the pair only, which is why stave 2 starts a group
    // and stave 3 does not.
    score.staves[2]->brace = true;
    addnote(*score.staves[1], 100, 0);
    addnote(*score.staves[3], 100, 0);
    EXPECT_TRUE(bracegroupstart(score, 2));
    EXPECT_FALSE(bracegroupstart(score, 3));
    // Three staves are empty but only S4 goes: S2 is kept by the note in its brace partner S3, and
    // S5 is the only stave of its system.
    EXPECT_EQ(deleteemptystaves(score, 1, score.stavecount, true), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"S1", "S2", "S3", "S5"}));
    ASSERT_EQ(progress.messages.size(), 1u);
    EXPECT_EQ(progress.messages[0].heading, "Deleting empty staves");
    EXPECT_EQ(progress.messages[0].text, "One empty stave found and removed.");

    score.staves[3]->nobj = 0; // the whole piano group is empty now
    EXPECT_EQ(deleteemptystaves(score, 1, score.stavecount, false), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"S1", "S5"}));
    // S1 was joined to the staves just deleted. With the flag still set it would take S5 into its
    // system, and S5 would no longer count as a lone stave.
    EXPECT_FALSE(score.staves[1]->join);
    EXPECT_EQ(deleteemptystaves(score, 1, score.stavecount, true), 0);
    EXPECT_EQ(progress.messages.back().text, "No empty staves found. No action taken");

    // An empty piano pair that is a whole system stays, as a lone stave does.
    build({true, false});
    // S1 and S5 are still in the score, so the new pair is staves 3 and 4.
    score.staves[3]->brace = true;
    EXPECT_EQ(deleteemptystaves(score, 1, score.stavecount, false), 0);
    EXPECT_EQ(score.stavecount, 4);
}

TEST_F(Emptystaves, OneStaveScoreUsesTheTerminology)
{
    build({false});
    // This language says "staff" where the messages tested above say "stave".
    language = 1;
    EXPECT_EQ(deleteemptystaves(score, 1, 1, true), 0);
    ASSERT_EQ(progress.messages.size(), 1u);
    EXPECT_EQ(progress.messages[0].text, "Only one staff exists: nothing to do.");
}

// The first number free within the stave's own system: a later system's
// second violin is "(2)" again.
TEST_F(Emptystaves, RepeatedNamesGetTheFirstFreeNumber)
{
    build({true, true, false, true, false});
    for (int s : {1, 2, 4}) score.staves[s]->sname = "Violin";
    // Case is ignored when names are compared, so this name occupies number 2 and the second
    // Violin becomes "(3)". Stave 5 likewise clashes with stave 4 but keeps its own lower case.
    score.staves[3]->sname = "VIOLIN (2)";
    score.staves[5]->sname = "violin";
    EXPECT_EQ(uniquestavenames(score, 1, score.stavecount), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Violin", "Violin (3)", "VIOLIN (2)", "Violin", "violin (2)"}));
}

TEST_F(Emptystaves, FindingStavesByExactName)
{
    build({false, false, false, false});
    score.staves[1]->sname = "Horn";
    score.staves[3]->sname = "Horn";
    score.staves[4]->sname = "horn";
    // The searches before and after leave out the given stave, while findstavefrom includes it.
    // Case matters here, and 0 means not found.
    EXPECT_EQ(findstavebefore(score, 3, "Horn"), 1);
    EXPECT_EQ(findstaveafter(score, 3, "Horn"), 0);
    EXPECT_EQ(findstavefrom(score, 3, "Horn"), 3);
    EXPECT_EQ(findstavefrom(score, 2, "horn"), 4);
    EXPECT_EQ(findstavebefore(score, 1, "Horn"), 0);
}

TEST_F(Emptystaves, SystemGapAveragesGapsOnOnePage)
{
    build({false});
    // A single system has no gap to measure, so a default comes back.
    EXPECT_EQ(systemgap(score, 1, score.stavecount), 30);
    // Systems [1], [2, 3], [4] with extents set by hand: gaps 20 and 35;
    // the 5 inside the second system does not count.
    build({true, false, false});
    const int32_t extents[4][2] = {{60, 140}, {160, 240}, {245, 300}, {335, 400}};
    for (int s = 1; s <= 4; ++s) {
        score.staves[s]->miny = extents[s - 1][0];
        score.staves[s]->maxy = extents[s - 1][1];
    }
    EXPECT_EQ(systemgap(score, 1, score.stavecount), 28); // 27.5 to even
    // Stopping at stave 3 leaves only the gap from 140 to 160.
    EXPECT_EQ(systemgap(score, 1, 3), 20);
    // The gap of 35 now lies across a page break and drops out of the average.
    score.staves[4]->pagen = 2;
    EXPECT_EQ(systemgap(score, 1, score.stavecount), 20);
}

TEST_F(Emptystaves, AddedStavesTakeTheModelSystemsDistances)
{
    // Model: 3 staves 50 and 70 apart. Later: 3 staves, the middle one added.
    build({true, true, false, true, true, false});
    score.staves[1]->sy = 100;
    score.staves[2]->sy = 150;
    score.staves[3]->sy = 220;
    score.staves[4]->sy = 400;
    score.staves[5]->sy = 500;
    score.staves[6]->sy = 600;
    // No stave of this system is marked as added, so its spacing stays.
    EXPECT_FALSE(spaceaddedstaves(score, 4));
    EXPECT_EQ(score.staves[5]->sy, 500);
    score.staves[5]->addedstave = true;
    // The top stave stays at 400 and the model's distances are added below it: 400 + 50 = 450,
    // then 450 + 70 = 520.
    EXPECT_TRUE(spaceaddedstaves(score, 5));
    EXPECT_EQ(score.staves[5]->sy, 450);
    EXPECT_EQ(score.staves[6]->sy, 520);
    EXPECT_FALSE(spaceaddedstaves(score, 1));
}

TEST_F(Emptystaves, ManyMissingStavesShowProgress)
{
    // A first system of three staves and eleven one-stave systems: 22 missing.
    build({true, true, false});
    score.staves[2]->sname = "B";
    score.staves[3]->sname = "C";
    for (int i = 0; i < 11; ++i) {
        Tstaverecord &st = addstave(false);
        st.sname = "S1";
        st.pagen = 1;
        computestaveextents(score, st);
    }
    // Each of the eleven later systems lacks B and C, giving 22 new staves on top of the 14
    // present.
    EXPECT_EQ(insertstaves(doc, session, 1, score.stavecount, {"S1", "B", "C"}), 22);
    EXPECT_EQ(score.stavecount, 36);
    EXPECT_EQ(progress.captions, std::vector<std::string>{"Inserting staves"});
    ASSERT_EQ(progress.positions.size(), 12u);
    EXPECT_EQ(progress.positions.front(), 0);
    EXPECT_EQ(progress.positions.back(), 100);
    // The first system is already complete, so the first text names system 2.
    EXPECT_EQ(progress.texts.front(), "Inserting staves in system 2 of 12.");
    EXPECT_EQ(progress.hidden, 1);
}

} // namespace
