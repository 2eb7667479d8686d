#include "model/chordsets.h"
#include "scorebuilder.h"

namespace {

using svtest::ScoreTest;

std::vector<int> members(const sv::Tobjectset &set)
{
    std::vector<int> v;
    for (int i = 0; i < 256; ++i)
        if (set[i]) v.push_back(i);
    return v;
}

class ChordSets : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        sv::Tstaverecord &st = addstave();
        addnote(st, 100, 0, 3).note.s = 0;   // 1: crotchet, up
        addnote(st, 100, 2, 4).note.s = 0;   // 2: quaver, up
        addnote(st, 100, -3, 2).note.s = 1;  // 3: minim, down
        addnote(st, 100, 4).note.rest = true; // 4: rest at the chord's x
        addnote(st, 105, 1).note.s = 0;      // 5: near, not at
        addnote(st, 111, 1);                 // 6: just outside "near"
        add(st, sv::okbarline, 100);         // 7: not a note
        addnote(st, 90, 0);                  // 8: exactly 10 to the left
    }
};

TEST_F(ChordSets, EachQueryTakesItsOwnObjects)
{
    sv::Tobjectset set;
    set.set(200); // stale bits must go
    sv::notesatx(sv::thescore, 1, 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{1, 2, 3}));
    sv::notesatxrecord(*sv::thescore.staves[1], 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{1, 2, 3}));
    sv::restsatx(sv::thescore, 1, 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{4}));
    sv::notesnearx(*sv::thescore.staves[1], 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{1, 2, 3, 5, 8}));
    sv::notesatxstem(sv::thescore, 1, 100, 0, set);
    EXPECT_EQ(members(set), (std::vector<int>{1, 2}));
    sv::notesatxstemrecord(*sv::thescore.staves[1], 100, 1, set);
    EXPECT_EQ(members(set), (std::vector<int>{3}));
    sv::notesatxstep(sv::thescore, 1, 100, 2, set);
    EXPECT_EQ(members(set), (std::vector<int>{2}));
    sv::notesatxdurations(1, 100, (1 << 2) | (1 << 4), set);
    EXPECT_EQ(members(set), (std::vector<int>{2, 3}));
}

TEST_F(ChordSets, StavesOutsideTheTableAndObjectsPastNobjGiveNothing)
{
    sv::Tobjectset set;
    sv::notesatxstep(sv::thescore, 0, 100, 0, set);
    EXPECT_TRUE(set.none());
    sv::notesatx(sv::thescore, 2, 100, set);
    EXPECT_TRUE(set.none());
    sv::thescore.staves[1]->nobj = 1;
    sv::notesatx(sv::thescore, 1, 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{1}));
    // A duration code beyond the 16-bit set never matches.
    sv::thescore.staves[1]->objects[1].note.d = 16;
    sv::notesatxdurations(1, 100, 0xFFFF, set);
    EXPECT_TRUE(set.none());
}

} // namespace
