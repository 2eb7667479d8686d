/*
 * Checks the session's list of selected objects, which stores stave and object numbers rather than
 * the objects themselves. Entries are added, removed, sorted and extended to chords or beam
 * groups, and the recording links show what the window is told. Because entries are only numbers,
 * they can go stale when a stave is compacted or removed, and lookups then have to answer with
 * nothing. The fixture resets the model helpers after the base set-up and gives each test three
 * empty staves.
 */
#include "model/compact.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/session.h"
#include "scorebuilder.h"

#include <utility>

namespace {

using svtest::ScoreTest;

// Flattens the list into pairs so that contents and order are compared in one assertion. It reads
// entries 1 to selectioncount, as entry 0 is unused.
std::vector<std::pair<int, int>> entries(const Tsession &session)
{
    std::vector<std::pair<int, int>> v;
    for (int i = 1; i <= session.selectioncount; ++i) v.emplace_back(session.selection[i].stave, session.selection[i].object);
    return v;
}

class Selection : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        sv::resetmodelhelpers(session);
        addstave();
        addstave();
        addstave();
    }
};

TEST_F(Selection, GetobjectCopiesOnlyObjectsThatExist)
{
    sv::Tobjectrecord &n = addnote(*score.staves[2], 300, 4);
    n.note.dots = 1;
    add(*score.staves[0], sv::okheadertext, 50);
    sv::Tobjectrecord buffer;
    ASSERT_TRUE(sv::getobject(score, 2, 1, buffer));
    EXPECT_EQ(buffer.typ, sv::oknote);
    EXPECT_EQ(buffer.x, 300);
    EXPECT_EQ(buffer.note.dots, 1);
    EXPECT_TRUE(sv::getobject(score, 0, 1, buffer)); // header and footer stave
    EXPECT_EQ(buffer.typ, sv::okheadertext);

    // In turn: object 0, an object past the stave's last, a stave past the third, a negative
    // stave, and a number beyond the object slots.
    for (auto [s, k] : {std::pair{2, 0}, {2, 2}, {4, 1}, {-1, 1}, {2, 251}}) {
        // The buffer is given a real kind before each call, to prove that a failed lookup blanks
        // it rather than leaving the previous object there.
        buffer.typ = sv::oknote;
        EXPECT_FALSE(sv::getobject(score, s, k, buffer)) << s << "," << k;
        EXPECT_EQ(buffer.typ, sv::oknothing);
    }

    session.focusstave = 2;
    session.focusobject = 1;
    EXPECT_TRUE(sv::getfocusobject(score, session, buffer));
    EXPECT_EQ(buffer.x, 300);
    // A focus object of -1 means none, even though the focus stave is still set.
    session.focusobject = -1;
    EXPECT_FALSE(sv::getfocusobject(score, session, buffer));
}

TEST_F(Selection, SelectingTwiceKeepsOneEntryAndRemovalTellsTheWindow)
{
    sv::selectobject(session, 1, 5);
    sv::selectobject(session, 2, 7);
    sv::selectobject(session, 1, 5);
    EXPECT_EQ(entries(session), (std::vector<std::pair<int, int>>{{1, 5}, {2, 7}}));
    EXPECT_TRUE(sv::isselected(session, 2, 7));
    EXPECT_EQ(sv::selectionindex(session, 2, 7), 2);
    EXPECT_EQ(sv::selectionindex(session, 2, 5), 0);

    // Not listed: the list stays, the tool status is still refreshed.
    sv::deselectobject(session, 3, 1);
    EXPECT_EQ(session.selectioncount, 2);
    EXPECT_EQ(links.toolstatuses, 1);
    EXPECT_EQ(links.selectioncounts, 0);

    sv::deselectobject(session, 1, 5);
    EXPECT_EQ(entries(session), (std::vector<std::pair<int, int>>{{2, 7}}));
    // The count is reported only when an entry really went, unlike the tool status, which was
    // refreshed for the unlisted object too.
    EXPECT_EQ(links.selectioncounts, 1);
    EXPECT_TRUE(links.modes.empty());

    // Positions 0 and beyond the count are ignored.
    sv::removeselectionentry(session, 0);
    sv::removeselectionentry(session, 2); // past the count
    EXPECT_EQ(session.selectioncount, 1);
    sv::removeselectionentry(session, 1);
    EXPECT_EQ(session.selectioncount, 0);
    EXPECT_EQ(links.modes, (std::vector<int>{1})); // back to music mode
}

TEST_F(Selection, ArrayStartsWithAThousandEntriesAndGrowsByFiveHundred)
{
    EXPECT_EQ(session.selection.size(), 1000u);
    // The entries run through objects 1 to 250 of each stave and stop at stave 4, object 249, so
    // the next one added is new. Selecting does not look at the score, which is why stave 4 need
    // not exist.
    for (int i = 0; i < 999; ++i) sv::selectobject(session, 1 + i / 250, 1 + i % 250);
    EXPECT_EQ(session.selectioncount, 999);
    EXPECT_EQ(session.selection.size(), 1000u);
    // Entry 1000 does not fit an array whose last index is 999, so 500 places are added.
    sv::selectobject(session, 4, 250);
    EXPECT_EQ(session.selectioncount, 1000);
    EXPECT_EQ(session.selection.size(), 1500u);
    EXPECT_EQ(sv::selectionindex(session, 4, 250), 1000);
    // Entry 0 is never used.
    EXPECT_EQ(session.selection[0].stave, 0);

    // A tool that shortened the array still gets room on the next append.
    session.selection.resize(3);
    // Two entries fill indices 1 and 2 of the three places; the third needs index 3, and 3 + 500
    // gives 503.
    session.selectioncount = 2;
    sv::selectobject(session, 1, 200);
    EXPECT_EQ(session.selectioncount, 3);
    EXPECT_EQ(session.selection.size(), 503u);
}

TEST_F(Selection, SortByXInterleavesStavesAndDropsAdjacentDuplicates)
{
    addnote(*score.staves[1], 200, 0); // (1,1) x 200
    addnote(*score.staves[3], 100, 0); // (3,1) x 100
    addnote(*score.staves[2], 150, 0); // (2,1) x 150
    addnote(*score.staves[2], 100, 0); // (2,2) x 100
    sv::selectobject(session, 1, 1);
    sv::selectobject(session, 3, 1);
    sv::selectobject(session, 2, 1);
    sv::selectobject(session, 2, 2);
    // A tool writing entries directly may leave a duplicate.
    session.selectioncount = 5;
    session.selection[5] = sv::Tselectionentry{2, 1, 0};

    // Sorting by x brings the two entries for (2,1) together at 150, and one is dropped. The two
    // objects at x 100 stay in the order they were listed.
    sv::sortselection(score, session);
    EXPECT_EQ(entries(session), (std::vector<std::pair<int, int>>{{3, 1}, {2, 2}, {2, 1}, {1, 1}}));

    // Within a stave the order is by x, not by object number: object 2 of stave 2 stands at 100
    // and comes before object 1 at 150.
    sv::sortselectionbystave(score, session);
    EXPECT_EQ(entries(session), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(sv::selectionentrybefore(score, session, 1, 2));
    EXPECT_TRUE(sv::selectionentrybefore(score, session, 2, 3));
    EXPECT_FALSE(sv::selectionentrybefore(score, session, 3, 2));
    EXPECT_EQ(sv::selectionentryx(score, session, 2), 100);

    uint16_t lo = 0, hi = 0;
    sv::selectionstaverange(session, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    sv::clearselection(session);
    sv::selectionstaverange(session, lo, hi);
    // An empty selection gives a low end above the high end, so a loop from lo to hi does nothing.
    EXPECT_EQ(lo, 10000);
    EXPECT_EQ(hi, 0);
}

TEST_F(Selection, ChordExtentTakesOneVoiceAndBeamExtentTheWholeGroup)
{
    sv::Tstaverecord &st = *score.staves[1];
    // A beamed group of three stem-up quaver chords, and a second voice.
    addnote(st, 100, 0, 4).note.s = 0;  // 1
    addnote(st, 100, 2, 4).note.s = 0;  // 2
    addnote(st, 100, 4, 4).note.s = 0;  // 3
    addnote(st, 100, -4, 3).note.s = 1; // 4: other voice
    addnote(st, 130, 1, 4).note.s = 0;  // 5
    addnote(st, 160, 2, 4).note.s = 0;  // 6
    addnote(st, 160, 5, 4).note.s = 0;  // 7
    addnote(st, 190, 2, 4).note.s = 0;  // 8: not beamed
    // Only one note of each chord carries the beam links, here 1 to 5 to 6. Notes 2, 3 and 7
    // belong to the group only through their chords.
    st.objects[1].note.b_rt = 5;
    st.objects[5].note.b_lf = 1;
    st.objects[5].note.b_rt = 6;
    st.objects[6].note.b_lf = 5;

    // The last two arguments are the action, 1 to select and 0 to deselect, and the extent: 0 for
    // the object alone, 1 for its chord, 2 for its beam group.
    sv::changeselection(score, session, 1, 2, 1, 1);
    // Object 4 shares the x but has a different s, so it is left out.
    EXPECT_EQ(entries(session), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}}));
    EXPECT_GT(links.toolstatuses, 0);

    sv::clearselection(session);
    // Note 7 has no beam link of its own, so the walk has to find note 6 in its chord first and
    // then go back through 5 to 1.
    sv::changeselection(score, session, 1, 7, 1, 2); // from the group's last chord
    EXPECT_EQ(entries(session), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {1, 5}, {1, 6}, {1, 7}}));

    sv::changeselection(score, session, 1, 5, 0, 2);
    EXPECT_EQ(session.selectioncount, 0);
    EXPECT_EQ(links.modes.back(), 1);
}

TEST_F(Selection, BeamWalkStopsWhereTheBeamLeavesTheStave)
{
    sv::Tstaverecord &st = *score.staves[2];
    addnote(st, 100, 0, 4); // 1: left partner on stave 1
    addnote(st, 130, 0, 4); // 2
    addnote(st, 160, 0, 4); // 3: right partner on stave 3
    addnote(st, 190, 0, 4); // 4
    st.objects[1].note.b_lf = 9;
    // With this flag the left link counts objects on the stave above, so the 9 must not be
    // followed on this stave.
    st.objects[1].note.b_bup = true;
    st.objects[1].note.b_rt = 2;
    st.objects[2].note.b_lf = 1;
    st.objects[2].note.b_rt = 3;
    st.objects[3].note.b_lf = 2;
    st.objects[3].note.b_rt = 4;
    // With this flag the right link, 4, means an object on the stave below. Object 4 of this stave
    // stays out although it links back to 3.
    st.objects[3].note.bodn = true;
    st.objects[4].note.b_lf = 3; // a stale back link
    sv::changeselection(score, session, 2, 2, 1, 2);
    EXPECT_EQ(entries(session), (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 3}}));

    // A looping chain still ends.
    st.objects[3].note.bodn = false;
    // The links now run 1, 2, 3, 4 and back to 1; the walk has to stop after taking each note
    // once.
    st.objects[4].note.b_rt = 1;
    sv::clearselection(session);
    sv::changeselection(score, session, 2, 2, 1, 2);
    EXPECT_EQ(session.selectioncount, 4);
}

TEST_F(Selection, AdditionWithOneEntryTakesItAsTheInsertTemplate)
{
    addnote(*score.staves[1], 100, 3, 5);
    addnote(*score.staves[1], 200, 1, 2);
    sv::selectobject(session, 1, 1);
    // The template comes from the entry selected before the call, whose d is 5, not from the note
    // being added, whose d is 2.
    sv::changeselection(score, session, 1, 2, 1, 0);
    EXPECT_EQ(session.inserttemplate.typ, sv::oknote);
    EXPECT_EQ(session.inserttemplate.note.d, 5);
    EXPECT_EQ(session.selectioncount, 2);
}

TEST_F(Selection, EntriesGoStaleOnCompactionAndReadAsNothing)
{
    sv::Tstaverecord &st = *score.staves[1];
    addnote(st, 100, 0);
    addnote(st, 200, 0);
    sv::selectobject(session, 1, 2);
    // Compaction drops this object and moves the note at x 200 into slot 1, so the entry for
    // object 2 points past the last one.
    st.objects[1].typ = sv::oknothing;
    sv::compactstave(score, session, 1, false);
    ASSERT_EQ(st.nobj, 1);
    // Still listed, now naming nothing.
    EXPECT_EQ(session.selectioncount, 1);
    sv::Tobjectrecord buffer;
    EXPECT_FALSE(sv::getselectedobject(score, session, 1, buffer));
    EXPECT_EQ(buffer.typ, sv::oknothing);
    // A stale entry has no position to report and reads as x 0.
    EXPECT_EQ(sv::selectionentryx(score, session, 1), 0);
    // A deleted stave as well.
    sv::selectobject(session, 3, 1);
    // The entry for stave 3 outlives the stave, and looking it up must fail rather than reach into
    // the emptied place.
    sv::removestaverecord(score, 3);
    EXPECT_FALSE(sv::getselectedobject(score, session, 2, buffer));
    EXPECT_FALSE(sv::getselectedobject(score, session, 3, buffer)); // past the count
}

TEST_F(Selection, ClearblockResetsTheBlockButNotTheSelection)
{
    sv::selectobject(session, 1, 1);
    // Points and stave numbers are all set to non-zero values, so that a field left out of the
    // reset is seen.
    session.block.start = QPoint(3, 4);
    session.block.dragend = QPoint(5, 6);
    session.block.firststave = 2;
    session.block.targetlaststave = 7;
    sv::clearblock(session);
    EXPECT_EQ(session.block.start, QPoint(0, 0));
    EXPECT_EQ(session.block.dragend, QPoint(0, 0));
    EXPECT_EQ(session.block.firststave, 0);
    EXPECT_EQ(session.block.targetlaststave, 0);
    EXPECT_EQ(session.selectioncount, 1);
}

} // namespace
