/*
 * Checks the queries that gather a stave's notes or rests around an x into a set of slot numbers,
 * some narrowed by stem, step or duration. The fixture fills one stave, and the tests expect its
 * slot numbers back, so the order in which it adds objects matters. The last test holds the chord
 * list of a whole stave against the query for a single x.
 */
#include "model/chordsets.h"
#include "scorebuilder.h"

namespace {

using svtest::ScoreTest;

std::vector<int> members(const sv::Tobjectset &set)
{
    std::vector<int> v;
    // Slot 0 is scanned too, so a stray bit there would fail the comparison.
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
    sv::notesatx(score, 1, 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{1, 2, 3}));
    sv::notesatxrecord(*score.staves[1], 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{1, 2, 3}));
    sv::restsatx(score, 1, 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{4}));
    // Near takes in a distance of 10 but not 11: x 90 and 105 count, 111 does not.
    sv::notesnearx(*score.staves[1], 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{1, 2, 3, 5, 8}));
    sv::notesatxstem(score, 1, 100, 0, set);
    EXPECT_EQ(members(set), (std::vector<int>{1, 2}));
    sv::notesatxstemrecord(*score.staves[1], 100, 1, set);
    EXPECT_EQ(members(set), (std::vector<int>{3}));
    sv::notesatxstep(score, 1, 100, 2, set);
    EXPECT_EQ(members(set), (std::vector<int>{2}));
    // Bit d of the mask admits duration code d: bits 2 and 4 take the minim and the quaver and
    // leave out the crotchet, code 3.
    sv::notesatxdurations(score, 1, 100, (1 << 2) | (1 << 4), set);
    EXPECT_EQ(members(set), (std::vector<int>{2, 3}));
}

TEST_F(ChordSets, StavesOutsideTheTableAndObjectsPastNobjGiveNothing)
{
    sv::Tobjectset set;
    sv::notesatxstep(score, 0, 100, 0, set);
    EXPECT_TRUE(set.none());
    sv::notesatx(score, 2, 100, set);
    EXPECT_TRUE(set.none());
    // Slots 2 and 3 still hold notes at x 100; only the lowered count hides them.
    score.staves[1]->nobj = 1;
    sv::notesatx(score, 1, 100, set);
    EXPECT_EQ(members(set), (std::vector<int>{1}));
    // A duration code beyond the 16-bit set never matches.
    score.staves[1]->objects[1].note.d = 16;
    sv::notesatxdurations(score, 1, 100, 0xFFFF, set);
    EXPECT_TRUE(set.none());
}

TEST_F(ChordSets, StaveChordsAreTheSetsAtEachXInOrder)
{
    sv::Tstaverecord &st = *score.staves[1];
    addnote(st, 100, -5).note.s = 1; // 9: joins the chord after other x
    addnote(st, -20, 0);             // 10: left of the stave's start
    const std::vector<std::pair<int32_t, std::vector<int>>> expected = {
        {-20, {10}}, {90, {8}}, {100, {1, 2, 3, 9}}, {105, {5}}, {111, {6}}};
    const std::vector<sv::Tchord> chords = sv::stavechords(st);
    // Must stop the test on a mismatch, since the loop indexes both lists by the same k.
    ASSERT_EQ(chords.size(), expected.size());
    for (size_t k = 0; k < chords.size(); ++k) {
        EXPECT_EQ(chords[k].x, expected[k].first);
        EXPECT_EQ(members(chords[k].notes), expected[k].second) << "x " << expected[k].first;
        sv::Tobjectset set;
        sv::notesatxrecord(st, chords[k].x, set);
        EXPECT_EQ(chords[k].notes, set);
    }
    // Only slots up to nobj count; a stave of rests has no chords.
    st.nobj = 4;
    // Slots 1 to 4 all lie at x 100 and slot 4 is a rest, so one chord of three notes remains.
    ASSERT_EQ(sv::stavechords(st).size(), 1u);
    EXPECT_EQ(members(sv::stavechords(st)[0].notes), (std::vector<int>{1, 2, 3}));
    for (int i = 1; i <= 4; ++i) st.objects[i].note.rest = true;
    EXPECT_TRUE(sv::stavechords(st).empty());
}

} // namespace
