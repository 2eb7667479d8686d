/*
 * Exercises the links that beam and tie notes together. They are slot numbers kept on both notes,
 * b_lf and b_rt for the beam, t_lf and t_rt for the tie, with 0 for none and tieacrosssystem for a
 * tie over a system break; a beam that changes stave also has a direction flag at each end.
 * Because a link is stored twice, the tests that cut one look at the partner as well. The chord
 * tests check how notes at one x share values and links, and what is summed up or collected from
 * them.
 */
#include "model/notelinks.h"

#include "model/modelhelpers.h"
#include "model/session.h"
#include "scorebuilder.h"

namespace {

using namespace sv;

struct Tieerasures : svtest::Recordinglinks {
    // Holds one entry of stave, slot and half per erasure asked for, so a test can tell a request
    // to erase from a mere change of links.
    std::vector<std::tuple<int, int, int>> erased;
    void erasetiehalf(uint16_t s, int k, int half) override { erased.emplace_back(s, k, half); }
};

class Notelinks : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        sv::installuihooks(&erasures);
    }
    void TearDown() override
    {
        session.inserting = false;
        ScoreTest::TearDown();
    }
    static Tnotedata &quaver(Tstaverecord &st, int x, int p = 0)
    {
        Tnotedata &n = addnote(st, x, p, 4).note;
        n.s = 0;
        return n;
    }
    // Writes both ends, since walks go along a beam in either direction. A positive dir means b is
    // on a stave below: bodn on the first note, b_bup on the second. A negative one is the
    // reverse, and 0 clears these flags for a beam within one stave.
    static void beam(Tstaverecord &a, int ka, Tstaverecord &b, int kb, int dir)
    {
        a.objects[ka].note.b_rt = uint8_t(kb);
        b.objects[kb].note.b_lf = uint8_t(ka);
        a.objects[ka].note.bodn = dir > 0;
        a.objects[ka].note.boup = dir < 0;
        b.objects[kb].note.b_bup = dir > 0;
        b.objects[kb].note.b_bdn = dir < 0;
    }
    Tieerasures erasures;
};

TEST_F(Notelinks, ChainWalksFollowTheBeamAcrossStaves)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave(true);
    Tstaverecord &c = addstave();
    quaver(a, 100);
    quaver(b, 150);
    quaver(c, 200);
    beam(a, 1, b, 1, +1);
    beam(b, 1, c, 1, +1);
    uint16_t lo, hi;
    chainstaverange(score, 2, 1, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(forwardbeamstave(score, 1, 1), 2);
    EXPECT_EQ(backwardbeamstave(score, 3, 1), 2);
    // Started from the last note, it marks the two before it but not the one it started from.
    tagchain(score, 3, 1, true);
    EXPECT_TRUE(a.objects[1].note.flatb);
    EXPECT_TRUE(b.objects[1].note.flatb);
    EXPECT_FALSE(c.objects[1].note.flatb);
    // A minim keeps to its stave whatever its links say.
    b.objects[1].note.d = 2;
    chainstaverange(score, 2, 1, lo, hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 2);
    // Started on stave 1, the walk still reaches stave 3 by way of the minim, so a note's length
    // does not stop a walk that merely passes through it.
    lo = hi = 2;
    chainstaverangeonstave(score, 1, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
}

TEST_F(Notelinks, LoopedChainsEnd)
{
    Tstaverecord &a = addstave();
    quaver(a, 100);
    quaver(a, 200);
    beam(a, 1, a, 2, 0);
    // Closes the beam into a ring, 1 to 2 and back to 1. A walk that simply followed links until
    // it met 0 would never return.
    a.objects[2].note.b_rt = 1;
    a.objects[1].note.b_lf = 2;
    tagchain(score, 1, 1, true);
    uint16_t lo, hi;
    chainstaverange(score, 1, 2, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 1);
}

TEST_F(Notelinks, UntieAcrossASystemBreak)
{
    Tstaverecord &first = addstave();
    Tstaverecord &second = addstave();
    first.sname = "Flute";
    // Differs in case and by a trailing blank, yet has to match the other name for the tie to find
    // its partner.
    second.sname = "flute ";
    addnote(first, 100, 3);
    addnote(first, 900, 3).note.t_rt = tieacrosssystem;
    first.objects[1].note.t_rt = 2;
    first.objects[2].note.t_lf = 1;
    addnote(second, 100, 3).note.t_lf = tieacrosssystem;
    addnote(second, 200, 3).note.t_lf = tieacrosssystem; // the last one is the partner
    uint16_t ps;
    Tnotedata copy;
    int pk;
    ASSERT_TRUE(findnextsystemtiepartner(score, 1, 2, ps, copy, pk));
    EXPECT_EQ(ps, 2);
    EXPECT_EQ(pk, 2);
    // Lets go on both sides: the tie back to slot 1 and the one across the break to slot 2 of
    // stave 2. The other note there keeps its mark, which the last step of the test relies on.
    untienote(score, 1, 2);
    EXPECT_EQ(first.objects[2].note.t_rt, 0);
    EXPECT_EQ(first.objects[2].note.t_lf, 0);
    EXPECT_EQ(first.objects[1].note.t_rt, 0);
    EXPECT_EQ(second.objects[2].note.t_lf, 0);
    EXPECT_EQ(second.objects[1].note.t_lf, tieacrosssystem);
    EXPECT_FALSE(findnextsystemtiepartner(score, 1, 2, ps, copy, pk));
    EXPECT_EQ(ps, 0);
    // Back across the break: the previous system's note lets go.
    first.objects[2].note.t_rt = tieacrosssystem;
    untienote(score, 2, 1);
    EXPECT_EQ(first.objects[2].note.t_rt, 0);
}

TEST_F(Notelinks, BreakTiesAreClearedAndTheirHalvesErased)
{
    Tstaverecord &first = addstave();
    Tstaverecord &second = addstave();
    first.sname = second.sname = "Oboe";
    addnote(first, 900, 1).note.t_rt = tieacrosssystem;
    addnote(first, 950, 2).note.t_rt = tieacrosssystem;
    addnote(second, 100, 1).note.t_lf = tieacrosssystem;
    // Pitch picks the note: p 1 in slot 1 lets go while p 2 in slot 2 stays tied. The last
    // argument asks for the erasure; the next call passes false, so the list still holds one
    // entry.
    clearprevsystemties(score, 2, 1, true);
    EXPECT_EQ(first.objects[1].note.t_rt, 0);
    EXPECT_EQ(first.objects[2].note.t_rt, tieacrosssystem);
    clearnextsystemties(score, 1, 1, false);
    EXPECT_EQ(second.objects[1].note.t_lf, 0);
    ASSERT_EQ(erasures.erased.size(), 1u);
    EXPECT_EQ(erasures.erased[0], std::make_tuple(1, 1, 0));
}

TEST_F(Notelinks, UnbeamCutsBothPartners)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    quaver(a, 100);
    quaver(b, 150);
    quaver(a, 200);
    beam(a, 1, b, 1, +1);
    beam(b, 1, a, 2, -1);
    // This is the middle note of a beam that goes down to stave 2 and up again, so a link and a
    // stave flag must go on each neighbour.
    unbeamnote(score, 2, 1);
    EXPECT_EQ(a.objects[1].note.b_rt, 0);
    EXPECT_FALSE(a.objects[1].note.bodn);
    EXPECT_EQ(a.objects[2].note.b_lf, 0);
    EXPECT_FALSE(a.objects[2].note.b_bdn);
    const Tnotedata &n = b.objects[1].note;
    EXPECT_FALSE(payloadhasbeamlinks(n) || n.b_bup || n.boup);
}

TEST_F(Notelinks, ChordChangedToCrotchetsLosesItsBeamOnBothEnds)
{
    Tstaverecord &st = addstave();
    quaver(st, 100, 0);
    quaver(st, 200, 0);
    quaver(st, 200, 4);
    quaver(st, 300, 0);
    // The chord at 200 is beamed through different members: slot 2 to the left, slot 3 to the
    // right. Crotchets carry no beam, so changing slot 3 has to cut both links and free the notes
    // at 100 and 300.
    beam(st, 1, st, 2, 0);
    beam(st, 3, st, 4, 0);
    Tnotedata &edited = st.objects[3].note;
    edited.d = 3;
    edited.dots = 1;
    edited.stac = 2;
    matchchordnotes(score, 1, 3);
    const Tnotedata &other = st.objects[2].note;
    EXPECT_EQ(other.d, 3);
    EXPECT_EQ(other.dots, 1);
    EXPECT_EQ(other.stac, 2);
    EXPECT_EQ(other.b_lf, 0);
    EXPECT_EQ(edited.b_rt, 0);
    EXPECT_EQ(st.objects[1].note.b_rt, 0);
    EXPECT_EQ(st.objects[4].note.b_lf, 0);
    // Still quavers: the beam stays.
    beam(st, 1, st, 2, 0);
    edited.d = 4;
    matchchordnotes(score, 1, 3);
    EXPECT_EQ(st.objects[1].note.b_rt, 2);
}

TEST_F(Notelinks, MergedChordAgreesOnValuesAndBeam)
{
    Tstaverecord &st = addstave();
    quaver(st, 100, 0);
    quaver(st, 200, 0);
    quaver(st, 200, 4);
    Tnotedata &top = st.objects[3].note;
    top.d = 5;
    top.dots = 1;
    top.strem = true;
    top.tbars = 2;
    // The link sits on the lower note while the new values sit on the top one, so the merge has to
    // carry settings in both directions.
    st.objects[2].note.b_lf = 1;
    st.objects[1].note.b_rt = 2;
    mergechordsettings(score, 1, 3);
    for (int k : {2, 3}) {
        const Tnotedata &n = st.objects[k].note;
        EXPECT_EQ(n.d, 5);
        EXPECT_EQ(n.dots, 1);
        EXPECT_EQ(n.tbars, 2);
        EXPECT_EQ(n.b_lf, 1);
        EXPECT_TRUE(n.strem);
    }
    // Unbeamed: no links, the stem tremolo stays.
    st.objects[2].note.b_lf = st.objects[3].note.b_lf = 0;
    // A beam tremolo makes no sense without a beam, so the merge drops this flag from the chord.
    st.objects[2].note.btrem = true;
    mergechordsettings(score, 1, 2);
    EXPECT_FALSE(st.objects[2].note.btrem || st.objects[3].note.btrem);
    EXPECT_TRUE(st.objects[2].note.strem);
}

TEST_F(Notelinks, ChordSummaryTakesTheLastNoteWithTheChordsMarks)
{
    Tstaverecord &st = addstave();
    quaver(st, 100, 0).stac = 1;
    Tnotedata &b = quaver(st, 100, 2);
    b.dots = 1;
    b.b_rt = 5;
    Tnotedata &down = quaver(st, 100, 4);
    down.s = 1;
    down.tbars = 3;
    Tnotedata out;
    bool found = false;
    // The mask has one bit per stem value: 0x01 takes stem 0 only, 0x03 takes both. The result is
    // the tremolo bar count, 0 without the stem-down note and 3 with it.
    EXPECT_EQ(chordsummaryat(score, 1, 100, 0x01, out, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(out.p, 2);
    EXPECT_EQ(out.dots, 1);
    EXPECT_EQ(out.b_rt, 5);
    EXPECT_EQ(out.stac, 1);
    EXPECT_EQ(chordsummaryat(score, 1, 100, 0x03, out, found), 3);
    EXPECT_EQ(out.p, 4);
    EXPECT_EQ(chordsummaryat(score, 1, 200, 0xFF, out, found), 0);
    EXPECT_FALSE(found);

    // The most dots and the beam and tremolo flags of any of its notes,
    // though the last note has none of them; a rest is no part of it.
    Tnotedata &first = quaver(st, 300, 0);
    first.dots = 2;
    first.b_bdn = first.boup = true;
    first.btrem = first.strem = true;
    quaver(st, 300, 2);
    Tnotedata &rest = addnote(st, 300, 4, 4).note;
    rest.rest = true;
    // Shares the chord's stem, so only its being a rest can keep it out.
    rest.s = 0;
    chordsummaryat(score, 1, 300, 0x01, out, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(out.p, 2);
    EXPECT_EQ(out.dots, 2);
    EXPECT_TRUE(out.b_bdn && out.boup && !out.b_bup && !out.bodn);
    EXPECT_TRUE(out.btrem && out.strem);
}

TEST_F(Notelinks, NoteQuestions)
{
    Tstaverecord &st = addstave();
    Tnotedata &a = quaver(st, 100);
    Tnotedata &b = quaver(st, 200);
    beam(st, 1, st, 2, 0);
    a.showtail = true;
    EXPECT_FALSE(isfreebeamablenote(a));
    Tnotedata loose = a;
    loose.b_rt = 0;
    EXPECT_TRUE(isfreebeamablenote(loose));
    // A linked pair of quavers does not count here; the same pair does once d is 5.
    EXPECT_FALSE(isbeamednote(score, 1, 2));
    a.d = b.d = 5;
    EXPECT_TRUE(isbeamednote(score, 1, 2));
    EXPECT_FALSE(tailmarkbeamstart(score, 1, 1));
    a.emp = 5;
    EXPECT_TRUE(tailmarkbeamstart(score, 1, 1));
    EXPECT_FALSE(tailmarkbeamstart(score, 1, 2));
    b.tbars = 2;
    b.btrem = true;
    EXPECT_TRUE(nextbeamtremolo(score, 1, 1));
    EXPECT_FALSE(stemtremolo(score, 1, 2));
    b.strem = true;
    EXPECT_TRUE(stemtremolo(score, 1, 2));
    EXPECT_TRUE(chordhasnote(score, 1, 200, b));
    Tnotedata other = b;
    other.p = 3;
    EXPECT_FALSE(chordhasnote(score, 1, 200, other));
    EXPECT_EQ(chordbeamcarrier(score, 1, 200, b), 2);
    // This note has a link forward but none back, and it is not reported as a carrier.
    EXPECT_EQ(chordbeamcarrier(score, 1, 100, a), 0);
    Tnotedata t{};
    // The two bytes hold 3 and 2. Equal bytes, or a zero in the low one, make no tuplet.
    t.dm = 0x0302;
    EXPECT_TRUE(istuplet(t));
    t.dm = 0x0303;
    EXPECT_FALSE(istuplet(t));
    t.dm = 0x0300;
    EXPECT_FALSE(istuplet(t));
    a.stemendx = 5;
    a.validated = true;
    clearnotecaches(score, 1);
    EXPECT_EQ(a.stemendx, 0);
    EXPECT_FALSE(a.validated);
}

TEST_F(Notelinks, ChordObjectSetTakesTremoloChordsAndPlayedBarRests)
{
    score.scoreoptions.fullbarrest = 1;
    Tstaverecord &st = addstave();
    auto barrest = [&](int x) -> Tnotedata & {
        Tnotedata &n = addnote(st, x, 0, 1).note;
        n.rest = true;
        return n;
    };
    barrest(50);                         // 1: alone in its bar: left out
    add(st, okbarline, 100);             // 2
    barrest(150);                        // 3: shares its bar with a note
    addnote(st, 160, 0);                 // 4
    add(st, okbarline, 200);             // 5
    quaver(st, 250, 0);                  // 6: a chord with a beam tremolo
    // Only this note carries the tremolo marks, yet slot 6 joins the set as well because it
    // belongs to the same chord.
    Tnotedata &t = quaver(st, 250, 4);   // 7
    t.b_lf = 9;
    t.tbars = 1;
    t.btrem = true;
    quaver(st, 300, 0);                  // 8: another note at another x
    add(st, okbarline, 400);             // 9
    barrest(450);                        // 10: after the last barline
    barrest(460);                        // 11
    buildchordobjectset(score, 1);
    std::vector<int> members;
    // The query is given no set, so it answers from the one built just before.
    for (int k = 1; k <= st.nobj; ++k)
        if (instaveobjectset(score, 1, k)) members.push_back(k);
    EXPECT_EQ(members, (std::vector<int>{3, 6, 7}));
}

} // namespace
