/*
 * Checks how notes on one stave or across a system are drawn to a shared x, and how the
 * neighbouring functions number bars, count the parts on a stave and settle stems of semibreves
 * and rests. Each test builds a small score, runs a function that changes the records in place,
 * and reads them back. Staves and object slots both count from 1. Tests that loop over cases
 * rebuild the score each time, so the first stave added is stave 1 again.
 */
#include "model/notecolumns.h"

#include "scorebuilder.h"

namespace {

using namespace sv;

class NoteColumnsTest : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        resetnotecolumns();
    }
    // Lists x in slot order, unsorted and with barlines and rests included, so a changed slot
    // order shows up too.
    std::vector<int> xs(uint16_t s) const
    {
        std::vector<int> v;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) v.push_back(score.staves[s]->objects[k].x);
        return v;
    }
};

// The notes span 8, more than the tolerance of 5, but each gap is 4, so they chain from neighbour
// to neighbour. The target is (100 + 104 + 108) / 3 = 104, or the smallest x, 100. One note
// already stands there in both cases, so 2 are moved.
TEST_F(NoteColumnsTest, ChainWithinToleranceFormsOneColumnByMeanOrMinimum)
{
    for (bool mean : {true, false}) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave(true);
        Tstaverecord &b = addstave();
        addnote(a, 100, 0);
        addnote(b, 104, 0);
        addnote(a, 108, 2);
        EXPECT_EQ(alignnotecolumns(score, session, 1, 2, 5, mean, false, false), 2);
        const int want = mean ? 104 : 100;
        for (uint16_t s : {1, 2})
            for (int x : xs(s)) EXPECT_EQ(x, want) << mean;
    }
}

TEST_F(NoteColumnsTest, MeanRoundsHalvesToEvenAndOneNoteMovesNothing)
{
    // The means are 100.5 and 101.5. Rounding halves up would fail the first case, rounding them
    // down the second.
    struct Case { int a, b, want; } cases[] = {{100, 101, 100}, {101, 102, 102}};
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        addnote(a, c.a, 0);
        addnote(a, c.b, 3);
        alignnotecolumns(score, session, 1, 1, 5, true, false, false);
        EXPECT_EQ(xs(1), (std::vector<int>{c.want, c.want}));
    }
    resetscore(doc, session);
    createstavezero(score);
    Tstaverecord &a = addstave();
    addnote(a, 300, 0);
    add(a, okbarline, 100);
    EXPECT_EQ(alignnotecolumns(score, session, 1, 1, 5, true, false, false), 0);
    EXPECT_EQ(xs(1), (std::vector<int>{300, 100})) << "not compacted";
}

TEST_F(NoteColumnsTest, StemDownSecondMovesUnderStemUpNoteWithinTwelve)
{
    // Distances of 10 and 13 both exceed the tolerance of 5, so only the separate rule for a
    // stem-down note (s of 1) a step below can bring it to 100.
    for (int x : {110, 113}) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        addnote(a, 100, 0).note.s = 0;
        Tobjectrecord &d = addnote(a, x, -1);
        d.note.s = 1;
        alignnotecolumns(score, session, 1, 1, 5, false, false, false);
        EXPECT_EQ(xs(1).back(), x == 110 ? 100 : 113);
    }
}

TEST_F(NoteColumnsTest, OptionsChooseWhichNotesAndRestsJoinAColumn)
{
    // Voice over a piano's two staves: a note, a small note and a full-bar
    // rest standing a little apart.
    struct Case {
        bool smallnotes, fullbarrests;
        std::vector<int> want; // x of the note, the small note, the rest
        int moved;
    } cases[] = {
        {false, false, {100, 103, 104}, 0},
        {true, false, {100, 100, 104}, 1},
        {false, true, {100, 103, 100}, 1},
        {true, true, {100, 100, 100}, 2},
    };
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        score.scoreoptions.fullbarrest = 1;
        // The true argument joins a stave to the next, so these three form one system starting at
        // stave 1.
        Tstaverecord &voice = addstave(true);
        Tstaverecord &right = addstave(true);
        Tstaverecord &left = addstave();
        addnote(voice, 100, 0);
        addnote(right, 103, 2).note.nsize = 1;
        Tobjectrecord &rest = addnote(left, 104, 0, 1);
        rest.note.rest = true;
        EXPECT_EQ(alignsystemcolumns(score, session, 2, 5, false, c.smallnotes, c.fullbarrests), 0)
            << "a stave inside a system begins none";
        EXPECT_EQ(xs(2), (std::vector<int>{103}));
        EXPECT_EQ(alignsystemcolumns(score, session, 1, 5, false, c.smallnotes, c.fullbarrests), c.moved);
        EXPECT_EQ((std::vector<int>{xs(1)[0], xs(2)[0], xs(3)[0]}), c.want) << c.smallnotes << c.fullbarrests;
    }
}

TEST_F(NoteColumnsTest, OnlyAStemDownUnisonOrSecondBelowOfTheSameSizeJoinsAStemUpNote)
{
    struct Case {
        // These describe the second note, and want is its x afterwards. The first stays at 100
        // with p 0 and stem up; one step of p is a second.
        int x, p, size, stem, want;
    } cases[] = {
        {110, -1, 0, 1, 100}, // a second below
        {110, 0, 0, 1, 100},  // a unison
        {112, -1, 0, 1, 100},
        {113, -1, 0, 1, 113}, // too far right
        {110, -2, 0, 1, 110}, // a third below
        {110, 1, 0, 1, 110},  // above
        {110, -1, 2, 1, 110}, // another size
        {110, -1, 0, 0, 110}, // stem up too
    };
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        addnote(a, 100, 0).note.s = 0;
        Tobjectrecord &d = addnote(a, c.x, c.p);
        d.note.s = uint8_t(c.stem);
        d.note.nsize = uint8_t(c.size);
        // Small notes are admitted here, so the note of size 2 stays at 110 because the two sizes
        // differ, not because the option leaves it out.
        alignnotecolumns(score, session, 1, 1, 5, false, true, false);
        EXPECT_EQ(xs(1), (std::vector<int>{100, c.want})) << c.x << " " << c.p << " " << c.size << " " << c.stem;
    }
}

TEST_F(NoteColumnsTest, SemibreveBelowStemUpCrotchetsTakesStemDown)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 2).note.s = 0;
    addnote(a, 100, 4).note.s = 0;
    // Its p of -3 is below both notes of its column, 2 and 4, so its stem turns down. The
    // semibreve at x 200 has p 4, between 2 and 6, and keeps its stem up.
    Tobjectrecord &w = addnote(a, 100, -3, 1);
    w.note.s = 0;
    Tobjectrecord &m = addnote(a, 200, 2);
    m.note.s = 0;
    addnote(a, 200, 6).note.s = 0;
    Tobjectrecord &w2 = addnote(a, 200, 4, 1);
    w2.note.s = 0;
    alignnotecolumns(score, session, 1, 1, 5, false, false, false);
    // Each holds the stem plus 1, which leaves 0 to mean that no semibreve was found.
    int below = 0, between = 0;
    for (int k = 1; k <= a.nobj; ++k) {
        const Tobjectrecord &o = a.objects[k];
        if (o.note.d != 1) continue;
        if (o.x == 100) below = o.note.s + 1;
        else between = o.note.s + 1;
    }
    EXPECT_EQ(below, 2);
    EXPECT_EQ(between, 1);
}

TEST_F(NoteColumnsTest, NumberNoteBarsCountsFromBaseOnTheFirstStave)
{
    Tstaverecord &a = addstave(true);
    Tstaverecord &b = addstave();
    addnote(a, 100, 0);
    add(a, okbarline, 200);
    addnote(a, 300, 0);
    add(a, okbarline, 400);
    addnote(a, 500, 0);
    addnote(b, 300, 0);
    EXPECT_EQ(numbernotebars(score, 2, 10), 0);
    // The result is the number of the last bar, 10 + 3. Only the first stave's notes get the base
    // added: the note at 300 on stave 2 gets a plain 2, counted by the first stave's barlines
    // since its own stave has none.
    EXPECT_EQ(numbernotebars(score, 1, 10), 13);
    EXPECT_EQ(a.objects[1].note.bar, 11);
    EXPECT_EQ(a.objects[3].note.bar, 12);
    EXPECT_EQ(a.objects[5].note.bar, 13);
    EXPECT_EQ(b.objects[1].note.bar, 2);
    // No score is passed, so this depends on the numbering done just before. 450 lies past the
    // barlines at 200 and 400, hence 3, without the base.
    EXPECT_EQ(barindexofx(450), 3);
}

TEST_F(NoteColumnsTest, TwoPartsAndRestVoices)
{
    Tstaverecord &a = addstave();
    EXPECT_EQ(twopartsonstave(score, 1, true), 0);
    addnote(a, 100, 0).note.s = 0;
    EXPECT_EQ(twopartsonstave(score, 1, true), 1);
    Tobjectrecord &r = addnote(a, 200, 4);
    r.note.rest = true;
    Tobjectrecord &w = addnote(a, 200, 0, 1);
    w.note.s = 1;
    EXPECT_EQ(twopartsonstave(score, 1, true), 2);
    setrestvoices(score, 1);
    EXPECT_EQ(a.objects[2].note.s, 0) << "rest above the semibreve";
    EXPECT_EQ(a.objects[3].note.s, 1);
    EXPECT_EQ(firstnoteatx(score, 1, 200), 3);
}

// With anysize off, a column opened by the small note does not show two parts. When the normal
// note opens it, the small one that follows still counts as the second part.
TEST_F(NoteColumnsTest, TheSizeTestOfTwoPartsAppliesToTheNoteThatOpensAColumn)
{
    // A small stem-up note and a stem-down note at one x, in either order.
    struct Case {
        bool smallfirst, anysize;
        int want;
    } cases[] = {
        {true, false, 1}, {true, true, 2}, {false, false, 2}, {false, true, 2},
    };
    for (const auto &c : cases) {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord &a = addstave();
        for (bool small : {c.smallfirst, !c.smallfirst}) {
            Tobjectrecord &n = addnote(a, 100, small ? 4 : -2);
            n.note.s = small ? 0 : 1;
            n.note.nsize = small ? 1 : 0;
        }
        EXPECT_EQ(twopartsonstave(score, 1, c.anysize), c.want) << c.smallfirst << c.anysize;
    }
}

} // namespace
