#include "layout/stavecontents.h"
#include "layout/systemops.h"
#include "layout/bartools.h"
#include "layout/objectextents.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/selection.h"
#include "model/systems.h"
#include "model/session.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Systemops : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        score.scoreoptions.platewidth = 1005;
    }
    static Tobjectrecord &key(Tstaverecord &st, int x, int8_t ks)
    {
        Tobjectrecord &o = add(st, okkeysig, x, st.sy);
        o.keysig.ks = ks;
        return o;
    }
    // System of one stave on page 1 with y extents around sy.
    Tstaverecord &pagestave(int32_t sy)
    {
        Tstaverecord &st = addstave();
        st.sy = sy;
        st.miny = sy - 20;
        st.maxy = sy + 20;
        st.pagen = 1;
        return st;
    }
};

TEST_F(Systemops, AddedSystemTakesClefKeyAndReplicatableObjectsOnly)
{
    Tstaverecord &a = addstave();
    a.pagen = 1;
    a.minx = 25;
    add(a, okclef, 20, a.sy).clef.clef = 1;
    key(a, 50, 3);   // 25 from the left end
    addnote(a, 100, 0);
    Tobjectrecord &marked = add(a, okfulltext, 200, a.sy - 30);
    marked.gaset = gareplicatable;
    add(a, okfulltext, 300, a.sy - 30);
    add(a, okclef, 400, a.sy).clef.clef = 2;   // the last clef is the one carried
    ASSERT_TRUE(addsystem(doc, session));
    ASSERT_EQ(score.stavecount, 2);
    const Tstaverecord &b = *score.staves[2];
    EXPECT_FALSE(a.join);
    ASSERT_EQ(b.nobj, 3);
    EXPECT_EQ(b.objects[1].typ, okclef);
    EXPECT_EQ(b.objects[1].x, 45);
    EXPECT_EQ(b.objects[1].clef.clef, 2);
    EXPECT_EQ(b.objects[2].typ, okkeysig);
    EXPECT_EQ(b.objects[2].x, 50);
    EXPECT_EQ(b.objects[2].keysig.ks, 3);
    EXPECT_EQ(b.objects[3].typ, okfulltext);
    EXPECT_EQ(b.minx, 25);
    EXPECT_EQ(b.maxx, 1000);
    EXPECT_GT(b.sy, a.maxy);
    EXPECT_EQ(session.currentstave, 2);

    a.objects[2].x = 90;   // 65 from the left end: the key goes to 75
    ASSERT_TRUE(addsystem(doc, session));
    EXPECT_EQ(score.staves[3]->objects[2].x, 50);   // copied from the second system
    score.staves[3]->objects[2].x = 90;
    score.staves[3]->minx = 10;   // a left end further left: the new system follows it
    ASSERT_TRUE(addsystem(doc, session));
    EXPECT_EQ(score.staves[4]->minx, 10);
    EXPECT_EQ(score.staves[4]->objects[1].x, 45 - 15);
    EXPECT_EQ(score.staves[4]->objects[2].x, 75 - 15);
}

// Voice and piano whose last system starts left of the page: the system
// added after it starts there too, then moves right until nothing of it
// lies left of the page, both staves by the same amount.
TEST_F(Systemops, AnAddedSystemNeverStartsLeftOfThePage)
{
    for (int i = 0; i < 2; ++i) {
        Tstaverecord &st = addstave(i == 0);
        st.pagen = 1;
        st.minx = -30;
        add(st, okclef, -10, st.sy).clef.clef = i;
        addnote(st, 100, 0);
    }
    ASSERT_TRUE(addsystem(doc, session));
    ASSERT_EQ(score.stavecount, 4);
    EXPECT_EQ(leftmostcontentx(score, 3, 4), 0);
    EXPECT_EQ(score.staves[3]->minx, score.staves[4]->minx);
    EXPECT_EQ(score.staves[3]->objects[1].x, score.staves[4]->objects[1].x);
    EXPECT_EQ(score.staves[3]->objects[1].x - score.staves[3]->minx, 45 - 25);
}

TEST_F(Systemops, EqualGapsAndTooFewSystems)
{
    pagestave(100);
    pagestave(150);
    respacestaves(doc, 1, false);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "Respace staves");
    EXPECT_EQ(links.messages[0].text, "There are not enough systems on this page to perform a respace.\nYou must have at "
                                      "least 3 systems.\nOperation cancelled.");
    EXPECT_EQ(score.staves[2]->sy, 150);

    pagestave(400);
    pagestave(451);
    respacestaves(doc, 1, false);
    EXPECT_EQ(score.staves[1]->sy, 100);
    EXPECT_EQ(score.staves[4]->sy, 451);
    const int32_t gap = score.staves[2]->miny - score.staves[1]->maxy;
    for (int s = 3; s <= 4; ++s) EXPECT_EQ(score.staves[s]->miny - score.staves[s - 1]->maxy, gap) << s;

    respacestaves(doc, 1, true);
    EXPECT_EQ(score.staves[2]->sy, 100 + 351 / 3);
    EXPECT_EQ(score.staves[3]->sy, 100 + 2 * (351 / 3));
}

// Pages count on past 255: the respace keeps to its own page.
TEST_F(Systemops, RespacePast255KeepsToItsPage)
{
    for (int32_t sy : {100, 150, 400, 451}) pagestave(sy);
    for (int32_t sy : {100, 150, 400, 451}) pagestave(sy).pagen = 257;
    respacestaves(doc, 257, true);
    EXPECT_TRUE(links.messages.empty());
    EXPECT_EQ(score.staves[2]->sy, 150) << "page 1 is left alone";
    EXPECT_EQ(score.staves[6]->sy, 100 + 351 / 3);
    EXPECT_EQ(score.staves[7]->sy, 100 + 2 * (351 / 3));
}

TEST_F(Systemops, SystemEnds)
{
    Tstaverecord &a = addstave(true);
    addnote(a, 100, 0);
    add(a, okbarline, 300, a.sy);
    Tstaverecord &b = addstave();
    addnote(b, 120, 0);
    EXPECT_TRUE(setsystemleft(doc, session, 1, 800, 2));   // right of everything: only the ends move
    EXPECT_EQ(a.maxx, 800);
    EXPECT_EQ(b.maxx, 800);
    EXPECT_EQ(a.objects[1].x, 100);

    EXPECT_TRUE(setsystemleft(doc, session, 2, 110, 1));   // right of the first note: the music follows once
    EXPECT_EQ(a.minx, 110);
    EXPECT_EQ(b.minx, 110);
    EXPECT_EQ(a.objects[1].x, 200);
    EXPECT_EQ(b.objects[1].x, 220);

    EXPECT_FALSE(setsystemleft(doc, session, 1, 700, 1));
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "Not enough stave length: objects would fall off one or more of the staves.");
    EXPECT_EQ(a.minx, 110);
}

// Music right of a new right end is squeezed towards the left end: the
// gaps shrink, the order and the notes' own widths stay.
TEST_F(Systemops, RightEndLeftOfTheMusicSqueezesIt)
{
    Tstaverecord &a = addstave(true);
    add(a, okclef, 20, a.sy).clef.clef = 1;
    for (int x : {100, 300, 500, 700}) addnote(a, x, 0);
    add(a, okbarline, 900, a.sy);
    Tstaverecord &b = addstave();
    add(b, okclef, 20, b.sy).clef.clef = 1;
    addnote(b, 600, 2);
    const Tstaverecord before = a;

    session.cursorx = 600;   // the window passes its cursor
    EXPECT_TRUE(setsystemleft(doc, session, 1, session.cursorx, 2));
    EXPECT_TRUE(links.messages.empty());
    EXPECT_EQ(a.maxx, 600);
    EXPECT_EQ(b.maxx, 600);
    EXPECT_EQ(a.objects[1].x, 20);   // the clef is at the left end already
    for (int k = 2; k <= a.nobj; ++k) {
        EXPECT_LT(a.objects[k - 1].x, a.objects[k].x) << k;
        EXPECT_LT(a.objects[k].x, before.objects[k].x) << k;
    }
    EXPECT_LE(objectrightx(score, 1, a.nobj, false), 600);
    EXPECT_LT(b.objects[2].x, 600);   // the other stave follows the same columns
    EXPECT_GT(b.objects[2].x, a.objects[4].x);
    EXPECT_LT(b.objects[2].x, a.objects[5].x);

    // Too little room: refused with a message, nothing moves.
    const int16_t barline = a.objects[a.nobj].x;
    session.cursorx = 40;
    EXPECT_FALSE(setsystemleft(doc, session, 1, session.cursorx, 2));
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "Moving system right");
    EXPECT_EQ(links.messages[0].text, "The system is too full to compress this much. The musical objects would overlap.");
    EXPECT_EQ(a.maxx, 600);
    EXPECT_EQ(a.objects[a.nobj].x, barline);
}

TEST_F(Systemops, BlockTargetBetweenSystems)
{
    addstave(true);
    addstave();
    addstave(true);
    addstave();
    struct Hooks : Tsystemhooks {
        int32_t shifted = 0;
        void shiftblocktarget(int32_t n) override { shifted += n; }
    } hooks;
    installsystemhooks(&hooks);
    session.block.firststave = 1;
    session.block.laststave = 2;
    session.block.targetfirststave = 2;
    moveblocktargetsystem(score, session, -1);
    EXPECT_EQ(hooks.shifted, -1);
    hooks.shifted = 0;
    moveblocktargetsystem(score, session, 1);   // stave 4 + one more runs past the last stave
    EXPECT_EQ(hooks.shifted, 0);
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "Cannot fit block into target system.");
    session.block.targetfirststave = 1;
    moveblocktargetsystem(score, session, 1);
    EXPECT_EQ(hooks.shifted, 2);
    installsystemhooks(nullptr);
}

} // namespace

namespace {

using namespace sv;

class Rubberband : public Systemops {};

TEST_F(Rubberband, CutCurvesStayOutAndTextPiecesComeIn)
{
    Tstaverecord &st = addstave();
    st.pagen = 1;
    Tobjectrecord &c1 = add(st, okcurve, 100, st.sy);
    Tobjectrecord &c2 = add(st, okcurve, 300, st.sy);
    c1.curve.c_rt = 2;
    c2.curve.c_lf = 1;
    Tobjectrecord &head = add(st, okfulltext, 120, st.sy - 10);
    Tobjectrecord &piece = add(st, okfulltext, 0, 0);
    head.ftext.flink = 4;
    piece.ftext.fatt = tacontinuation;
    add(st, okbarline, 150, st.sy);
    // The same place on the next page is not on the page shown.
    Tstaverecord &next = addstave();
    next.pagen = 2;
    add(next, okbarline, 150, st.sy);
    uint16_t first = 0, last = 0;
    bool any = false;
    Tkindset kinds;
    selectinrectangle(score, session, 200, st.sy + 50, 90, st.sy - 50, first, last, any, kinds);
    ASSERT_TRUE(any);
    EXPECT_EQ(session.selectioncount, 3);   // head, piece, barline; neither curve anchor
    EXPECT_EQ(kinds, kindset({okfulltext, okbarline}));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);

    session.block.firststave = session.block.laststave = 1;
    links.answers.push_back(mrno);
    deleteblock(doc, session);
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "Delete bar lines along with everything else?");
    int barlines = 0, texts = 0;
    for (int k = 1; k <= st.nobj; ++k) {
        barlines += st.objects[k].typ == okbarline;
        texts += st.objects[k].typ == okfulltext;
    }
    EXPECT_EQ(barlines, 1);
    EXPECT_EQ(texts, 0);

    selectinrectangle(score, session, 0, 0, 1, 1, first, last, any, kinds);
    EXPECT_FALSE(any);
    EXPECT_EQ(first, 10000);
    EXPECT_EQ(last, 1);
}

} // namespace
