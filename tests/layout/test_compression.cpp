#include "layout/compression.h"
#include "layout/inkcolumns.h"
#include "layout/objectextents.h"
#include "model/objects.h"
#include "model/presets.h"
#include "model/undo.h"
#include "model/session.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"

namespace {

using namespace sv;

class Compression : public svtest::ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        initpresets();
        resetcompression();
        score.scoreoptions.platewidth = 1000;
    }
    void TearDown() override
    {
        resetundo(doc);
        resetcompression();
        ScoreTest::TearDown();
    }
    // Notes at 100, 200, 300 and a barline at 400 on a stave 10..1000.
    Tstaverecord &spread()
    {
        Tstaverecord &st = addstave();
        for (int x : {100, 200, 300}) addnote(st, x, 0);
        add(st, okbarline, 400, st.sy);
        return st;
    }
};

TEST_F(Compression, ReleaseWithoutADirection)
{
    spread();
    session.currentstave = 1;
    compresspress(session, 250);
    compressdrag(doc, session, 254);   // within 5 units: nothing chosen
    EXPECT_EQ(compressdirection, 0);
    compressatx(doc, session, 254);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "System compression");
    EXPECT_EQ(links.messages[0].text, "No objects in that direction to compress!");
    ASSERT_FALSE(links.modes.empty());
    EXPECT_EQ(links.modes.back(), 1);
}

TEST_F(Compression, SqueezingRightKeepsInkAndOrderAndImmobileTexts)
{
    Tstaverecord &st = spread();
    Tobjectrecord &fixed = add(st, okfulltext, 250, st.sy - 40);
    fixed.ftext.fatt = taimmobile;
    session.currentstave = 1;
    compresspress(session, 150);
    compressdrag(doc, session, 170);
    ASSERT_EQ(compressdirection, 2);
    const int32_t target = compressiontarget;
    EXPECT_EQ(target, objectleftx(score, 1, 2, false, false) - 7);
    const int32_t width2 = objectrightx(score, 1, 2, false) - objectleftx(score, 1, 2, false, false);
    compressatx(doc, session, target + 300);
    EXPECT_EQ(fixed.x, 250);
    EXPECT_LT(st.objects[1].x, st.objects[2].x);
    EXPECT_LT(st.objects[2].x, st.objects[3].x);
    EXPECT_LT(st.objects[3].x, st.objects[4].x);
    EXPECT_EQ(st.objects[1].x, 100);   // left of the pressed point: untouched
    EXPECT_GT(st.objects[2].x, 200);
    EXPECT_LE(st.objects[4].x, 1000);
    EXPECT_EQ(objectrightx(score, 1, 2, false) - objectleftx(score, 1, 2, false, false), width2);
    EXPECT_TRUE(columnmap.empty());
}

TEST_F(Compression, AFullSystemIsRefusedAndLeavesNoUndoStep)
{
    Tstaverecord &st = addstave();
    st.minx = 12;
    st.maxx = 120;
    for (int x = 20; x <= 110; x += 4) addnote(st, x, 0);
    doc.journal.levels = 20;
    undoopen(doc.journal);
    session.currentstave = 1;
    session.cursorx = 119;
    bool done = false;
    compressstep(doc, session, 1, 1, 119, done, false, true);
    ASSERT_TRUE(done);
    const int32_t before = doc.journal.recordcount;
    compressdirection = 1;
    compressatx(doc, session, compressiontarget + 5);
    ASSERT_FALSE(links.messages.empty());
    EXPECT_EQ(links.messages.back().text, "Cannot compress: too little space available");
    EXPECT_EQ(doc.journal.recordcount, before);
}

TEST_F(Compression, WidthChangeYesKeepsRelativePositions)
{
    Tstaverecord &st = addstave();   // 10..1000
    addnote(st, 505, 0);
    addnote(st, 11, 0);
    links.answers.push_back(mryes);
    widthchange(score, -495);   // 990 wide becomes 495: halves
    EXPECT_EQ(st.maxx, 505);
    EXPECT_EQ(st.objects[1].x, 258);   // 495 * 495 / 990 = 247.5, away from zero
    EXPECT_EQ(st.objects[2].x, 11);    // 0.5 rounds up too

    links.answers.push_back(mrno);
    widthchange(score, 100);
    EXPECT_EQ(st.maxx, 605);
    EXPECT_EQ(st.objects[1].x, 258);
}

TEST_F(Compression, ReduceWidthRefusesThreeUnitsBeyondAndAcceptsTwo)
{
    Tstaverecord &a = addstave();
    addnote(a, 802, 0);
    Tstaverecord &b = addstave();
    addnote(b, 803, 0);
    bool ok = true;
    reducewidth(score, 800, 1000, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(links.messages[0].caption, "Width reduction");
    EXPECT_NE(links.messages[0].text.find("Staves 2\n"), std::string::npos) << links.messages[0].text;
    EXPECT_EQ(a.maxx, 1000);
    b.objects[1].x = 802;
    reducewidth(score, 800, 1000, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(a.maxx, 800);
    EXPECT_EQ(b.maxx, 800);
}

// A closing barline ends exactly at the system's right end: moving that end
// left must still find it and squeeze the music, not refuse.
TEST_F(Compression, MovingTheRightEndInPastAClosingBarline)
{
    Tstaverecord &st = addstave();   // 10..1000
    for (int x : {100, 200, 300}) addnote(st, x, 0);
    Tobjectrecord &bar = add(st, okbarline, 900, st.sy);
    const int k = lastobject(st);
    bar.x += st.maxx + 1 - objectrightx(score, 1, k, false);
    ASSERT_EQ(objectrightx(score, 1, k, false), st.maxx + 1);
    ASSERT_TRUE(compresssystemto(doc, session, 1, 800, 2));
    EXPECT_EQ(st.maxx, 800);
    for (int k = 1; k <= lastobject(st); ++k) EXPECT_LE(objectrightx(score, 1, k, false), 801) << k;
    EXPECT_TRUE(links.messages.empty());
}

} // namespace
