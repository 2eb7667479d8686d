#include "model/presets.h"
#include "model/stems.h"
#include "model/timegrid.h"
#include "scorebuilder.h"

#include <vector>

namespace {

using svtest::ScoreTest;

class Stems : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        sv::initpresets();
        st = &addstave();
    }
    // An automatic-stem note.
    sv::Tobjectrecord &note(int x, int p, uint8_t d = 3)
    {
        sv::Tobjectrecord &o = addnote(*st, x, p, d);
        o.note.s = 3;
        return o;
    }
    // Beams notes a..b (consecutive indexes) into one chain.
    void beam(std::vector<int> chain)
    {
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            st->objects[chain[i]].note.b_rt = uint8_t(chain[i + 1]);
            st->objects[chain[i + 1]].note.b_lf = uint8_t(chain[i]);
        }
    }
    std::vector<int> stems() const
    {
        std::vector<int> v;
        for (int i = 1; i <= st->nobj; ++i) v.push_back(st->objects[i].note.s);
        return v;
    }
    int optimiseall()
    {
        sv::Tobjectset all;
        all.set();
        return sv::optimisenotestems(score, 1, all);
    }
    sv::Tstaverecord *st = nullptr;
};

TEST_F(Stems, SingleNotesByPosition)
{
    note(10, 0);                        // middle line: down
    note(20, -1);                       // one step below: up
    note(30, 6).note.s = 0;             // high, was up: down
    note(40, -6).note.s = 0;            // already up: no change
    note(50, 2).note.rest = true;       // rests keep theirs
    note(60, -3).note.nsize = 5;        // grace notes keep theirs
    EXPECT_EQ(optimiseall(), 3);
    EXPECT_EQ(stems(), (std::vector<int>{1, 0, 1, 0, 3, 3}));
    EXPECT_EQ(optimiseall(), 0);
}

TEST_F(Stems, OnlyTheNotesOfTheSetChange)
{
    note(10, 0).timepos = 0.0f;
    note(20, 0).timepos = 1.0f;
    add(*st, sv::okbarline, 30);
    sv::resettimegrid();
    sv::Tobjectset set;
    set.set(2);
    EXPECT_EQ(sv::optimisenotestems(score, 1, set), 1);
    EXPECT_EQ(stems(), (std::vector<int>{3, 1, 0}));
    EXPECT_EQ(sv::optimisenotestems(score, 5, set), 0); // no such stave
    // The stave's notes went to the time grid of the bar checks, with their
    // lengths; onsets come only when the grid is aligned.
    ASSERT_EQ(sv::timegridevents.size(), 2u);
    EXPECT_EQ(sv::timegridevents[1].stave, 1);
    EXPECT_EQ(sv::timegridevents[1].x, 20);
    EXPECT_DOUBLE_EQ(sv::timegridevents[1].duration, 1.0);
    EXPECT_DOUBLE_EQ(sv::timegridevents[1].time, 0.0);
    EXPECT_EQ(sv::timegridevents[1].kind, sv::gridtimed);
    EXPECT_EQ(sv::gridmark(1, 2).row, 1);
    sv::resettimegrid();
    EXPECT_TRUE(sv::timegridevents.empty());
}

TEST_F(Stems, ChordsTakeOneDirectionAndSmallNotesKeepTheirs)
{
    note(100, -5);
    note(100, 2);
    note(100, 0).note.nsize = 1; // small: keeps its automatic stem
    note(200, 4);
    note(200, -4); // highest 4 equals minus the lowest: down
    EXPECT_EQ(optimiseall(), 4);
    EXPECT_EQ(stems(), (std::vector<int>{0, 0, 3, 1, 1}));
    sv::Tobjectset set;
    set.set(1);
    set.set(2);
    EXPECT_EQ(sv::chordstemdirection(score, 1, set), 0);
}

TEST_F(Stems, TwoVoicesAtOneXStayTwoVoices)
{
    note(100, 3).note.s = 0;
    note(100, -4).note.s = 1;
    optimiseall();
    EXPECT_EQ(stems(), (std::vector<int>{0, 1}));
}

TEST_F(Stems, BeamedGroupsDecideByTheirChords)
{
    // Four quavers: two chords above the middle, two below; the tie is
    // broken by the extremes 3 and -4: up.
    note(100, 3, 4);
    note(130, 2, 4);
    note(160, -4, 4);
    note(190, -3, 4);
    beam({1, 2, 3, 4});
    sv::Tobjectset group;
    EXPECT_EQ(sv::beamgroupstems(*st, 3, group), 0);
    EXPECT_EQ(group.count(), 4u);
    EXPECT_EQ(sv::beamgroupstart(*st, 4), 1);
    EXPECT_EQ(optimiseall(), 4);
    EXPECT_EQ(stems(), (std::vector<int>{0, 0, 0, 0}));

    // Three of four chords above: down, the lone low chord included.
    st->objects[3].note.p = 1;
    st->objects[4].note.p = -6;
    EXPECT_EQ(optimiseall(), 4);
    EXPECT_EQ(stems(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(Stems, BeamedChordsMoveTogether)
{
    note(100, -1, 4); // 1 and 2: a chord carrying the beam at 1
    note(100, -5, 4);
    note(130, -2, 4); // 3
    beam({1, 3});
    EXPECT_EQ(optimiseall(), 3);
    EXPECT_EQ(stems(), (std::vector<int>{0, 0, 0}));
}

TEST_F(Stems, GroupsLeavingTheStaveOrMixingStemsAreLeftAlone)
{
    // Continues onto the next stave: stems stay, chords inside it too.
    note(100, 5, 4).note.s = 0;
    note(130, 5, 4).note.s = 0;
    note(130, 6, 4).note.s = 0;
    note(160, 5, 4).note.s = 0;
    beam({1, 2, 4});
    st->objects[4].note.b_rt = 7;
    st->objects[4].note.bodn = true;
    sv::Tobjectset group;
    sv::beamgroupstems(*st, 1, group);
    EXPECT_TRUE(group.none());
    EXPECT_EQ(optimiseall(), 0);
    EXPECT_EQ(stems(), (std::vector<int>{0, 0, 0, 0}));

    // Coming from the stave above.
    st->objects[4].note.bodn = false;
    st->objects[4].note.b_rt = 0;
    st->objects[1].note.b_lf = 3;
    st->objects[1].note.b_bup = true;
    EXPECT_EQ(sv::beamgroupstart(*st, 2), -1);
    EXPECT_EQ(optimiseall(), 0);

    // Mixed stems inside the group.
    st->objects[1].note.b_lf = 0;
    st->objects[1].note.b_bup = false;
    st->objects[2].note.s = 3;
    st->objects[3].note.s = 3;
    EXPECT_EQ(optimiseall(), 0);
    EXPECT_EQ(stems(), (std::vector<int>{0, 3, 3, 0}));
}

TEST_F(Stems, SplitChordsAreLeftAlone)
{
    sv::Tobjectrecord &a = note(100, 4);
    sv::Tobjectrecord &b = note(100, -4);
    a.note.s = 0;
    b.note.s = 0;
    a.note.splitmark = b.note.splitmark = 1;
    EXPECT_EQ(optimiseall(), 0);
    EXPECT_EQ(stems(), (std::vector<int>{0, 0}));
}

TEST_F(Stems, TiesFollowTheStems)
{
    note(100, 4);                   // 1
    note(200, 4).note.t_lf = 1;     // 2: ends a tie, will be stem down
    note(300, -4);                  // 3
    note(400, -4).note.t_lf = 3;    // 4: stem up
    st->objects[4].note.t_ov = true;
    note(500, -4).note.t_lf = 255;  // 5: tied from the previous system
    note(600, -4).note.t_lf = 3;    // 6: grace note
    st->objects[6].note.nsize = 5;
    st->objects[6].note.t_ov = true;
    optimiseall();
    EXPECT_TRUE(st->objects[2].note.t_ov);
    EXPECT_FALSE(st->objects[4].note.t_ov);
    EXPECT_FALSE(st->objects[5].note.t_ov);
    EXPECT_TRUE(st->objects[6].note.t_ov);
}

TEST_F(Stems, RangeSumsTheStavesAndRecomputesExtents)
{
    note(100, 0);
    sv::Tstaverecord &second = addstave();
    addnote(second, 100, -2).note.s = 3;
    addnote(second, 200, 12).note.s = 3;
    second.maxy = second.miny = second.sy;
    EXPECT_EQ(sv::optimisestemsrange(score, 1, 9), 3);
    EXPECT_EQ(second.objects[2].note.s, 1);
    EXPECT_LT(second.miny, second.sy - 40); // the high note widened the stave
}

TEST_F(Stems, ChordQuestions)
{
    note(100, 2).note.s = 0;               // 1
    note(100, -3).note.s = 1;              // 2
    note(100, 5).note.s = 1;               // 3: small, lower voice
    st->objects[3].note.nsize = 1;
    note(100, 0).note.rest = true;         // 4
    st->objects[1].note.s = 1;             // only the small note differs now...
    st->objects[3].note.s = 0;
    EXPECT_FALSE(sv::twopartsat(score, 1, 100, false));
    EXPECT_TRUE(sv::twopartsat(score, 1, 100, true));
    st->objects[1].note.s = 0;
    EXPECT_TRUE(sv::twopartsat(score, 1, 100, false));
    EXPECT_FALSE(sv::twopartsat(score, 1, 101, true));

    EXPECT_TRUE(sv::islowestofchord(score, 1, 2));
    EXPECT_FALSE(sv::islowestofchord(score, 1, 1));
    EXPECT_TRUE(sv::ishighestofchord(score, 1, 3));
    EXPECT_FALSE(sv::ishighestofchord(score, 1, 4)); // a rest is no note

    st->objects[2].note.showtail = true;
    EXPECT_EQ(sv::chordtailnote(score, 1, 2), 2);
    EXPECT_EQ(sv::chordtailnote(score, 1, 1), 0); // the other voice

    st->objects[1].note.btrem = true;
    st->objects[1].note.tbars = 3;
    EXPECT_EQ(sv::chordtremolobars(score, 1, 1), 0); // no beam link
    st->objects[1].note.b_rt = 9;
    EXPECT_EQ(sv::chordtremolobars(score, 1, 1), 3);
}

TEST_F(Stems, StemlessChordsGetVoicesForPlayback)
{
    for (int p : {-2, 1, 4, -1}) note(100, p).note.s = 2;
    note(200, 3).note.s = 2; // alone: lowest
    note(300, -3).note.s = 0;
    sv::splitstemlesschords(score, 1, 1);
    EXPECT_EQ(stems(), (std::vector<int>{1, 1, 0, 0, 1, 0}));
}

} // namespace
