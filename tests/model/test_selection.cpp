#include "model/compact.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/session.h"
#include "scorebuilder.h"

#include <utility>

namespace {

using svtest::ScoreTest;

std::vector<std::pair<int, int>> entries()
{
    std::vector<std::pair<int, int>> v;
    for (int i = 1; i <= sv::thesession.selectioncount; ++i) v.emplace_back(sv::thesession.selection[i].stave, sv::thesession.selection[i].object);
    return v;
}

class Selection : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        sv::resetmodelhelpers(sv::thesession);
        addstave();
        addstave();
        addstave();
    }
};

TEST_F(Selection, GetobjectCopiesOnlyObjectsThatExist)
{
    sv::Tobjectrecord &n = addnote(*sv::thescore.staves[2], 300, 4);
    n.note.dots = 1;
    add(*sv::thescore.staves[0], sv::okheadertext, 50);
    sv::Tobjectrecord buffer;
    ASSERT_TRUE(sv::getobject(sv::thescore, 2, 1, buffer));
    EXPECT_EQ(buffer.typ, sv::oknote);
    EXPECT_EQ(buffer.x, 300);
    EXPECT_EQ(buffer.note.dots, 1);
    EXPECT_TRUE(sv::getobject(sv::thescore, 0, 1, buffer)); // header and footer stave
    EXPECT_EQ(buffer.typ, sv::okheadertext);

    for (auto [s, k] : {std::pair{2, 0}, {2, 2}, {4, 1}, {-1, 1}, {2, 251}}) {
        buffer.typ = sv::oknote;
        EXPECT_FALSE(sv::getobject(sv::thescore, s, k, buffer)) << s << "," << k;
        EXPECT_EQ(buffer.typ, sv::oknothing);
    }

    sv::thesession.focusstave = 2;
    sv::thesession.focusobject = 1;
    EXPECT_TRUE(sv::getfocusobject(sv::thescore, sv::thesession, buffer));
    EXPECT_EQ(buffer.x, 300);
    sv::thesession.focusobject = -1;
    EXPECT_FALSE(sv::getfocusobject(sv::thescore, sv::thesession, buffer));
}

TEST_F(Selection, SelectingTwiceKeepsOneEntryAndRemovalTellsTheWindow)
{
    sv::selectobject(sv::thesession, 1, 5);
    sv::selectobject(sv::thesession, 2, 7);
    sv::selectobject(sv::thesession, 1, 5);
    EXPECT_EQ(entries(), (std::vector<std::pair<int, int>>{{1, 5}, {2, 7}}));
    EXPECT_TRUE(sv::isselected(sv::thesession, 2, 7));
    EXPECT_EQ(sv::selectionindex(sv::thesession, 2, 7), 2);
    EXPECT_EQ(sv::selectionindex(sv::thesession, 2, 5), 0);

    // Not listed: the list stays, the tool status is still refreshed.
    sv::deselectobject(sv::thesession, 3, 1);
    EXPECT_EQ(sv::thesession.selectioncount, 2);
    EXPECT_EQ(links.toolstatuses, 1);
    EXPECT_EQ(links.selectioncounts, 0);

    sv::deselectobject(sv::thesession, 1, 5);
    EXPECT_EQ(entries(), (std::vector<std::pair<int, int>>{{2, 7}}));
    EXPECT_EQ(links.selectioncounts, 1);
    EXPECT_TRUE(links.modes.empty());

    sv::removeselectionentry(sv::thesession, 0);
    sv::removeselectionentry(sv::thesession, 2); // past the count
    EXPECT_EQ(sv::thesession.selectioncount, 1);
    sv::removeselectionentry(sv::thesession, 1);
    EXPECT_EQ(sv::thesession.selectioncount, 0);
    EXPECT_EQ(links.modes, (std::vector<int>{1})); // back to music mode
}

TEST_F(Selection, ArrayStartsWithAThousandEntriesAndGrowsByFiveHundred)
{
    EXPECT_EQ(sv::thesession.selection.size(), 1000u);
    for (int i = 0; i < 999; ++i) sv::selectobject(sv::thesession, 1 + i / 250, 1 + i % 250);
    EXPECT_EQ(sv::thesession.selectioncount, 999);
    EXPECT_EQ(sv::thesession.selection.size(), 1000u);
    sv::selectobject(sv::thesession, 4, 250);
    EXPECT_EQ(sv::thesession.selectioncount, 1000);
    EXPECT_EQ(sv::thesession.selection.size(), 1500u);
    EXPECT_EQ(sv::selectionindex(sv::thesession, 4, 250), 1000);
    // Entry 0 is never used.
    EXPECT_EQ(sv::thesession.selection[0].stave, 0);

    // A tool that shortened the array still gets room on the next append.
    sv::thesession.selection.resize(3);
    sv::thesession.selectioncount = 2;
    sv::selectobject(sv::thesession, 1, 200);
    EXPECT_EQ(sv::thesession.selectioncount, 3);
    EXPECT_EQ(sv::thesession.selection.size(), 503u);
}

TEST_F(Selection, SortByXInterleavesStavesAndDropsAdjacentDuplicates)
{
    addnote(*sv::thescore.staves[1], 200, 0); // (1,1) x 200
    addnote(*sv::thescore.staves[3], 100, 0); // (3,1) x 100
    addnote(*sv::thescore.staves[2], 150, 0); // (2,1) x 150
    addnote(*sv::thescore.staves[2], 100, 0); // (2,2) x 100
    sv::selectobject(sv::thesession, 1, 1);
    sv::selectobject(sv::thesession, 3, 1);
    sv::selectobject(sv::thesession, 2, 1);
    sv::selectobject(sv::thesession, 2, 2);
    // A tool writing entries directly may leave a duplicate.
    sv::thesession.selectioncount = 5;
    sv::thesession.selection[5] = sv::Tselectionentry{2, 1, 0};

    sv::sortselection(sv::thescore, sv::thesession);
    EXPECT_EQ(entries(), (std::vector<std::pair<int, int>>{{3, 1}, {2, 2}, {2, 1}, {1, 1}}));

    sv::sortselectionbystave(sv::thescore, sv::thesession);
    EXPECT_EQ(entries(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(sv::selectionentrybefore(sv::thescore, sv::thesession, 1, 2));
    EXPECT_TRUE(sv::selectionentrybefore(sv::thescore, sv::thesession, 2, 3));
    EXPECT_FALSE(sv::selectionentrybefore(sv::thescore, sv::thesession, 3, 2));
    EXPECT_EQ(sv::selectionentryx(sv::thescore, sv::thesession, 2), 100);

    uint16_t lo = 0, hi = 0;
    sv::selectionstaverange(sv::thesession, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    sv::clearselection(sv::thesession);
    sv::selectionstaverange(sv::thesession, lo, hi);
    EXPECT_EQ(lo, 10000);
    EXPECT_EQ(hi, 0);
}

TEST_F(Selection, ChordExtentTakesOneVoiceAndBeamExtentTheWholeGroup)
{
    sv::Tstaverecord &st = *sv::thescore.staves[1];
    // A beamed group of three stem-up quaver chords, and a second voice.
    addnote(st, 100, 0, 4).note.s = 0;  // 1
    addnote(st, 100, 2, 4).note.s = 0;  // 2
    addnote(st, 100, 4, 4).note.s = 0;  // 3
    addnote(st, 100, -4, 3).note.s = 1; // 4: other voice
    addnote(st, 130, 1, 4).note.s = 0;  // 5
    addnote(st, 160, 2, 4).note.s = 0;  // 6
    addnote(st, 160, 5, 4).note.s = 0;  // 7
    addnote(st, 190, 2, 4).note.s = 0;  // 8: not beamed
    st.objects[1].note.b_rt = 5;
    st.objects[5].note.b_lf = 1;
    st.objects[5].note.b_rt = 6;
    st.objects[6].note.b_lf = 5;

    sv::changeselection(sv::thescore, sv::thesession, 1, 2, 1, 1);
    EXPECT_EQ(entries(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}}));
    EXPECT_GT(links.toolstatuses, 0);

    sv::clearselection(sv::thesession);
    sv::changeselection(sv::thescore, sv::thesession, 1, 7, 1, 2); // from the group's last chord
    EXPECT_EQ(entries(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {1, 5}, {1, 6}, {1, 7}}));

    sv::changeselection(sv::thescore, sv::thesession, 1, 5, 0, 2);
    EXPECT_EQ(sv::thesession.selectioncount, 0);
    EXPECT_EQ(links.modes.back(), 1);
}

TEST_F(Selection, BeamWalkStopsWhereTheBeamLeavesTheStave)
{
    sv::Tstaverecord &st = *sv::thescore.staves[2];
    addnote(st, 100, 0, 4); // 1: left partner on stave 1
    addnote(st, 130, 0, 4); // 2
    addnote(st, 160, 0, 4); // 3: right partner on stave 3
    addnote(st, 190, 0, 4); // 4
    st.objects[1].note.b_lf = 9;
    st.objects[1].note.b_bup = true;
    st.objects[1].note.b_rt = 2;
    st.objects[2].note.b_lf = 1;
    st.objects[2].note.b_rt = 3;
    st.objects[3].note.b_lf = 2;
    st.objects[3].note.b_rt = 4;
    st.objects[3].note.bodn = true;
    st.objects[4].note.b_lf = 3; // a stale back link
    sv::changeselection(sv::thescore, sv::thesession, 2, 2, 1, 2);
    EXPECT_EQ(entries(), (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 3}}));

    // A looping chain still ends.
    st.objects[3].note.bodn = false;
    st.objects[4].note.b_rt = 1;
    sv::clearselection(sv::thesession);
    sv::changeselection(sv::thescore, sv::thesession, 2, 2, 1, 2);
    EXPECT_EQ(sv::thesession.selectioncount, 4);
}

TEST_F(Selection, AdditionWithOneEntryTakesItAsTheInsertTemplate)
{
    addnote(*sv::thescore.staves[1], 100, 3, 5);
    addnote(*sv::thescore.staves[1], 200, 1, 2);
    sv::selectobject(sv::thesession, 1, 1);
    sv::changeselection(sv::thescore, sv::thesession, 1, 2, 1, 0);
    EXPECT_EQ(sv::thesession.inserttemplate.typ, sv::oknote);
    EXPECT_EQ(sv::thesession.inserttemplate.note.d, 5);
    EXPECT_EQ(sv::thesession.selectioncount, 2);
}

TEST_F(Selection, EntriesGoStaleOnCompactionAndReadAsNothing)
{
    sv::Tstaverecord &st = *sv::thescore.staves[1];
    addnote(st, 100, 0);
    addnote(st, 200, 0);
    sv::selectobject(sv::thesession, 1, 2);
    st.objects[1].typ = sv::oknothing;
    sv::compactstave(sv::thescore, sv::thesession, 1, false);
    ASSERT_EQ(st.nobj, 1);
    // Still listed, now naming nothing.
    EXPECT_EQ(sv::thesession.selectioncount, 1);
    sv::Tobjectrecord buffer;
    EXPECT_FALSE(sv::getselectedobject(sv::thescore, sv::thesession, 1, buffer));
    EXPECT_EQ(buffer.typ, sv::oknothing);
    EXPECT_EQ(sv::selectionentryx(sv::thescore, sv::thesession, 1), 0);
    // A deleted stave as well.
    sv::selectobject(sv::thesession, 3, 1);
    sv::removestaverecord(sv::thescore, 3);
    EXPECT_FALSE(sv::getselectedobject(sv::thescore, sv::thesession, 2, buffer));
    EXPECT_FALSE(sv::getselectedobject(sv::thescore, sv::thesession, 3, buffer)); // past the count
}

TEST_F(Selection, ClearblockResetsTheBlockButNotTheSelection)
{
    sv::selectobject(sv::thesession, 1, 1);
    sv::blockstart = QPoint(3, 4);
    sv::dragblockend = QPoint(5, 6);
    sv::blockfirststave = 2;
    sv::targetlaststave = 7;
    sv::clearblock();
    EXPECT_EQ(sv::blockstart, QPoint(0, 0));
    EXPECT_EQ(sv::dragblockend, QPoint(0, 0));
    EXPECT_EQ(sv::blockfirststave, 0);
    EXPECT_EQ(sv::targetlaststave, 0);
    EXPECT_EQ(sv::thesession.selectioncount, 1);
}

} // namespace
