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
    std::vector<int> xs(uint16_t s) const
    {
        std::vector<int> v;
        for (int k = 1; k <= score.staves[s]->nobj; ++k) v.push_back(score.staves[s]->objects[k].x);
        return v;
    }
};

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

TEST_F(NoteColumnsTest, SemibreveBelowStemUpCrotchetsTakesStemDown)
{
    Tstaverecord &a = addstave();
    addnote(a, 100, 2).note.s = 0;
    addnote(a, 100, 4).note.s = 0;
    Tobjectrecord &w = addnote(a, 100, -3, 1);
    w.note.s = 0;
    Tobjectrecord &m = addnote(a, 200, 2);
    m.note.s = 0;
    addnote(a, 200, 6).note.s = 0;
    Tobjectrecord &w2 = addnote(a, 200, 4, 1);
    w2.note.s = 0;
    alignnotecolumns(score, session, 1, 1, 5, false, false, false);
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
    EXPECT_EQ(numbernotebars(score, 1, 10), 13);
    EXPECT_EQ(a.objects[1].note.bar, 11);
    EXPECT_EQ(a.objects[3].note.bar, 12);
    EXPECT_EQ(a.objects[5].note.bar, 13);
    EXPECT_EQ(b.objects[1].note.bar, 2);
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

} // namespace
